#pragma once

#include <QWidget>

#include <functional>
#include <limits>

class ErrorGuard;
class LineListModel;
class ListBox;
class ListCommands;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class ToolPort;

// What the message list page works on.
struct MessageListParts
{
    LineListModel* prmsgs = nullptr;
    ToolPort* composer = nullptr;
    int commandChars = 0;  // the most the command line holds
    // The selected filter's text, or empty.
    std::function<QString()> selectedFilter;
    ListCommands* lists = nullptr;
    const ErrorGuard* guard = nullptr;
    // The captions of the other groups' controls that hide received lines
    // or let them through again ("Clear all filters", "Filters these IDs:",
    // "Show these IDs:"), for the note of an empty list.
    std::function<QString()> clearFiltersCaption;
    std::function<QString()> filterIdsCaption;
    std::function<QString()> showIdsCaption;
};

// The Message List page: the lines not seen before, Listen, the search that
// narrows what is shown, the time column, and the list's menu.
class MessageListPage : public QWidget
{
    Q_OBJECT
public:
    explicit MessageListPage(const MessageListParts& parts, QWidget* parent = nullptr);

    QPushButton* listenButton() const { return listen; }
    QAction* dontRepeatItem() const { return dontrepeat; }
    QAction* scrollItem() const { return scrollcheck; }

    // The selected entries in list order, joined by CR LF; empty without a
    // current entry. maxChars bounds each entry's text (for the command
    // field, which holds no more than its maximum length).
    QString selectedText(qsizetype maxChars = std::numeric_limits<qsizetype>::max()) const;
    // Makes the newest message current, selected and in view.
    void followNewest();
    // What the refresh tick keeps up to date.
    void refresh();

    void prmsgsClick();
    void MenuItem6Click();
    void MenuItem5Click();

    // Received lines did not join the list, for these reasons
    // (ReceivePipeline::Hidden): while it is empty it says why.
    void linesHidden(unsigned reasons);
    // What the empty list says about the lines it hid, for these reasons.
    QString hiddenNote(unsigned reasons) const;

signals:
    // A click picked a line of this identifier (its first characters).
    void idPicked(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    // Shows the messages containing the text (any letter case), or all of
    // them again for an empty text.
    void searchMessages(const QString& text);

    MessageListParts p;
    // Why lines were hidden since the list was last emptied, while nothing
    // joined it.
    unsigned m_hiddenSinceEmpty = 0;

    QPushButton* listen = nullptr;
    ListBox* prmsgs = nullptr;
    // A search narrows what is shown: the matching messages in a list of
    // their own over the message list, which stays as it is.
    QLineEdit* msgsearch = nullptr;
    ListBox* prmsgsfound = nullptr;
    QSortFilterProxyModel* m_found = nullptr;
    QCheckBox* showtime = nullptr;

    QMenu* prtmenu = nullptr;
    QAction* dontrepeat = nullptr;
    QAction* scrollcheck = nullptr;
    QAction* loadfromfile = nullptr;
    QAction* savelist = nullptr;
    QAction* MenuItem6 = nullptr;
    QAction* MenuItem5 = nullptr;
    QAction* delprtmsg = nullptr;
    QAction* clearallprt = nullptr;
};
