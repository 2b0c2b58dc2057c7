// How true the times are that the program gives its lines. zeltor-sim
// replays a real capture over a pseudo-terminal and logs the steady-clock
// moment just before each line's write (--write-times); the real window
// (offscreen, in this process) is connected to it with both "Listen" toggles
// pressed, "Filter!" off so that every line joins the message list, and a
// recording on.
//
// For each rate it prints how far from that moment each line's time is:
//   Time column  the message list's time (whole ms from the echo's time)
//   recording    the candump time stamp (wall clock, against the write
//                moment taken to the wall clock by this process's offset)
//   figures      the time the frame analysis is told (whole ms)
// as p50 / p99 / max and the share within 5 ms (and 2 ms). Then a recording
// of a replay at the line's own pace (38400 baud): how far each recorded gap
// is from the gap between the adapter's writes.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_timing [capture] [seconds per rate]
#include "benchdialogs.h"
#include "rununtil.h"
#include "dropdowncombobox.h"
#include "linelistmodel.h"
#include "linetime.h"
#include "seriallink.h"
#include "tform1.h"
#include "tests/support/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString g_sim;
QString g_capture;

// Distances in microseconds; printed as p50 / p99 / max in ms and shares.
struct Spread
{
    QList<qint64> us;
    void add(qint64 v) { us << std::abs(v); }
    QString text(const QList<qint64>& withinMs) const
    {
        if (us.isEmpty())
            return QStringLiteral("no samples");
        QList<qint64> s = us;
        std::sort(s.begin(), s.end());
        auto at = [&](double q) { return double(s.at(std::min(s.size() - 1, qsizetype(q * double(s.size()))))) / 1000; };
        QString out = QStringLiteral("%1 / %2 / %3 ms").arg(at(0.5), 6, 'f', 2).arg(at(0.99), 6, 'f', 2).arg(double(s.last()) / 1000, 6, 'f', 2);
        for (qint64 ms : withinMs) {
            const auto n = std::count_if(s.cbegin(), s.cend(), [ms](qint64 v) { return v <= ms * 1000; });
            out += QStringLiteral("  %1% within %2 ms").arg(100.0 * double(n) / double(s.size()), 5, 'f', 1).arg(ms);
        }
        return out + QStringLiteral("  (%1)").arg(s.size());
    }
};

struct Written
{
    qint64 steadyUs = 0;
    QByteArray text;
};

QList<Written> readWriteTimes(const QString& path)
{
    QList<Written> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            out.append({line.left(space).toLongLong(), line.mid(space + 1)});
    }
    return out;
}

// "(seconds.micros) zeltor0 ID#DATA" -> microseconds and ID.
QList<std::pair<qint64, QByteArray>> readRecording(const QString& path)
{
    QList<std::pair<qint64, QByteArray>> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith('('))
            continue;
        const QByteArray time = line.mid(1, line.indexOf(')') - 1);
        const qsizetype dot = time.indexOf('.');
        const QByteArray frame = line.mid(line.lastIndexOf(' ') + 1);
        out.append({time.left(dot).toLongLong() * 1'000'000 + time.mid(dot + 1).toLongLong(), frame.left(frame.indexOf('#'))});
    }
    return out;
}

// The identifier of a frame line "0x1A0 8 ..." as candump writes it.
QByteArray idOf(const QByteArray& line)
{
    return line.mid(2, line.indexOf(' ') - 2).toUpper().rightJustified(3, '0');
}

struct Result
{
    Spread column, recording, figures, gaps;
    qint64 lines = 0;
    bool ok = true;
};

// rate 0: the line's own pace.
Result runRate(int rate, qint64 count)
{
    Result result;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("templates"));
    QFile::copy(QStringLiteral(ZELTOR_SOURCE_DIR "/data/templates/empty.vmf"),
                dir.filePath(QStringLiteral("templates/empty.vmf")));
    for (const char* sub : {"settings", "ids", "notes"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    QFile(dir.filePath(QStringLiteral("settings/comport.set"))).open(QIODevice::WriteOnly);
    const QString link = dir.filePath(QStringLiteral("adapter"));
    const QString writeTimes = dir.filePath(QStringLiteral("written.txt"));
    const QString recording = dir.filePath(QStringLiteral("recording.log"));

    QStringList args{"--link", link, "--replay", g_capture, "--loop", "--count", QString::number(count), "--write-times",
                     writeTimes};
    if (rate > 0)
        args << "--rate" << QString::number(rate);
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(g_sim, args);
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "zeltor-sim did not start\n");
        result.ok = false;
        return result;
    }

    BenchDialogs dialogs;
    TForm1 form(dir.path() + QLatin1Char('/'), &dialogs);
    form.show();
    control<QPushButton>(form, "listen")->setChecked(true);
    control<QPushButton>(form, "valuemonitoron")->setChecked(true);
    control<QCheckBox>(form, "filterit")->setChecked(false);
    control<DropDownComboBox>(form, "COMPORTS")->setEditText(link);

    // Every line the link hands on, and which line put each message list
    // row there: the pipeline has handled a line before this hears it.
    auto* serial = control<SerialLink>(form, "Serial");
    LineListModel* prmsgs = listModel(form, "prmsgs");
    QList<ReceivedLine> lines;
    QList<qsizetype> rowLine;
    qsizetype recordFrom = -1;  // the first line after recording began
    QObject::connect(serial, &SerialLink::lineReceived, &form, [&](const ReceivedLine& line) {
        lines.append(line);
        while (rowLine.size() < prmsgs->count())
            rowLine.append(lines.size() - 1);
    });
    QObject::connect(prmsgs, &QAbstractItemModel::modelReset, &form, [&] { rowLine.clear(); });

    const qint64 wallOffsetUs = linetime::wallMicros() - linetime::steadyMicros();
    control<QPushButton>(form, "connect")->click();
    runUntil([&] { return dialogs.messages > 0; }, 5000);
    dialogs.filePath = recording;
    recordFrom = lines.size();
    control<QPushButton>(form, "recordCapture")->click();
    if (!control<QPushButton>(form, "recordCapture")->isChecked())
        result.ok = false;
    const qint64 target = count + 2;  // and the greeting and the echo
    runUntil([&] { return serial->linesRead() >= target; }, count * 1000 / std::max(rate, 50) + 10000);
    control<QPushButton>(form, "recordCapture")->click();
    sim.terminate();
    sim.waitForFinished(3000);

    const QList<Written> written = readWriteTimes(writeTimes);
    result.lines = lines.size();
    if (lines.size() < 2 || written.size() < lines.size()) {
        std::fprintf(stderr, "%lld lines handled, %lld written\n", static_cast<long long>(lines.size()),
                     static_cast<long long>(written.size()));
        result.ok = false;
        return result;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).text != written.at(i).text) {
            std::fprintf(stderr, "line %lld differs from the one written\n", static_cast<long long>(i));
            result.ok = false;
            return result;
        }
    }

    // The Time column counts from the echo's time.
    const qint64 originUs = lines.at(1).at.steadyUs;
    for (qsizetype row = 0; row < rowLine.size(); ++row) {
        const qint64 i = rowLine.at(row);
        const QVariant ms = prmsgs->index(int(row)).data(LineListModel::TimeRole);
        if (i >= 2 && ms.isValid())
            result.column.add(originUs + ms.toLongLong() * 1000 - written.at(i).steadyUs);
    }
    for (qsizetype i = 2; i < lines.size(); ++i)
        result.figures.add(lines.at(i).at.steadyUs / 1000 * 1000 - written.at(i).steadyUs);

    // The recording holds the frame lines from its start on.
    const auto recorded = readRecording(recording);
    qsizetype r = 0;
    qsizetype previous = -1;
    for (qsizetype i = std::max<qsizetype>(recordFrom, 2); i < lines.size() && r < recorded.size(); ++i) {
        if (!lines.at(i).text.startsWith("0x"))
            continue;
        if (recorded.at(r).second != idOf(lines.at(i).text)) {
            std::fprintf(stderr, "recorded frame %lld is not line %lld\n", static_cast<long long>(r), static_cast<long long>(i));
            result.ok = false;
            break;
        }
        result.recording.add(recorded.at(r).first - (written.at(i).steadyUs + wallOffsetUs));
        if (previous >= 0)
            result.gaps.add((recorded.at(r).first - recorded.at(r - 1).first)
                            - (written.at(i).steadyUs - written.at(previous).steadyUs));
        previous = i;
        ++r;
    }
    if (r < recorded.size()) {
        std::fprintf(stderr, "%lld recorded frames not matched\n", static_cast<long long>(recorded.size() - r));
        result.ok = false;
    }
    if (dialogs.errors > 0)
        result.ok = false;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    g_sim = QCoreApplication::applicationDirPath() + QStringLiteral("/zeltor-sim");
    g_capture = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1])
                                       : QStringLiteral(ZELTOR_SOURCE_DIR "/data/captures/civic-engine-on.candump.log");
    const double seconds = argc > 2 ? std::atof(argv[2]) : 12.0;

    int status = 0;
    std::printf("distance from the adapter's write: p50 / p99 / max, share within (lines)\n");
    for (int rate : {10, 78, 500, 2000}) {
        const qint64 count = std::max<qint64>(100, qint64(rate * seconds));
        const Result r = runRate(rate, count);
        status |= r.ok ? 0 : 1;
        const QList<qint64> within = rate == 78 ? QList<qint64>{5, 2} : QList<qint64>{5};
        std::printf("%d lines/s%s\n", rate, r.ok ? "" : "  (FAILED, see above)");
        std::printf("  Time column  %s\n", qPrintable(r.column.text(within)));
        std::printf("  recording    %s\n", qPrintable(r.recording.text(within)));
        std::printf("  figures      %s\n", qPrintable(r.figures.text(within)));
        std::fflush(stdout);
    }
    // About ten seconds of frames at 38400 baud.
    const Result paced = runRate(0, 800);
    status |= paced.ok ? 0 : 1;
    std::printf("replay at the line's pace, recorded gap against the adapter's%s\n", paced.ok ? "" : "  (FAILED, see above)");
    std::printf("  gaps         %s\n", qPrintable(paced.gaps.text({2})));
    std::printf("  recording    %s\n", qPrintable(paced.recording.text({5, 2})));
    return status;
}
