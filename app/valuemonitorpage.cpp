// The value monitor page: the grid and its commands, and its view-only
// parts: byte highlights in the grid, the figures pane beside it and the
// plot under it. The views read what the frames brought; none of them
// writes the grid.
#include "valuemonitorpage.h"

#include "anchors.h"
#include "annotationstore.h"
#include "dbc.h"
#include "dialogs.h"
#include "errorguard.h"
#include "eventhook.h"
#include "figuresbeside.h"
#include "frameanalysis.h"
#include "gridfile.h"
#include "gridmodel.h"
#include "linetime.h"
#include "makecontrol.h"
#include "monitorviews.h"
#include "plotpanel.h"
#include "receivepipeline.h"
#include "signaldefinitions.h"
#include "signalspane.h"
#include "toolport.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <bit>

namespace {

const char* const kColumnKeys[] = {"frames", "rate", "period", "since"};
const char* const kSignalsKey = "signals";
// The shared tick: the fade is drawn in steps of it, the figures and the
// plot are redrawn every few of them.
constexpr int kTickMs = 100;
constexpr int kFiguresEvery = 5;
constexpr int kPlotEvery = 2;

qint64 nowMs()
{
    return linetime::steadyMicros() / 1000;
}

} // namespace

ValueMonitorPage::ValueMonitorPage(const ValueMonitorParts& parts, QWidget* parent) : QWidget(parent), p(parts)
{
    setObjectName(QStringLiteral("valuesmonitortab"));
    buildControls();
    buildViews();
    const ErrorGuard& g = *p.guard;
    connect(StringGrid1, &QTableView::clicked, this, g.wrap([this] { StringGrid1Click(); }));
    connect(StringGrid1, &QTableView::doubleClicked, this, g.wrap([this] { StringGrid1DblClick(); }));
    connect(Button4, &QPushButton::clicked, this, g.wrap([this] { Button4Click(); }));
    connect(Button12, &QPushButton::clicked, this, g.wrap([this] { Button12Click(); }));
    connect(sizeauto, &QPushButton::clicked, this, g.wrap([this] { sizeautoClick(); }));
    connect(Button6, &QPushButton::clicked, this, g.wrap([this] { Button6Click(); }));
}

QItemSelectionModel* ValueMonitorPage::gridSelection() const
{
    return StringGrid1->selectionModel();
}

void ValueMonitorPage::loadTemplate()
{
    const GridData grid = loadGridFile(dataPath(QStringLiteral("templates/empty.vmf")));
    p.grid->setGrid(grid.header, grid.rows, grid.columnCount());
}

void ValueMonitorPage::bytesChanged()
{
    // A changed byte starts its fade; the tick draws it.
    if (!m_highlights->isEnabled())
        return;
    m_fadeUntilMs = nowMs() + ByteHighlights::kFadeMs;
    if (!monitorTimer->isActive())
        monitorTimer->start(kTickMs);
}

void ValueMonitorPage::batchEnded()
{
    // While lines flow the page's tick rides on the batches, so that the
    // window repaints once for both; the timer, kept a batch away, takes
    // over when they stop.
    if (!monitorTimer->isActive())
        return;
    const qint64 since = nowMs() - m_lastTickMs;
    if (since >= kTickMs * 3 / 4)
        monitorTick();
    else
        monitorTimer->start(int(kTickMs + kTickMs / 2 - since));
}

void ValueMonitorPage::buildControls()
{
    QWidget* page = this;
    auto* a = new Anchors(page, kPageDesign);
    valuemonitoron = makeButton(page, "valuemonitoron", QStringLiteral("Listen"));
    valuemonitoron->setCheckable(true);
    valuemonitoron->setToolTip(
        QStringLiteral("You can use this toggle for Pause or permanenty start/stop listening"));
    // The fallback fonts need more room for the check box's caption than
    // the design gives it: at the narrowest window the row fits only with a
    // narrower Listen and "Sort by name" buttons.
    a->place(valuemonitoron, {8, 6, 80, 25});
    onlyexists = makeCheck(page, "onlyexists", QStringLiteral("Update if exists"), false);
    a->place(onlyexists, {95, 9, 120, 19});
    Button12 = makeButton(page, "Button12", QStringLiteral("Sort by name"));
    a->place(Button12, {220, 6, 96, 25}, Anchors::TopRight);
    Button4 = makeButton(page, "Button4", QStringLiteral("Sort by ID"));
    a->place(Button4, {321, 6, 75, 25}, Anchors::TopRight);
    sizeauto = makeButton(page, "sizeauto", QStringLiteral("Auto Size"));
    a->place(sizeauto, {401, 6, 75, 25}, Anchors::TopRight);
    Button6 = makeButton(page, "Button6", QStringLiteral("Clear All"));
    a->place(Button6, {481, 6, 75, 25}, Anchors::TopRight);

    // The grid fills the page as designed; what lies beside it in the
    // splitters shows only when the user turns it on.
    monitorSplitter = make<QSplitter>(page, "monitorSplitter", Qt::Vertical);
    monitorSplitter->setChildrenCollapsible(false);
    figuresSplitter = make<QSplitter>(monitorSplitter, "figuresSplitter", Qt::Horizontal);
    figuresSplitter->setChildrenCollapsible(false);
    StringGrid1 = make<QTableView>(figuresSplitter, "StringGrid1");
    StringGrid1->setModel(p.grid);
    StringGrid1->setFont(
        fontOf({QStringLiteral("Fixedsys"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")}, 19));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #FFBF00; color: black; "
                       "border: 1px solid #a07800; padding: 2px; }"));
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    a->place(monitorSplitter, {8, 40, 550, 500}, Anchors::All);

    Button5 = makeButton(page, "Button5", QStringLiteral("Save ID Name"));
    Button5->hide();
    a->place(Button5, {393, 96, 101, 25});
}

void ValueMonitorPage::StringGrid1Click()
{
    const QModelIndex current = StringGrid1->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row() + 1;
    idname = p.grid->cell(row, GridModel::kNameColumn);
    emit idPicked(p.grid->cell(row, 0));
    p.composer->writeNewcommand(p.grid->joinedCells(row, 0, 9));
}

void ValueMonitorPage::StringGrid1DblClick()
{
    const QModelIndex current = StringGrid1->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    const int column = current.column();
    if (column < GridModel::kNameColumn || column > GridModel::kNote2Column)
        return;
    const int shownRow = current.row() + 1;
    const QString id = p.grid->cell(shownRow, 0);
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
        prompt = QStringLiteral("Enter note for the full message: ") + p.commandText();
        break;
    }
    const QString answer = p.dialogs->input(this, caption, prompt, p.grid->cell(shownRow, column));

    // Lines keep arriving while the box is open: the answer goes to the row
    // that is current now, and its file is named from it as it stands now.
    const QModelIndex now = StringGrid1->selectionModel()->currentIndex();
    if (!now.isValid())
        return;
    const int row = now.row() + 1;
    p.grid->setCell(row, column, answer);
    // As Auto Size would size it, so that the new text shows whole.
    StringGrid1->resizeColumnToContents(column);
    idname = answer;
    switch (column) {
    case GridModel::kNameColumn:
        p.annotations->write(AnnotationStore::Kind::IdName, p.grid->cell(row, 0), idname);
        break;
    case GridModel::kNote1Column:
        p.annotations->write(AnnotationStore::Kind::IdNote, p.grid->cell(row, 0), idname);
        break;
    default:
        p.annotations->write(AnnotationStore::Kind::MessageNote, ReceivePipeline::trimBlanks(p.commandText()),
                           idname);
        break;
    }
    idname.clear();
}

void ValueMonitorPage::Button4Click()
{
    p.grid->sortRows(0);
}

void ValueMonitorPage::Button12Click()
{
    p.grid->sortRows(GridModel::kNameColumn);
}

void ValueMonitorPage::sizeautoClick()
{
    StringGrid1->resizeColumnsToContents();
}

void ValueMonitorPage::Button6Click()
{
    // Two archives in the same second must not replace each other: a later
    // one gets a counter after the time stamp, which sorts after it.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyddMMHHmmss"));
    QString path = dataPath(QStringLiteral("templates/") + stamp + QStringLiteral("temp.vmf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dataPath(QStringLiteral("templates/%1v%2temp.vmf").arg(stamp).arg(n, 2, 10, QLatin1Char('0')));
    saveGridFile(path, p.grid->header(), p.grid->rows(), p.grid->columnCount());
    loadTemplate();
}


void ValueMonitorPage::buildViews()
{
    m_highlights = new ByteHighlights(p.grid, p.analysis, this);
    StringGrid1->setItemDelegate(m_highlights);
    // Clear All empties the grid: its rows appear anew, with nothing seen.
    QObject::connect(p.grid, &QAbstractItemModel::modelReset, this, [this] { p.analysis->clear(); });

    m_figuresBeside = new FiguresBeside(StringGrid1, figuresSplitter, p.grid, p.analysis, this);
    idFigures = m_figuresBeside->view();
    m_figures = m_figuresBeside->model();

    // The signals: the file's, with the user's changes, read at start.
    m_definitions = new SignalDefinitions(p.settings, this);
    p.guard->run([this] { m_definitions->load(); });
    m_highlights->setNameLookup([this](const QString& id) { return m_definitions->messageName(id); });
    signalsPane = new SignalsPane(
        {.analysis = p.analysis, .definitions = m_definitions, .dialogs = p.dialogs, .guard = p.guard},
        monitorSplitter);
    signalsPane->setObjectName(QStringLiteral("signalsPane"));
    signalsPane->hide();
    connect(signalsPane, &SignalsPane::status, this, &ValueMonitorPage::status);
    connect(signalsPane, &SignalsPane::plottedChanged, this, [this] { plotSignals(); });
    connect(m_definitions, &SignalDefinitions::changed, this, [this] { StringGrid1->viewport()->update(); });

    plotPanel = new PlotPanel(p.analysis, monitorSplitter);
    plotPanel->setObjectName(QStringLiteral("plotPanel"));
    plotPanel->hide();
    // Let go of Freeze, the plot follows again: the tick may have stopped.
    QObject::connect(plotPanel, &PlotPanel::frozenChanged, this, p.guard->wrap([this] { monitorTick(); }));
    monitorSplitter->setStretchFactor(0, 1);
    monitorSplitter->setStretchFactor(1, 0);
    monitorSplitter->setStretchFactor(2, 0);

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
    showSignals = new QAction(QStringLiteral("Signals and bits of the selected row"), this);
    showSignals->setObjectName(QStringLiteral("showSignals"));
    showSignals->setCheckable(true);
    menu << byteHighlights << showSignals << showPlot;
    for (QHeaderView* header : {StringGrid1->horizontalHeader(), idFigures->horizontalHeader()}) {
        header->setContextMenuPolicy(Qt::ActionsContextMenu);
        header->addActions(menu);
    }
    headerMenu = new QMenu(this);
    headerMenu->setObjectName(QStringLiteral("headerMenu"));
    headerMenu->addActions(menu);
    for (QTableView* view : {StringGrid1, idFigures})
        new EventHook(view, [this, view](QEvent* event) {
            return event->type() == QEvent::KeyPress && viewKeyPressed(view, static_cast<QKeyEvent*>(event));
        });

    monitorTimer = new QTimer(this);
    monitorTimer->setObjectName(QStringLiteral("monitorTimer"));
    QObject::connect(monitorTimer, &QTimer::timeout, this, p.guard->wrap([this] { monitorTick(); }));

    loadViews();
    for (QAction* action : menu)
        QObject::connect(action, &QAction::toggled, this, p.guard->wrap([this, action] {
                             showViews();
                             if (action != showPlot)
                                 saveViews();
                         }));
    showViews();
}

void ValueMonitorPage::loadViews()
{
    // None yet, or a bad one (reported): the figures hidden, the highlights on.
    SettingsFiles::Switches switches;
    p.guard->run([&] { switches = p.settings.monitorSwitches(); });
    for (const auto& [key, on] : switches) {
        for (int c = 0; c < FiguresModel::ColumnCount; ++c)
            if (key == kColumnKeys[c])
                figuresColumns[c]->setChecked(on);
        if (key == "highlights")
            byteHighlights->setChecked(on);
        if (key == kSignalsKey)
            showSignals->setChecked(on);
    }
}

void ValueMonitorPage::saveViews()
{
    SettingsFiles::Switches switches;
    for (int c = 0; c < FiguresModel::ColumnCount; ++c)
        switches.append({kColumnKeys[c], figuresColumns[c]->isChecked()});
    switches.append({"highlights", byteHighlights->isChecked()});
    switches.append({kSignalsKey, showSignals->isChecked()});
    p.settings.saveMonitorSwitches(switches);
}

void ValueMonitorPage::showViews()
{
    m_highlights->setEnabled(byteHighlights->isChecked());
    StringGrid1->viewport()->update();

    std::array<bool, FiguresModel::ColumnCount> columns{};
    for (int c = 0; c < FiguresModel::ColumnCount; ++c)
        columns[c] = figuresColumns[c]->isChecked();
    m_figuresBeside->showColumns(columns, nowMs());

    // A pane turned on or off shares the height anew: the grid keeps the
    // most, the signals what their form needs, the plot enough to read.
    // Otherwise the splitter stays as the user dragged it.
    const bool signalsChange = showSignals->isChecked() == signalsPane->isHidden();
    const bool plotChange = showPlot->isChecked() == plotPanel->isHidden();
    signalsPane->setVisible(showSignals->isChecked());
    plotPanel->setVisible(showPlot->isChecked());
    if (signalsChange || plotChange) {
        const bool both = signalsPane->isVisible() && plotPanel->isVisible();
        const int total = monitorSplitter->height();
        const int signalsPart = signalsPane->isVisible()
                                    ? std::min(signalsPane->sizeHint().height(), total * (both ? 8 : 9) / 20)
                                    : 0;
        const int plotPart = plotPanel->isVisible() ? total * (both ? 6 : 8) / 20 : 0;
        monitorSplitter->setSizes({std::max(total - signalsPart - plotPart, 0), signalsPart, plotPart});
    }
    monitorTick();
}

void ValueMonitorPage::plotSignals()
{
    // Each line keeps its own copy of its message: a file opened meanwhile
    // replaces the lines, never what they read.
    QList<PlotPanel::PlotSignal> lines;
    const QString id = signalsPane->identifier();
    if (const dbc::Message* message = m_definitions->message(id)) {
        const QStringList ticked = signalsPane->plotted();
        for (const dbc::Signal& s : message->signalList) {
            if (!ticked.contains(s.name))
                continue;
            lines.append({s.name, s.unit, [m = *message, s](const FrameAnalysis::Sample& sample) {
                              return dbc::value(m, s, sample.bytes.data(), sample.length());
                          }});
        }
    }
    plotPanel->setSignals(lines);
}

QString ValueMonitorPage::currentId() const
{
    const QModelIndex current = StringGrid1->selectionModel()->currentIndex();
    return current.isValid() ? p.grid->cell(current.row() + 1, GridModel::kIdColumn) : QString();
}

void ValueMonitorPage::monitorTick()
{
    const qint64 now = nowMs();
    m_lastTickMs = now;
    m_highlights->setNow(now);
    const bool fading = m_fadeUntilMs >= 0;
    if (fading) {
        // Only the byte cells fade.
        const int left = StringGrid1->columnViewportPosition(GridModel::byteColumn(1));
        const int right = StringGrid1->columnViewportPosition(GridModel::byteColumn(8))
                          + StringGrid1->columnWidth(GridModel::byteColumn(8));
        StringGrid1->viewport()->update(QRect(left, 0, right - left, StringGrid1->viewport()->height()));
        if (now >= m_fadeUntilMs)
            m_fadeUntilMs = -1;
    }
    ++m_monitorTicks;
    const bool figures = idFigures->isVisible();
    if (figures && m_monitorTicks % kFiguresEvery == 0)
        m_figures->refresh(now);
    // Also hidden, the pane follows the row: the plot draws its ticked signals.
    signalsPane->setIdentifier(currentId());
    const bool signalsShown = signalsPane->isVisible();
    if (signalsShown)
        signalsPane->refresh(now);
    const bool plot = plotPanel->isVisible() && !plotPanel->isFrozen();
    if (plot && m_monitorTicks % kPlotEvery == 0) {
        plotPanel->setIdentifier(currentId());
        plotPanel->refresh(now);
    }
    if (m_fadeUntilMs >= 0 || figures || plot || signalsShown) {
        monitorTimer->start(kTickMs);  // a full period from this tick
    } else {
        monitorTimer->stop();
    }
}

bool ValueMonitorPage::viewKeyPressed(QTableView* view, const QKeyEvent* key)
{
    if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
        openHeaderMenu(view);
        return true;
    }
    // F2 and Enter on a name or note cell do what a double click does there;
    // elsewhere they stay the view's own.
    const bool open = key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QModelIndex current = StringGrid1->selectionModel()->currentIndex();
    if (view != StringGrid1 || !open || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
        !current.isValid() || current.column() < GridModel::kNameColumn || current.column() > GridModel::kNote2Column)
        return false;
    // A double click's first click picks the row: it fills the command line
    // that Note 2 is named from.
    p.guard->run([this] { StringGrid1Click(); });
    p.guard->run([this] { StringGrid1DblClick(); });
    return true;
}

void ValueMonitorPage::openHeaderMenu(QTableView* view)
{
    // Under the current row when it is in view, else under the titles.
    QPoint at = view->horizontalHeader()->mapToGlobal(QPoint(0, view->horizontalHeader()->height()));
    const QModelIndex current = StringGrid1->selectionModel()->currentIndex();
    const QRect cell = current.isValid() ? StringGrid1->visualRect(current) : QRect();
    if (cell.isValid() && StringGrid1->viewport()->rect().contains(cell.center()))
        at = view->viewport()->mapToGlobal(QPoint(view == StringGrid1 ? cell.left() : 0, cell.bottom()));
    headerMenu->popup(at);
    headerMenu->setActiveAction(headerMenu->actions().constFirst());
}
