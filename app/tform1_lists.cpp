// The "IDs:" group: the ID list, the ID filter list and their operations.
#include "linelistmodel.h"
#include "linelistview.h"
#include "tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>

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
