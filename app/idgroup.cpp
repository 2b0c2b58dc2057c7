// The "IDs:" group and the name shown for a picked identifier.
#include "idgroup.h"

#include "annotationstore.h"
#include "errorguard.h"
#include "linelistmodel.h"
#include "listbox.h"
#include "listcommands.h"
#include "makecontrol.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

// Keeps the known identifiers in one list and the ones picked from them in another, and shows the
// stored name of a newly selected entry as the group's title. Buttons and a double click add
// entries, while file, sort and delete commands are bound to ListCommands, once for each list. A
// selection change in either list leads to the same title lookup unless the lists are quiet. The
// controls and the menu must be built before the binding and the connections, which use their
// pointers.
IdGroup::IdGroup(LineListModel* ids, LineListModel* picked, AnnotationStore* annotations, ListCommands* lists,
                 const ErrorGuard& g, QWidget* parent)
    : QGroupBox(QStringLiteral("IDs:"), parent), idlistModel(ids), idlistfilterModel(picked),
      annotations(annotations), m_lists(lists)
{
    setObjectName(QStringLiteral("GroupBox1"));
    buildControls();
    buildMenu();
    connect(idlist->selectionModel(), &QItemSelectionModel::selectionChanged, this, g.wrap([this] {
                if (!m_lists->isQuiet())
                    idlistSelectionChange();
            }));
    connect(idlistfilter->selectionModel(), &QItemSelectionModel::selectionChanged, this, g.wrap([this] {
                if (!m_lists->isQuiet())
                    idlistfilterSelectionChange();
            }));
    m_lists->bind({.view = idlist,
                   .model = idlistModel,
                   .fileFilter = QStringLiteral("CANBUS IDs|*.ids"),
                   .load = loadids,
                   .save = saveids,
                   .deleteCurrent = {delid},
                   .clear = {clearid},
                   .sort = sortids,
                   .mirrors = {{autoaddids, addids}}});
    // The picked list has no file or sort commands, so those fields keep their defaults.
    m_lists->bind({.view = idlistfilter, .model = idlistfilterModel, .deleteCurrent = {removeid}, .clear = {removeall}});
    connect(adid, &QPushButton::clicked, this, g.wrap([this] { adidClick(); }));
    connect(addid, &QPushButton::clicked, this, g.wrap([this] { addidClick(); }));
    connect(idlist, &QAbstractItemView::doubleClicked, this, g.wrap([this] { addidClick(); }));
    connect(addall, &QPushButton::clicked, this, g.wrap([this] { addallClick(); }));
    // toggled also fires when code sets a box, not just on a user's click, so the two boxes
    // exclude each other then too.
    connect(strongfilter, &QCheckBox::toggled, this, g.wrap([this] { strongfilterChange(); }));
    connect(onlystrong, &QCheckBox::toggled, this, g.wrap([this] { onlystrongChange(); }));
}

void IdGroup::buildMenu()
{
    idsmenu = new QMenu(this);
    idsmenu->setObjectName(QStringLiteral("idsmenu"));
    autoaddids = makeItem(idsmenu, "autoaddids", QStringLiteral("Automaticly add all new IDS"), true, true);
    idsmenu->addSeparator();
    loadids = makeItem(idsmenu, "loadids", QStringLiteral("Load file with IDs"));
    saveids = makeItem(idsmenu, "saveids", QStringLiteral("Save file with IDs"));
    idsmenu->addSeparator();
    delid = makeItem(idsmenu, "delid", QStringLiteral("Delete selected ID"));
    // Disabled until refresh finds a selected row.
    delid->setEnabled(false);
    clearid = makeItem(idsmenu, "clearid", QStringLiteral("Clear all IDs"));
    idsmenu->addSeparator();
    sortids = makeItem(idsmenu, "sortids", QStringLiteral("Sort"), true, false);

    connect(idlist, &QWidget::customContextMenuRequested, idsmenu,
            [this](const QPoint& pos) { idsmenu->popup(idlist->mapToGlobal(pos)); });
}

void IdGroup::pickId(const QString& id, bool clearIfMissing)
{
    const int row = idlistModel->indexOf(id);
    // ClearAndSelect moves the current entry and replaces the selection in one step; the resulting
    // selection change updates the title. An identifier that is already selected causes no change,
    // so the title stays.
    if (row >= 0)
        idlist->selectionModel()->setCurrentIndex(idlistModel->index(row), QItemSelectionModel::ClearAndSelect);
    else if (clearIfMissing)
        idlist->selectionModel()->clearSelection();
}

void IdGroup::refresh()
{
    autoaddids->setChecked(addids->isChecked());
    delid->setEnabled(ListCommands::selectedRow(idlist) >= 0);
}

void IdGroup::buildControls()
{
    QWidget* g = this;
    auto place = [](QWidget* w, QRect r) { w->setGeometry(r); };

    addids = makeCheck(g, "addids", QStringLiteral("Add IDs"), true);
    place(addids, {8, 18, 130, 19});
    idlist = makeList(g, "idlist", idlistModel, QAbstractItemView::SingleSelection);
    place(idlist, {8, 38, 130, 124});
    ManID = make<QLineEdit>(g, "ManID", QStringLiteral("0x"));
    place(ManID, {146, 38, 100, 25});
    adid = makeButton(g, "adid", QStringLiteral("Add ID"));
    place(adid, {146, 66, 100, 25});
    addid = makeButton(g, "addid", QStringLiteral(">"));
    place(addid, {146, 96, 48, 25});
    removeid = makeButton(g, "removeid", QStringLiteral("<"));
    place(removeid, {198, 96, 48, 25});
    addall = makeButton(g, "addall", QStringLiteral("+"));
    place(addall, {146, 126, 48, 25});
    removeall = makeButton(g, "removeall", QStringLiteral("-"));
    place(removeall, {198, 126, 48, 25});
    onlystrong = makeCheck(g, "onlystrong", QStringLiteral("Show these IDs:"), false);
    place(onlystrong, {254, 18, 145, 19});
    strongfilter = makeCheck(g, "strongfilter", QStringLiteral("Filters these IDs:"), false);
    place(strongfilter, {254, 38, 145, 19});
    idlistfilter = makeList(g, "idlistfilter", idlistfilterModel, QAbstractItemView::SingleSelection);
    // The menu's commands act on the other list, so this one opens none; a right click is left to
    // the parent widget.
    idlistfilter->setContextMenuPolicy(Qt::NoContextMenu);
    place(idlistfilter, {254, 60, 143, 102});
}

void IdGroup::adidClick()
{
    // The text goes to the model as typed. The field is reset only afterwards, so if append
    // throws, the entry is still there to correct.
    idlistModel->append(ManID->text());
    ManID->setText(QStringLiteral("0x"));
}

void IdGroup::addidClick()
{
    const int row = ListCommands::selectedRow(idlist);
    // With nothing selected an empty string is handed on, and the model's append decides what
    // becomes of it.
    idlistfilterModel->append(row < 0 ? QString() : idlistModel->text(row));
}

void IdGroup::addallClick()
{
    // The whole list is handed over in one call, and quietly, so that selection changes on the way
    // do not look up names.
    m_lists->quietly([&] { idlistfilterModel->setLines(idlistModel->lines()); });
}

void IdGroup::strongfilterChange()
{
    // Only switching on acts, which keeps the two handlers from calling each other endlessly. With
    // onlystrong on, ticking strongfilter unticks onlystrong; onlystrongChange then runs, finds
    // its box off and does nothing. Both boxes may be off.
    if (strongfilter->isChecked())
        onlystrong->setChecked(false);
}

void IdGroup::onlystrongChange()
{
    if (onlystrong->isChecked())
        strongfilter->setChecked(false);
}

namespace {

QString selectedText(QAbstractItemView* list)
{
    // The lists allow a single selection, so the first row is the only one.
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    // The whole entry: a row shows only the start of a long one.
    return rows.isEmpty() ? QString() : rows.constFirst().data(Qt::EditRole).toString();
}
} // namespace

void IdGroup::showIdName(const QString& id)
{
    // The plain title is set first, so that an identifier without a name does not keep the name of
    // the one before it.
    setTitle(QStringLiteral("IDs:"));
    const std::optional<QString> name = annotations->read(AnnotationStore::Kind::IdName, id);
    if (!name)
        return;
    // The file's line break ends the name; further lines follow on one line.
    QString shown = *name;
    // Removes every trailing break, one character at a time: "Door\r\n" loses \n, then \r, and
    // gives "ID: Door". An emptied string ends with neither, so the loop stops.
    while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r')))
        shown.chop(1);
    // The pair must be replaced before the single \n, or its \r would stay in the title.
    // "a\r\nb\nc" becomes "a b c".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    setTitle(QStringLiteral("ID: ") + shown);
}

void IdGroup::idlistSelectionChange()
{
    // A cleared selection arrives here as well, and then an empty identifier is looked up.
    showIdName(selectedText(idlist));
}

void IdGroup::idlistfilterSelectionChange()
{
    // Both lists share the one title, so the latest selection change decides it, even while the
    // other list still has an entry selected.
    showIdName(selectedText(idlistfilter));
}
