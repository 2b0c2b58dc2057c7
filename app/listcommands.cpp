// The line lists' shared commands, and saving the lists to files and loading
// them back.
#include "listcommands.h"

#include "dialogs.h"
#include "errorguard.h"
#include "linelistmodel.h"
#include "listbox.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>

#include <memory>

namespace {
const QString kOpenTitle = QStringLiteral("Open existing file");
const QString kSaveTitle = QStringLiteral("Save file as");
} // namespace

ListCommands::ListCommands(Dialogs* dialogs, const ErrorGuard& guard, QWidget* window)
    : QObject(window), m_dialogs(dialogs), m_guard(guard), m_window(window)
{
}

int ListCommands::selectedRow(QAbstractItemView* list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void ListCommands::quietly(const std::function<void()>& change)
{
    const bool was = m_quiet;
    m_quiet = true;
    change();
    m_quiet = was;
}

int ListCommands::currentRow(QAbstractItemView* list)
{
    // A single-selection list's current entry is its selected one; the
    // message list's is the one with the focus mark, selected or not.
    if (list->selectionMode() == QAbstractItemView::SingleSelection)
        return selectedRow(list);
    const QModelIndex current = list->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListCommands::bindCommand(QObject* source, const std::function<void()>& command)
{
    if (auto* item = qobject_cast<QAction*>(source))
        connect(item, &QAction::triggered, this, m_guard.wrap(command));
    else
        connect(qobject_cast<QPushButton*>(source), &QPushButton::clicked, this,
                         m_guard.wrap(command));
}

void ListCommands::bind(const List& list)
{
    ListBox* view = list.view;
    LineListModel* model = list.model;
    if (list.load)
        bindFiles(list.load, list.save, list.fileFilter, [model] { return model->lines(); },
                      [this, model](const QStringList& lines) { quietly([&] { model->setLines(lines); }); });
    for (QObject* source : list.deleteCurrent)
        bindCommand(source, [this, view, model] {
            const int row = currentRow(view);
            if (row < 0)
                return;
            quietly([&] {
                // A single-selection list's current entry is its selected
                // entry or none: the view would hand both to a neighbour the
                // user never chose.
                if (view->selectionMode() == QAbstractItemView::SingleSelection)
                    view->selectionModel()->clear();
                model->removeAt(row);
            });
        });
    for (QObject* source : list.clear)
        bindCommand(source, [this, model] { quietly([&] { model->clear(); }); });
    if (QAction* sort = list.sort)
        // The menu item has already turned its own mark over.
        bindCommand(sort, [model, sort] { model->setSorted(sort->isChecked()); });
    for (const auto& [item, box] : list.mirrors)
        bindCommand(item, [item, box] {
            box->setChecked(!box->isChecked());
            item->setChecked(box->isChecked());
        });
}

void ListCommands::loadFile(const QString& filter, TextEncoding& encoding,
                          const std::function<void(const QStringList&)>& replace)
{
    const std::optional<QString> chosen = m_dialogs->openFile(m_window, kOpenTitle, filter, m_openDialogFile);
    if (!chosen)
        return;
    m_openDialogFile = *chosen;
    // Read whole before anything changes: a failed load leaves the list as it was.
    ListFileData file = ::loadListFile(*chosen);
    encoding = file.encoding;
    replace(file.lines);
}

void ListCommands::saveFile(const QString& filter, TextEncoding encoding, const QStringList& lines)
{
    const std::optional<QString> chosen = m_dialogs->saveFile(m_window, kSaveTitle, filter, m_saveDialogFile);
    if (!chosen)
        return;
    m_saveDialogFile = *chosen;
    ::saveListFile(*chosen, lines, encoding);
}

void ListCommands::bindFiles(QAction* load, QAction* save, const QString& filter,
                           const std::function<QStringList()>& lines,
                           const std::function<void(const QStringList&)>& replace)
{
    // A list loaded from a file with a byte-order mark is saved with it.
    auto encoding = std::make_shared<TextEncoding>(TextEncoding::Plain);
    bindCommand(load, [this, filter, encoding, replace] { loadFile(filter, *encoding, replace); });
    bindCommand(save, [this, filter, encoding, lines] { saveFile(filter, *encoding, lines()); });
}
