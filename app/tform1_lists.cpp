// The line lists: the commands all of them share, bound once per list, and
// each group's own operations.
#include "composer.h"
#include "frameline.h"
#include "linelistmodel.h"
#include "listbox.h"
#include "tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

int TForm1::selectedRow(QAbstractItemView* list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TForm1::quietly(const std::function<void()>& change)
{
    // Removing or replacing entries moves the selection, but only a user's
    // or the program's choice of an entry runs the selection action.
    const bool was = m_quietSelection;
    m_quietSelection = true;
    change();
    m_quietSelection = was;
}

int TForm1::currentRow(QAbstractItemView* list)
{
    // A single-selection list's current entry is its selected one; the
    // message list's is the one with the focus mark, selected or not.
    if (list->selectionMode() == QAbstractItemView::SingleSelection)
        return selectedRow(list);
    const QModelIndex current = list->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TForm1::bindCommand(QObject* source, const std::function<void()>& command)
{
    if (auto* item = qobject_cast<QAction*>(source))
        QObject::connect(item, &QAction::triggered, this, m_guard.wrap(command));
    else
        QObject::connect(qobject_cast<QPushButton*>(source), &QPushButton::clicked, this,
                         m_guard.wrap(command));
}

void TForm1::bindList(const ListCommands& list)
{
    ListBox* view = list.view;
    LineListModel* model = list.model;
    if (list.load)
        bindListFiles(list.load, list.save, list.fileFilter, [model] { return model->lines(); },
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

void TForm1::bindListCommands()
{
    bindList({.view = idlist,
              .model = idlistModel,
              .fileFilter = QStringLiteral("CANBUS IDs|*.ids"),
              .load = loadids,
              .save = saveids,
              .deleteCurrent = {delid},
              .clear = {clearid},
              .sort = sortids,
              .mirrors = {{autoaddids, addids}}});
    bindList({.view = idlistfilter, .model = idlistfilterModel, .deleteCurrent = {removeid}, .clear = {removeall}});
    bindList({.view = filters,
              .model = filtersModel,
              .fileFilter = QStringLiteral("CANBUS Filters|*.fls"),
              .load = loadfilters,
              .save = savefilters,
              .deleteCurrent = {delselmsg, removefiltermsg},
              .clear = {clearallfilters},
              .sort = sortfilters,
              .mirrors = {{addallnewtofilter, checkaddtofilter}, {filteradded, filterit}}});
    bindList({.view = prmsgs,
              .model = prmsgsModel,
              .fileFilter = kMessageLists,
              .load = loadfromfile,
              .save = savelist,
              .deleteCurrent = {delprtmsg},
              .clear = {clearallprt}});
}

void TForm1::adidClick()
{
    idlistModel->append(ManID->text());
    ManID->setText(QStringLiteral("0x"));
}

void TForm1::addidClick()
{
    const int row = selectedRow(idlist);
    idlistfilterModel->append(row < 0 ? QString() : idlistModel->text(row));
}

void TForm1::addallClick()
{
    quietly([&] { idlistfilterModel->setLines(idlistModel->lines()); });
}

void TForm1::strongfilterChange()
{
    if (strongfilter->isChecked())
        onlystrong->setChecked(false);
}

void TForm1::onlystrongChange()
{
    if (onlystrong->isChecked())
        strongfilter->setChecked(false);
}

// The "Message filters:" group.

QString TForm1::prmsgsSelectedText(qsizetype maxChars) const
{
    if (!prmsgs->selectionModel()->currentIndex().isValid())
        return {};
    QList<int> rows;
    for (const QModelIndex& index : prmsgs->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int row : rows)
        texts << prmsgsModel->text(row, maxChars);
    if (texts.size() == 1)
        return texts.constFirst();
    return texts.join(QStringLiteral("\r\n"));
}

void TForm1::filtersClick()
{
    const int row = selectedRow(filters);
    writeNewcommand(row < 0 ? QString() : filtersModel->text(row, newcommand->maxLength()));
}

void TForm1::addfiltermsgClick()
{
    filtersModel->append(prmsgsSelectedText());
}

// The message list.

void TForm1::prmsgsClick()
{
    const QString text = prmsgsSelectedText(newcommand->maxLength());
    if (text.isEmpty())
        return;
    writeNewcommand(text);
    // Selecting the identifier runs the ID list's own action only when its
    // selection really changes.
    const int row = idlistModel->indexOf(text.left(frameline::kIdChars));
    if (row < 0)
        idlist->selectionModel()->clearSelection();
    else
        idlist->selectionModel()->setCurrentIndex(idlistModel->index(row), QItemSelectionModel::ClearAndSelect);
}

QString TForm1::filtersSelectedText() const
{
    const int row = selectedRow(filters);
    return row < 0 ? QString() : filtersModel->text(row);
}

void TForm1::MenuItem6Click()
{
    prmsgsModel->append(composerLine(composerTexts()));
}

void TForm1::MenuItem5Click()
{
    prmsgsModel->append(filtersSelectedText());
}
