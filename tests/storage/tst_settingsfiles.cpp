// The settings folder's files as users leave them: edited by hand, replaced
// by links or pipes, or missing.
#include "../support/hostileentry.h"
#include "settingsfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

// Tests the port name and the monitor switches against files put into a fresh folder, both
// well-formed and not. The two differ when the file is missing: the port name reports an error,
// the switches fall back to an empty set.
class TestSettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void portName_data();
    void portName();
    void monitorSwitches_data();
    void monitorSwitches();
    void savedThenRead();

private:
    void write(const QString& name, const QByteArray& bytes);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest calls this before every test function and every data row. Replacing m_dir deletes the
// previous folder with its content, so no row sees files left by another.
void TestSettingsFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The file is opened without the Text flag, so CR and LF arrive on disk as the table gives them,
// and it is closed on return, before the settings are read. A failed check leaves only this
// helper; the caller goes on, though the test counts as failed.
void TestSettingsFiles::write(const QString& name, const QByteArray& bytes)
{
    QFile f(m_dir->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

namespace {
const QByteArray kPlain = "plain";  // the bytes column holds the file; other kinds: see makeHostileEntry
}

void TestSettingsFiles::portName_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("port");   // when read
    QTest::addColumn<QString>("error");  // the end of the error text; empty: read

    QTest::newRow("CR LF") << kPlain << QByteArray("/dev/rfcomm0\r\n") << "/dev/rfcomm0" << "";
    QTest::newRow("LF") << kPlain << QByteArray("COM7\nsecond") << "COM7" << "";
    QTest::newRow("CR only") << kPlain << QByteArray("COM7\rsecond\r") << "COM7" << "";
    QTest::newRow("no line end") << kPlain << QByteArray("COM7") << "COM7" << "";
    // An empty file is a valid one with an empty name, unlike a missing file, which is an error.
    QTest::newRow("empty") << kPlain << QByteArray() << "" << "";
    QTest::newRow("UTF-8") << kPlain << QByteArray("/dev/t\xC3\xBC\r\n") << QStringLiteral(u"/dev/tü") << "";
    // The file is 6 bytes plus four times the read limit, so it can't fit within the limit. The
    // name must still be found, as its line ends well before that.
    QTest::newRow("over the size cap: the first line")
        << kPlain << QByteArray("COM7\r\n") + QByteArray(SettingsFiles::kReadLimit * 4, 'x') << "COM7" << "";
    QTest::newRow("missing") << QByteArray("none") << QByteArray() << ""
                             << QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("FIFO") << QByteArray("fifo") << QByteArray() << "" << "it is a FIFO, not a regular file";
    QTest::newRow("link to /dev/zero") << QByteArray("zero link") << QByteArray() << ""
                                       << "it is a link, not a regular file";
    // The link itself is refused, even though its target is an ordinary file that could be read.
    QTest::newRow("link to a file outside") << QByteArray("outside link") << QByteArray() << ""
                                            << "it is a link, not a regular file";
}

void TestSettingsFiles::portName()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, port);
    QFETCH(QString, error);

    const SettingsFiles settings(m_dir->path());
    QTemporaryDir outside;
    // The name is spelled out here instead of taken from portFile(), so the test also fails if the
    // settings start to look for another file.
    if (kind == kPlain)
        write(QStringLiteral("comport.set"), bytes);
    else if (kind != "none")
        QVERIFY(makeHostileEntry(QString::fromLatin1(kind), settings.portFile(), outside.path()));
    try {
        QCOMPARE(settings.portName(), port);
        QVERIFY2(error.isEmpty(), "read");
    } catch (const std::runtime_error& e) {
        // The message names the absolute path, so the expected one is made absolute too.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unable to open file \"%1\": %2")
                                                  .arg(QFileInfo(settings.portFile()).absoluteFilePath(), error));
    }
    // The remaining steps concern saving over a pipe or link, which only the other kinds put in
    // place.
    if (kind == kPlain || kind == "none")
        return;
    // Saving replaces whatever stood there, and never writes through it.
    try {
        // Two outcomes are accepted: the entry is replaced, or the save is refused with a message
        // that starts with "Refusing to write". Any other runtime error fails the test.
        settings.savePortName(QStringLiteral("COM9"));
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(QLatin1String("Refusing to write")), e.what());
    }
    // The file outside must still have its 9 bytes; COM9 with CR LF written through the link would
    // leave 6. The check runs for the FIFO and the device link as well, so makeHostileEntry has to
    // create outside.txt for these too, since a missing file has size 0.
    QCOMPARE(QFile(outside.filePath(QStringLiteral("outside.txt"))).size(), 9);
}

void TestSettingsFiles::monitorSwitches_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SettingsFiles::Switches>("switches");
    QTest::addColumn<QString>("error");

    QTest::newRow("as saved") << kPlain << QByteArray("frames=1\nrate=0\nhighlights=1\n")
                              << SettingsFiles::Switches{{"frames", true}, {"rate", false}, {"highlights", true}}
                              << "";
    // Spaces around the first line are trimmed, the line without an equals sign and the one with
    // two are skipped, and "yes" reads as off just like 0. The last line counts although no break
    // follows it.
    QTest::newRow("edited: CR LF, spaces, junk")
        << kPlain << QByteArray(" period=1 \r\njunk\r\nsince=1=1\r\nrate=yes")
        << SettingsFiles::Switches{{"period", true}, {"rate", false}} << "";
    // Both the set and the error are empty: the read has to succeed without a file, and the caller
    // gets no switches.
    QTest::newRow("missing: defaults") << QByteArray("none") << QByteArray() << SettingsFiles::Switches{} << "";
    QTest::newRow("FIFO") << QByteArray("fifo") << QByteArray() << SettingsFiles::Switches{}
                          << "it is a FIFO, not a regular file";
    QTest::newRow("link to /dev/zero") << QByteArray("zero link") << QByteArray() << SettingsFiles::Switches{}
                                       << "it is a link, not a regular file";
    QTest::newRow("folder") << QByteArray("folder") << QByteArray() << SettingsFiles::Switches{}
                            << "it is a folder, not a regular file";
}

void TestSettingsFiles::monitorSwitches()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(SettingsFiles::Switches, switches);
    QFETCH(QString, error);

    const SettingsFiles settings(m_dir->path());
    QTemporaryDir outside;
    // As with the port, the literal name fixes which file the settings read.
    if (kind == kPlain)
        write(QStringLiteral("monitor.set"), bytes);
    else if (kind != "none")
        QVERIFY(makeHostileEntry(QString::fromLatin1(kind), settings.monitorFile(), outside.path()));
    try {
        QCOMPARE(settings.monitorSwitches(), switches);
        QVERIFY2(error.isEmpty(), "read");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unable to open file \"%1\": %2")
                                                  .arg(QFileInfo(settings.monitorFile()).absoluteFilePath(), error));
    }
}

void TestSettingsFiles::savedThenRead()
{
    const SettingsFiles settings(m_dir->path());
    settings.savePortName(QStringLiteral("/dev/ttyUSB0"));
    QFile port(settings.portFile());
    QVERIFY(port.open(QIODevice::ReadOnly));
    // The raw bytes are compared first, because reading alone would not show whether the line end
    // was written: portName() strips it.
    QCOMPARE(port.readAll(), QByteArray("/dev/ttyUSB0\r\n"));
    QCOMPARE(settings.portName(), QStringLiteral("/dev/ttyUSB0"));

    // One switch is off and one is on, so the comparison also shows that an off switch is stored
    // as such and not just left out.
    const SettingsFiles::Switches switches{{"frames", false}, {"highlights", true}};
    settings.saveMonitorSwitches(switches);
    QCOMPARE(settings.monitorSwitches(), switches);
}

// Runs without a display; the .moc include that follows supplies the meta-object code for the
// class above.
QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
