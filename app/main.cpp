#include "commandline.h"
#include "dialogs.h"
#include "programfolder.h"
#include "tform1.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the self-pipe: a signal handler may only write a byte.
int g_signalPipe[2] = {-1, -1};

void onEndingSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP end the program as closing the window does, so
// the port is closed and its lock released. Leaving the event loops as well
// ends a modal box that is open at the time.
void endOnSignals(QWidget* window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) < 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        window->close();
        QCoreApplication::quit();
    });
    struct sigaction action{};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    // Over a file size limit a write then fails with EFBIG and is reported
    // like a full disk, instead of the signal killing the program.
    std::signal(SIGXFSZ, SIG_IGN);

    // Read before the GUI starts, so that --help and a usage error need no
    // display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName(QStringLiteral("zeltor-tool"));
    const CommandLine commandLine = parseCommandLine(arguments);
    if (!commandLine.start) {
        QTextStream(stdout) << commandLine.output;
        QTextStream(stderr) << commandLine.error;
        return commandLine.exitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("ZELTOR Tool"));

    QtDialogs dialogs;
    TForm1 Form1(defaultProgramFolder(), &dialogs);
    endOnSignals(&Form1);
    if (QScreen* screen = Form1.screen()) {
        QRect frame = Form1.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        Form1.move(frame.topLeft());
    }
    applyStartOptions(Form1, commandLine.options);
    Form1.showMaximized();
    return app.exec();
}
