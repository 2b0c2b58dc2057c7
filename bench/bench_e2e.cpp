// The whole receive path end to end: zeltor-sim replays a real capture over a
// pseudo-terminal, the real window (offscreen, in this process) is connected
// to it with both "Listen" toggles pressed and the initial settings.
//
// For each paced rate it prints the CPU time of this process per received
// frame; unpaced it prints the frames per second, checks that the lists and
// the grid hold exactly what the lines dictate, and in every case how late the
// event loop served a posted event (a user's click) and the window's own
// 200 ms indicator tick. The clicks are posted by a thread of the benchmark
// twenty times a second, whose wake-ups would be counted with the program's:
// a paced rate is run twice, once for the CPU time without them and once for
// the click wait.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_e2e [capture] [seconds per rate] [only this rate | unpaced]
//
// BENCH_HIDDEN=1 leaves the window unshown, which tells the cost of painting
// from the rest; BENCH_PAINTS=1 prints, per rate, which widgets were painted
// how often and for how long; BENCH_PAGE=<page's object name> (for instance
// messagelisttab) shows that page instead of the first; BENCH_FOLLOW=1 turns
// "Scroll to newest" on. BENCH_RECORDING=<rounds> measures each paced rate
// that many times without and with "Record…" on, one run of each in turn,
// and prints the CPU per frame of both and their ratio. BENCH_VIEWS=on turns
// every view-only part of the value monitor on (byte highlights, the four
// figures columns, the plot of the busiest identifier's row); BENCH_VIEWS=off
// turns them all off. BENCH_DBC=<messages>, with BENCH_VIEWS=on, opens a
// signal file of that many messages (the grid's identifiers among them,
// eight signals each), shows the signals pane and plots four signals of the
// busiest row.
#include "annotationstore.h"
#include "benchdialogs.h"
#include "rununtil.h"
#include "dropdowncombobox.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "receivepipeline.h"
#include "replaysource.h"
#include "seriallink.h"
#include "tform1.h"
#include "tests/support/controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

namespace {

// Times every paint event by widget, and the window's whole repaints.
class PaintStatsApp : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!m_on || (type != QEvent::Paint && type != QEvent::UpdateRequest))
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const qint64 paintsBefore = m_paints;
        if (type == QEvent::Paint)
            ++m_paints;
        const bool result = QApplication::notify(receiver, event);
        // An update request that painted nothing is no repaint of the window.
        QString key = type != QEvent::UpdateRequest ? QString()
                      : m_paints > paintsBefore ? QStringLiteral("(repaint) ")
                                                : QStringLiteral("(update request, nothing painted) ");
        key += QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') + receiver->objectName();
        if (type == QEvent::Paint)
            key += QStringLiteral(" %1x%2").arg(static_cast<QPaintEvent*>(event)->rect().width())
                       .arg(static_cast<QPaintEvent*>(event)->rect().height());
        Stat& stat = m_stats[key];
        ++stat.count;
        stat.ns += clock.nsecsElapsed();
        return result;
    }
    void begin()
    {
        m_on = qEnvironmentVariableIsSet("BENCH_PAINTS");
        m_stats.clear();
    }
    void report(double seconds)
    {
        if (!m_on)
            return;
        m_on = false;
        QList<std::pair<qint64, QString>> rows;
        for (auto it = m_stats.cbegin(); it != m_stats.cend(); ++it)
            rows.append({it->ns, it.key()});
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (const auto& [ns, key] : rows)
            std::printf("    %7.1f/s %8.3f ms/s  %s\n", double(m_stats[key].count) / seconds, double(ns) / 1e6 / seconds,
                        qPrintable(key));
    }

private:
    struct Stat
    {
        qint64 count = 0;
        qint64 ns = 0;
    };
    bool m_on = false;
    qint64 m_paints = 0;
    QHash<QString, Stat> m_stats;
};

PaintStatsApp* paintStats()
{
    return static_cast<PaintStatsApp*>(QCoreApplication::instance());
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Posts an event to the GUI thread every 50 ms from another thread and keeps
// the longest wait until the GUI thread ran it: what a click would wait.
class LatencyProbe : public QObject
{
public:
    void start()
    {
        m_clock.start();
        m_thread = QThread::create([this] {
            while (!m_stop) {
                const qint64 sent = m_clock.nsecsElapsed();
                QMetaObject::invokeMethod(this, [this, sent] {
                    m_worstNs = std::max(m_worstNs, m_clock.nsecsElapsed() - sent);
                }, Qt::QueuedConnection);
                QThread::msleep(50);
            }
        });
        m_thread->start();
    }
    void stop()
    {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
        QCoreApplication::processEvents();
    }
    double worstMs() const { return double(m_worstNs) / 1e6; }

private:
    QElapsedTimer m_clock;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    qint64 m_worstNs = 0;
};

struct Run
{
    qint64 frames = 0;
    double cpu = 0;
    double wall = 0;
    double clickMs = 0;
    double tickLateMs = 0;
    bool ok = true;
};



QString g_sim;
QString g_capture;

// A signal file with the given identifiers first and made-up ones after, up
// to `messages`; each message has eight signals of either byte order.
void writeSignalFile(const QString& path, const QStringList& ids, int messages)
{
    QList<int> numbers;
    for (const QString& id : ids)
        if (const int n = id.mid(2).toInt(nullptr, 16); id.startsWith(QLatin1String("0x")) && !numbers.contains(n))
            numbers << n;
    for (int n = 0; numbers.size() < messages && n <= 0x7FF; ++n)
        if (!numbers.contains(n))
            numbers << n;
    QByteArray text = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n\n";
    for (int n : numbers) {
        text += "BO_ " + QByteArray::number(n) + " MSG_" + QByteArray::number(n, 16) + ": 8 ECU\n";
        for (int k = 0; k < 8; ++k) {
            const bool intel = k % 2 == 0;
            const int start = intel ? k * 8 : k * 8 + 7;
            text += " SG_ S" + QByteArray::number(k) + " : " + QByteArray::number(start) + "|8@"
                    + (intel ? "1+" : "0-") + " (0.5,-10) [-74|117.5] \"unit\" Vector__XXX\n";
        }
        text += "\n";
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

Run runOnce(int rate, qint64 count, double seconds, bool check, bool clicks, bool record = false)
{
    Run result;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("templates"));
    QFile::copy(QStringLiteral(ZELTOR_SOURCE_DIR "/data/templates/empty.vmf"),
                dir.filePath(QStringLiteral("templates/empty.vmf")));
    QDir(dir.path()).mkpath(QStringLiteral("settings"));
    QDir(dir.path()).mkpath(QStringLiteral("ids"));
    QDir(dir.path()).mkpath(QStringLiteral("notes"));
    QFile(dir.filePath(QStringLiteral("settings/comport.set"))).open(QIODevice::WriteOnly);
    const QString link = dir.filePath(QStringLiteral("adapter"));

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(g_sim, {"--link", link, "--replay", g_capture, "--loop", "--rate", QString::number(rate), "--count",
                      QString::number(count)});
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "zeltor-sim did not start\n");
        result.ok = false;
        return result;
    }

    BenchDialogs dialogs;
    TForm1 form(dir.path() + QLatin1Char('/'), &dialogs);
    if (const QString page = qEnvironmentVariable("BENCH_PAGE"); !page.isEmpty()) {
        auto* pages = control<QTabWidget>(form, "PageControl1");
        if (auto* shown = pages->findChild<QWidget*>(page))
            pages->setCurrentWidget(shown);
    }
    if (qEnvironmentVariableIsSet("BENCH_FOLLOW"))
        control<QAction>(form, "scrollcheck")->setChecked(true);
    const QString views = qEnvironmentVariable("BENCH_VIEWS");
    if (!views.isEmpty()) {
        const bool on = views == QLatin1String("on");
        for (const char* name : {"framesColumn", "rateColumn", "periodColumn", "sinceColumn", "byteHighlights", "showPlot"})
            control<QAction>(form, name)->setChecked(on);
    }
    if (!qEnvironmentVariableIsSet("BENCH_HIDDEN"))
        form.show();
    control<QPushButton>(form, "listen")->setChecked(true);
    control<QPushButton>(form, "valuemonitoron")->setChecked(true);
    control<DropDownComboBox>(form, "COMPORTS")->setEditText(link);

    SerialLink* serial = control<SerialLink>(form, "Serial");
    auto lines = [serial] { return serial->linesRead(); };
    QElapsedTimer wall;
    const double cpuAtConnect = cpuSeconds();
    wall.start();
    control<QPushButton>(form, "connect")->click();
    runUntil([&] { return dialogs.messages > 0; }, 5000);
    if (record) {
        dialogs.filePath = dir.filePath(QStringLiteral("recording.log"));
        control<QPushButton>(form, "recordCapture")->click();
        if (!control<QPushButton>(form, "recordCapture")->isChecked())
            result.ok = false;
    }

    // The indicator tick's lateness: the longest gap between two of its
    // runs while measuring.
    qint64 lastTick = -1;
    qint64 worstTickGap = 0;
    bool measuring = false;
    QElapsedTimer tickClock;
    tickClock.start();
    QObject::connect(control<QTimer>(form, "Timer2"), &QTimer::timeout, &form, [&] {
        if (!measuring)
            return;
        const qint64 now = tickClock.elapsed();
        if (lastTick >= 0)
            worstTickGap = std::max(worstTickGap, now - lastTick);
        lastTick = now;
    });

    // Settle for half a second, then measure.
    if (count == 0)
        runUntil({}, 500);
    if (views == QLatin1String("on")) {
        // The plot follows the row with the most frames so far.
        auto* grid = control<QTableView>(form, "StringGrid1");
        QAbstractItemModel* figures = control<QTableView>(form, "idFigures")->model();
        int busiest = -1;
        for (int r = 0, most = -1; r < figures->rowCount(); ++r)
            if (const int n = figures->index(r, 0).data().toInt(); n > most) {
                most = n;
                busiest = r;
            }
        if (busiest >= 0)
            grid->selectionModel()->setCurrentIndex(grid->model()->index(busiest, 0),
                                                    QItemSelectionModel::ClearAndSelect);
        if (const int messages = qEnvironmentVariableIntValue("BENCH_DBC"); messages > 0) {
            QStringList ids;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                ids << grid->model()->index(r, 0).data().toString();
            dialogs.filePath = dir.filePath(QStringLiteral("bench.dbc"));
            writeSignalFile(dialogs.filePath, ids, messages);
            control<QAction>(form, "showSignals")->setChecked(true);
            control<QPushButton>(form, "dbcOpen")->click();
            dialogs.filePath.clear();
            auto* table = control<QTableWidget>(form, "signalTable");
            runUntil([&] { return table->rowCount() >= 4; }, 2000);
            for (int r = 0; r < std::min(4, table->rowCount()); ++r)
                table->item(r, 0)->setCheckState(Qt::Checked);
            if (table->rowCount() < 4)
                result.ok = false;
        }
    }
    LatencyProbe probe;
    if (clicks)
        probe.start();
    paintStats()->begin();
    measuring = true;
    // Unpaced, every frame counts: only the greeting and the echo are left out.
    const qint64 linesBefore = count == 0 ? lines() : 2;
    const double cpuBefore = count == 0 ? cpuSeconds() : cpuAtConnect;
    QElapsedTimer measured;
    measured.start();
    const qint64 wallBeforeNs = count == 0 ? 0 : wall.nsecsElapsed();
    const qint64 target = count > 0 ? count + 2 : -1;  // and the greeting and the echo
    if (target >= 0)
        runUntil([&] { return lines() >= target; }, qint64(seconds * 1000));
    else
        runUntil({}, qint64(seconds * 1000));
    result.cpu = cpuSeconds() - cpuBefore;
    result.wall = double(measured.nsecsElapsed() + wallBeforeNs) / 1e9;
    result.frames = lines() - linesBefore;
    paintStats()->report(double(measured.nsecsElapsed()) / 1e9);
    measuring = false;
    if (clicks)
        probe.stop();
    result.clickMs = probe.worstMs();
    result.tickLateMs = double(std::max<qint64>(0, worstTickGap - 200));

    if (check) {
        // What the lines dictate: the same lines through a pipeline of its own.
        QString error;
        auto replay = ReplaySource::fromFile(g_capture, &error);
        replay->setLooping(true);
        LineListModel prmsgs, filters, ids, idfilter;
        GridModel grid;
        grid.setGrid(gridModel(form)->header(), {}, gridModel(form)->columnCount());
        AnnotationStore annotations(dir.path() + QLatin1Char('/'));
        PipelineModels models;
        models.idlist = &ids;
        models.idlistfilter = &idfilter;
        models.filters = &filters;
        models.prmsgs = &prmsgs;
        models.grid = &grid;
        models.annotations = &annotations;
        ReceivePipeline reference(models);
        QObject::connect(&reference, &ReceivePipeline::failed,
                         [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        reference.settings().listen = true;
        reference.settings().valuemonitoron = true;
        QByteArray line;
        for (qint64 i = 0; i < count && replay->next(line); ++i)
            reference.handleLine(QString::fromLatin1(line), 0);
        // The repeat marker is the spinner glyph of the moment: not compared.
        auto withoutMarks = [](QList<QStringList> rows) {
            for (QStringList& row : rows)
                for (QString& cell : row)
                    if (QStringList{"◐", "◓", "◑", "◒"}.contains(cell))
                        cell.clear();
            return rows;
        };
        // Two of the lines were the greeting and the echo.
        const bool same = lines() - 2 == count && prmsgs.lines() == listModel(form, "prmsgs")->lines()
                          && filters.lines() == listModel(form, "filters")->lines() && ids.lines() == listModel(form, "idlist")->lines()
                          && withoutMarks(grid.rows()) == withoutMarks(gridModel(form)->rows());
        if (!same) {
            std::fprintf(stderr, "MISMATCH: %lld lines handled of %lld; lists %lld/%lld %lld/%lld %lld/%lld\n",
                         static_cast<long long>(lines() - 2), static_cast<long long>(count),
                         static_cast<long long>(listModel(form, "prmsgs")->count()), static_cast<long long>(prmsgs.count()),
                         static_cast<long long>(listModel(form, "filters")->count()), static_cast<long long>(filters.count()),
                         static_cast<long long>(listModel(form, "idlist")->count()), static_cast<long long>(ids.count()));
            for (int r = 0; r < std::min(grid.rows().size(), gridModel(form)->rows().size()); ++r)
                if (withoutMarks(grid.rows()).at(r) != withoutMarks(gridModel(form)->rows()).at(r)) {
                    std::fprintf(stderr, "grid row %d: %s | %s\n", r,
                                 qPrintable(grid.rows().at(r).join(QLatin1Char('|'))),
                                 qPrintable(gridModel(form)->rows().at(r).join(QLatin1Char('|'))));
                    break;
                }
            result.ok = false;
        }
    }
    sim.terminate();
    sim.waitForFinished(3000);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    PaintStatsApp app(argc, argv);
    g_sim = QCoreApplication::applicationDirPath() + QStringLiteral("/zeltor-sim");
    g_capture = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1])
                         : QStringLiteral(ZELTOR_SOURCE_DIR "/data/captures/civic-engine-on.candump.log");
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;

    int status = 0;
    QList<int> rates{500, 2000, 8000};
    if (const int rounds = qEnvironmentVariableIntValue("BENCH_RECORDING"); rounds > 0) {
        std::printf("%-10s %14s %14s %8s\n", "rate", "CPU/frame off", "CPU/frame on", "on/off");
        for (int rate : argc > 3 ? QList<int>{std::atoi(argv[3])} : QList<int>{500, 2000}) {
            QList<double> off, on;
            for (int round = 0; round < rounds; ++round) {
                for (bool record : {false, true}) {
                    const Run r = runOnce(rate, 0, seconds, false, false, record);
                    status |= r.ok ? 0 : 1;
                    (record ? on : off) << (r.frames ? r.cpu / double(r.frames) * 1e6 : 0.0);
                    std::printf("%-10d %14s %14s\n", rate, record ? "" : qPrintable(QString::number(off.last(), 'f', 1) + " us"),
                                record ? qPrintable(QString::number(on.last(), 'f', 1) + " us") : "");
                }
            }
            std::sort(off.begin(), off.end());
            std::sort(on.begin(), on.end());
            const double offMedian = off.at(off.size() / 2), onMedian = on.at(on.size() / 2);
            std::printf("%-10d %11.1f us %11.1f us %8.2f  (medians of %d)\n", rate, offMedian, onMedian,
                        offMedian > 0 ? onMedian / offMedian : 0.0, rounds);
        }
        return status;
    }
    std::printf("%-10s %9s %10s %12s %12s %12s\n", "rate", "frames", "frames/s", "CPU/frame", "click wait",
                "tick late");
    const bool onlyUnpaced = argc > 3 && qstrcmp(argv[3], "unpaced") == 0;
    if (argc > 3)
        rates = onlyUnpaced ? QList<int>() : QList<int>{std::atoi(argv[3])};
    for (int rate : rates) {
        const Run r = runOnce(rate, 0, seconds, false, false);
        const Run clicked = runOnce(rate, 0, seconds, false, true);
        std::printf("%-10d %9lld %10.0f %9.1f us %9.1f ms %9.1f ms\n", rate, static_cast<long long>(r.frames),
                    double(r.frames) / r.wall, r.frames ? r.cpu / double(r.frames) * 1e6 : 0.0, clicked.clickMs,
                    std::max(r.tickLateMs, clicked.tickLateMs));
        status |= r.ok && clicked.ok ? 0 : 1;
    }
    if (argc > 3 && !onlyUnpaced)
        return status;
    const qint64 flood = 200000;
    const Run r = runOnce(0, flood, 120, true, true);
    std::printf("%-10s %9lld %10.0f %9.1f us %9.1f ms %9.1f ms  %s\n", "unpaced", static_cast<long long>(r.frames),
                double(r.frames) / r.wall, r.frames ? r.cpu / double(r.frames) * 1e6 : 0.0, r.clickMs, r.tickLateMs,
                r.ok ? "lists and grid as the lines dictate" : "LINES LOST");
    status |= r.ok ? 0 : 1;
    return status;
}
