// The "Message filters:" group.
#include "filtergroup.h"

#include "anchors.h"
#include "errorguard.h"
#include "linelistmodel.h"
#include "listbox.h"
#include "listcommands.h"
#include "makecontrol.h"
#include "toolport.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

// Builds a group box around the list of filter lines and ties its check boxes, buttons, context
// menu and clear link to shared list commands. The controls come first, then the menu, then the
// binding and connections, because each step uses pointers that the earlier ones fill in.
// Selecting or clicking a row writes its text to the composer, and the plus button appends
// whatever the supplied function returns. The check boxes hold the state that their menu items
// repeat, and refresh brings those items in line.
FilterGroup::FilterGroup(LineListModel* filters, ToolPort* composer, int commandChars,
                         std::function<QString()> selectedMessages, ListCommands* lists, const ErrorGuard& g,
                         QWidget* parent)
    : QGroupBox(QStringLiteral("Message filters:"), parent), filtersModel(filters), m_composer(composer),
      m_commandChars(commandChars), m_selectedMessages(std::move(selectedMessages))
{
    setObjectName(QStringLiteral("GroupBox2"));
    buildControls();
    buildMenu();
    // The parameter filters is the model and hides the member of the same name, so the list view
    // is reached through this->.
    lists->bind({.view = this->filters,
                 .model = filtersModel,
                 .fileFilter = QStringLiteral("CANBUS Filters|*.fls"),
                 .load = loadfilters,
                 .save = savefilters,
                 .deleteCurrent = {delselmsg, removefiltermsg},
                 .clear = {clearallfilters},
                 .sort = sortfilters,
                 .mirrors = {{addallnewtofilter, checkaddtofilter}, {filteradded, filterit}}});
    // A click on the row already selected changes no selection, so this connection is what writes
    // its text again. The wrapped handlers keep a pointer to the guard, which must outlive them.
    connect(this->filters, &QAbstractItemView::clicked, this, g.wrap([this] { filtersClick(); }));
    // The selection model belongs to the view's present model: giving the view another model later
    // would leave this connection on the old one.
    connect(this->filters->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            g.wrap([this, lists] {
                // Checked when the signal arrives, so changes made while the lists are quiet do
                // not overwrite the composer's text.
                if (!lists->isQuiet())
                    filtersClick();
            }));
    connect(addfiltermsg, &QPushButton::clicked, this, g.wrap([this] { addfiltermsgClick(); }));
    // A QLabel has no clicked signal, so its mouse events are watched in eventFilter instead.
    clrfilterlist->installEventFilter(this);
}

void FilterGroup::buildMenu()
{
    filtersmenu = new QMenu(this);
    filtersmenu->setObjectName(QStringLiteral("filtersmenu"));
    addallnewtofilter = makeItem(filtersmenu, "addallnewtofilter", QStringLiteral("Add all new messages"), true, true);
    filteradded = makeItem(filtersmenu, "filteradded", QStringLiteral("Filter added messages"), true, true);
    filtersmenu->addSeparator();
    loadfilters = makeItem(filtersmenu, "loadfilters", QStringLiteral("Load filters from file"));
    savefilters = makeItem(filtersmenu, "savefilters", QStringLiteral("Save filters to file"));
    filtersmenu->addSeparator();
    delselmsg = makeItem(filtersmenu, "delselmsg", QStringLiteral("Delete selected message"));
    // Nothing is selected yet; refresh enables the item once a row is.
    delselmsg->setEnabled(false);
    clearallfilters = makeItem(filtersmenu, "clearallfilters", QStringLiteral("Clear all messages"));
    filtersmenu->addSeparator();
    sortfilters = makeItem(filtersmenu, "sortfilters", QStringLiteral("Sort"), true, false);
    connect(filters, &QWidget::customContextMenuRequested, filtersmenu,
            [this](const QPoint& pos) { filtersmenu->popup(filters->mapToGlobal(pos)); });
}

void FilterGroup::refresh()
{
    addallnewtofilter->setChecked(checkaddtofilter->isChecked());
    filteradded->setChecked(filterit->isChecked());
    // Row 0 is a valid selection; only a negative row means none.
    delselmsg->setEnabled(ListCommands::selectedRow(filters) >= 0);
}

bool FilterGroup::eventFilter(QObject* watched, QEvent* event)
{
    // The "Clear all filters" label works as a link.
    if (watched == clrfilterlist && event->type() == QEvent::MouseButtonRelease && clrfilterlist->isEnabled()) {
        clearallfilters->trigger();  // the same command as the menu's
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

QString FilterGroup::clearCaption() const
{
    return clrfilterlist->text();
}

void FilterGroup::buildControls()
{
    QWidget* g = this;
    auto* a = new Anchors(g, QSize(400, 506));

    checkaddtofilter = makeCheck(g, "checkaddtofilter", QStringLiteral("Add all new"), true);
    a->place(checkaddtofilter, {8, 18, 150, 19});
    filterit = makeCheck(g, "filterit", QStringLiteral("Filter!"), true);
    a->place(filterit, {8, 38, 150, 19});
    clrfilterlist = make<QLabel>(g, "clrfilterlist", QStringLiteral("Clear all filters"));
    clrfilterlist->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clrfilterlist->setCursor(Qt::PointingHandCursor);
    // palette() and font() return read-only references, so copies are changed and set back.
    QPalette link = clrfilterlist->palette();
    link.setColor(QPalette::WindowText, QColor(0, 102, 204));
    clrfilterlist->setPalette(link);
    QFont underlined = clrfilterlist->font();
    underlined.setUnderline(true);
    clrfilterlist->setFont(underlined);
    // The right edge is 250 + 147 = 397, the same as the list's 8 + 389, and the text is aligned
    // to it.
    a->place(clrfilterlist, {250, 18, 147, 19});
    filters = makeList(g, "filters", filtersModel, QAbstractItemView::SingleSelection);
    // The list ends at 60 + 408 = 468 and the buttons start at 474. Both are tied to the bottom,
    // so the gap of 6 stays when the height changes.
    a->place(filters, {8, 60, 389, 408}, Anchors::Left | Anchors::Top | Anchors::Bottom);
    removefiltermsg = makeButton(g, "removefiltermsg", QStringLiteral("-"));
    a->place(removefiltermsg, {8, 474, 30, 24}, Anchors::Left | Anchors::Bottom);
    addfiltermsg = makeButton(g, "addfiltermsg", QStringLiteral("+"));
    a->place(addfiltermsg, {42, 474, 30, 24}, Anchors::Left | Anchors::Bottom);
}

void FilterGroup::filtersClick()
{
    const int row = ListCommands::selectedRow(filters);
    // With no row selected the composer is given an empty text rather than keeping the last
    // filter's.
    m_composer->writeNewcommand(row < 0 ? QString() : filtersModel->text(row, m_commandChars));
}

void FilterGroup::addfiltermsgClick()
{
    // The function is called at each click, so it gives the messages selected at that moment.
    filtersModel->append(m_selectedMessages());
}

QString FilterGroup::selectedText() const
{
    const int row = ListCommands::selectedRow(filters);
    return row < 0 ? QString() : filtersModel->text(row);
}
