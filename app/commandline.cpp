/*
 * Handles the start arguments in two separate steps. parseCommandLine() touches no window: it
 * turns the arguments into a CommandLine value, and help, version or the first mistake found
 * returns early with start false and the text to print. applyStartOptions() then carries the
 * options out on an existing window, finding its controls by object name. There an empty string
 * means "not given", so the parser refuses an empty port, record or capture name instead of
 * letting it pass unnoticed.
 */
#include "commandline.h"

#include "dropdowncombobox.h"
#include "protocol.h"
#include "tform1.h"

#include <QCommandLineParser>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <sys/stat.h>

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "ZELTOR Tool - For Developers: monitor and send CAN frames through the ZELTOR Tool adapter.\n"
        "Without options the window opens on the Connection page with the port of the last connection."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Put PATH into COM Port (for example /dev/rfcomm0)."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption speed(QStringLiteral("speed"),
                                   QStringLiteral("Select the CAN speed TOKEN: %1.")
                                       .arg(protocol::speedTokens().join(QStringLiteral(", "))),
                                   QStringLiteral("TOKEN"));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Connect at start, as a click on Connect does."));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Press Listen on the Message List and Value Monitor pages and show the Message List."));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Do not show the success box when the adapter answers."));
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Record the bus into the candump log FILE from Connect on. "
                                                   "FILE must be new: an existing file is never replaced or "
                                                   "added to, it is refused with exit code 2."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption openCapture(
        QStringLiteral("open-capture"),
        QStringLiteral("Show the candump log or frame list FILE at start, as if the adapter had sent it."),
        QStringLiteral("FILE"));
    parser.addOptions({help, version, port, speed, connect, listen, quiet, record, openCapture});

    CommandLine result;
    // Changes the shared result and returns a copy, so each check can fail in one statement.
    // Options read before the mistake stay in it; start says they are not to be used.
    auto usageError = [&](const QString& text) {
        result.start = false;
        result.exitCode = kUsageErrorExitCode;
        result.error = QStringLiteral("zeltor-tool: %1\n(see zeltor-tool --help)\n").arg(text);
        return result;
    };
    // parse() reports a mistake by returning false, where process() would print and end the
    // program itself. An unknown option therefore wins over --help.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        result.start = false;
        // Read before the application exists, the parser knows no program name.
        result.output = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("zeltor-tool"));
        return result;
    }
    if (parser.isSet(version)) {
        result.start = false;
        result.output = QStringLiteral("zeltor-tool 0.9\n");
        return result;
    }
    // Checked after help and version, so those still answer when a stray argument is present.
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));

    StartOptions& o = result.options;
    o.port = parser.value(port);
    o.speed = parser.value(speed);
    // Tests isSet(), so an empty token is looked up too. Both texts go into one arg() call, so a
    // "%2" typed in the token is not itself filled in.
    if (parser.isSet(speed) && !protocol::speedTokens().contains(o.speed))
        return usageError(QStringLiteral("unknown CAN speed '%1' (%2)")
                              .arg(o.speed, protocol::speedTokens().join(QStringLiteral(", "))));
    if (parser.isSet(port) && o.port.isEmpty())
        return usageError(QStringLiteral("--port needs a path"));
    o.connect = parser.isSet(connect);
    o.listen = parser.isSet(listen);
    o.quiet = parser.isSet(quiet);
    o.record = parser.value(record);
    o.openCapture = parser.value(openCapture);
    if (parser.isSet(record) && o.record.isEmpty())
        return usageError(QStringLiteral("--record needs a file"));
    // A link counts as there, even one that leads nowhere.
    struct stat st;
    // A result of 0 means the name exists; encodeName() gives the bytes the file system uses.
    if (!o.record.isEmpty() && ::lstat(QFile::encodeName(o.record).constData(), &st) == 0)
        return usageError(QStringLiteral("--record: \"%1\" exists; a recording never replaces or adds to a file, "
                                         "give a new name")
                              .arg(o.record));
    if (parser.isSet(openCapture) && o.openCapture.isEmpty())
        return usageError(QStringLiteral("--open-capture needs a file"));
    return result;
}

namespace {

// The start options act on the window's controls as the user would.
template <class T>
T* control(TForm1& form, const char* name)
{
    // Searches the whole tree below the form, so controls inside tabs are found. Name and type
    // must both match, and the assert checks this in debug builds only: a control renamed in the
    // window must be renamed here too.
    T* found = form.findChild<T*>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

} // namespace

void applyStartOptions(TForm1& form, const StartOptions& options)
{
    if (!options.port.isEmpty())
        control<DropDownComboBox>(form, "COMPORTS")->setEditText(options.port);
    if (!options.speed.isEmpty()) {
        auto* speeds = control<DropDownComboBox>(form, "COMPORTS1");
        // findText() gives -1 for a text not in the list, which would clear the choice;
        // parseCommandLine() lets only known tokens through.
        speeds->setCurrentIndex(speeds->findText(options.speed));
    }
    if (options.quiet)
        form.setSuccessBoxShown(false);
    if (options.listen) {
        for (const char* name : {"listen", "valuemonitoron"}) {
            auto* toggle = control<QPushButton>(form, name);
            // A click flips the toggle, so one already on would be turned off. Unlike
            // setChecked(), click() also emits clicked().
            if (!toggle->isChecked())
                toggle->click();
        }
        control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
    }
    // Set before the Connect click is queued below, so that this connect is already the one
    // recorded.
    if (!options.record.isEmpty())
        form.setRecordAtConnect(options.record);
    // The path is copied because the options may be gone when the event loop runs this. With the
    // form as context, the call is dropped if the form is destroyed first.
    if (!options.openCapture.isEmpty())
        QTimer::singleShot(0, &form, [&form, path = options.openCapture] { form.openCaptureFile(path, 0); });
    if (options.connect)
        QTimer::singleShot(0, control<QPushButton>(form, "connect"), &QPushButton::click);
}
