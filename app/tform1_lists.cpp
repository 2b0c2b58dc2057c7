// The "IDs:" group: the ID list, the ID filter list and their operations.
#include "composer.h"
#include "linelistmodel.h"
#include "linelistview.h"
#include "runlisttext.h"
#include "tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>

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

void TForm1::removeidClick()
{
    const int row = selectedRow(idlistfilter);
    if (row >= 0)
        quietly([&] { idlistfilterModel->removeAt(row); });
}

void TForm1::addallClick()
{
    quietly([&] { idlistfilterModel->setLines(idlistModel->lines()); });
}

void TForm1::removeallClick()
{
    quietly([&] { idlistfilterModel->clear(); });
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

void TForm1::autoaddidsClick()
{
    addids->setChecked(!addids->isChecked());
    autoaddids->setChecked(addids->isChecked());
}

void TForm1::sortidsClick()
{
    // The menu item has already turned its own mark over.
    idlistModel->setSorted(sortids->isChecked());
}

void TForm1::delidClick()
{
    const int row = selectedRow(idlist);
    if (row >= 0)
        quietly([&] { idlistModel->removeAt(row); });
}

void TForm1::clearidClick()
{
    quietly([&] { idlistModel->clear(); });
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

void TForm1::removefiltermsgClick()
{
    const int row = selectedRow(filters);
    if (row >= 0)
        quietly([&] { filtersModel->removeAt(row); });
}

void TForm1::clrfilterlistClick()
{
    quietly([&] { filtersModel->clear(); });
}

void TForm1::addallnewtofilterClick()
{
    checkaddtofilter->setChecked(!checkaddtofilter->isChecked());
    addallnewtofilter->setChecked(checkaddtofilter->isChecked());
}

void TForm1::filteraddedClick()
{
    filterit->setChecked(!filterit->isChecked());
    filteradded->setChecked(filterit->isChecked());
}

void TForm1::sortfiltersClick()
{
    // The menu item has already turned its own mark over.
    filtersModel->setSorted(sortfilters->isChecked());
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
    const int row = idlistModel->indexOf(text.left(5));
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

void TForm1::delprtmsgClick()
{
    // Only the entry with the focus mark, whatever else is selected.
    const QModelIndex current = prmsgs->selectionModel()->currentIndex();
    if (current.isValid())
        quietly([&] { prmsgsModel->removeAt(current.row()); });
}

void TForm1::clearallprtClick()
{
    quietly([&] { prmsgsModel->clear(); });
}

// The run list's menu.

void TForm1::Button11Click()
{
    appendRunListText(Memo1, sendCommandText(composerTexts()));
}

void TForm1::MenuItem31Click()
{
    appendRunListText(Memo1, filtersSelectedText());
}

void TForm1::delprtmsg1Click()
{
    Memo1->clear();
}
