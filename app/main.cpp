#include "commandline.h"
#include "dialogs.h"
#include "programfolder.h"
#include "tform1.h"

#include <QApplication>
#include <QScreen>
#include <QTextStream>

#include <csignal>

int main(int argc, char* argv[])
{
    // Over a file size limit a write then fails with EFBIG and is reported
    // like a full disk, instead of the signal killing the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltor-tool"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZELTOR Tool"));

    const CommandLine commandLine = parseCommandLine(QApplication::arguments());
    if (!commandLine.start) {
        QTextStream(stdout) << commandLine.output;
        QTextStream(stderr) << commandLine.error;
        return commandLine.exitCode;
    }

    QtDialogs dialogs;
    TForm1 Form1(defaultProgramFolder(), &dialogs);
    if (QScreen* screen = Form1.screen()) {
        QRect frame = Form1.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        Form1.move(frame.topLeft());
    }
    applyStartOptions(Form1, commandLine.options);
    Form1.showMaximized();
    return app.exec();
}
