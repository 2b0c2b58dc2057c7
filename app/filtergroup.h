#pragma once

#include <QGroupBox>

#include <functional>

class ErrorGuard;
class LineListModel;
class ListBox;
class ListCommands;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class ToolPort;

// The "Message filters:" group: the lines already known, which the message
// list hides while "Filter!" is on.
class FilterGroup : public QGroupBox
{
    Q_OBJECT
public:
    // selectedMessages: the message list's selected entries, joined.
    FilterGroup(LineListModel* filters, ToolPort* composer, int commandChars,
                std::function<QString()> selectedMessages, ListCommands* lists, const ErrorGuard& guard,
                QWidget* parent = nullptr);

    QCheckBox* addAllNewBox() const { return checkaddtofilter; }
    QCheckBox* filterItBox() const { return filterit; }
    // The caption of the link that empties the filter list.
    QString clearCaption() const;
    // The selected filter's text, or empty.
    QString selectedText() const;
    // What the refresh tick keeps up to date.
    void refresh();

    void filtersClick();
    void addfiltermsgClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();

    LineListModel* filtersModel;
    ToolPort* m_composer;
    int m_commandChars;
    std::function<QString()> m_selectedMessages;

    QCheckBox* checkaddtofilter = nullptr;
    QCheckBox* filterit = nullptr;
    QLabel* clrfilterlist = nullptr;
    ListBox* filters = nullptr;
    QPushButton* removefiltermsg = nullptr;
    QPushButton* addfiltermsg = nullptr;

    QMenu* filtersmenu = nullptr;
    QAction* addallnewtofilter = nullptr;
    QAction* filteradded = nullptr;
    QAction* loadfilters = nullptr;
    QAction* savefilters = nullptr;
    QAction* delselmsg = nullptr;
    QAction* clearallfilters = nullptr;
    QAction* sortfilters = nullptr;
};
