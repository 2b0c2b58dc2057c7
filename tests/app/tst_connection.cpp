// Connect, the handshake, Send and the line's failures, through the window and
// the virtual adapter on a real pseudo-terminal.
#include "dropdowncombobox.h"
#include "linelistmodel.h"
#include "portlist.h"
#include "programfolder.h"
#include "scripteddialogs.h"
#include "seriallink.h"
#include "tform1.h"
#include "virtualadapter.h"
#include "windowrig.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
using Rig = WindowRig;
// Runs the window against a virtual adapter in the same process and follows a connection from the
// click through greeting, speed token and echo to the success box, then breaks it at different
// points. Results are read on both sides: the adapter's log of received bytes and the state of the
// window's controls. Both depend on the event loop, so expected events are polled with QTRY
// macros, while the absence of an event needs a fixed qWait. Recorded boxes add up within a test,
// so a second connection either expects a higher count or clears the record first.
const QString& kSuccess = kSuccessText;
} // namespace

// Each test builds its own Rig, so no open port, settings file or recorded box carries over from
// one to the next.
class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void handshake();
    void noEchoTimesOut();
    void connectFailures_data();
    void connectFailures();
    void connectTwiceDoesNotExtendSupervision();
    void speedChangeWhileConnected();
    void typingPortNameSendsTokenPerEdit();
    // Inside this class the name hides QObject::disconnect, so a call to that function needs its
    // QObject:: prefix.
    void disconnect();
    void canError();
    void windowUsableWhileCanErrorBoxIsOpen();
    void linesOfOneBurstAreHandledOneByOne();
    void linesWaitWhileTheBoxIsOpen();
    void linesAfterTheGreetingWaitForTheToken();
    void unwritableSettingsDoNotSpoilTheConnection();
    void adapterUnpluggedAndBack();
    void send_data();
    void send();
    void sendOnClosedPortIsSilent();
    void dropDownRefreshesPortList();
};

void TestConnection::handshake()
{
    Rig rig;
    QVERIFY2(rig.start(), qPrintable(rig.adapter.errorString()));
    // A line left from before, there to prove that a successful connection empties the list.
    listModel(*rig.form, "prmsgs")->append(QStringLiteral("0x281 1 0x01"));
    QString statusWhileBoxOpen;
    // The status has to be read while the box is open, because the counters replace \"Connected\"
    // once it closes.
    rig.dialogs.whileMessageOpen = [&](const QString&) { statusWhileBoxOpen = control<QLabel>(*rig.form, "Statusbar")->text(); };

    QVERIFY(rig.connectAndWait());

    QCOMPARE(rig.dialogs.messages(), QStringList{kSuccess});
    QVERIFY(rig.dialogs.errors().isEmpty());
    // The token goes out 100 ms after the greeting, alone and unterminated.
    QCOMPARE(rig.adapter.receivedBytes(), QByteArray("CAN_100KBPS"));
    QCOMPARE(rig.adapter.speedTokens(), QStringList{"CAN_100KBPS"});
    const qint64 delay = rig.adapter.receivedLog().constFirst().atMs - rig.openedAtMs;
    // The lower bound leaves 5 ms of slack below the 100 ms pause; the upper one only rules out a
    // token that is badly delayed.
    QVERIFY2(delay >= 95, qPrintable(QString::number(delay)));
    QVERIFY2(delay < 1000, qPrintable(QString::number(delay)));

    // The file stores the port name as chosen in the window, followed by a carriage return and
    // line feed.
    QCOMPARE(rig.folder.read(QStringLiteral("settings/comport.set")), rig.adapter.linkPath().toUtf8() + "\r\n");
    QCOMPARE(listModel(*rig.form, "prmsgs")->count(), 0);
    QCOMPARE(statusWhileBoxOpen, QStringLiteral("Connected"));
    // isHidden() reports whether the button itself was hidden, so the result does not depend on
    // whether its parent is on screen.
    QVERIFY(control<QPushButton>(*rig.form, "connect")->isHidden());
    QVERIFY(!control<QPushButton>(*rig.form, "dsc")->isHidden());
    QVERIFY(!control<DropDownComboBox>(*rig.form, "COMPORTS")->isEnabled());
    QVERIFY(!control<QLineEdit>(*rig.form, "intervaltext")->isEnabled());
    QVERIFY(!control<QTimer>(*rig.form, "testconnection")->isActive());
    QVERIFY(control<QTimer>(*rig.form, "Timer")->isActive());
    QCOMPARE(control<QTimer>(*rig.form, "Timer")->interval(), 1000);
    // After the box the run ends with the counters.
    QTRY_COMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("MSGs: 0 IDs: 0 Filters: 0"));
    // Still connected after the supervision time.
    QTest::qWait(5200);
    QVERIFY(control<SerialLink>(*rig.form, "Serial")->isOpen());
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("MSGs: 0 IDs: 0 Filters: 0"));
}

void TestConnection::noEchoTimesOut()
{
    Rig rig;
    // The adapter still greets and takes the token, but the window never gets its confirmation.
    // Sending the token must therefore not count as being connected.
    rig.adapter.setEchoEnabled(false);
    QVERIFY(rig.start());
    QElapsedTimer clock;
    clock.start();
    rig.click(control<QPushButton>(*rig.form, "connect"));
    QTRY_VERIFY(rig.adapter.speedTokens().size() == 1);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("Can not connect!"), 7000);
    // Together with the 7000 ms limit above, this brackets the supervision time from both sides.
    QVERIFY2(clock.elapsed() >= 4900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!control<SerialLink>(*rig.form, "Serial")->isOpen());
    QVERIFY(!control<QTimer>(*rig.form, "testconnection")->isActive());
    QVERIFY(!control<QPushButton>(*rig.form, "connect")->isHidden());
    // The UI refresh keeps running after a time-out.
    QVERIFY(control<QTimer>(*rig.form, "Timer")->isActive());
    // An echo that comes too late is never read.
    rig.adapter.sendLine("CAN_100KBPS");
    // A box that must not appear cannot be polled for, so the test allows time for a wrong one to
    // show up.
    QTest::qWait(300);
    QVERIFY(rig.dialogs.messages().isEmpty());
    QVERIFY(rig.dialogs.errors().isEmpty());
}

void TestConnection::connectFailures_data()
{
    QTest::addColumn<QString>("port");  // empty: the adapter's link
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("error");

    QTest::newRow("no such device") << "/nonexistent/ttyZELTOR" << "1000"
                                    << "Could not open device \"/nonexistent/ttyZELTOR\"";
    // The port is good in this row. The text is refused as a whole, not read as 1, and the port
    // must stay closed because of it.
    QTest::newRow("interval is not an integer") << "" << "1s" << "\"1s\" is an invalid integer";
}

void TestConnection::connectFailures()
{
    QFETCH(QString, port);
    QFETCH(QString, interval);
    QFETCH(QString, error);

    Rig rig;
    QVERIFY(rig.start());
    if (!port.isEmpty())
        control<DropDownComboBox>(*rig.form, "COMPORTS")->setEditText(port);
    control<QLineEdit>(*rig.form, "intervaltext")->setText(interval);
    QElapsedTimer clock;
    clock.start();
    rig.click(control<QPushButton>(*rig.form, "connect"));

    // Checked right after the click with no polling: the failure is reported during the click
    // itself.
    QCOMPARE(rig.dialogs.errors().size(), 1);
    // Only the beginning is compared, since the message may go on with the system's own reason.
    QVERIFY2(rig.dialogs.errors().constFirst().startsWith(error), qPrintable(rig.dialogs.errors().constFirst()));
    QVERIFY(!control<SerialLink>(*rig.form, "Serial")->isOpen());
    // The supervision is already running when a connect fails and is not cancelled by the failure.
    // That is why \"Can not connect!\" still follows about five seconds later, without a second
    // error box.
    QVERIFY(control<QTimer>(*rig.form, "testconnection")->isActive());
    QTest::qWait(200);
    // Seen from the adapter's end, nobody opened the line, not even for a moment after the error.
    QVERIFY(!rig.adapter.isSlaveOpen());
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("Can not connect!"), 7000);
    QVERIFY2(clock.elapsed() >= 4900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(rig.dialogs.errors().size(), 1);
    QVERIFY(rig.dialogs.messages().isEmpty());
}

void TestConnection::connectTwiceDoesNotExtendSupervision()
{
    Rig rig;
    // Without a greeting no token is sent and the handshake can never finish, so only the
    // supervision can end the attempt.
    rig.adapter.setGreetingEnabled(false);
    QVERIFY(rig.start());
    QElapsedTimer clock;
    clock.start();
    rig.click(control<QPushButton>(*rig.form, "connect"));
    // The first click would time out at about 5000 ms. If the second click restarted the
    // supervision, the end would come at about 7000 ms, past the 6500 ms limit checked below.
    QTest::qWait(2000);
    rig.click(control<QPushButton>(*rig.form, "connect"));
    QVERIFY(control<SerialLink>(*rig.form, "Serial")->isOpen());
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("Can not connect!"), 6000);
    QVERIFY2(clock.elapsed() < 6500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!control<SerialLink>(*rig.form, "Serial")->isOpen());
    QVERIFY(rig.dialogs.errors().isEmpty());
}

void TestConnection::speedChangeWhileConnected()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());
    listModel(*rig.form, "prmsgs")->append(QStringLiteral("kept until the echo"));
    rig.adapter.clearReceived();

    control<DropDownComboBox>(*rig.form, "COMPORTS1")->setCurrentIndex(control<DropDownComboBox>(*rig.form, "COMPORTS1")->findText(QStringLiteral("CAN_500KBPS")));
    // Choosing another speed leaves the list alone; it is emptied only when the adapter has echoed
    // the new token, as the checks after the wait show.
    QCOMPARE(listModel(*rig.form, "prmsgs")->count(), 1);
    // The first box came from connecting and the second from the echo of the new speed.
    QTRY_COMPARE(rig.dialogs.messages().size(), 2);
    QCOMPARE(rig.adapter.receivedBytes(), QByteArray("CAN_500KBPS"));
    QCOMPARE(listModel(*rig.form, "prmsgs")->count(), 0);
    QVERIFY(!control<QPushButton>(*rig.form, "dsc")->isHidden());
}

void TestConnection::typingPortNameSendsTokenPerEdit()
{
    Rig rig;
    QVERIFY(rig.openSilently());
    // With the cursor at the end the three keys extend the name to ...X, ...X1 and ...X12, which
    // makes three edits and three tokens.
    control<DropDownComboBox>(*rig.form, "COMPORTS")->lineEdit()->end(false);
    QTest::keyClicks(control<DropDownComboBox>(*rig.form, "COMPORTS")->lineEdit(), QStringLiteral("X12"));
    QTRY_COMPARE(rig.adapter.speedTokens().size(), 3);
    // Time for a fourth token to arrive, so the exact comparison also proves that there is none.
    QTest::qWait(100);
    QCOMPARE(rig.adapter.receivedBytes(), QByteArray("CAN_100KBPS").repeated(3));
    // The open port keeps the name it was opened with.
    QVERIFY(control<SerialLink>(*rig.form, "Serial")->isOpen());
}

void TestConnection::disconnect()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());
    // A marker text in place of the saved port name: if disconnecting wrote the file, the marker
    // would be lost.
    rig.folder.write(QStringLiteral("settings/comport.set"), "untouched");
    listModel(*rig.form, "prmsgs")->append(QStringLiteral("stays"));

    rig.click(control<QPushButton>(*rig.form, "dsc"));
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("Stopped!"));
    QVERIFY(!control<SerialLink>(*rig.form, "Serial")->isOpen());
    QVERIFY(!control<QTimer>(*rig.form, "Timer")->isActive());
    QVERIFY(!control<QPushButton>(*rig.form, "connect")->isHidden());
    QVERIFY(control<QPushButton>(*rig.form, "dsc")->isHidden());
    QVERIFY(control<DropDownComboBox>(*rig.form, "COMPORTS")->isEnabled());
    QVERIFY(control<QLineEdit>(*rig.form, "intervaltext")->isEnabled());
    // The adapter notices the closing of the line a little later than the window, hence the
    // polling.
    QTRY_VERIFY(!rig.adapter.isSlaveOpen());
    QCOMPARE(rig.folder.read(QStringLiteral("settings/comport.set")), QByteArray("untouched"));
    QCOMPARE(listModel(*rig.form, "prmsgs")->count(), 1);
    // With the refresh stopped, the Connect caption no longer follows the port.
    const QString caption = control<QPushButton>(*rig.form, "connect")->text();
    control<DropDownComboBox>(*rig.form, "COMPORTS")->setEditText(QStringLiteral("/dev/ttyUSB3"));
    // The refresh runs every 1000 ms while connected, so a timer still active would have ticked at
    // least once in this time.
    QTest::qWait(1200);
    QCOMPARE(control<QPushButton>(*rig.form, "connect")->text(), caption);
    // And the user can connect again.
    control<DropDownComboBox>(*rig.form, "COMPORTS")->setEditText(rig.adapter.linkPath());
    // The box of the first connection is forgotten so that it cannot be taken for the success of
    // the second.
    rig.dialogs.shown.clear();
    QVERIFY(rig.connectAndWait());
}

void TestConnection::canError()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());
    rig.adapter.sendCanError();
    // The first message is the success box from connecting. The CAN error adds its own box and
    // nothing else: the port stays open and Disconnect stays on offer.
    QTRY_COMPARE(rig.dialogs.messages().size(), 2);
    QCOMPARE(rig.dialogs.messages().constLast(), QStringLiteral("Error on CAN Line of ZELTOR Tool"));
    QVERIFY(control<SerialLink>(*rig.form, "Serial")->isOpen());
    QVERIFY(!control<QPushButton>(*rig.form, "dsc")->isHidden());
}

void TestConnection::windowUsableWhileCanErrorBoxIsOpen()
{
    // The CAN error box leaves the speed box and Disconnect in reach, and
    // closing it after Disconnect changes nothing more.
    Rig rig;
    QVERIFY(rig.ready());
    // With the echo off, the token sent below brings no success box to join the one that is held
    // open.
    rig.adapter.setEchoEnabled(false);
    rig.dialogs.keepOpen = true;
    rig.adapter.sendCanError();
    QTRY_COMPARE(rig.dialogs.openBoxes.size(), 1);

    control<DropDownComboBox>(*rig.form, "COMPORTS1")->setFocus();
    // One step down from CAN_100KBPS selects CAN_125KBPS, and the token has to go out although the
    // box is still open.
    QTest::keyClick(control<DropDownComboBox>(*rig.form, "COMPORTS1"), Qt::Key_Down);
    QTRY_COMPARE(rig.adapter.speedTokens().constLast(), QStringLiteral("CAN_125KBPS"));

    rig.click(control<QPushButton>(*rig.form, "dsc"));
    QVERIFY(!control<SerialLink>(*rig.form, "Serial")->isOpen());
    QVERIFY(!control<QPushButton>(*rig.form, "connect")->isHidden());
    QTRY_VERIFY(!rig.adapter.isSlaveOpen());
    rig.dialogs.closeOldest();
    // Whatever was waiting for the box resumes after it closes; this gives it time to overwrite
    // \"Stopped!\" if it wrongly carried on.
    QTest::qWait(300);
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("Stopped!"));
    QVERIFY(rig.dialogs.errors().isEmpty());

    rig.adapter.setEchoEnabled(true);
    QVERIFY(rig.connectAndWait());
    QTRY_COMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("MSGs: 0 IDs: 0 Filters: 0"));
}

void TestConnection::linesOfOneBurstAreHandledOneByOne()
{
    Rig rig;
    QVERIFY(rig.openSilently());
    // Two finished lines and the start of a third in a single write, so line borders and read
    // borders do not coincide.
    rig.adapter.sendRaw("ZELTOR Tool\r\nZELTOR Tool\r\nZELTOR");
    QTRY_COMPARE(rig.adapter.speedTokens().size(), 2);
    // Three times the pause before a token, enough for a third one to show if the unfinished line
    // had been accepted.
    QTest::qWait(300);
    QCOMPARE(rig.adapter.speedTokens().size(), 2);
    // The unfinished third greeting is answered once its line end arrives.
    rig.adapter.sendRaw(" Tool\r\n");
    QTRY_COMPARE(rig.adapter.speedTokens().size(), 3);
}

void TestConnection::linesWaitWhileTheBoxIsOpen()
{
    Rig rig;
    QVERIFY(rig.start());
    // -1 stands for not measured yet; a count of tokens cannot be negative.
    int tokensWhileOpen = -1;
    rig.dialogs.whileMessageOpen = [&](const QString&) {
        // The greeting sent here leads to a second success box, which calls this function again.
        // Without the guard every box would send another greeting and the exchange would not end.
        if (tokensWhileOpen >= 0)
            return;
        // A greeting arrives while the user reads the box: it must wait.
        rig.adapter.sendGreeting();
        // Well beyond the 100 ms pause, so a greeting handled too early would already have
        // produced its token.
        QTest::qWait(400);
        tokensWhileOpen = static_cast<int>(rig.adapter.speedTokens().size());
    };
    QVERIFY(rig.connectAndWait());
    QCOMPARE(tokensWhileOpen, 1);
    // Answered once the box is closed; its echo repeats the success steps.
    QTRY_COMPARE(rig.adapter.speedTokens().size(), 2);
    QTRY_COMPARE(rig.dialogs.messages().size(), 2);
}

void TestConnection::linesAfterTheGreetingWaitForTheToken()
{
    // The speed token goes out 100 ms after the greeting; the lines that came
    // with the greeting or during the pause are handled only after it, in
    // order, none lost.
    Rig rig;
    QVERIFY(rig.openSilently());
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    control<QCheckBox>(*rig.form, "checkaddtofilter")->setChecked(false);
    // One frame occurs twice on purpose: the list must hold both copies, so a line that was merged
    // or lost would show.
    const QStringList frames{"0x100 1 0x01", "0x200 2 0x02 0x03", "0x100 1 0x01", "0x300 1 0x04"};
    qint64 firstHandledAt = -1;
    // Only the first insertion is timed. The window is the context object, so the connection ends
    // with it.
    QObject::connect(listModel(*rig.form, "prmsgs"), &QAbstractItemModel::rowsInserted, rig.form.get(), [&] {
        if (firstHandledAt < 0)
            firstHandledAt = rig.adapter.elapsedMs();
    });
    // Taken before the greeting is written, so the measured delays can only be longer than the
    // pause itself.
    const qint64 greetedAt = rig.adapter.elapsedMs();
    rig.sendLines(QStringList{"ZELTOR Tool"} + frames.mid(0, 2));
    // 40 ms lies inside the 100 ms pause, so the remaining frames arrive while the token is still
    // pending.
    QTest::qWait(40);
    rig.sendLines(frames.mid(2));
    QTRY_COMPARE(listModel(*rig.form, "prmsgs")->lines(), frames);
    QTRY_COMPARE(rig.adapter.speedTokens(), QStringList{"CAN_100KBPS"});
    const qint64 tokenAt = rig.adapter.receivedLog().constFirst().atMs;
    QVERIFY2(tokenAt - greetedAt >= 100, qPrintable(QString::number(tokenAt - greetedAt)));
    QVERIFY2(firstHandledAt - greetedAt >= 100, qPrintable(QString::number(firstHandledAt - greetedAt)));
}

void TestConnection::unwritableSettingsDoNotSpoilTheConnection()
{
    // Without the settings folder the port name cannot be saved on success. The failure is
    // reported in one error box, and the steps after it must still run.
    Rig rig(TestProgramFolder::Everything & ~TestProgramFolder::Settings);
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());
    QCOMPARE(rig.dialogs.errors().size(), 1);
    QVERIFY2(rig.dialogs.errors().constFirst().contains(QStringLiteral("settings/comport.set")),
             qPrintable(rig.dialogs.errors().constFirst()));
    QVERIFY(!control<QPushButton>(*rig.form, "dsc")->isHidden());
    QTRY_COMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("MSGs: 0 IDs: 0 Filters: 0"));
    // Reception goes on.
    rig.adapter.sendGreeting();
    QTRY_COMPARE(rig.adapter.speedTokens().size(), 2);
}

void TestConnection::adapterUnpluggedAndBack()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());
    rig.adapter.hangUp();
    QTRY_VERIFY(!control<SerialLink>(*rig.form, "Serial")->isOpen());
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("Connection lost!"));
    QVERIFY(!control<QPushButton>(*rig.form, "connect")->isHidden());
    QVERIFY(control<QPushButton>(*rig.form, "dsc")->isHidden());
    QVERIFY(control<DropDownComboBox>(*rig.form, "COMPORTS")->isEnabled());
    // A lost line is told in the status bar only; no error box is raised for it.
    QVERIFY(rig.dialogs.errors().isEmpty());
    QTRY_COMPARE(control<QLabel>(*rig.form, "Label5")->text(), QStringLiteral("❌"));

    // The adapter comes back while the same window is still running, so the reconnect also shows
    // that the lost port was released properly.
    QVERIFY2(rig.adapter.start(), qPrintable(rig.adapter.errorString()));
    rig.dialogs.shown.clear();
    QVERIFY(rig.connectAndWait());
    QVERIFY(control<SerialLink>(*rig.form, "Serial")->isOpen());
}

void TestConnection::send_data()
{
    QTest::addColumn<QStringList>("fields");  // idmsg, hexmsg1 .. hexmsg8
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("all zero") << QStringList{"0641", "000", "000", "000", "000", "000", "000", "000", "000"}
                              << QByteArray("*0641000000000000000000000000");
    QTest::newRow("bytes 1 to 8") << QStringList{"0641", "001", "002", "003", "004", "005", "006", "007", "008"}
                                  << QByteArray("*0641001002003004005006007008");
    // An empty identifier adds nothing, not even zeros, leaving 24 digits after the star.
    QTest::newRow("identifier emptied") << QStringList{"", "000", "000", "000", "000", "000", "000", "000", "000"}
                                        << QByteArray("*000000000000000000000000");
    // \"12\", \"7\", \"x\", an empty text and \"1000\" join to 127x1000, followed by four times
    // 000. Nothing is padded, cut or checked.
    QTest::newRow("texts as they stand") << QStringList{"12", "7", "x", "", "1000", "000", "000", "000", "000"}
                                         << QByteArray("*127x1000000000000000");
}

void TestConnection::send()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, bytes);

    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());
    rig.adapter.clearReceived();
    control<QLineEdit>(*rig.form, "idmsg")->setText(fields.at(0));
    // Entry 0 is the identifier, so byte k+1 is found at index k+1.
    for (int k = 0; k < 8; ++k)
        control<QLineEdit>(*rig.form, QStringLiteral("hexmsg%1").arg(k + 1))->setText(fields.at(k + 1));
    rig.click(control<QPushButton>(*rig.form, "Button3"));
    QTRY_COMPARE(rig.adapter.receivedBytes(), bytes);
    // Anything sent after the command, such as a line end, would have arrived by now and spoil the
    // second comparison.
    QTest::qWait(100);
    QCOMPARE(rig.adapter.receivedBytes(), bytes);
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    QCOMPARE(rig.adapter.commands().constFirst().raw, bytes);
}

void TestConnection::sendOnClosedPortIsSilent()
{
    Rig rig;
    QVERIFY(rig.start());
    // No connection was made before this click, and sending must neither open the port nor
    // complain.
    rig.click(control<QPushButton>(*rig.form, "Button3"));
    QTest::qWait(100);
    QVERIFY(rig.dialogs.shown.isEmpty());
    QVERIFY(!control<SerialLink>(*rig.form, "Serial")->isOpen());
}

void TestConnection::dropDownRefreshesPortList()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());
    rig.adapter.clearReceived();
    {
        // An edit of this box can send a speed token while connected, so its signals are held back
        // while the stale entry is added.
        const QSignalBlocker blocker(control<DropDownComboBox>(*rig.form, "COMPORTS"));
        control<DropDownComboBox>(*rig.form, "COMPORTS")->addItem(QStringLiteral("/dev/gone"));
    }
    const QString typed = control<DropDownComboBox>(*rig.form, "COMPORTS")->currentText();
    // It is the opening of the speed box, COMPORTS1, that refreshes the entries of the port box,
    // COMPORTS.
    control<DropDownComboBox>(*rig.form, "COMPORTS1")->showPopup();
    control<DropDownComboBox>(*rig.form, "COMPORTS1")->hidePopup();
    QStringList items;
    for (int i = 0; i < control<DropDownComboBox>(*rig.form, "COMPORTS")->count(); ++i)
        items << control<DropDownComboBox>(*rig.form, "COMPORTS")->itemText(i);
    QCOMPARE(items, availableSerialPorts());
    // Refilling the list must leave the chosen name in place, whether or not it is among the ports
    // found.
    QCOMPARE(control<DropDownComboBox>(*rig.form, "COMPORTS")->currentText(), typed);
    // Refreshing the list is no change of the port: no token goes out.
    QTest::qWait(100);
    QCOMPARE(rig.adapter.receivedBytes(), QByteArray());
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
