// The value monitor's view-only parts: byte highlights in the grid, the
// figures pane beside it and the plot under it. They read what the frames
// brought; none of them writes the grid.
#include "frameanalysis.h"
#include "gridmodel.h"
#include "monitorviews.h"
#include "tform1.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

namespace {

// Indexed by FiguresModel column, so the order must follow that enum. Each key names the column's
// action (column 0 gives "framesColumn") and its saved switch; a changed key orphans the setting
// stored under the old one.
const char* const kColumnKeys[] = {"frames", "rate", "period", "since"};
// The shared tick: the fade is drawn in steps of it, the figures and the
// plot are redrawn every few of them.
constexpr int kTickMs = 100;
// Counted in ticks: 5 x 100 ms redraws the figures twice a second, 2 x 100 ms the plot five times.
constexpr int kFiguresEvery = 5;
constexpr int kPlotEvery = 2;

} // namespace

// The order matters: views, actions and timer must all exist before the saved switches are loaded,
// because the closing showMonitorViews() and the tick it runs use every one of them.
void TForm1::buildMonitorViews()
{
    m_monitorClock.start();
    m_highlights = new ByteHighlights(gridModel, m_analysis.get(), this);
    StringGrid1->setItemDelegate(m_highlights);
    // Clear All empties the grid: its rows appear anew, with nothing seen.
    QObject::connect(gridModel, &QAbstractItemModel::modelReset, this, [this] { m_analysis->clear(); });

    m_figures = new FiguresModel(gridModel, m_analysis.get(), this);
    // Having the splitter as parent makes the table one of its panes; the stretch factors below
    // count on the grid being pane 0 and this one pane 1.
    idFigures = new QTableView(figuresSplitter);
    idFigures->setObjectName(QStringLiteral("idFigures"));
    idFigures->setModel(m_figures);
    // Row for row beside the grid: the same font, header and row height,
    // and the grid's vertical scrolling.
    idFigures->setFont(StringGrid1->font());
    idFigures->horizontalHeader()->setStyleSheet(StringGrid1->horizontalHeader()->styleSheet());
    idFigures->horizontalHeader()->setSectionsClickable(false);
    idFigures->verticalHeader()->hide();
    idFigures->verticalHeader()->setDefaultSectionSize(StringGrid1->verticalHeader()->defaultSectionSize());
    idFigures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    idFigures->setSelectionMode(QAbstractItemView::NoSelection);
    idFigures->setFocusPolicy(Qt::NoFocus);
    // The two vertical bars exchange raw values, so both tables must scroll in the same unit.
    idFigures->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    idFigures->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    idFigures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    idFigures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QScrollBar* gridBar = StringGrid1->verticalScrollBar();
    QScrollBar* figuresBar = idFigures->verticalScrollBar();
    // The loop ends by itself, since a bar emits valueChanged only on a real change. A value
    // beyond the figures' range is clamped there and sent back, which keeps the rows level.
    QObject::connect(gridBar, &QScrollBar::valueChanged, figuresBar, &QScrollBar::setValue);
    QObject::connect(figuresBar, &QScrollBar::valueChanged, gridBar, &QScrollBar::setValue);
    idFigures->hide();
    // A wider window widens the grid; the figures keep their width.
    figuresSplitter->setStretchFactor(0, 1);
    figuresSplitter->setStretchFactor(1, 0);

    plotPanel = new PlotPanel(m_analysis.get(), monitorSplitter);
    plotPanel->setObjectName(QStringLiteral("plotPanel"));
    plotPanel->hide();
    monitorSplitter->setStretchFactor(0, 1);
    monitorSplitter->setStretchFactor(1, 0);

    // The header's menu, on the grid's titles and on the figures' alike.
    QList<QAction*> menu;
    for (int c = 0; c < FiguresModel::ColumnCount; ++c) {
        QAction* column = new QAction(m_figures->headerData(c, Qt::Horizontal).toString(), this);
        column->setObjectName(QStringLiteral("%1Column").arg(QLatin1String(kColumnKeys[c])));
        column->setCheckable(true);
        figuresColumns[c] = column;
        menu << column;
    }
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    menu << separator;
    byteHighlights = new QAction(QStringLiteral("Byte highlights"), this);
    byteHighlights->setObjectName(QStringLiteral("byteHighlights"));
    byteHighlights->setCheckable(true);
    byteHighlights->setChecked(true);
    showPlot = new QAction(QStringLiteral("Plot the selected row"), this);
    showPlot->setObjectName(QStringLiteral("showPlot"));
    showPlot->setCheckable(true);
    menu << byteHighlights << showPlot;
    // Both headers get the same action objects, so a check mark set from one menu shows in the
    // other.
    for (QHeaderView* header : {StringGrid1->horizontalHeader(), idFigures->horizontalHeader()}) {
        header->setContextMenuPolicy(Qt::ActionsContextMenu);
        header->addActions(menu);
    }

    monitorTimer = new QTimer(this);
    monitorTimer->setObjectName(QStringLiteral("monitorTimer"));
    monitorTimer->setInterval(kTickMs);
    QObject::connect(monitorTimer, &QTimer::timeout, this, m_guard.wrap([this] { monitorTick(); }));

    // Loaded before the toggled signals are connected: otherwise each restored switch would save
    // the half-loaded set over the stored one.
    loadMonitorViews();
    for (QAction* action : menu)
        QObject::connect(action, &QAction::toggled, this, m_guard.wrap([this, action] {
                             showMonitorViews();
                             if (action != showPlot)
                                 saveMonitorViews();
                         }));
    // The switches set so far reached no slot, so they are applied once by hand.
    showMonitorViews();
}

void TForm1::loadMonitorViews()
{
    // None yet, or a bad one (reported): the figures hidden, the highlights on.
    SettingsFiles::Switches switches;
    // If reading throws, the assignment does not happen and the list stays empty, so the loop
    // below leaves the defaults alone.
    m_guard.run([&] { switches = m_settings.monitorSwitches(); });
    for (const auto& [key, on] : switches) {
        for (int c = 0; c < FiguresModel::ColumnCount; ++c)
            if (key == kColumnKeys[c])
                figuresColumns[c]->setChecked(on);
        if (key == "highlights")
            byteHighlights->setChecked(on);
    }
}

// Writes the full set each time, under the keys loadMonitorViews() compares with. The plot's
// switch is left out, so it starts unchecked.
void TForm1::saveMonitorViews()
{
    SettingsFiles::Switches switches;
    for (int c = 0; c < FiguresModel::ColumnCount; ++c)
        switches.append({kColumnKeys[c], figuresColumns[c]->isChecked()});
    switches.append({"highlights", byteHighlights->isChecked()});
    m_settings.saveMonitorSwitches(switches);
}

// Brings the panes in line with the check marks. Sizes are reset for the plot only when it
// appears, so toggling another switch keeps the user's split.
void TForm1::showMonitorViews()
{
    m_highlights->setEnabled(byteHighlights->isChecked());
    StringGrid1->viewport()->update();

    bool anyColumn = false;
    for (int c = 0; c < FiguresModel::ColumnCount; ++c) {
        idFigures->setColumnHidden(c, !figuresColumns[c]->isChecked());
        anyColumn = anyColumn || figuresColumns[c]->isChecked();
    }
    // True when the pane has to change: wanted but hidden, or shown but unwanted. isHidden() holds
    // the pane's own state even while the window is not yet on screen, unlike isVisible().
    if (anyColumn == idFigures->isHidden()) {
        idFigures->setVisible(anyColumn);
        if (anyColumn) {
            // Filled first, because the column widths are measured from the contents.
            m_figures->refresh(monitorNow());
            idFigures->resizeColumnsToContents();
        }
    }
    if (anyColumn) {
        // Frame on both sides plus the shown columns: a frame of 1 with columns of 60 and 80 gives
        // 142. The row header and vertical bar are off and need no room.
        int width = 2 * idFigures->frameWidth();
        for (int c = 0; c < FiguresModel::ColumnCount; ++c)
            if (!idFigures->isColumnHidden(c))
                width += idFigures->columnWidth(c);
        // Whole, however the splitter was sized before it was shown.
        idFigures->setMinimumWidth(width);
        const int total = figuresSplitter->width();
        figuresSplitter->setSizes({std::max(total - width, 0), width});
        idFigures->verticalScrollBar()->setValue(StringGrid1->verticalScrollBar()->value());
    }

    if (showPlot->isChecked() == plotPanel->isHidden()) {
        plotPanel->setVisible(showPlot->isChecked());
        if (showPlot->isChecked()) {
            const int total = monitorSplitter->height();
            // Two fifths go to the plot and the rounding to the grid: a height of 502 splits into
            // 302 and 200.
            monitorSplitter->setSizes({total - total * 2 / 5, total * 2 / 5});
        }
    }
    monitorTick();
}

// Runs from the timer and from showMonitorViews(), and decides itself whether the timer goes on. A
// negative m_fadeUntilMs means no fade is under way.
void TForm1::monitorTick()
{
    const qint64 now = monitorNow();
    m_highlights->setNow(now);
    const bool fading = m_fadeUntilMs >= 0;
    if (fading) {
        // Only the byte cells fade.
        const int left = StringGrid1->columnViewportPosition(GridModel::byteColumn(1));
        // The left edge of byte 8 plus its width: at 400 and 40 wide the strip ends at 440.
        // Positions are relative to the viewport, so sideways scrolling is included.
        const int right = StringGrid1->columnViewportPosition(GridModel::byteColumn(8))
                          + StringGrid1->columnWidth(GridModel::byteColumn(8));
        StringGrid1->viewport()->update(QRect(left, 0, right - left, StringGrid1->viewport()->height()));
        // Cleared after the repaint is requested, so the last step of the fade is still drawn.
        if (now >= m_fadeUntilMs)
            m_fadeUntilMs = -1;
    }
    ++m_monitorTicks;
    const bool figures = idFigures->isVisible();
    if (figures && m_monitorTicks % kFiguresEvery == 0)
        m_figures->refresh(now);
    // A frozen plot is not redrawn and does not keep the timer running.
    const bool plot = plotPanel->isVisible() && !plotPanel->isFrozen();
    if (plot && m_monitorTicks % kPlotEvery == 0) {
        // View rows count from 0 but cell() rows from 1, hence the + 1. Without a current row the
        // plot gets an empty identifier.
        const QModelIndex current = StringGrid1->selectionModel()->currentIndex();
        plotPanel->setIdentifier(current.isValid() ? gridModel->cell(current.row() + 1, GridModel::kIdColumn)
                                                   : QString());
        plotPanel->refresh(now);
    }
    // Tests the deadline again instead of `fading`, so the tick that ends a fade can also stop the
    // timer. A running timer is left alone, since start() would begin its interval anew.
    if (m_fadeUntilMs >= 0 || figures || plot) {
        if (!monitorTimer->isActive())
            monitorTimer->start();
    } else {
        monitorTimer->stop();
    }
}
