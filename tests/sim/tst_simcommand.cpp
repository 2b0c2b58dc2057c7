// The zeltor-sim command as a process: its command line, and a session
// through its symlink with a real QSerialPort.

#include "carbus.h"
#include "seriallinereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bounds the waits on the child process in milliseconds, so a sim that does not start, answer or
// exit fails the test instead of hanging it.
constexpr int kProcessWaitMs = 10000;

// A file that cannot be opened reads as empty, which lets a QTRY_COMPARE poll a path before the
// file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs that should exit by themselves use a local QProcess. Tests that need a live sim share
// m_sim: startSim() launches it, the connection made in initTestCase() gathers its output in
// m_simOutput, and cleanup() stops it and empties the buffer before the next test or data row.
class TestSimCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void helpListsTheOptions();
    void badArguments_data();
    void badArguments();
    void linkAndRecordEndToEnd();
    void replayWithoutGreetingOrEcho_data();
    void replayWithoutGreetingOrEcho();

private:
    // Starts the sim and waits for its ready lines; returns the pty path.
    void startSim(const QStringList& arguments, QString* ptyPath);

    QString m_program;
    QTemporaryDir m_dir;
    QString m_framesFile;
    QProcess m_sim;
    // Standard output of the current run so far. Reading from QProcess drains it, so later
    // searches have to use this copy.
    QByteArray m_simOutput;
};

void TestSimCommand::initTestCase()
{
    const QString dir = qEnvironmentVariable("ZELTOR_PROGRAM_DIR");
    // A skip inside initTestCase() skips the whole class, so the tests below can rely on m_program
    // being set.
    if (dir.isEmpty())
        QSKIP("ZELTOR_PROGRAM_DIR is not set (run through ctest)");
    m_program = QDir(dir).filePath(QStringLiteral("zeltor-sim"));
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
    QVERIFY(m_dir.isValid());

    m_framesFile = m_dir.filePath(QStringLiteral("frames.txt"));
    QFile frames(m_framesFile);
    QVERIFY(frames.open(QIODevice::WriteOnly));
    // Frames with 2, 0 and 8 data bytes. The replay test builds its expected lines from this same
    // file.
    frames.write("0x281 2 0x01 0x02\n0x7FF 0\n0x100 8 0x00 0x11 0x22 0x33 0x44 0x55 0x66 0x77\n");
    frames.close();

    QFile empty(m_dir.filePath(QStringLiteral("empty.log")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    QFile plain(m_dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("not a link");

    // Connected once, because m_sim is a member reused by successive tests; connecting per test
    // would run the handler several times.
    connect(&m_sim, &QProcess::readyReadStandardOutput, this,
            [this] { m_simOutput += m_sim.readAllStandardOutput(); });
}

void TestSimCommand::cleanup()
{
    // A QProcess that is still running refuses another start(), so the old process must be gone
    // before the next test begins.
    if (m_sim.state() != QProcess::NotRunning) {
        m_sim.kill();
        m_sim.waitForFinished(kProcessWaitMs);
    }
    // Without this, startSim() could match the previous run's pty line and return a dead path.
    m_simOutput.clear();
}

// A failed check in here returns from this helper alone. Callers must test
// QTest::currentTestFailed() before they use the path.
void TestSimCommand::startSim(const QStringList& arguments, QString* ptyPath)
{
    m_sim.start(m_program, arguments);
    QVERIFY2(m_sim.waitForStarted(kProcessWaitMs), qPrintable(m_sim.errorString()));
    // The multiline option lets ^ and $ match at line breaks, so the pty line is found among other
    // output. "pty: /dev/pts/5" captures "/dev/pts/5".
    static const QRegularExpression ready(QStringLiteral("^pty: (/dev/\\S+)$"),
                                          QRegularExpression::MultilineOption);
    // An early exit also ends the wait. The match check below then fails at once and shows what
    // the sim wrote to standard error.
    QTRY_VERIFY_WITH_TIMEOUT(ready.match(QString::fromLocal8Bit(m_simOutput)).hasMatch()
                                 || m_sim.state() == QProcess::NotRunning,
                             kProcessWaitMs);
    const QRegularExpressionMatch m = ready.match(QString::fromLocal8Bit(m_simOutput));
    QVERIFY2(m.hasMatch(), m_sim.readAllStandardError().constData());
    *ptyPath = m.captured(1);
}

void TestSimCommand::helpListsTheOptions()
{
    QProcess process;
    process.start(m_program, {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(kProcessWaitMs));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const char* option : {"--link", "--traffic", "--replay", "--rate", "--record", "--no-greet", "--no-echo",
                               "--fault", "--count"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

void TestSimCommand::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");

    const QString missing = m_dir.filePath(QStringLiteral("missing.log"));
    QTest::newRow("unknown traffic kind") << QStringList{"--traffic", "bus"};
    QTest::newRow("negative rate") << QStringList{"--rate", "-5"};
    QTest::newRow("non-numeric rate") << QStringList{"--rate", "fast"};
    // Both options are valid by themselves here, so the combination is what has to be refused.
    QTest::newRow("traffic and replay") << QStringList{"--traffic", "car", "--replay", m_framesFile};
    QTest::newRow("missing replay file") << QStringList{"--replay", missing};
    QTest::newRow("empty replay file") << QStringList{"--replay", m_dir.filePath(QStringLiteral("empty.log"))};
    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("unknown fault") << QStringList{"--fault", "meltdown"};
    QTest::newRow("stray argument") << QStringList{"car"};
    QTest::newRow("link over a regular file") << QStringList{"--link", m_dir.filePath(QStringLiteral("plain-file"))};
}

void TestSimCommand::badArguments()
{
    QFETCH(QStringList, arguments);

    QProcess process;
    process.start(m_program, arguments);
    // A sim that accepted the arguments and kept running would fail here when the wait times out.
    QVERIFY(process.waitForFinished(kProcessWaitMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    QVERIFY(!process.readAllStandardError().trimmed().isEmpty());
    QVERIFY(!process.readAllStandardOutput().contains("pty:"));
    // Matters for the row that puts the link over this file: the refusal must leave its content
    // alone.
    QCOMPARE(readAll(m_dir.filePath(QStringLiteral("plain-file"))), QByteArray("not a link"));
}

void TestSimCommand::linkAndRecordEndToEnd()
{
    const QString link = m_dir.filePath(QStringLiteral("zeltor-link"));
    const QString record = m_dir.filePath(QStringLiteral("record.txt"));
    constexpr int kFrames = 300;
    QString pty;
    startSim({"--link", link, "--record", record, "--traffic", "car", "--rate", "0", "--count",
              QString::number(kFrames)},
             &pty);
    if (QTest::currentTestFailed())
        return;
    // Polled separately, since startSim() returns on the pty line and the link line may still be
    // on its way.
    QTRY_VERIFY(m_simOutput.contains(QStringLiteral("link: %1\n").arg(link).toLocal8Bit()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), pty);

    SerialLineReader reader;
    QVERIFY2(reader.open(link), qPrintable(reader.port.errorString()));
    QTRY_COMPARE(reader.lines, QList<QByteArray>{"ZELTOR Tool"});
    reader.write("CAN_250KBPS");
    // 300 frames plus greeting and echo make 302 lines, with the frames at indexes 2 to 301.
    QTRY_COMPARE_WITH_TIMEOUT(reader.lines.size(), kFrames + 2, kProcessWaitMs);
    QCOMPARE(reader.lines.at(1), QByteArray("CAN_250KBPS"));
    CarBus reference; // the sim's default seed
    QByteArray expected;
    for (int i = 0; i < kFrames; ++i) {
        reference.next(expected);
        QCOMPARE(reader.lines.at(2 + i), expected);
    }

    // Each command reaches the record file while the sim keeps running.
    const QByteArray first = "*0641001002003004005006007008";
    const QByteArray second = "*001002003004005006007008"; // as sent with the id field emptied
    reader.write(first);
    // Waiting for the first command before writing the second shows that it is recorded on its
    // own, not in a batch at exit.
    QTRY_COMPARE(readAll(record), first + "\n");
    reader.write(second);
    QTRY_COMPARE(readAll(record), first + "\n" + second + "\n");
    QCOMPARE(m_sim.state(), QProcess::Running);

    m_sim.terminate();
    QVERIFY(m_sim.waitForFinished(kProcessWaitMs));
    // QProcess reports a process killed by an unhandled SIGTERM as CrashExit, so a normal exit
    // with code 0 means the sim handled the signal and ended by itself.
    QCOMPARE(m_sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_sim.exitCode(), 0);
    // Asks for the link itself. An exists() check follows links and would also be false for a
    // dangling one left behind.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimCommand::replayWithoutGreetingOrEcho_data()
{
    QTest::addColumn<QString>("flag");
    QTest::newRow("no greeting") << QStringLiteral("--no-greet");
    QTest::newRow("no echo") << QStringLiteral("--no-echo");
}

void TestSimCommand::replayWithoutGreetingOrEcho()
{
    QFETCH(QString, flag);

    QString pty;
    startSim({"--replay", m_framesFile, "--rate", "0", flag}, &pty);
    if (QTest::currentTestFailed())
        return;

    SerialLineReader reader;
    QVERIFY2(reader.open(pty), qPrintable(reader.port.errorString()));
    QList<QByteArray> expected;
    // With the greeting on, it must arrive before the speed token is written; with it off there is
    // nothing to wait for.
    if (flag != QLatin1String("--no-greet")) {
        expected.append("ZELTOR Tool");
        QTRY_COMPARE(reader.lines, expected);
    }
    reader.write("CAN_100KBPS");
    if (flag != QLatin1String("--no-echo"))
        expected.append("CAN_100KBPS");
    // Splitting after the final newline leaves an empty last part, which is dropped: three lines
    // give four parts and three expected frames.
    for (const QByteArray& line : readAll(m_framesFile).split('\n')) {
        if (!line.isEmpty())
            expected.append(line);
    }
    // Either flag removes one line, so both rows end with four: greeting or echo, then three
    // frames.
    QTRY_COMPARE(reader.lines, expected);
}

// Runs on a QCoreApplication, which gives QProcess and QSerialPort their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestSimCommand)
#include "tst_simcommand.moc"
