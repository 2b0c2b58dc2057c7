#pragma once

#include "listfile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class Dialogs;
class ErrorGuard;
class LineListModel;
class ListBox;
class QAbstractItemView;
class QAction;
class QCheckBox;
class QWidget;

// The commands every line list offers in its menu and buttons, bound to each
// list's own items: load and save through one open and one save dialog
// shared by all lists (each proposing the file last chosen in it), delete,
// clear, sort, and menu items that stand for a check box.
class ListCommands : public QObject
{
    Q_OBJECT
public:
    struct List
    {
        ListBox* view = nullptr;
        LineListModel* model = nullptr;
        QString fileFilter = {};  // of the open and save dialogs
        QAction* load = nullptr;
        QAction* save = nullptr;
        QList<QObject*> deleteCurrent = {};  // menu items and buttons
        QList<QObject*> clear = {};
        QAction* sort = nullptr;  // its mark is the sorted mode
        // Menu items that stand for a check box: a click turns the box over.
        QList<std::pair<QAction*, QCheckBox*>> mirrors = {};
    };

    ListCommands(Dialogs* dialogs, const ErrorGuard& guard, QWidget* window);

    void bind(const List& list);
    // Load and save of a text that is no line list (the run list).
    void bindFiles(QAction* load, QAction* save, const QString& filter, const std::function<QStringList()>& lines,
                   const std::function<void(const QStringList&)>& replace);
    // The command runs on a click of a button or a menu item, guarded.
    void bindCommand(QObject* source, const std::function<void()>& command);

    // Removing or replacing entries moves the selection, but only a user's
    // or the program's choice of an entry runs the selection action: a
    // change made through quietly() runs none.
    void quietly(const std::function<void()>& change);
    bool isQuiet() const { return m_quiet; }

    // The current entry of a single-selection list: its selected row, or -1.
    static int selectedRow(QAbstractItemView* list);
    // The entry a delete removes, or -1.
    static int currentRow(QAbstractItemView* list);

private:
    void loadFile(const QString& filter, TextEncoding& encoding, const std::function<void(const QStringList&)>& replace);
    void saveFile(const QString& filter, TextEncoding encoding, const QStringList& lines);

    Dialogs* m_dialogs;
    const ErrorGuard& m_guard;
    QWidget* m_window;
    bool m_quiet = false;
    QString m_openDialogFile;
    QString m_saveDialogFile;
};
