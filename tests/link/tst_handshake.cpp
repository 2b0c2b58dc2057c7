// The handshake without a window: Connection on a SerialLink opened on the
// virtual adapter's pseudo-terminal, observed through its signals.
#include "connection.h"
#include "sender.h"
#include "seriallink.h"
#include "virtualadapter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestHandshake : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before handshake(), which then runs once for each row with a new adapter,
    // link and Connection, so no state passes from one row to the next.
    void handshake_data();
    void handshake();
};

void TestHandshake::handshake_data()
{
    QTest::addColumn<bool>("greets");
    QTest::addColumn<bool>("echoes");
    QTest::addColumn<QByteArray>("sent");     // what the program wrote to the adapter
    QTest::addColumn<QStringList>("status");  // every status text, in order
    QTest::addColumn<bool>("connected");      // connected() and the settings file
    QTest::addColumn<bool>("open");           // the port when it has settled

    QTest::newRow("greeting and echo")
        << true << true << QByteArray("CAN_100KBPS") << QStringList{"Connected"} << true << true;
    // The greeting draws the speed token out of the program, so it appears in sent, but without
    // the echo supervision runs out: the port closes again and no settings file is left.
    QTest::newRow("greeting, no echo: time-out")
        << true << false << QByteArray("CAN_100KBPS") << QStringList{"Can not connect!"} << false << false;
    // The token answers the greeting, so without a greeting nothing at all may reach the adapter.
    QTest::newRow("silent adapter: time-out")
        << false << false << QByteArray() << QStringList{"Can not connect!"} << false << false;
}

void TestHandshake::handshake()
{
    QFETCH(bool, greets);
    QFETCH(bool, echoes);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, status);
    QFETCH(bool, connected);
    QFETCH(bool, open);

    QTemporaryDir dir;
    VirtualAdapter adapter;
    adapter.setLinkPath(dir.filePath(QStringLiteral("adapter")));
    adapter.setGreetingEnabled(greets);
    adapter.setEchoEnabled(echoes);
    QVERIFY2(adapter.start(), qPrintable(adapter.errorString()));

    SerialLink link;
    Sender sender(link);
    QTimer supervision;
    // Must stay well below the 5000 ms allowed further down, or the time-out rows would fail
    // before supervision has run out.
    supervision.setInterval(1500);  // shorter than the window's, same role
    QTimer refresh;
    ConnectionParts parts;
    // The parts are pointers to locals. They are declared before the Connection, so they are
    // destroyed after it and stay valid for its whole life.
    parts.Serial = &link;
    parts.sender = &sender;
    parts.testconnection = &supervision;
    parts.Timer = &refresh;
    parts.settings = SettingsFiles(dir.path());
    Connection connection(parts);
    connection.setPortName(adapter.linkPath());
    connection.setSpeedToken(QStringLiteral("CAN_100KBPS"));
    // The spies record only what is emitted after they are attached, so they have to exist before
    // connectClick().
    QSignalSpy statusSpy(&connection, &Connection::statusText);
    QSignalSpy connectedSpy(&connection, &Connection::connected);
    QSignalSpy successSpy(&connection, &Connection::successMessage);

    // The text is the refresh interval in milliseconds: "1000" gives the 1000 checked on the
    // refresh timer below.
    connection.connectClick(QStringLiteral("1000"));
    QVERIFY(link.isOpen());
    QVERIFY(supervision.isActive());
    QCOMPARE(refresh.interval(), 1000);
    QVERIFY(refresh.isActive());

    // Supervision stops on success and on time-out alike, so one wait serves all three rows.
    QTRY_VERIFY_WITH_TIMEOUT(!supervision.isActive(), 5000);
    QTest::qWait(200);  // anything that would still follow
    QCOMPARE(adapter.receivedBytes(), sent);
    QStringList statuses;
    for (const QList<QVariant>& args : std::as_const(statusSpy))
        statuses << args.constFirst().toString();
    QCOMPARE(statuses, status);
    QCOMPARE(connectedSpy.size(), connected ? 1 : 0);
    QCOMPARE(successSpy.size(), connected ? 1 : 0);
    // The folder is new for each row, so a port file found here was written by this connection.
    QCOMPARE(QFile::exists(parts.settings.portFile()), connected);
    if (connected) {
        QFile settings(parts.settings.portFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), adapter.linkPath().toUtf8() + "\r\n");
    }
    QCOMPARE(link.isOpen(), open);
}

QTEST_GUILESS_MAIN(TestHandshake)
#include "tst_handshake.moc"
