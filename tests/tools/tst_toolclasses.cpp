// The automation tools without the window: each drives a composer model
// built from the composer's own rules, and the frames it sends are recorded.
// What the window adds (the widgets, the serial line, the timing) is checked
// through the window in tests/app/tst_tools.cpp.
#include "fieldsweep.h"
#include "nodelogin.h"
#include "runlistplayer.h"
#include "sender.h"
#include "seriallink.h"
#include "toolport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// The composer as the window keeps it: a text written to the command line
// is parsed at once, each real change of a field names it in `cell`, Send
// sends the fields as they stand.
class ComposerModel : public ToolPort
{
public:
    ComposerTexts texts;
    int cell = 0;
    QString newcommand;
    QStringList sent;     // SendCommands and raw writes, in order
    int failingSend = 0;  // the nth Send throws, as a lost port would; 0 none

    ComposerTexts composerTexts() const override { return texts; }
    int cellField() const override { return cell; }
    void writeFields(const FieldWrites& writes) override
    {
        cell = trackedCell(texts, writes, cell);
        applyWrites(texts, writes);
    }
    void writeNewcommand(const QString& text) override
    {
        if (text == newcommand)
            return;
        newcommand = text;
        const ParseOutcome outcome = parseCommand(text, false);
        writeFields(outcome.writes);
        if (!outcome.error.isEmpty())
            throw std::runtime_error(outcome.error.toStdString());
    }
    void send() override
    {
        if (++m_sends == failingSend)
            throw std::runtime_error("port lost");
        sent << sendCommandText(texts);
    }
    void write(const QByteArray& bytes) override { sent << QStringLiteral("raw ") + QString::fromLatin1(bytes); }

private:
    int m_sends = 0;
};

const QString kLineA = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
const QString kSentA = QStringLiteral("*0641001002003004005006007008");
const QString kLineB = QStringLiteral("*1968002016003000000000000000");
const QString kLineC = QStringLiteral("0x0A1 2 0xFF 0x01");
const QString kSentC = QStringLiteral("*0161255001000000000000000000");

const QStringList kLogin00 = {QStringLiteral("*1968000002016129000000000000"),
                              QStringLiteral("*1968000002026151000000000000"),
                              QStringLiteral("*1968000048255000000000000000")};
const QStringList kLogin12 = {QStringLiteral("*1968018002016129000000000000"),
                              QStringLiteral("*1968018002026151000000000000"),
                              QStringLiteral("*1968018048255000000000000000")};

// A timer that never fires by itself here: the tests tick by hand.
constexpr int kNeverMs = 24 * 60 * 60 * 1000;

} // namespace

class TestToolClasses : public QObject
{
    Q_OBJECT
private slots:
    void player_data();
    void player();
    void sweep_data();
    void sweep();
    void loginQueue_data();
    void loginQueue();
};

// --- Run list player ---------------------------------------------------------

void TestToolClasses::player_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("script"); // p Button2, t tick, r tick Repeat, x delete all lines
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("bar"); // value/maximum after each p, t or x
    QTest::addColumn<QString>("button");  // its caption at the end
    QTest::addColumn<QStringList>("status");

    const QStringList abc{kLineA, kLineB, kLineC};
    const QString play = RunListPlayer::kPlayCaption;
    const QString stop = RunListPlayer::kStopCaption;
    QTest::newRow("once") << abc << "pttt" << QStringList{kSentA, kLineB, kSentC}
                          << QStringList{"0/3", "1/3", "2/3", "3/3"} << play << QStringList();
    QTest::newRow("Repeat starts over after the last line")
        << abc << "prrrr" << QStringList{kSentA, kLineB, kSentC, kSentA} << QStringList{"0/3", "1/3", "2/3", "0/3", "1/3"}
        << stop << QStringList();
    // Read only at the end of a pass: ticked before the last line is enough.
    QTest::newRow("Repeat ticked during the pass") << abc << "pttrr" << QStringList{kSentA, kLineB, kSentC, kSentA}
                                                   << QStringList{"0/3", "1/3", "2/3", "0/3", "1/3"} << stop
                                                   << QStringList();
    QTest::newRow("stop mid pass, start again from line 0")
        << abc << "ptpp" << QStringList{kSentA} << QStringList{"0/3", "1/3", "0/3", "0/3"} << stop << QStringList();
    QTest::newRow("empty list: one step, full after its pass")
        << QStringList() << "pt" << QStringList() << QStringList{"0/1", "1/1"} << play << QStringList();
    QTest::newRow("all lines deleted while playing: the pass ends, bar full")
        << abc << "ptxt" << QStringList{kSentA} << QStringList{"0/3", "1/3", "1/1", "1/1"} << play << QStringList();
    QTest::newRow("unreadable line skipped and named, the rest plays")
        << QStringList{kLineA, QStringLiteral("0x7B0 "), kLineC} << "pttt" << QStringList{kSentA, kSentC}
        << QStringList{"0/3", "1/3", "2/3", "3/3"} << play
        << QStringList{"Run List line 2 not sent: \" \" is an invalid integer"};
}

void TestToolClasses::player()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, script);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, bar);
    QFETCH(QString, button);
    QFETCH(QStringList, status);

    ComposerModel composer;
    QTimer timer;
    timer.setInterval(kNeverMs);
    bool repeat = false;
    RunListSource source;
    source.lineCount = [&] { return int(lines.size()); };
    source.line = [&](int i) { return lines.at(i); };
    source.repeat = [&] { return repeat; };
    source.spinnerGlyph = [] { return QStringLiteral("◐"); };
    RunListPlayer player(composer, &timer, source);
    player.Memo1Change();  // as the window's editor does when the lines are set
    QStringList shown;
    QObject::connect(&player, &RunListPlayer::progressChanged,
                     [&](int value, int maximum) { shown << QStringLiteral("%1/%2").arg(value).arg(maximum); });
    QString caption;
    QObject::connect(&player, &RunListPlayer::buttonCaptionChanged, [&](const QString& text) { caption = text; });
    QSignalSpy statusSpy(&player, &RunListPlayer::status);

    for (const QChar step : script) {
        switch (step.toLatin1()) {
        case 'p':
            player.Button2Click();
            break;
        case 'r':
            repeat = true;
            [[fallthrough]];
        case 't':
            QVERIFY2(timer.isActive(), "a tick of a stopped player");
            player.Timer1Timer();
            break;
        case 'x':
            lines.clear();
            player.Memo1Change();
            break;
        }
    }
    QCOMPARE(composer.sent, sent);
    QCOMPARE(shown, bar);
    QCOMPARE(caption, button);
    QCOMPARE(timer.isActive(), button == RunListPlayer::kStopCaption);
    QStringList statuses;
    for (const QList<QVariant>& args : statusSpy)
        statuses << args.at(0).toString();
    QCOMPARE(statuses, status);
}

// --- Field sweep ---------------------------------------------------------------

void TestToolClasses::sweep_data()
{
    QTest::addColumn<QString>("idmsg");
    QTest::addColumn<QString>("byte1");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("script"); // t tick, b ">" clicked
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("statuses");

    // The sweep checks no range: at 255 a byte goes on to 256 and is sent so.
    QTest::newRow("byte through 255")
        << "0000" << "254" << 1 << "ttt"
        << QStringList{"*0000255000000000000000000000", "*0000256000000000000000000000", "*0000257000000000000000000000"}
        << 0;
    QTest::newRow("identifier past four digits")
        << "9999" << "000" << 0 << "t" << QStringList{"*10000000000000000000000000000"} << 0;
    // Past the 32-bit range the field is no number any more: that tick and
    // every later one fail, said once.
    QTest::newRow("identifier past the integer range")
        << "2147483647" << "000" << 0 << "ttt" << QStringList{"*2147483648" + QString(24, QLatin1Char('0'))} << 1;
    QTest::newRow("failing field said once per run of failures") << "" << "000" << 0 << "ttt" << QStringList() << 1;
    QTest::newRow("said again after > stops and starts the sweep")
        << "" << "000" << 0 << "ttbbt" << QStringList() << 2;
    QTest::newRow("cell naming no field does nothing") << "0000" << "000" << -1 << "tt" << QStringList() << 0;
}

void TestToolClasses::sweep()
{
    QFETCH(QString, idmsg);
    QFETCH(QString, byte1);
    QFETCH(int, cell);
    QFETCH(QString, script);
    QFETCH(QStringList, sent);
    QFETCH(int, statuses);

    ComposerModel composer;
    composer.texts.idmsg = idmsg;
    composer.texts.hexmsg[0] = byte1;
    composer.cell = cell;
    QTimer timer;
    timer.setInterval(kNeverMs);
    FieldSweep sweep(composer, &timer);
    QSignalSpy statusSpy(&sweep, &FieldSweep::status);

    sweep.Button1Click();
    QVERIFY(timer.isActive());
    for (const QChar step : script) {
        if (step == QLatin1Char('t'))
            sweep.snederTimer();
        else
            sweep.Button1Click();
    }
    QCOMPARE(composer.sent, sent);
    QCOMPARE(statusSpy.size(), statuses);
    QVERIFY(timer.isActive());
}

// --- Node login and its queue --------------------------------------------------

namespace {
// What happens while the first sequence runs, in this order.
enum During { Send, Oposite, TickA, TickB, StopA, SecondLogin };
} // namespace

void TestToolClasses::loginQueue_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QList<int>>("during");
    QTest::addColumn<int>("failingSend");
    QTest::addColumn<QStringList>("log");

    const QStringList tail{"end"};
    QTest::newRow("node 0x00") << "0x00" << QList<int>() << 0 << kLogin00 + tail;
    QTest::newRow("node 0x12") << "0x12" << QList<int>() << 0 << kLogin12 + tail;
    QTest::newRow("waiting senders go out in the order they came")
        << "0x00" << QList<int>{Oposite, TickA, Send} << 0
        << kLogin00 + QStringList{"raw *0002", "tick A", kLogin00.constLast()} + tail;
    QTest::newRow("ticks of one timer make one late tick")
        << "0x00" << QList<int>{TickA, TickB, TickA, TickA} << 0 << kLogin00 + QStringList{"tick A", "tick B"} + tail;
    QTest::newRow("no late tick for a timer stopped meanwhile")
        << "0x00" << QList<int>{TickA, TickB, StopA} << 0 << kLogin00 + QStringList{"tick B"} + tail;
    // What came after a second Login waits for that sequence too.
    QTest::newRow("second Login, then Oposite")
        << "0x00" << QList<int>{SecondLogin, Oposite} << 0
        << kLogin00 + kLogin00 + QStringList{"raw *0002"} + tail;
    // A failing frame is reported, ends the sequence and lets the queue go.
    QTest::newRow("failing second frame") << "0x00" << QList<int>{Oposite} << 2 << QStringList{
        kLogin00.at(0), "error port lost", "raw *0002", "end"};
}

void TestToolClasses::loginQueue()
{
    QFETCH(QString, node);
    QFETCH(QList<int>, during);
    QFETCH(int, failingSend);
    QFETCH(QStringList, log);

    ComposerModel composer;
    composer.failingSend = failingSend;
    QStringList& got = composer.sent;
    auto guard = [&](const std::function<void()>& action) {
        try {
            action();
            return true;
        } catch (const std::exception& e) {
            got << QStringLiteral("error ") + QString::fromUtf8(e.what());
            return false;
        }
    };
    SerialLink link;
    Sender sender(link);
    sender.setGuard(guard);
    NodeLogin login(composer, sender, [&] { return node; }, guard);
    QTimer timerA;
    QTimer timerB;
    for (QTimer* timer : {&timerA, &timerB})
        timer->start(kNeverMs);
    // As the window wires them: each sender waits while the sequence runs.
    auto sendOrHold = [&](const std::function<void()>& action) { sender.whenFree(action); };
    auto tickOrHold = [&](QTimer* timer, const QString& name) {
        sender.tickWhenFree(timer, [&got, name] { got << QStringLiteral("tick ") + name; });
    };

    login.LoginToCpuClick();
    // The first frame goes out at once, the rest after their pauses.
    QCOMPARE(got, log.mid(0, 1));
    for (int event : during) {
        switch (event) {
        case Send:
            sendOrHold([&] { composer.send(); });
            break;
        case Oposite:
            sendOrHold([&] { composer.write("*0002"); });
            break;
        case TickA:
            tickOrHold(&timerA, QStringLiteral("A"));
            break;
        case TickB:
            tickOrHold(&timerB, QStringLiteral("B"));
            break;
        case StopA:
            timerA.stop();
            break;
        case SecondLogin:
            login.LoginToCpuClick();
            break;
        }
    }
    // Queued last, so it runs once all that came before it has.
    sendOrHold([&] { got << QStringLiteral("end"); });
    QTRY_VERIFY_WITH_TIMEOUT(got.contains(QStringLiteral("end")), 5000);
    QCOMPARE(got, log);
    QCOMPARE(composer.newcommand.right(35), failingSend == 0 ? QStringLiteral(" 0x30 0xFF 0x00 0x00 0x00 0x00 0x00")
                                                             : QStringLiteral(" 0x02 0x1A 0x97 0x00 0x00 0x00 0x00"));
}

QTEST_MAIN(TestToolClasses)
#include "tst_toolclasses.moc"
