// Captures end to end in the real window (offscreen, in this process):
//
// 1. A capture of many frames (1,000,000 unless given) from the virtual
//    car bus, opened with "Open capture…" as fast as possible, both "Listen"
//    toggles pressed: the wall and CPU time until the summary box, and the
//    largest resident size of the process.
// 2. Captures played with "Play capture…" to the virtual adapter on a pty:
//    how far each frame's arrival strays from its offset in the capture, at
//    rates the 38400-baud line carries and at one it does not (where the
//    summary must say how late it ran).
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_capture [frames]
#include "benchdialogs.h"
#include "rununtil.h"
#include "candumpline.h"
#include "carbus.h"
#include "dropdowncombobox.h"
#include "linelistmodel.h"
#include "tform1.h"
#include "tests/support/controls.h"
#include "virtualadapter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// User and system time of the whole process, all threads together, so only the difference between
// two readings measures a piece of work.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Linux reports ru_maxrss in kilobytes. It is a peak that never falls, so a reading taken before
// some work is the highest size up to then, not the current one.
long maxResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// True only when every byte was accepted; an empty text counts as written and leaves an empty
// file.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Lays out the folders and files a window gets as its program folder. The path returned ends with
// "/", because names are appended to it directly, and it lasts only as long as `dir`.
QString programFolder(const QTemporaryDir& dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("templates"));
    QFile::copy(QStringLiteral(ZELTOR_SOURCE_DIR "/data/templates/empty.vmf"),
                dir.filePath(QStringLiteral("templates/empty.vmf")));
    for (const char* sub : {"settings", "ids", "notes"})
        QDir(dir.path()).mkpath(QLatin1String(sub));
    writeFile(dir.filePath(QStringLiteral("settings/comport.set")), {});
    return dir.path() + QLatin1Char('/');
}

int openLargeCapture(qint64 frames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bus.log"));
    {
        // The enclosing block closes the file, which flushes its last bytes before the window
        // opens it by path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        CarBus bus(1);
        // Microseconds: a frame at 250 ms is stamped start + 250,000.
        const qint64 start = 1735328451000000LL;
        QByteArray chunk;
        for (qint64 i = 0; i < frames; ++i) {
            const CarBus::Frame f = bus.nextFrame();
            chunk += CandumpLine::format(start + f.atMs * 1000, f.id, f.data);
            // Written out about every 1 MiB. Holding the whole capture in memory would raise the
            // process's peak size, which is what gets reported below.
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
        std::printf("capture: %lld frames, %.1f MB\n", static_cast<long long>(frames), double(file.size()) / 1e6);
    }

    BenchDialogs dialogs;
    TForm1 form(programFolder(dir), &dialogs);
    form.show();
    control<QPushButton>(form, "listen")->setChecked(true);
    control<QPushButton>(form, "valuemonitoron")->setChecked(true);
    // The condition never holds, so this simply runs the event loop for 300 ms and keeps start-up
    // work out of the measurement.
    runUntil([] { return false; }, 300, 20);
    dialogs.filePath = path;
    const long rssBefore = maxResidentMb();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    control<QPushButton>(form, "openCapture")->click();
    // The first message ends the wait, so none may have been shown before the click. After ten
    // minutes without one the function returns 1.
    runUntil([&] { return dialogs.messages > 0; }, 600000, 20);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("opened as fast as possible: %.2f s wall, %.2f s CPU, %.0f frames/s; largest resident size "
                "%ld MB (%ld MB before)\n",
                seconds, cpu, double(frames) / seconds, maxResidentMb(), rssBefore);
    std::printf("  lists: MSGs %d, IDs %d, filters %d; errors %d\n", listModel(form, "prmsgs")->count(),
                listModel(form, "idlist")->count(), listModel(form, "filters")->count(), dialogs.errors);
    return dialogs.errors == 0 && dialogs.messages > 0 ? 0 : 1;
}

// Frames at random gaps around `gapMs`; prints how far arrivals stray from
// the capture's offsets.
int playTiming(const char* name, int frames, int gapMs)
{
    QTemporaryDir dir;
    VirtualAdapter adapter;
    adapter.setLinkPath(dir.filePath(QStringLiteral("adapter")));
    if (!adapter.start())
        return 1;
    BenchDialogs dialogs;
    TForm1 form(programFolder(dir), &dialogs);
    form.show();
    control<DropDownComboBox>(form, "COMPORTS")->setEditText(adapter.linkPath());
    control<QPushButton>(form, "connect")->click();
    runUntil([&] { return dialogs.messages > 0; }, 5000, 20);
    if (dialogs.messages == 0)
        return 1;

    QList<qint64> offsetsMs;
    QByteArray capture;
    qint64 atMs = 0;
    // The fixed seed gives the same gaps in every run, so results can be compared.
    QRandomGenerator random(5);
    for (int i = 0; i < frames; ++i) {
        capture += CandumpLine::format(1000000000000LL + atMs * 1000, 0x100 + i % 16, QByteArray(8, char(i)));
        offsetsMs << atMs;
        // The upper bound is exclusive, hence the + 1. For gapMs 50 the gaps run from 25 to 75 ms;
        // for 15, halved to 7, from 7 to 22.
        atMs += gapMs / 2 + random.bounded(gapMs + 1);
    }
    const QString path = dir.filePath(QStringLiteral("play.log"));
    if (!writeFile(path, capture))
        return 1;
    // Connected only now, so that nothing received while connecting is taken for a frame of the
    // capture.
    QList<qint64> arrivals;
    QObject::connect(&adapter, &VirtualAdapter::commandReceived,
                     [&](const ReceivedCommand& command) { arrivals << command.atMs; });
    dialogs.filePath = path;
    // Connecting has already shown a message, so the summary is recognised by the count rising
    // above this.
    const int before = dialogs.messages;
    control<QPushButton>(form, "playCapture")->click();
    // Waits for both the summary and the last arrival. If a frame is missing, this runs the full
    // two minutes.
    runUntil([&] { return dialogs.messages > before && arrivals.size() >= frames; }, 120000, 20);
    qint64 worst = 0;
    double sum = 0;
    for (int i = 0; i < arrivals.size() && i < offsetsMs.size(); ++i) {
        // Both sides count from the first frame, so a constant delay cancels out. Arrivals at 1000
        // and 1052 with offsets 0 and 49 give 0 and 3 ms.
        const qint64 off = (arrivals.at(i) - arrivals.at(0)) - offsetsMs.at(i);
        worst = std::max(worst, qAbs(off));
        sum += double(qAbs(off));
    }
    std::printf("%-28s %5d frames, mean gap %3d ms: %d arrived, worst %4lld ms off, mean %5.1f ms off; %s\n", name,
                frames, gapMs, int(arrivals.size()), static_cast<long long>(worst),
                arrivals.isEmpty() ? 0.0 : sum / double(arrivals.size()),
                dialogs.lastMessage.contains(QStringLiteral("could not keep up")) ? "lag reported" : "no lag reported");
    // Only the number of arrivals decides the result; lateness is printed but fails nothing.
    return arrivals.size() == frames ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const qint64 frames = argc > 1 ? std::atoll(argv[1]) : 1000000;
    // Runs first because the peak size covers the whole process: windows opened earlier would
    // already be in it. The |= below keeps any failure while the remaining runs still take place.
    int status = openLargeCapture(frames);
    status |= playTiming("carried (about 20 frames/s)", 200, 50);
    status |= playTiming("carried (about 66 frames/s)", 300, 15);
    status |= playTiming("beyond the line (~330/s)", 300, 3);
    return status;
}
