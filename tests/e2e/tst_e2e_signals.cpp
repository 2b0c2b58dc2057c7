// The real zeltor-tool process (offscreen) against the zeltor-sim process on
// a pseudo-terminal: what becomes of the program when the system steps in.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <signal.h>
#include <sys/resource.h>

namespace {

// A program folder of its own (the executable beside its data folders), the
// virtual adapter on a link in it, and the tool started there.
class ToolRun
{
public:
    ~ToolRun()
    {
        for (QProcess* p : {&tool, &sim}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        // A lock left behind by a killed tool: this run's own, never reused.
        if (!link.isEmpty())
            QFile::remove(lockFile());
    }

    // linkLength: the length of the adapter's link path, padded with a long
    // file name when asked for.
    bool setUp(int linkLength = 0)
    {
        const QString bin = QString::fromLocal8Bit(qgetenv("ZELTOR_PROGRAM_DIR"));
        QDir root(dir.path());
        if (!QFile::copy(bin + "/zeltor-tool", root.filePath("zeltor-tool"))
            || !root.mkpath("templates") || !root.mkpath("settings") || !root.mkpath("ids")
            || !root.mkpath("notes")
            || !QFile::copy(bin + "/templates/empty.vmf", root.filePath("templates/empty.vmf")))
            return false;
        QFile::setPermissions(root.filePath("zeltor-tool"), QFile::permissions(bin + "/zeltor-tool"));
        writeSettings("COM7\r\n");
        link = root.filePath("adapter");
        if (linkLength > link.size())
            link += QString(linkLength - link.size(), u'a');

        sim.setProgram(bin + "/zeltor-sim");
        sim.setArguments({"--link", link, "--traffic", "car", "--verbose"});
        sim.start();
        return sim.waitForStarted(5000)
               && QTest::qWaitFor([&] { return simOut().contains("link: "); }, 5000);
    }

    // Starts the tool under a file size limit (in bytes) when one is given,
    // with the signal at its default as a login shell leaves it.
    void startTool(const QStringList& arguments, rlim_t fileSizeLimit = RLIM_INFINITY)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        tool.start(QDir(dir.path()).filePath("zeltor-tool"), arguments);
    }

    QByteArray simOut()
    {
        m_simLog += sim.readAllStandardOutput() + sim.readAllStandardError();
        return m_simLog;
    }
    bool simLogged(const QByteArray& text, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return simOut().contains(text); }, timeoutMs);
    }
    QByteArray settings() const
    {
        QFile f(QDir(dir.path()).filePath("settings/comport.set"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    void writeSettings(const QByteArray& bytes) const
    {
        QFile f(QDir(dir.path()).filePath("settings/comport.set"));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // The serial port's lock file, where Qt puts it on this system; empty
    // while there is none.
    QString lockFile() const
    {
        const QString name = QStringLiteral("LCK..") + QString(link).replace(u'/', u'_');
        for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                                   "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
            const QString path = QString::fromLatin1(folder) + u'/' + name;
            if (QFile::exists(path))
                return path;
        }
        return {};
    }

    QTemporaryDir dir;
    QString link;
    QProcess sim;
    QProcess tool;

private:
    QByteArray m_simLog;
};

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT
private slots:
    void fileSizeLimit();
    void endingSignals_data();
    void endingSignals();
};

// The settings file is written when the adapter echoes the speed: a port
// name longer than the limit makes that write fail part way.
void TestSignals::fileSizeLimit()
{
    ToolRun run;
    QVERIFY(run.setUp(240));
    // Room for the port's lock file, not for the port name.
    run.startTool({"--port", run.link, "--connect", "--quiet"}, 200);
    QVERIFY(run.simLogged("speed CAN_100KBPS"));

    // Time enough to read the echo and fail to save the port name.
    const bool ended = QTest::qWaitFor([&] { return run.tool.state() == QProcess::NotRunning; }, 2000);
    QVERIFY2(!ended, qPrintable(QStringLiteral("the tool ended: %1, code %2")
                                    .arg(run.tool.exitStatus() == QProcess::CrashExit ? "crashed" : "exited")
                                    .arg(run.tool.exitCode())));
    QCOMPARE(run.settings(), QByteArray("COM7\r\n"));
}

void TestSignals::endingSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("boxOpen");  // the success box waits for OK

    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM, box open") << int(SIGTERM) << true;
}

// Ends the program as closing its window does: the port closed and its lock
// released, exit code 0.
void TestSignals::endingSignals()
{
    QFETCH(int, signal);
    QFETCH(bool, boxOpen);

    ToolRun run;
    QVERIFY(run.setUp());
    QStringList arguments{"--port", run.link, "--connect"};
    if (!boxOpen)
        arguments << "--quiet";
    run.startTool(arguments);
    // The port name is saved when the adapter's echo arrives.
    QVERIFY(QTest::qWaitFor([&] { return run.settings() == run.link.toUtf8() + "\r\n"; }, 10000));
    const QString lock = run.lockFile();
    QVERIFY2(!lock.isEmpty(), "no lock file for the open port");

    QCOMPARE(::kill(run.tool.processId(), signal), 0);
    QVERIFY(run.tool.waitForFinished(10000));
    QCOMPARE(run.tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.tool.exitCode(), 0);
    QVERIFY2(!QFile::exists(lock), qPrintable(lock));
    QVERIFY(run.simLogged("port closed"));
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_e2e_signals.moc"
