// The value monitor page and the name shown for a selected identifier.
#include "annotationstore.h"
#include "dialogs.h"
#include "gridfile.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "listbox.h"
#include "receivepipeline.h"
#include "tform1.h"
#include "usererror.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

namespace {

QString selectedText(QAbstractItemView* list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    // The whole entry: a row shows only the start of a long one.
    return rows.isEmpty() ? QString() : rows.constFirst().data(Qt::EditRole).toString();
}
} // namespace

void TForm1::showIdName(const QString& id)
{
    GroupBox1->setTitle(QStringLiteral("IDs:"));
    const std::optional<QString> name = annotations->read(AnnotationStore::Kind::IdName, id);
    if (!name)
        return;
    // The file's line break ends the name; further lines follow on one line.
    QString shown = *name;
    while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r')))
        shown.chop(1);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    GroupBox1->setTitle(QStringLiteral("ID: ") + shown);
}

void TForm1::idlistSelectionChange()
{
    showIdName(selectedText(idlist));
}

void TForm1::idlistfilterSelectionChange()
{
    showIdName(selectedText(idlistfilter));
}

void TForm1::StringGrid1Click()
{
    const QModelIndex current = StringGrid1->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row() + 1;
    idname = gridModel->cell(row, GridModel::kNameColumn);
    const int listRow = idlistModel->indexOf(gridModel->cell(row, 0));
    if (listRow >= 0)
        idlist->selectionModel()->setCurrentIndex(idlistModel->index(listRow),
                                                  QItemSelectionModel::ClearAndSelect);
    writeNewcommand(gridModel->joinedCells(row, 0, 9));
}

void TForm1::StringGrid1DblClick()
{
    const QModelIndex current = StringGrid1->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    const int column = current.column();
    if (column < GridModel::kNameColumn || column > GridModel::kNote2Column)
        return;
    const int shownRow = current.row() + 1;
    const QString id = gridModel->cell(shownRow, 0);
    QString caption;
    QString prompt;
    switch (column) {
    case GridModel::kNameColumn:
        caption = QStringLiteral("Change the name of the ID");
        prompt = QStringLiteral("Please select simple name for this ID ") + id;
        break;
    case GridModel::kNote1Column:
        caption = QStringLiteral("Change Note 1");
        prompt = QStringLiteral("Enter simple note for this ID: ") + id;
        break;
    default:
        caption = QStringLiteral("Change Note 2");
        prompt = QStringLiteral("Enter note for the full message: ") + newcommand->text();
        break;
    }
    const QString answer = m_dialogs->input(this, caption, prompt, gridModel->cell(shownRow, column));

    // Lines keep arriving while the box is open: the answer goes to the row
    // that is current now, and its file is named from it as it stands now.
    const QModelIndex now = StringGrid1->selectionModel()->currentIndex();
    if (!now.isValid())
        return;
    const int row = now.row() + 1;
    gridModel->setCell(row, column, answer);
    // As Auto Size would size it, so that the new text shows whole.
    StringGrid1->resizeColumnToContents(column);
    idname = answer;
    switch (column) {
    case GridModel::kNameColumn:
        annotations->write(AnnotationStore::Kind::IdName, gridModel->cell(row, 0), idname);
        break;
    case GridModel::kNote1Column:
        annotations->write(AnnotationStore::Kind::IdNote, gridModel->cell(row, 0), idname);
        break;
    default:
        annotations->write(AnnotationStore::Kind::MessageNote, ReceivePipeline::trimBlanks(newcommand->text()),
                           idname);
        break;
    }
    idname.clear();
}

void TForm1::Button4Click()
{
    gridModel->sortRows(0);
}

void TForm1::Button12Click()
{
    gridModel->sortRows(GridModel::kNameColumn);
}

void TForm1::sizeautoClick()
{
    StringGrid1->resizeColumnsToContents();
}

void TForm1::Button6Click()
{
    // Two archives in the same second must not replace each other: a later
    // one gets a counter after the time stamp, which sorts after it.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyddMMHHmmss"));
    QString path = dataPath(QStringLiteral("templates/") + stamp + QStringLiteral("temp.vmf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dataPath(QStringLiteral("templates/%1v%2temp.vmf").arg(stamp).arg(n, 2, 10, QLatin1Char('0')));
    saveGridFile(path, gridModel->header(), gridModel->rows(), gridModel->columnCount());
    loadTemplate();
}
