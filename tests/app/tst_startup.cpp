// The command line: how it is read, and the window it starts, connected to
// the virtual adapter on a real pseudo-terminal.
#include "controls.h"
#include "carbus.h"
#include "commandline.h"
#include "dropdowncombobox.h"
#include "hostileentry.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "programfolder.h"
#include "scripteddialogs.h"
#include "tform1.h"
#include "virtualadapter.h"
#include "watchdog.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Checks the start of the program in three stages: what parseCommandLine makes of an argument
// list, how applyStartOptions carries the result into a TForm1, and how the window comes up when a
// settings file is something else. The slots run in pairs: a _data function fills the table, and
// the slot of the same name runs once per row. Rows write "<link>" and "<dir>" for paths that
// exist just during the run, so the slots replace them before parsing. The window tests start a
// VirtualAdapter first, then build the form, apply the options and show it, as the connection
// needs a port to open.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void startedWindow_data();
    void startedWindow();
    void captureOptions_data();
    void captureOptions();
    void settingsThatAreNoFiles_data();
    void settingsThatAreNoFiles();
};

// A row with an exit code of 0 or more is judged by the exit code and the message alone; its port,
// speed and switches stay empty because parse() returns before it compares them.
void TestStartup::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");  // -1: the window starts
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("switches");  // c(onnect) l(isten) q(uiet)
    QTest::addColumn<QString>("message");   // part of stdout or stderr

    QTest::newRow("none") << QStringList{} << -1 << "" << "" << "" << "";
    QTest::newRow("all") << QStringList{"--port", "/dev/rfcomm0", "--speed", "CAN_500KBPS", "--connect", "--listen",
                                        "--quiet"}
                         << -1 << "/dev/rfcomm0" << "CAN_500KBPS" << "clq" << "";
    QTest::newRow("port=") << QStringList{"--port=/dev/ttyUSB0", "--listen"} << -1 << "/dev/ttyUSB0" << "" << "l"
                           << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "" << "" << "" << "--connect";
    QTest::newRow("version") << QStringList{"-v"} << 0 << "" << "" << "" << "0.9";
    QTest::newRow("unknown option") << QStringList{"--conect"} << 2 << "" << "" << "" << "conect";
    QTest::newRow("unknown speed") << QStringList{"--speed", "CAN_1MBPS"} << 2 << "" << "" << ""
                                   << "unknown CAN speed 'CAN_1MBPS'";
    // The same speed in capitals is accepted in the row "all", so this row pins down that letter
    // case counts.
    QTest::newRow("speed in lower case") << QStringList{"--speed", "can_500kbps"} << 2 << "" << "" << ""
                                         << "can_500kbps";
    QTest::newRow("speed missing") << QStringList{"--speed"} << 2 << "" << "" << "" << "speed";
    // The option is present here and its value is the empty string, which must be refused rather
    // than taken as no port given.
    QTest::newRow("empty port") << QStringList{"--port", ""} << 2 << "" << "" << "" << "--port";
    QTest::newRow("argument") << QStringList{"/dev/rfcomm0"} << 2 << "" << "" << "" << "'/dev/rfcomm0'";
}

void TestStartup::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, port);
    QFETCH(QString, speed);
    QFETCH(QString, switches);
    QFETCH(QString, message);

    // The list gets a program name in front, as QCoreApplication::arguments() has one; without it
    // the first real argument would stand in that place.
    const CommandLine line = parseCommandLine(QStringList{"zeltor-tool"} + arguments);
    if (exitCode >= 0) {
        QVERIFY(!line.start);
        QCOMPARE(line.exitCode, exitCode);
        // Exit code 0 (help, version) reports through output, other codes through error. The check
        // after the next one wants the unused text empty, so a message cannot land in both.
        const QString& text = exitCode == 0 ? line.output : line.error;
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY((exitCode == 0 ? line.error : line.output).isEmpty());
        return;
    }
    QVERIFY2(line.start, qPrintable(line.error));
    QCOMPARE(line.options.port, port);
    QCOMPARE(line.options.speed, speed);
    // One letter stands for each switch: "clq" expects connect, listen and quiet, while "l" in the
    // row "port=" expects listen set and the other two clear.
    QCOMPARE(line.options.connect, switches.contains('c'));
    QCOMPARE(line.options.listen, switches.contains('l'));
    QCOMPARE(line.options.quiet, switches.contains('q'));
}

void TestStartup::startedWindow_data()
{
    QTest::addColumn<QStringList>("arguments");  // "<link>": the adapter's path
    QTest::addColumn<bool>("connects");
    QTest::addColumn<bool>("listens");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("boxes");

    QTest::newRow("no options") << QStringList{} << false << false << "" << 0;
    QTest::newRow("port only") << QStringList{"--port", "<link>"} << false << false << "" << 0;
    // No speed is given, so the expected CAN_100KBPS is what the window uses by itself. One
    // message box comes with the connection; the next row adds --quiet and expects none.
    QTest::newRow("connect") << QStringList{"--port", "<link>", "--connect"} << true << false << "CAN_100KBPS" << 1;
    QTest::newRow("connect listen quiet") << QStringList{"--connect", "--listen", "--port", "<link>", "--quiet"}
                                          << true << true << "CAN_100KBPS" << 0;
    QTest::newRow("speed") << QStringList{"--port", "<link>", "--speed", "CAN_500KBPS", "--connect", "--listen"}
                           << true << true << "CAN_500KBPS" << 1;
}

void TestStartup::startedWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, connects);
    QFETCH(bool, listens);
    QFETCH(QString, speed);
    QFETCH(int, boxes);

    TestProgramFolder folder(TestProgramFolder::Everything, "COM7\r\n");
    // Declared before the adapter so that it is destroyed after it: the folder holding the link
    // outlives the adapter that uses it.
    QTemporaryDir linkDir;
    VirtualAdapter adapter;
    adapter.setLinkPath(linkDir.path() + QStringLiteral("/adapter"));
    adapter.setTrafficSource(std::make_unique<CarBus>(1));
    QVERIFY2(adapter.start(), qPrintable(adapter.errorString()));
    arguments.replaceInStrings(QStringLiteral("<link>"), adapter.linkPath());
    // Compares whole list elements, so a row has to pass the path as an argument of its own;
    // "--port=<link>" would be replaced above but not found here.
    const bool portGiven = arguments.contains(adapter.linkPath());

    // The form keeps working with this object through the pointer it is given, so it is declared
    // first and destroyed last.
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    const CommandLine line = parseCommandLine(QStringList{"zeltor-tool"} + arguments);
    QVERIFY2(line.start, qPrintable(line.error));
    applyStartOptions(form, line.options);
    form.show();

    // Without --port the box shows COM7, the name the program folder was set up with; a port on
    // the command line takes its place.
    QCOMPARE(control<DropDownComboBox>(form, "COMPORTS")->currentText(), portGiven ? adapter.linkPath() : QStringLiteral("COM7"));
    QCOMPARE(control<QPushButton>(form, "listen")->isChecked(), listens);
    QCOMPARE(control<QPushButton>(form, "valuemonitoron")->isChecked(), listens);
    QCOMPARE(control<QTabWidget>(form, "PageControl1")->currentWidget(), listens ? control<QWidget>(form, "messagelisttab") : control<QWidget>(form, "connection"));

    if (!connects) {
        // Given time to, the window would have opened the port by now.
        QTest::qWait(500);
        QVERIFY(!adapter.isSlaveOpen());
        QVERIFY(control<QPushButton>(form, "dsc")->isHidden());
        QVERIFY(dialogs.shown.isEmpty());
        return;
    }
    // isHidden() tells the button's own state, whereas isVisible() would also depend on whether
    // the page around it is in front.
    QVERIFY(QTest::qWaitFor([&] { return !control<QPushButton>(form, "dsc")->isHidden(); }, 5000));
    QCOMPARE(adapter.speedTokens(), QStringList{speed});
    // Traffic reaches the message list and the grid only while listening.
    QVERIFY(QTest::qWaitFor([&] { return adapter.trafficLinesSent() >= 20; }, 5000));
    // Lines already sent get time to reach the window. Without the pause, the zero counts expected
    // when not listening could pass merely because nothing had arrived yet.
    QTest::qWait(300);
    if (listens) {
        QVERIFY(listModel(form, "prmsgs")->count() > 0);
        QVERIFY(gridModel(form)->rowCount() > 0);
    } else {
        QCOMPARE(listModel(form, "prmsgs")->count(), 0);
        QCOMPARE(gridModel(form)->rowCount(), 0);
    }
    QCOMPARE(dialogs.messages().size(), boxes);
    QVERIFY(dialogs.errors().isEmpty());
}

void TestStartup::captureOptions_data()
{
    QTest::addColumn<QStringList>("arguments");  // "<dir>": a folder of the test's
    QTest::addColumn<QString>("error");          // empty: the window starts
    // Neither file exists when the arguments are first parsed: in.log is written after that check,
    // so parsing must accept a capture that is not there.
    QTest::newRow("record and open") << QStringList{"--record", "<dir>/bus.log", "--open-capture", "<dir>/in.log"}
                                     << "";
    QTest::newRow("record without a file") << QStringList{"--record", ""} << "--record needs a file";
    QTest::newRow("open without a file") << QStringList{"--open-capture="} << "--open-capture needs a file";
    // A recording never replaces or adds to a file, the capture opened included.
    QTest::newRow("record to a file that exists") << QStringList{"--record", "<dir>/old.log"} << "exists";
    QTest::newRow("record to the capture opened")
        << QStringList{"--open-capture", "<dir>/old.log", "--record", "<dir>/old.log"} << "exists";
    // The name "nowhere" links to a file that is missing. QFile::exists() follows links and
    // answers false for it, so the name being taken has to be noticed in another way.
    QTest::newRow("record to a dangling link") << QStringList{"--record", "<dir>/nowhere"} << "exists";
}

void TestStartup::captureOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    QTemporaryDir dir;
    arguments.replaceInStrings(QStringLiteral("<dir>"), dir.path());
    // Opening for writing creates an empty old.log; the temporary QFile closes it at the end of
    // the statement.
    QVERIFY(QFile(dir.filePath(QStringLiteral("old.log"))).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("absent")), dir.filePath(QStringLiteral("nowhere"))));
    const CommandLine line = parseCommandLine(QStringList{"zeltor-tool"} + arguments);
    if (!error.isEmpty()) {
        QVERIFY(!line.start);
        QCOMPARE(line.exitCode, kUsageErrorExitCode);
        QVERIFY2(line.error.contains(error), qPrintable(line.error));
        return;
    }
    QVERIFY2(line.start, qPrintable(line.error));
    QFile capture(dir.filePath(QStringLiteral("in.log")));
    QVERIFY(capture.open(QIODevice::WriteOnly));
    // The first frame has identifier 123 and two data bytes, shown as "0x123 2 0x01 0x02"; the
    // second has no data, shown as "0x456 0".
    capture.write("(1.000000) can0 123#0102\n(1.100000) can0 456#\n");
    capture.close();

    TestProgramFolder folder;
    QTemporaryDir linkDir;
    VirtualAdapter adapter;
    adapter.setLinkPath(linkDir.path() + QStringLiteral("/adapter"));
    adapter.setTrafficSource(std::make_unique<CarBus>(1));
    QVERIFY2(adapter.start(), qPrintable(adapter.errorString()));
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    // Parsed a second time, now with the connection options added, because the adapter's path is
    // known only after it has been set up.
    const CommandLine connecting = parseCommandLine(QStringList{"zeltor-tool"} + arguments
                                                    + QStringList{"--port", adapter.linkPath(), "--connect",
                                                                  "--listen", "--quiet"});
    QVERIFY(connecting.start);
    applyStartOptions(form, connecting.options);
    form.show();

    // The capture is shown at start, and the connection made after it
    // keeps what it showed.
    QTRY_VERIFY(dialogs.messages().contains(QStringLiteral("Capture \"in.log\": 2 frames read.")));
    const QStringList shown{"0x123 2 0x01 0x02", "0x456 0"};
    QCOMPARE(listModel(form, "filters")->lines().mid(0, 2), shown);
    QTRY_VERIFY(!control<QPushButton>(form, "dsc")->isHidden());
    // The capture accounts for two lines, so a count above two proves that live traffic was added.
    QTRY_VERIFY(listModel(form, "prmsgs")->count() > 2);
    QCOMPARE(listModel(form, "prmsgs")->lines().mid(0, 2), shown);
    // The recording starts with the connection and keeps the bus.
    auto* record = control<QPushButton>(form, "recordCapture");
    QTRY_VERIFY(record->isChecked());
    QVERIFY(record->text().contains(QStringLiteral("bus.log")));
    // QFileInfo caches what it reads; building a new one at each try lets the growing size be
    // seen.
    QTRY_VERIFY(QFileInfo(dir.filePath(QStringLiteral("bus.log"))).size() > 0);
    QVERIFY(dialogs.errors().isEmpty());
}


void TestStartup::settingsThatAreNoFiles_data()
{
    QTest::addColumn<QString>("entry"); // in the program folder
    QTest::addColumn<QString>("kind");  // see makeHostileEntry
    QTest::addColumn<QString>("what");  // as the error box names it

    // Three files times three kinds give nine rows. Both link kinds expect "a link", so the report
    // names the entry itself and not what it points to.
    for (const char* entry : {"settings/monitor.set", "templates/empty.vmf", "settings/comport.set"}) {
        QTest::addRow("%s as a FIFO", entry) << entry << "fifo" << "a FIFO";
        QTest::addRow("%s as a link to /dev/zero", entry) << entry << "zero link" << "a link";
        QTest::addRow("%s as a link to a FIFO", entry) << entry << "fifo link" << "a link";
    }
}

void TestStartup::settingsThatAreNoFiles()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(QString, what);

    TestProgramFolder folder(TestProgramFolder::Everything, "COM7\r\n");
    folder.write(QStringLiteral("settings/monitor.set"), "frames=1\nhighlights=0\n");
    // The regular file has to go first, since the entry made next takes its name. For the
    // monitor.set row this also drops the text just written.
    QFile::remove(folder.file(entry));
    QTemporaryDir outside;
    QVERIFY(makeHostileEntry(kind, folder.file(entry), outside.path()));

    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    {
        // The user is promised a window within 2 s, whatever the folder holds.
        const Watchdog watchdog(QTest::currentDataTag(), 2000, 200LL << 20);
        // The clock is judged after the constructor has returned. Opening a FIFO without a writer
        // can block and /dev/zero has no end, so the watchdog around the block covers a start that
        // hangs.
        QElapsedTimer clock;
        clock.start();
        form = std::make_unique<TForm1>(folder.path(), &dialogs);
        form->show();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(50);
    }
    QCOMPARE(dialogs.errors().size(), 1);
    QCOMPARE(dialogs.errors().constFirst(), QStringLiteral("Unable to open file \"%1\": it is %2, not a regular file")
                                                .arg(QFileInfo(folder.file(entry)).absoluteFilePath(), what));

    // The rest starts as it would without the file. A template that cannot be read leaves the port unread too, as any
    // failing start-up step ends the start-up's run.
    const bool portRead = entry == QLatin1String("settings/monitor.set");
    // With monitor.set replaced the port still reads COM7; with the template or comport.set
    // replaced the box stays empty.
    QCOMPARE(control<DropDownComboBox>(*form, "COMPORTS")->currentText(), portRead ? "COM7" : "");
    auto* figures = form->findChild<QTableView*>(QStringLiteral("idFigures"));
    QVERIFY(figures);
    const bool monitorRead = entry != QLatin1String("settings/monitor.set");
    // Column 0 is shown when the "frames=1" written above was read, and stays hidden when
    // monitor.set was the entry replaced.
    QCOMPARE(figures->isColumnHidden(0), !monitorRead);
}

// The class carries Q_OBJECT in a .cpp file, so moc's output has to be included after it, in the
// line below.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
