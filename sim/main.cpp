// zeltor-sim: the ZELTOR Tool adapter on a pseudo-terminal, for trying and
// testing the program without the box.

#include "carbus.h"
#include "floodsource.h"
#include "replaysource.h"
#include "virtualadapter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;
constexpr int kRunError = 1;

// The signal handler writes to index 1 and the event loop reads from index 0. Both stay -1 until
// main() makes the socket pair, which happens before the handlers are installed.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt must not be called, so it only sends one byte with the
// async-signal-safe write() and leaves quitting to the notifier in main().
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

int usageError(const QString& message)
{
    QTextStream(stderr) << "zeltor-sim: " << message << "\n(see zeltor-sim --help)\n";
    return kUsageError;
}

// Called after each successful start, including the one that follows a hangup fault, because the
// slave path can differ each time.
void printReady(const VirtualAdapter& adapter)
{
    QTextStream out(stdout);
    out << "pty: " << adapter.slavePath() << '\n';
    if (!adapter.linkPath().isEmpty())
        out << "link: " << adapter.linkPath() << '\n';
    // Pushes the text out at once, since a script may be waiting on a pipe for the path before it
    // opens the port.
    out.flush();
}

// Refuses text that is not a whole decimal number, does not fit 64 bits or is negative. *value is
// written even then, so it only means something when the result is true.
bool parseCount(const QString& text, qint64* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= 0;
}

// The names --fault accepts, also used in its help text and error message. The if chain in the
// fault timer needs a branch for each of them, since a name without one would be ignored silently.
const QStringList kFaults = {QStringLiteral("can-error"), QStringLiteral("greeting"), QStringLiteral("garbage"),
                             QStringLiteral("binary"),    QStringLiteral("cr-storm"), QStringLiteral("lf-storm"),
                             QStringLiteral("long-line"), QStringLiteral("hangup")};

} // namespace

// Checks the options, sets up the adapter and runs the event loop until a signal or a failed
// restart ends it. Option errors return before start(), so a bad command line never creates a pty
// or touches the link.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zeltor-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.9"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Virtual ZELTOR Tool adapter on a pseudo-terminal.\n"
        "Prints 'pty: <slave path>' (and 'link: <path>' with --link) on stdout once ready,\n"
        "then runs until SIGINT/SIGTERM. Greets 'ZELTOR Tool' when the program opens the\n"
        "port, echoes speed tokens, records transmit commands and, once a speed is set,\n"
        "sends CAN frame lines from the chosen traffic source. Without --traffic or\n"
        "--replay it sends no frames.\n"
        "Exit status: 0 after a signal, 1 if the pty cannot be set up, 2 for bad arguments."));
    parser.addHelpOption();
    parser.addVersionOption();

    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Create a symlink PATH to the pty slave (replaces a stale "
                                                       "symlink, removed on exit)."),
                                        QStringLiteral("PATH"));
    const QCommandLineOption trafficOption(
        QStringLiteral("traffic"),
        QStringLiteral("Frame source: 'car' (simulated car bus, ~30 identifiers) or 'flood' (every line new: "
                       "identifiers walk all 2048, running number in the data)."),
        QStringLiteral("KIND"));
    const QCommandLineOption replayOption(
        QStringLiteral("replay"),
        QStringLiteral("Replay FILE: the adapter's frame lines (sent verbatim) or a candump log (converted; "
                       "remote/extended/error/FD frames skipped). Played once unless --loop. Not with --traffic."),
        QStringLiteral("FILE"));
    const QCommandLineOption loopOption(QStringLiteral("loop"), QStringLiteral("Replay the file over and over."));
    const QCommandLineOption rateOption(
        QStringLiteral("rate"),
        QStringLiteral("Frames per second; 0 = as fast as the reader takes them. Default: the pace of the real "
                       "38400-baud line (3840 bytes/s)."),
        QStringLiteral("N"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("Stop the traffic after N frame lines (0 = no limit)."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the car bus (default 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption immediateOption(
        QStringLiteral("immediate"),
        QStringLiteral("Start the traffic as soon as the port is opened, not after the speed token."));
    const QCommandLineOption recordOption(
        QStringLiteral("record"),
        QStringLiteral("Append every received transmit command ('*...') to FILE, one per line, as received."),
        QStringLiteral("FILE"));
    const QCommandLineOption writeTimesOption(
        QStringLiteral("write-times"),
        QStringLiteral("Append 'MICROS LINE' to FILE for every line written to the pty: the steady clock's "
                       "microseconds just before the write, for measuring how well a reader times its lines."),
        QStringLiteral("FILE"));
    const QCommandLineOption noGreetOption(QStringLiteral("no-greet"),
                                           QStringLiteral("Do not greet when the port is opened."));
    const QCommandLineOption greetDelayOption(QStringLiteral("greet-delay"),
                                              QStringLiteral("Greet MS milliseconds after the port is opened."),
                                              QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption noEchoOption(QStringLiteral("no-echo"),
                                          QStringLiteral("Do not echo speed tokens (they still start the traffic)."));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Inject a fault every --fault-interval while the port is open; repeat to rotate several. "
                       "KIND: %1.")
            .arg(kFaults.join(QStringLiteral(", "))),
        QStringLiteral("KIND"));
    const QCommandLineOption faultIntervalOption(QStringLiteral("fault-interval"),
                                                 QStringLiteral("Milliseconds between faults (default 2000)."),
                                                 QStringLiteral("MS"), QStringLiteral("2000"));
    const QCommandLineOption hangupOption(
        QStringLiteral("hangup-ms"),
        QStringLiteral("After a 'hangup' fault, come back on a new pty (same --link) after MS (default 1000)."),
        QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Log events on stderr."));

    parser.addOptions({linkOption, trafficOption, replayOption, loopOption, rateOption, countOption, seedOption,
                       immediateOption, recordOption, writeTimesOption, noGreetOption, greetDelayOption, noEchoOption, faultOption,
                       faultIntervalOption, hangupOption, verboseOption});
    // process() deals with --help, --version and unknown options itself and exits the program in
    // those cases, so the code below sees only known options.
    parser.process(app);

    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    VirtualAdapter adapter;
    // Without --link the value is empty, and placeLink() then makes no link.
    adapter.setLinkPath(parser.value(linkOption));
    adapter.setGreetingEnabled(!parser.isSet(noGreetOption));
    adapter.setEchoEnabled(!parser.isSet(noEchoOption));
    adapter.setTrafficStart(parser.isSet(immediateOption) ? VirtualAdapter::TrafficStart::Immediately
                                                          : VirtualAdapter::TrafficStart::AfterSpeedToken);

    // Numbers are parsed as 64 bits; those that end up as int are capped or range-checked before
    // the cast.
    qint64 greetDelay = 0, count = 0, seed = 0, faultInterval = 0, hangupMs = 0;
    if (!parseCount(parser.value(greetDelayOption), &greetDelay))
        return usageError(QStringLiteral("--greet-delay needs a number of milliseconds >= 0"));
    if (!parseCount(parser.value(countOption), &count))
        return usageError(QStringLiteral("--count needs a number >= 0"));
    if (!parseCount(parser.value(seedOption), &seed))
        return usageError(QStringLiteral("--seed needs a number >= 0"));
    // Zero is refused because a timer with interval 0 would fire on every pass of the event loop.
    if (!parseCount(parser.value(faultIntervalOption), &faultInterval) || faultInterval == 0)
        return usageError(QStringLiteral("--fault-interval needs a number of milliseconds > 0"));
    if (!parseCount(parser.value(hangupOption), &hangupMs))
        return usageError(QStringLiteral("--hangup-ms needs a number of milliseconds >= 0"));
    // Delays are capped at one hour, which also keeps the cast to int in range: 5000000 becomes
    // 3600000.
    adapter.setGreetingDelayMs(static_cast<int>(qMin<qint64>(greetDelay, 3600000)));
    adapter.setTrafficLimit(count);

    // Pacing is set only on request, which otherwise leaves the pacer in its LineRate default.
    if (parser.isSet(rateOption)) {
        qint64 rate = 0;
        if (!parseCount(parser.value(rateOption), &rate) || rate > 10000000)
            return usageError(QStringLiteral("--rate needs a number of frames per second, 0..10000000 "
                                             "(0 = unpaced), not '%1'")
                                  .arg(parser.value(rateOption)));
        adapter.setPacing(rate == 0 ? Pacer::Mode::Unpaced : Pacer::Mode::FramesPerSecond, static_cast<int>(rate));
    }

    if (parser.isSet(trafficOption) && parser.isSet(replayOption))
        return usageError(QStringLiteral("--traffic and --replay exclude each other"));
    if (parser.isSet(loopOption) && !parser.isSet(replayOption))
        return usageError(QStringLiteral("--loop only applies to --replay"));
    // With neither option the adapter gets no source, and beginTraffic() then does nothing.
    if (parser.isSet(trafficOption)) {
        const QString kind = parser.value(trafficOption);
        if (kind == QLatin1String("car"))
            adapter.setTrafficSource(std::make_unique<CarBus>(static_cast<quint64>(seed)));
        else if (kind == QLatin1String("flood"))
            adapter.setTrafficSource(std::make_unique<FloodSource>());
        else
            return usageError(QStringLiteral("unknown traffic kind '%1' (car or flood)").arg(kind));
    } else if (parser.isSet(replayOption)) {
        QString error;
        // The file is read and converted completely here, so an unreadable or empty one ends the
        // program before a port exists.
        auto replay = ReplaySource::fromFile(parser.value(replayOption), &error);
        if (!replay)
            return usageError(error);
        replay->setLooping(parser.isSet(loopOption));
        // Reported before the move below, after which replay is null.
        if (parser.isSet(verboseOption))
            QTextStream(stderr) << "replay: " << replay->lines().size() << " frames, " << replay->skippedCount()
                                << " lines skipped\n";
        adapter.setTrafficSource(std::move(replay));
    }

    const QStringList faults = parser.values(faultOption);
    for (const QString& fault : faults) {
        if (!kFaults.contains(fault))
            return usageError(QStringLiteral("unknown fault '%1' (%2)").arg(fault, kFaults.join(QStringLiteral(", "))));
    }

    // Must live until main() returns, because the lambda below refers to it. It is destroyed
    // before the adapter, whose destructor blocks its signals, so no late command reaches the
    // lambda.
    QFile record;
    if (parser.isSet(recordOption)) {
        record.setFileName(parser.value(recordOption));
        if (!record.open(QIODevice::WriteOnly | QIODevice::Append))
            return usageError(QStringLiteral("cannot write %1: %2").arg(record.fileName(), record.errorString()));
        QObject::connect(&adapter, &VirtualAdapter::commandReceived, &app, [&record](const ReceivedCommand& c) {
            // The raw text is written, so malformed commands are recorded as well. The flush lets
            // another process read each command as soon as it has arrived.
            record.write(c.raw + '\n');
            record.flush();
        });
    }

    // Written out a few times a second, away from the writes being timed.
    QFile writeTimes;
    QTimer writeTimesTimer;
    // Joins the lines into one text and writes it in one go. It runs from the timer and once more
    // after the event loop, so lines written since the last tick also reach the file.
    auto saveWriteTimes = [&adapter, &writeTimes] {
        QByteArray text;
        for (const VirtualAdapter::WrittenLine& line : adapter.takeWrittenLines())
            text += QByteArray::number(line.steadyUs) + ' ' + line.text + '\n';
        writeTimes.write(text);
        writeTimes.flush();
    };
    if (parser.isSet(writeTimesOption)) {
        writeTimes.setFileName(parser.value(writeTimesOption));
        if (!writeTimes.open(QIODevice::WriteOnly | QIODevice::Append))
            return usageError(
                QStringLiteral("cannot write %1: %2").arg(writeTimes.fileName(), writeTimes.errorString()));
        // Has to come before start(), since enqueue() stores a line's text only if keeping is on
        // at that moment.
        adapter.setWrittenLinesKept(true);
        QObject::connect(&writeTimesTimer, &QTimer::timeout, &app, saveWriteTimes);
        writeTimesTimer.start(250);
    }

    if (parser.isSet(verboseOption)) {
        // Refers to the adapter but is itself copied into each slot, so the slots stay valid after
        // this block ends.
        auto log = [&adapter](const QString& text) {
            QTextStream(stderr) << adapter.elapsedMs() << " ms: " << text << '\n';
        };
        QObject::connect(&adapter, &VirtualAdapter::slaveOpened, &app, [log] { log(QStringLiteral("port opened")); });
        QObject::connect(&adapter, &VirtualAdapter::slaveClosed, &app, [log] { log(QStringLiteral("port closed")); });
        QObject::connect(&adapter, &VirtualAdapter::speedTokenReceived, &app,
                         [log](const QString& token) { log(QStringLiteral("speed %1").arg(token)); });
        QObject::connect(&adapter, &VirtualAdapter::commandReceived, &app, [log](const ReceivedCommand& c) {
            log(QStringLiteral("command %1%2")
                    .arg(QString::fromLatin1(c.raw), c.isDecoded() ? QString() : QStringLiteral(" (malformed)")));
        });
        QObject::connect(&adapter, &VirtualAdapter::trafficFinished, &app, [log, &adapter] {
            log(QStringLiteral("traffic done, %1 lines").arg(adapter.trafficLinesSent()));
        });
    }
    // Reports errors met while running, with or without --verbose. openPty() and placeLink() only
    // set the error text, so a failed start() is printed by its caller instead.
    QObject::connect(&adapter, &VirtualAdapter::errorOccurred, &app,
                     [](const QString& message) { QTextStream(stderr) << "zeltor-sim: " << message << '\n'; });

    // The pair must exist before sigaction() below, because the handler may write to it at any
    // moment from then on. Close-on-exec keeps it out of programs started from here.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) < 0) {
        std::perror("zeltor-sim: socketpair");
        return kRunError;
    }
    // Turns the handler's byte into an ordinary event, so that quit() runs in the event loop and
    // not inside the handler.
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        // Takes the byte out, or the notifier would stay ready and fire again.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls resume where the kernel supports it. poll() is never resumed
    // this way, and checkSlave() handles its EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    // A signal that arrives during start() is not lost: its byte waits in the socket until exec()
    // watches it.
    if (!adapter.start()) {
        QTextStream(stderr) << "zeltor-sim: " << adapter.errorString() << '\n';
        return kRunError;
    }
    printReady(adapter);

    QTimer faultTimer;
    // The timer callbacks hold this and exitCode by reference, so both must outlive exec().
    qsizetype nextFault = 0;
    int exitCode = 0;
    if (!faults.isEmpty()) {
        faultTimer.setInterval(static_cast<int>(qMin<qint64>(faultInterval, 3600000)));
        QObject::connect(&faultTimer, &QTimer::timeout, &app, [&] {
            // Skips the tick without using up a fault, so the rotation waits while no program has
            // the port open or a hangup is being waited out.
            if (!adapter.isSlaveOpen())
                return;
            // The counter keeps growing and the remainder picks the entry: two faults take turns
            // as 0, 1, 0, 1. A fault given twice gets two turns per round.
            const QString fault = faults.at(nextFault++ % faults.size());
            if (fault == QLatin1String("can-error"))
                adapter.sendCanError();
            else if (fault == QLatin1String("greeting"))
                adapter.sendGreeting();
            else if (fault == QLatin1String("garbage"))
                adapter.sendMalformedLines();
            else if (fault == QLatin1String("binary"))
                adapter.sendBinaryLine();
            else if (fault == QLatin1String("cr-storm"))
                adapter.sendCrStorm();
            else if (fault == QLatin1String("lf-storm"))
                adapter.sendLfStorm();
            else if (fault == QLatin1String("long-line"))
                adapter.sendOverlongLine();
            else if (fault == QLatin1String("hangup")) {
                // Closes the master and removes the link, so the program sees its port vanish. The
                // delayed start() opens a new pty and puts the link back.
                adapter.hangUp();
                QTimer::singleShot(static_cast<int>(qMin<qint64>(hangupMs, 3600000)), &app, [&] {
                    if (!adapter.start()) {
                        QTextStream(stderr) << "zeltor-sim: " << adapter.errorString() << '\n';
                        // Kept in a variable because quit() makes exec() return 0; main() prefers
                        // this code when it returns.
                        exitCode = kRunError;
                        QCoreApplication::quit();
                        return;
                    }
                    printReady(adapter);
                });
            }
        });
        faultTimer.start();
    }

    const int loopCode = app.exec();
    // Ends the connection while the slots are still connected, so a last pending command is still
    // recorded. The final save follows it to include lines written up to the very end.
    adapter.stop();
    if (writeTimes.isOpen())
        saveWriteTimes();
    return exitCode != 0 ? exitCode : loopCode;
}
