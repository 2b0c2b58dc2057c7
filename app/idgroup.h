#pragma once

#include <QGroupBox>

class AnnotationStore;
class ErrorGuard;
class LineListModel;
class ListBox;
class ListCommands;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;

// The "IDs:" group: the identifiers seen, the ones picked out of them for
// "Show these IDs:" and "Filters these IDs:", and the picked identifier's
// name in the group's title.
class IdGroup : public QGroupBox
{
    Q_OBJECT
public:
    IdGroup(LineListModel* ids, LineListModel* picked, AnnotationStore* annotations, ListCommands* lists,
            const ErrorGuard& guard, QWidget* parent = nullptr);

    QCheckBox* addIdsBox() const { return addids; }
    QCheckBox* onlyStrongBox() const { return onlystrong; }
    QCheckBox* strongFilterBox() const { return strongfilter; }

    // Makes the identifier the list's current entry; one that is not in the
    // list leaves the selection (or, with clearIfMissing, clears it).
    void pickId(const QString& id, bool clearIfMissing);
    // What the refresh tick keeps up to date.
    void refresh();

    void adidClick();
    void addidClick();
    void addallClick();
    void strongfilterChange();
    void onlystrongChange();
    void idlistSelectionChange();
    void idlistfilterSelectionChange();

private:
    void buildControls();
    void buildMenu();
    void showIdName(const QString& id);

    LineListModel* idlistModel;
    LineListModel* idlistfilterModel;
    AnnotationStore* annotations;
    ListCommands* m_lists;

    QCheckBox* addids = nullptr;
    ListBox* idlist = nullptr;
    QLineEdit* ManID = nullptr;
    QPushButton* adid = nullptr;
    QPushButton* addid = nullptr;
    QPushButton* removeid = nullptr;
    QPushButton* addall = nullptr;
    QPushButton* removeall = nullptr;
    QCheckBox* onlystrong = nullptr;
    QCheckBox* strongfilter = nullptr;
    ListBox* idlistfilter = nullptr;

    QMenu* idsmenu = nullptr;
    QAction* autoaddids = nullptr;
    QAction* loadids = nullptr;
    QAction* saveids = nullptr;
    QAction* delid = nullptr;
    QAction* clearid = nullptr;
    QAction* sortids = nullptr;
};
