// The automation tools through the window: the run list player, the opposite
// message, the field sweep, the node login and keep-alive frames, the code
// generator. The frames the virtual adapter receives on its end of the pty
// are the evidence of what went out and in which order; their spacing is
// measured where the program writes them, as its sender tells.
#include "linetime.h"
#include "sender.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Button2 carries this caption while the run list is idle and kStop while it plays; the tests
// compare the whole text, symbol included.
const QString kPlay = QStringLiteral("\u25B6\uFE0F Send");
const QString kStop = QStringLiteral("\u25CB Stop");
const QStringList kGlyphs = {QStringLiteral("◐"), QStringLiteral("◓"), QStringLiteral("◑"), QStringLiteral("◒")};
const QString kZeroCommand = QStringLiteral("*0000000000000000000000000000");

// How far a frame may stray from when its timer says it is due: early only
// by the slack of two clock readings, late by what a loaded machine adds.
constexpr qint64 kEarlyUs = 2'000;
// In milliseconds, while the early limit is in microseconds. At an interval of 200 ms the first
// command may come from 198 ms to 350 ms after the start.
constexpr qint64 kLateMs = 150;

// Three run list lines and the commands they send.
const QString kLineA = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
// 0x281 is 641, written with four digits, then each byte with three, which makes 29 characters
// with the star. The length 8 in the line does not appear in the command.
const QString kSentA = QStringLiteral("*0641001002003004005006007008");
// Already in the form that is sent, so the line and its command are the same text.
const QString kLineB = QStringLiteral("*1968002016003000000000000000");
const QString kSentB = kLineB;
const QString kLineC = QStringLiteral("0x0A1 2 0xFF 0x01");
// 0x0A1 is 161 and 0xFF is 255; the six bytes the line does not give go out as 000.
const QString kSentC = QStringLiteral("*0161255001000000000000000000");

// The login frames for node 0x00.
const QStringList kLogin00 = {QStringLiteral("*1968000002016129000000000000"),
                              QStringLiteral("*1968000002026151000000000000"),
                              QStringLiteral("*1968000048255000000000000000")};

// "idmsg hexmsg1 ... hexmsg8"; an empty part is an empty field.
QStringList row(const QString& fields)
{
    // split() keeps empty parts, so a leading space gives an empty identifier. The text must yield
    // nine parts, as setComposer reads indexes 0 to 8.
    return fields.split(QLatin1Char(' '));
}

// Index 0 is the identifier and 1 to 8 are the data bytes, the same numbering that the label
// "cell" shows.
QLineEdit* field(const TForm1& form, int k)
{
    return k == 0 ? control<QLineEdit>(form, "idmsg") : control<QLineEdit>(form, QStringLiteral("hexmsg%1").arg(k));
}

// The reverse of row(): the nine texts joined by single spaces. Tests compare it before and after
// an action, or drop the spaces and put a star in front to get the command the fields stand for.
QString composerRow(const TForm1& form)
{
    QStringList texts;
    for (int k = 0; k <= 8; ++k)
        texts << field(form, k)->text();
    return texts.join(QLatin1Char(' '));
}

// Fills the fields; the field named last is typed again so that `cell`
// names it, as it would after the user edited it.
void setComposer(TForm1& form, const QStringList& fields, int cellField)
{
    for (int k = 0; k <= 8; ++k)
        field(form, k)->setText(fields.at(k));
    QLineEdit* last = field(form, cellField);
    const QString text = last->text();
    // setText() with the text a field already holds emits no textChanged, so an x is added and
    // taken away again to make this field the last one changed.
    last->setText(text + QLatin1Char('x'));
    last->setText(text);
}

// The commands as they arrived at the adapter's end, in order of arrival; SentCommands holds the
// other end, what the program wrote and when.
QStringList sent(const VirtualAdapter& adapter)
{
    QStringList out;
    for (const ReceivedCommand& c : adapter.commands())
        out << QString::fromLatin1(c.raw);
    return out;
}

// The commands the program wrote, as its sender told, each with the
// steady-clock time it was written.
struct SentCommands
{
    // The connection captures this and lasts as long as the form, so the object must stay where it
    // was made while commands may still be sent. It has to be made before the action under test,
    // as earlier writes are not seen.
    explicit SentCommands(const TForm1& form)
    {
        QObject::connect(form.findChild<Sender*>(QStringLiteral("sender")), &Sender::sent, &form,
                         [this](const QByteArray& bytes, const linetime::Stamp& at) {
                             // Writes that do not begin with a star are left out, so that
                             // positions here match those in the adapter's list of commands.
                             if (bytes.startsWith('*'))
                                 sent.append({QString::fromLatin1(bytes), at.steadyUs});
                         });
    }
    void clear() { sent.clear(); }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& s : sent)
            out << s.first;
        return out;
    }

    // The command's text with its steady-clock time in microseconds, in the order written.
    QList<std::pair<QString, qint64>> sent;
};

// A repeating timer keeps its schedule after a late tick, so its commands
// are due counted from the start; a chain of single shots counts each pause
// from the command before.
enum class DueFrom { Start, Previous };

// Checks that command i was written ticks[i] intervals after the one before
// it (the first: after startUs), early by no more than clock slack, and that
// it is the command the adapter got. Empty when all fit.
QString spacingProblems(const SentCommands& written, const QStringList& arrived, qint64 startUs,
                        const QList<int>& ticks, int intervalMs, DueFrom from)
{
    QString problems;
    // Compares as many commands as there are ticks and ignores what follows, since a repeating run
    // may have sent more before it was stopped.
    if (written.texts().mid(0, ticks.size()) != arrived.mid(0, ticks.size()))
        problems += QStringLiteral("written %1, arrived %2; ")
                        .arg(written.texts().join(QLatin1Char(' ')), arrived.join(QLatin1Char(' ')));
    // Two times are carried along: previous is when the last command was really written, dueAt is
    // when it should have been.
    qint64 previous = startUs;
    qint64 dueAt = startUs;
    // Stops at the shorter list, so a command that was not written is no spacing problem; the
    // callers compare the commands themselves.
    for (qsizetype i = 0; i < ticks.size() && i < written.sent.size(); ++i) {
        const qint64 at = written.sent.at(i).second;
        const qint64 dueUs = qint64(ticks.at(i)) * intervalMs * 1000;
        // With 200 ms intervals and commands at 210 and 405 ms, Start puts the second due at 400,
        // which fits. Previous puts it at 410, and 405 is then too early by more than the 2 ms
        // allowed.
        dueAt = (from == DueFrom::Start ? dueAt : previous) + dueUs;
        // Early is measured against the due time, late against the command before. A late tick is
        // thus reported once, and the shorter gap after it counts as right for a repeating timer.
        if (at < dueAt - kEarlyUs || at - previous > dueUs + kLateMs * 1000)
            problems += QStringLiteral("command %1 written %2 ms after the one before, due after %3 ms (%4 ms from its due time); ")
                            .arg(i)
                            .arg(double(at - previous) / 1000, 0, 'f', 1)
                            .arg(dueUs / 1000)
                            .arg(double(at - dueAt) / 1000, 0, 'f', 1);
        // Moved on in both modes, because the check for lateness uses it whichever way the due
        // time is counted.
        previous = at;
    }
    return problems;
}

QList<int> everyTick(int count)
{
    // Parentheses matter: they give count elements of value 1, where braces would give the two
    // elements count and 1.
    return QList<int>(count, 1);
}

// The values name the action a row asks for; rows store them as int, which test columns take
// without registering a type.
enum RepeatableEdit { TypeIntoIt, GetAnotherFrame, GetSameText, TypeIntoOpposite };
// The first three are clicked while a login is running; the last two are timers started before it.
enum OtherSender { SendClick, OpositeClick, SecondLogin, RunListTick, SweepTick };

} // namespace

// Drives the tool pages of a real TForm1 and judges them by what leaves the program. Tests that
// send use a WindowRig, whose form is connected to a virtual adapter; tests that just change
// fields build a form on its own. The usual course is to fill the controls, clear what the adapter
// has received, click, wait for the commands, then wait a little longer to see that nothing more
// comes. Where timing counts, a SentCommands is attached before the click and spacingProblems
// compares it with the adapter's list.
class TestTools : public QObject
{
    Q_OBJECT
private slots:
    // Run list player
    void lineCount_data();
    void lineCount();
    void runList_data();
    void runList();
    void stopMidPass();
    void deleteAllWhilePlaying();
    void lineEqualToCommandLineSendsFieldsAsTheyStand();
    void trackBarSetsInterval();
    void runListFileKeptVerbatim_data();
    void runListFileKeptVerbatim();

    // Opposite and repeatable message
    void opFollowsOposite();
    void opWritesStoredText_data();
    void opWritesStoredText();
    void getButtons_data();
    void getButtons();
    void repeatmessageCleared_data();
    void repeatmessageCleared();
    void repeatedMessageSendsNothing();

    // Field sweep
    void sweep_data();
    void sweep();
    void sweepFailure_data();
    void sweepFailure();

    // Node login and keep-alive
    void login_data();
    void login();
    void othersWaitForLogin_data();
    void othersWaitForLogin();
    void keepAlive_data();
    void keepAlive();
};

// --- Run list player ---------------------------------------------------------

void TestTools::lineCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    QTest::newRow("one line") << "*1" << 1;
    QTest::newRow("final line break is no line") << "*1\n" << 1;
    QTest::newRow("empty line before the final break") << "*1\n\n" << 2;
    QTest::newRow("empty middle line") << "*1\n\n*2" << 3;
    QTest::newRow("a line break alone") << "\n" << 1;
    QTest::newRow("spaces are a line") << "  " << 1;
}

void TestTools::lineCount()
{
    QFETCH(QString, text);
    QFETCH(int, lines);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    // The range before any text has been set; the check after it therefore shows that changing the
    // text moved the maximum.
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->maximum(), 100);
    control<QPlainTextEdit>(form, "Memo1")->setPlainText(text);
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->maximum(), lines);
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->value(), 0);

    // Typing counts the same way.
    control<QPlainTextEdit>(form, "Memo1")->clear();
    control<QPlainTextEdit>(form, "Memo1")->setFocus();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(control<QPlainTextEdit>(form, "Memo1"), Qt::Key_Return);
        else
            QTest::keyClick(control<QPlainTextEdit>(form, "Memo1"), c.toLatin1());
    }
    // Confirms that the keys produced the same text, so that a wrong maximum below can be blamed
    // on the counting and not on the typing.
    QCOMPARE(control<QPlainTextEdit>(form, "Memo1")->toPlainText(), text);
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->maximum(), lines);
}

void TestTools::runList_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QList<int>>("ticks"); // intervals before each command
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("report");

    const QString abc = kLineA + "\n" + kLineB + "\n" + kLineC;
    QTest::newRow("three lines") << abc << false << QStringList{kSentA, kSentB, kSentC} << everyTick(3) << 3
                                 << QString();
    // The fourth command is line A again, one plain interval after line C: going back to the top
    // costs no extra tick.
    QTest::newRow("three lines, repeat") << abc << true << QStringList{kSentA, kSentB, kSentC, kSentA}
                                         << everyTick(4) << 3 << QString();
    // The line count is 0, but the bar is expected to have a maximum of 1; see the qMax in
    // runList().
    QTest::newRow("empty list") << QString() << false << QStringList() << QList<int>() << 0 << QString();
    QTest::newRow("final line break") << kLineA + "\n" + kLineC + "\n" << false << QStringList{kSentA, kSentC}
                                      << everyTick(2) << 2 << QString();
    // An empty or unrecognised line leaves the composer as it is: its tick
    // sends the previous frame again.
    QTest::newRow("empty middle line") << kLineA + "\n\n" + kLineC << false
                                       << QStringList{kSentA, kSentA, kSentC} << everyTick(3) << 3 << QString();
    QTest::newRow("unrecognised line") << kLineA + "\nnote\n" + kLineC << false
                                       << QStringList{kSentA, kSentA, kSentC} << everyTick(3) << 3 << QString();
    // A frame line without a readable length: nothing for it, the rest plays.
    QTest::newRow("failing line") << kLineA + "\n0x7B0 \n" + kLineC << false << QStringList{kSentA, kSentC}
                                  << QList<int>{1, 2} << 3
                                  << QStringLiteral("Run List line 2 not sent: \" \" is an invalid integer");
}

// Plays one list and checks the buttons, the bar, the commands, their spacing and the status line.
// A repeating run has to be stopped by a click once enough commands have arrived; a single pass
// must end by itself.
void TestTools::runList()
{
    QFETCH(QString, memo);
    QFETCH(bool, repeat);
    QFETCH(QStringList, commands);
    QFETCH(QList<int>, ticks);
    QFETCH(int, lines);
    QFETCH(QString, report);

    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "runlisttab"));
    control<QPlainTextEdit>(form, "Memo1")->setPlainText(memo);
    control<QCheckBox>(form, "repeatcrun")->setChecked(repeat);
    rig.adapter.clearReceived();
    // Kept because a pass without a failing line must leave the status line as it found it.
    const QString statusBefore = control<QLabel>(form, "Statusbar")->text();

    SentCommands written(form);
    // Read before the click, so the timer cannot start earlier than this time and a correct first
    // command does not look early.
    const qint64 start = linetime::steadyMicros();
    rig.click(control<QPushButton>(form, "Button2"));
    QCOMPARE(control<QPushButton>(form, "Button2")->text(), kStop);
    QVERIFY(control<QTimer>(form, "Timer1")->isActive());

    if (repeat) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.commands().size() >= commands.size(), 3000);
        const QString caption = control<QTabWidget>(form, "PageControl1")->tabText(control<QTabWidget>(form, "PageControl1")->indexOf(control<QWidget>(form, "runlisttab")));
        // "Run List " is nine characters long, so mid(9) is what follows it, which must be exactly
        // one of the four glyphs.
        QVERIFY2(caption.startsWith(QStringLiteral("Run List ")) && kGlyphs.contains(caption.mid(9)),
                 qPrintable(caption));
        QCOMPARE(control<QPushButton>(form, "Button2")->text(), kStop);
        QVERIFY(control<QTimer>(form, "Timer1")->isActive());
        rig.click(control<QPushButton>(form, "Button2"));
        // Counted where written: the adapter tells a command only after a
        // quiet spell.
        const qsizetype atStop = written.sent.size();
        // Just the beginning is compared: the run may have sent further commands between the wait
        // and the click that stopped it.
        QCOMPARE(sent(rig.adapter).mid(0, commands.size()), commands);
        // Longer than the 200 ms interval, so a timer that was still running would add a command
        // beyond those written at the stop.
        QTest::qWait(300);
        QCOMPARE(rig.adapter.commands().size(), atStop);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(form, "Timer1")->isActive(), 3000);
        QCOMPARE(control<QPushButton>(form, "Button2")->text(), kPlay);
        QCOMPARE(control<QTabWidget>(form, "PageControl1")->tabText(control<QTabWidget>(form, "PageControl1")->indexOf(control<QWidget>(form, "runlisttab"))),
                 QStringLiteral("Run List"));
        // The bar shows full; an empty list keeps a range of one step.
        QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->maximum(), qMax(lines, 1));
        QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->value(), control<QProgressBar>(form, "ProgressBar1")->maximum());
        QTest::qWait(300);
        QCOMPARE(sent(rig.adapter), commands);
    }
    // A line that sends nothing still uses its tick. In the row "failing line" the ticks 1 and 2
    // put line A at 200 ms and line C at 600 ms, two intervals later.
    const QString problems = spacingProblems(written, sent(rig.adapter), start, ticks, 200, DueFrom::Start);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(rig.dialogs.errors().isEmpty());
    QCOMPARE(control<QLabel>(form, "Statusbar")->text(), report.isEmpty() ? statusBefore : report);
}

// Stops after the first of three commands. Stopping must reset the bar, the button and the tab
// caption, and must forget the position in the list.
void TestTools::stopMidPass()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QPlainTextEdit>(form, "Memo1")->setPlainText(kLineA + "\n" + kLineB + "\n" + kLineC);
    rig.adapter.clearReceived();

    rig.click(control<QPushButton>(form, "Button2"));
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    rig.click(control<QPushButton>(form, "Button2"));
    QVERIFY(!control<QTimer>(form, "Timer1")->isActive());
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->value(), 0);
    QCOMPARE(control<QPushButton>(form, "Button2")->text(), kPlay);
    QCOMPARE(control<QTabWidget>(form, "PageControl1")->tabText(control<QTabWidget>(form, "PageControl1")->indexOf(control<QWidget>(form, "runlisttab"))), QStringLiteral("Run List"));
    // Two full intervals, time enough for lines B and C to show up if the stop had not taken hold.
    QTest::qWait(400);
    QCOMPARE(sent(rig.adapter), QStringList{kSentA});

    // The next start begins with line 0 again.
    rig.click(control<QPushButton>(form, "Button2"));
    // The adapter's list was not cleared in between, so the restart brings it from one command to
    // two, and the second must be line A and not line B.
    QTRY_COMPARE(rig.adapter.commands().size(), 2);
    QCOMPARE(sent(rig.adapter), (QStringList{kSentA, kSentA}));
    rig.click(control<QPushButton>(form, "Button2"));
}

// Empties the list between the first and the second tick. The pass must end as a finished one
// does, with the bar full, and not as a stopped one, where the bar goes back to 0.
void TestTools::deleteAllWhilePlaying()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QPlainTextEdit>(form, "Memo1")->setPlainText(kLineA + "\n" + kLineB + "\n" + kLineC);
    rig.adapter.clearReceived();

    rig.click(control<QPushButton>(form, "Button2"));
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    control<QPlainTextEdit>(form, "Memo1")->clear();
    // Follows at once from clearing the text, before the next tick: no lines, with the range kept
    // at one step.
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->maximum(), 1);
    // The next tick finds no line 1: it sends nothing and ends the pass.
    QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(form, "Timer1")->isActive(), 1000);
    QCOMPARE(control<QPushButton>(form, "Button2")->text(), kPlay);
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->value(), control<QProgressBar>(form, "ProgressBar1")->maximum());
    QTest::qWait(300);
    QCOMPARE(sent(rig.adapter), QStringList{kSentA});
}

void TestTools::lineEqualToCommandLineSendsFieldsAsTheyStand()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QLineEdit>(form, "newcommand")->setText(kLineB);
    // Setting the command line has filled the fields with 1968 002 016 003; this changes byte 1 to
    // 099 while the command line keeps its old text.
    control<QLineEdit>(form, "hexmsg1")->setText(QStringLiteral("099"));
    control<QPlainTextEdit>(form, "Memo1")->setPlainText(kLineB);
    rig.adapter.clearReceived();

    // Writing the text the command line already holds parses nothing, so
    // the edited byte goes out.
    rig.click(control<QPushButton>(form, "Button2"));
    QTRY_VERIFY(!control<QTimer>(form, "Timer1")->isActive());
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    QCOMPARE(sent(rig.adapter), QStringList{QStringLiteral("*1968099016003000000000000000")});
}

// A list file's lines are the run list's lines, whatever characters they
// hold: a save writes the file's bytes back, and a pass plays each line once.
void TestTools::runListFileKeptVerbatim_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("inLine"); // characters inside each line

    // QTextDocument's plain text turns a no-break space into a space and the two separators into
    // line breaks, so a list taken back from the editor that way would differ from the file.
    const QList<std::pair<const char*, QString>> characters = {
        {"no-break space", QStringLiteral(u"\u00A0")},
        {"line separator", QStringLiteral(u"\u2028")},
        {"paragraph separator", QStringLiteral(u"\u2029")},
    };
    // Three encodings times three characters give nine rows; the row after the loop puts several
    // special characters into one line.
    for (const char* encoding : {"UTF-8", "UTF-8 with mark", "UTF-16 LE with mark"})
        for (const auto& [name, text] : characters)
            QTest::addRow("%s, %s", encoding, name) << QString::fromLatin1(encoding) << text;
    QTest::newRow("UTF-8, frame marks and an object mark")
        << "UTF-8" << QStringLiteral(u"\uFDD0\uFFFC\u2029\uFDD1");
}

// Loads a file, saves it under another name, compares the bytes, then plays the list. Both halves
// are needed: the save shows that no character was changed, the pass that none of them split a
// line.
void TestTools::runListFileKeptVerbatim()
{
    QFETCH(QString, encoding);
    QFETCH(QString, inLine);

    // Lines beginning with "*" send their first 29 characters; what follows
    // them would be a line of its own if the run list split it off.
    const QString text = kLineB + inLine + QStringLiteral("a\r\n") + kSentC + QStringLiteral(" ") + inLine
                         + QStringLiteral("\r\n");
    // The UTF-16 case copies the string's own memory, two bytes per unit, and so relies on a
    // little-endian machine to match its FF FE mark. The two UTF-8 cases differ by the three-byte
    // mark in front.
    QByteArray bytes;
    if (encoding == QLatin1String("UTF-16 LE with mark"))
        bytes = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    else
        bytes = (encoding == QLatin1String("UTF-8") ? QByteArray() : QByteArray("\xEF\xBB\xBF")) + text.toUtf8();

    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    const QString in = rig.folder.path() + QStringLiteral("in.mml");
    const QString out = rig.folder.path() + QStringLiteral("out.mml");
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // The answer has to be in place before the action is triggered, as the action asks for the
    // file name while it runs.
    rig.dialogs.fileAnswers = {in};
    form.findChild<QAction*>(QStringLiteral("loadfromfile1"))->trigger();
    // Two lines, although the characters inside them could be taken for breaks; the final break
    // adds no third.
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->maximum(), 2);
    rig.dialogs.fileAnswers = {out};
    form.findChild<QAction*>(QStringLiteral("savelist1"))->trigger();
    QFile saved(out);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the mark at the start, the CR LF line ends and the final break
    // must survive as well.
    QCOMPARE(saved.readAll(), bytes);

    rig.adapter.clearReceived();
    rig.click(control<QPushButton>(form, "Button2"));
    QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(form, "Timer1")->isActive(), 3000);
    QTest::qWait(300);
    // The characters after the first 29 are dropped on sending, which leaves the plain commands of
    // the two lines.
    QCOMPARE(sent(rig.adapter), (QStringList{kSentB, kSentC}));
    QCOMPARE(control<QProgressBar>(form, "ProgressBar1")->maximum(), 2);
    QVERIFY(rig.dialogs.errors().isEmpty());
}

// One slider movement must reach the label, the tool tip and the timer; the pass that follows
// shows that the timer's new interval is also the one the commands keep.
void TestTools::trackBarSetsInterval()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QSlider>(form, "TrackBar1")->setValue(1000);
    QCOMPARE(control<QLabel>(form, "Label2")->text(), QStringLiteral("1000 ms"));
    QCOMPARE(control<QSlider>(form, "TrackBar1")->toolTip(), QStringLiteral("1000 ms"));
    QCOMPARE(control<QTimer>(form, "Timer1")->interval(), 1000);

    control<QPlainTextEdit>(form, "Memo1")->setPlainText(kLineA + "\n" + kLineC);
    rig.adapter.clearReceived();
    SentCommands written(form);
    const qint64 start = linetime::steadyMicros();
    rig.click(control<QPushButton>(form, "Button2"));
    // Two lines at 1000 ms take about two seconds, so the limit of four leaves room for a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(form, "Timer1")->isActive(), 4000);
    QTRY_COMPARE(rig.adapter.commands().size(), 2);
    QCOMPARE(sent(rig.adapter), (QStringList{kSentA, kSentC}));
    const QString problems = spacingProblems(written, sent(rig.adapter), start, everyTick(2), 1000, DueFrom::Start);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// --- Opposite and repeatable message -----------------------------------------

void TestTools::opFollowsOposite()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "TabSheet5"));
    QVERIFY(!control<QPushButton>(form, "op")->isEnabled());
    // Aimed near the left edge, where the box itself is drawn; the centre of a wide QCheckBox may
    // lie beyond the part that reacts to the mouse.
    QTest::mouseClick(control<QCheckBox>(form, "oposite"), Qt::LeftButton, {}, QPoint(8, control<QCheckBox>(form, "oposite")->height() / 2));
    QVERIFY(control<QCheckBox>(form, "oposite")->isChecked());
    QVERIFY(control<QPushButton>(form, "op")->isEnabled());
    QTest::mouseClick(control<QCheckBox>(form, "oposite"), Qt::LeftButton, {}, QPoint(8, control<QCheckBox>(form, "oposite")->height() / 2));
    QVERIFY(!control<QCheckBox>(form, "oposite")->isChecked());
    QVERIFY(!control<QPushButton>(form, "op")->isEnabled());
    // Set from code this time: the button has to follow the state of the box, not just mouse
    // clicks on it.
    control<QCheckBox>(form, "oposite")->setChecked(true);
    QVERIFY(control<QPushButton>(form, "op")->isEnabled());
}

void TestTools::opWritesStoredText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("command, 29 bytes") << "*0641001002003004005006007008" << true
                                       << QByteArray("*0641001002003004005006007008");
    QTest::newRow("any text, as it stands") << "*12 ab" << true << QByteArray("*12 ab");
    QTest::newRow("empty edit writes nothing") << QString() << true << QByteArray();
    QTest::newRow("oposite cleared") << "*0641001002003004005006007008" << false << QByteArray();
}

// Compares the raw bytes and not the list of commands, since a row such as "*12 ab" is no full
// command and still has to arrive as it stands.
void TestTools::opWritesStoredText()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    QFETCH(QByteArray, written);

    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QLineEdit>(form, "opositemessage")->setText(stored);
    control<QCheckBox>(form, "oposite")->setChecked(ticked);
    rig.adapter.clearReceived();
    rig.click(control<QPushButton>(form, "op"));
    // Send afterwards marks the end: whatever op wrote stands before it.
    rig.click(control<QPushButton>(form, "Button3"));
    // The composer is untouched, so Send writes the zero command. For "*12 ab" the whole stream is
    // that text directly followed by the zero command; where op writes nothing, it is the zero
    // command alone.
    const QByteArray expected = written + kZeroCommand.toLatin1();
    QTRY_COMPARE(rig.adapter.receivedBytes(), expected);
    // A second look after a pause, as bytes that came late would make the stream longer than
    // expected.
    QTest::qWait(100);
    QCOMPARE(rig.adapter.receivedBytes(), expected);
    QVERIFY(rig.dialogs.errors().isEmpty());
}

void TestTools::getButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("fieldNumber"); // -1: the composer at its start values
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("codegenerator"); // its text before, for Button10
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("result");

    // Byte 3 goes in as the single character 7, not filled up to 007, so this text has 27
    // characters instead of 29.
    const QString shortByte = QStringLiteral("*0000" "000" "000" "7" "000" "000" "000" "000" "000");
    const QString start = QStringLiteral("codegenerator");
    QTest::newRow("Oposite Get") << "Button7" << -1 << QString() << start << 1 << kZeroCommand;
    QTest::newRow("Oposite Get, short byte") << "Button7" << 3 << "7" << start << 1 << shortByte;
    QTest::newRow("Repeatable Get") << "Button8" << -1 << QString() << start << 1 << kZeroCommand;
    QTest::newRow("Repeatable Get, short byte") << "Button8" << 3 << "7" << start << 1 << shortByte;
    QTest::newRow("Repeatable Get, empty identifier")
        << "Button8" << 0 << "" << start << 1 << "*" + QString(24, QLatin1Char('0'));
    QTest::newRow("Code Get") << "Button10" << -1 << QString() << start << 1 << start + "\n" + kZeroCommand;
    QTest::newRow("Code Get, short byte") << "Button10" << 3 << "7" << start << 1 << start + "\n" + shortByte;
    // The line break is put in front of the command even when the editor is empty, so the result
    // begins with an empty line.
    QTest::newRow("Code Get, emptied editor") << "Button10" << -1 << QString() << QString() << 1
                                              << "\n" + kZeroCommand;
    QTest::newRow("Code Get twice") << "Button10" << -1 << QString() << start << 2
                                    << start + "\n" + kZeroCommand + "\n" + kZeroCommand;
}

void TestTools::getButtons()
{
    QFETCH(QString, button);
    QFETCH(int, fieldNumber);
    QFETCH(QString, fieldText);
    QFETCH(QString, codegenerator);
    QFETCH(int, clicks);
    QFETCH(QString, result);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    // Rows with -1 skip this and leave the composer at its start values, which give the zero
    // command.
    if (fieldNumber >= 0)
        field(form, fieldNumber)->setText(fieldText);
    control<QPlainTextEdit>(form, "codegenerator")->setPlainText(codegenerator);
    const QString composerBefore = composerRow(form);

    auto* get = form.findChild<QPushButton*>(button);
    QVERIFY(get);
    // Brings the page that holds the button to the front, whichever of the three buttons the row
    // names.
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(get->parentWidget());
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(get, Qt::LeftButton);

    // Each button has its own target: Button7 and Button8 fill a line edit, Button10 adds to the
    // code editor.
    const QString got = button == QLatin1String("Button7")   ? control<QLineEdit>(form, "opositemessage")->text()
                        : button == QLatin1String("Button8") ? control<QLineEdit>(form, "opositemessage1")->text()
                                                             : control<QPlainTextEdit>(form, "codegenerator")->toPlainText();
    QCOMPARE(got, result);
    // Reading the fields must not tidy them: the byte typed as 7 is still 7 afterwards, unlike in
    // the sweep, which fills short fields with zeros.
    QCOMPARE(composerRow(form), composerBefore);
}

void TestTools::repeatmessageCleared_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("stillTicked");

    QTest::newRow("typing into the repeatable message") << int(TypeIntoIt) << false;
    QTest::newRow("Get of another frame") << int(GetAnotherFrame) << false;
    // The edit already holds the command: no change, so the box stays.
    QTest::newRow("Get of the text it holds") << int(GetSameText) << true;
    QTest::newRow("typing into the opposite message") << int(TypeIntoOpposite) << true;
}

// Ticks the box first and then does the row's action. What clears the box is a change of text in
// the repeatable message, whether it comes from typing or from Get.
void TestTools::repeatmessageCleared()
{
    QFETCH(int, action);
    QFETCH(bool, stillTicked);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "TabSheet5"));
    control<QCheckBox>(form, "repeatmessage")->setChecked(true);
    switch (action) {
    case TypeIntoIt:
        QTest::keyClicks(control<QLineEdit>(form, "opositemessage1"), QStringLiteral("1"));
        break;
    case GetAnotherFrame:
        // Makes the composer differ from the command the edit holds, so that Get really changes
        // the text.
        control<QLineEdit>(form, "hexmsg1")->setText(QStringLiteral("001"));
        QTest::mouseClick(control<QPushButton>(form, "Button8"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(form, "opositemessage1")->text(), QStringLiteral("*0000001000000000000000000000"));
        break;
    case GetSameText:
        QTest::mouseClick(control<QPushButton>(form, "Button8"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(form, "opositemessage1")->text(), kZeroCommand);
        break;
    case TypeIntoOpposite:
        QTest::keyClicks(control<QLineEdit>(form, "opositemessage"), QStringLiteral("1"));
        break;
    }
    QCOMPARE(control<QCheckBox>(form, "repeatmessage")->isChecked(), stillTicked);
}

// Ticking the box with a message stored must not write anything. A later Send marks the end of the
// stream, and the bytes received must be that one command and nothing before it.
void TestTools::repeatedMessageSendsNothing()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QLineEdit>(form, "opositemessage1")->setText(QStringLiteral("*0641001002003004005006007008"));
    rig.adapter.clearReceived();
    control<QCheckBox>(form, "repeatmessage")->setChecked(true);
    // Time for a repeated message to show up if ticking the box had started one.
    QTest::qWait(500);
    rig.click(control<QPushButton>(form, "Button3"));
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    QCOMPARE(rig.adapter.receivedBytes(), kZeroCommand.toLatin1());
}

// --- Field sweep ---------------------------------------------------------------

void TestTools::sweep_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("cellAfter");

    // The value is raised before it is sent: byte 2 starts at 009, the first frame carries 010 and
    // the second 011. The starting value itself does not go out.
    QTest::newRow("byte 2 counts on") << row("1968 002 009 003 000 000 000 000 000") << 2
                                      << QStringList{"*1968002010003000000000000000", "*1968002011003000000000000000"}
                                      << "2";
    // Byte 5 is filled to "007" after byte 2 steps: it changed last, so the
    // sweep goes on with it.
    QTest::newRow("zero-fill moves the cell")
        << row("1968 002 010 003 000 7 000 000 000") << 2
        << QStringList{"*1968002011003000007000000000", "*1968002011003000008000000000",
                       "*1968002011003000009000000000"}
        << "5";
    QTest::newRow("identifier") << row("0255 000 000 000 000 000 000 000 000") << 0
                                << QStringList{"*0256000000000000000000000000", "*0257000000000000000000000000"}
                                << "0";
    // The 7 becomes 8 and is written with four digits, as the identifier's place in the command
    // needs.
    QTest::newRow("identifier written short") << row("7 000 000 000 000 000 000 000 000") << 0
                                              << QStringList{"*0008000000000000000000000000"} << "0";
    // Past its width a value goes out as it stands, one character longer.
    QTest::newRow("byte past its width") << row("0000 255 000 000 000 000 000 000 000") << 1
                                         << QStringList{"*0000256000000000000000000000",
                                                        "*0000257000000000000000000000"}
                                         << "1";
    // 9999 becomes 10000, which is neither cut nor wrapped to 0, so the command has 30 characters
    // instead of 29.
    QTest::newRow("identifier past its width") << row("9999 000 000 000 000 000 000 000 000") << 0
                                               << QStringList{"*10000000000000000000000000000"} << "0";
}

void TestTools::sweep()
{
    QFETCH(QStringList, fields);
    QFETCH(int, cell);
    QFETCH(QStringList, commands);
    QFETCH(QString, cellAfter);

    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    // Fills the fields and makes the row's field the last one changed, since the sweep steps the
    // field that "cell" names.
    setComposer(form, fields, cell);
    QCOMPARE(control<QLabel>(form, "cell")->text(), QString::number(cell));
    rig.adapter.clearReceived();

    SentCommands written(form);
    const qint64 start = linetime::steadyMicros();
    rig.click(control<QPushButton>(form, "Button1"));
    QVERIFY(control<QTimer>(form, "sneder")->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.commands().size() >= commands.size(), 3000);
    rig.click(control<QPushButton>(form, "Button1"));
    QVERIFY(!control<QTimer>(form, "sneder")->isActive());
    // Counted where written: the adapter tells a command only after a quiet
    // spell.
    const qsizetype atStop = written.sent.size();
    QTest::qWait(300);
    // What arrived must equal what was written up to the stop, so no tick fired after the second
    // click.
    QCOMPARE(rig.adapter.commands().size(), atStop);

    const QStringList got = sent(rig.adapter);
    QCOMPARE(got.mid(0, commands.size()), commands);
    // Checks the spacing of the whole run, including commands beyond those the row lists, hence a
    // tick count taken from atStop.
    const QString problems = spacingProblems(written, got, start, everyTick(int(atStop)), 200, DueFrom::Start);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // The fields keep the values of the last frame sent.
    QCOMPARE(QStringLiteral("*") + composerRow(form).remove(QLatin1Char(' ')), got.constLast());
    // Usually the field the sweep began with; in the row "zero-fill moves the cell" it starts as 2
    // and must end as 5.
    QCOMPARE(control<QLabel>(form, "cell")->text(), cellAfter);
    QVERIFY(rig.dialogs.errors().isEmpty());
}

void TestTools::sweepFailure_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("fixed"); // the field's text once the user corrects it
    QTest::addColumn<QString>("firstAfterFix");

    // The corrected text "5" gives 0006 in the first frame, because the sweep raises the value
    // before sending.
    QTest::newRow("empty identifier") << row(" 000 000 000 000 000 000 000 000") << 0
                                      << "Sweep of idmsg sent nothing: \"\" is an invalid integer" << "5"
                                      << "*0006000000000000000000000000";
    QTest::newRow("letters in a byte") << row("0641 001 002 abc 004 005 006 007 008") << 3
                                       << "Sweep of hexmsg3 sent nothing: \"abc\" is an invalid integer" << "9"
                                       << "*0641001002010004005006007008";
}

// A field that is no number must not stop the timer, change a field, open a box or send a frame;
// it is reported once in the status line for each start. After the correction the same button
// starts a working sweep.
void TestTools::sweepFailure()
{
    QFETCH(QStringList, fields);
    QFETCH(int, cell);
    QFETCH(QString, report);
    QFETCH(QString, fixed);
    QFETCH(QString, firstAfterFix);

    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    setComposer(form, fields, cell);
    const QString before = composerRow(form);
    rig.adapter.clearReceived();

    rig.click(control<QPushButton>(form, "Button1"));
    // At 200 ms per tick the sweep has failed about three times by now, so what follows holds
    // beyond the first failure.
    QTest::qWait(700);
    QVERIFY(control<QTimer>(form, "sneder")->isActive());
    QCOMPARE(control<QLabel>(form, "Statusbar")->text(), report);
    QCOMPARE(composerRow(form), before);
    QCOMPARE(control<QLabel>(form, "cell")->text(), QString::number(cell));
    QVERIFY(rig.dialogs.shown.isEmpty());
    // Said once: later failing ticks leave the status line alone.
    control<QLabel>(form, "Statusbar")->setText(QStringLiteral("other"));
    // At least two more ticks fail in this time; the text "other" set above would be overwritten
    // if each of them reported.
    QTest::qWait(500);
    QCOMPARE(control<QLabel>(form, "Statusbar")->text(), QStringLiteral("other"));
    // The user can still stop it; a new start says it again.
    rig.click(control<QPushButton>(form, "Button1"));
    QVERIFY(!control<QTimer>(form, "sneder")->isActive());
    // A new start has to report again, which shows that the note of having reported is dropped
    // between runs.
    rig.click(control<QPushButton>(form, "Button1"));
    QTRY_COMPARE(control<QLabel>(form, "Statusbar")->text(), report);
    rig.click(control<QPushButton>(form, "Button1"));
    QVERIFY(!control<QTimer>(form, "sneder")->isActive());
    QVERIFY(rig.adapter.commands().isEmpty());

    // Corrected, the sweep goes on from the new value.
    field(form, cell)->setText(fixed);
    rig.click(control<QPushButton>(form, "Button1"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.adapter.commands().isEmpty(), 1000);
    rig.click(control<QPushButton>(form, "Button1"));
    // Looks at the first command alone, as more may have been sent before the click that stopped
    // the sweep.
    QCOMPARE(sent(rig.adapter).constFirst(), firstAfterFix);
    QVERIFY(rig.dialogs.shown.isEmpty());
}

// --- Node login and keep-alive -------------------------------------------------

void TestTools::login_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("app4");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("codegenerator");

    QTest::newRow("node 0x00") << "0x00" << false << kLogin00 << "codegenerator";
    // 0x12 is 18, so byte 1 is 018 in the three frames. With app4 ticked the code editor ends up
    // holding the last frame alone; in the row before, its text is left as it was.
    QTest::newRow("node 0x12, 4App")
        << "0x12" << true
        << QStringList{"*1968018002016129000000000000", "*1968018002026151000000000000",
                       "*1968018048255000000000000000"}
        << "*1968018048255000000000000000";
}

// Clicks Login once and checks the three frames, their spacing and what stays in the window: the
// command line and the composer hold the last frame afterwards.
void TestTools::login()
{
    QFETCH(QString, node);
    QFETCH(bool, app4);
    QFETCH(QStringList, commands);
    QFETCH(QString, codegenerator);

    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "TabSheet5"));
    control<QLineEdit>(form, "hexlogin")->setText(node);
    control<QCheckBox>(form, "app4")->setChecked(app4);
    rig.adapter.clearReceived();

    SentCommands written(form);
    const qint64 start = linetime::steadyMicros();
    rig.click(control<QPushButton>(form, "LoginToCpu"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.commands().size() >= 3, 2000);
    // Longer than the 200 ms between frames, so a fourth frame would be caught by the exact
    // comparison that follows.
    QTest::qWait(300);
    QCOMPARE(sent(rig.adapter), commands);
    // The first frame at once, then one every 200 ms.
    const QString problems = spacingProblems(written, sent(rig.adapter), start, {0, 1, 1}, 200, DueFrom::Previous);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    QCOMPARE(control<QLineEdit>(form, "newcommand")->text(), "0x7B0 8 " + node + " 0x30 0xFF 0x00 0x00 0x00 0x00 0x00");
    // The last command line is 0x7B0 with the node, 0x30 and 0xFF, in decimal 1968, the node, 048
    // and 255, and the fields must hold just that.
    QCOMPARE(QStringLiteral("*") + composerRow(form).remove(QLatin1Char(' ')), commands.constLast());
    QCOMPARE(control<QPlainTextEdit>(form, "codegenerator")->toPlainText(), codegenerator);
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void TestTools::othersWaitForLogin_data()
{
    QTest::addColumn<int>("other");
    QTest::addColumn<QStringList>("after"); // the first commands after the login's three

    // Send and "Oposite" are clicked between the second and third frames.
    QTest::newRow("Send") << int(SendClick) << QStringList{kLogin00.constLast()};
    // The stored text goes out as it is, so the login's changes to the composer do not show in it;
    // Send in the row above repeats the login's last frame for that reason.
    QTest::newRow("Oposite") << int(OpositeClick) << QStringList{"*0002000000000000000000000000"};
    // The second click is neither dropped nor mixed in: its three frames follow after the first
    // three.
    QTest::newRow("second Login") << int(SecondLogin) << kLogin00;
    // The player and the sweep are started just before Login: their ticks
    // fall due during the sequence.
    QTest::newRow("run list tick") << int(RunListTick) << QStringList{"*0001000000000000000000000000"};
    // The login's last parse changed byte 8 last, so the sweep steps it.
    QTest::newRow("sweep tick") << int(SweepTick) << QStringList{"*1968000048255000000000000001"};
}

// Brings a second source of frames into a running login. The login's three frames must stay
// together and evenly spaced, and the other source's frames come after them.
void TestTools::othersWaitForLogin()
{
    QFETCH(int, other);
    QFETCH(QStringList, after);

    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    // Each source gets its own identifier, 0002 here and 0001 for the run list, so the frames tell
    // which one sent them.
    control<QLineEdit>(form, "opositemessage")->setText(QStringLiteral("*0002000000000000000000000000"));
    control<QCheckBox>(form, "oposite")->setChecked(true);
    control<QPlainTextEdit>(form, "Memo1")->setPlainText(QStringLiteral("*0001000000000000000000000000"));
    // The list has one line and would end after its first tick; repeating keeps the player going
    // during the login.
    control<QCheckBox>(form, "repeatcrun")->setChecked(true);
    rig.adapter.clearReceived();
    SentCommands written(form);

    qsizetype framesWhenClicked = -1;
    QPushButton* clicked = other == SendClick      ? control<QPushButton>(form, "Button3")
                           : other == OpositeClick ? control<QPushButton>(form, "op")
                           : other == SecondLogin  ? control<QPushButton>(form, "LoginToCpu")
                                                   : nullptr;
    if (clicked) {
        // The login's frames are due at 0, 200 and 400 ms, so 300 ms falls between the second and
        // the third. A precise timer is used because a coarse one may be off by some percent.
        QTimer::singleShot(300, Qt::PreciseTimer, &form, [&] {
            framesWhenClicked = written.sent.size();
            rig.click(clicked);
        });
    }
    // The player and the sweep are started before Login, so that their first tick at 200 ms falls
    // inside the sequence.
    if (other == RunListTick)
        rig.click(control<QPushButton>(form, "Button2"));
    if (other == SweepTick)
        rig.click(control<QPushButton>(form, "Button1"));
    rig.click(control<QPushButton>(form, "LoginToCpu"));

    QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.commands().size() >= 3 + after.size(), 3000);
    control<QCheckBox>(form, "repeatcrun")->setChecked(false);
    // Button2 both starts and stops the player, so it is clicked just when the timer runs; a click
    // on an idle player would start it. The sweep's button below works the same way.
    if (control<QTimer>(form, "Timer1")->isActive())
        rig.click(control<QPushButton>(form, "Button2"));
    if (control<QTimer>(form, "sneder")->isActive())
        rig.click(control<QPushButton>(form, "Button1"));

    const QStringList got = sent(rig.adapter);
    QCOMPARE(got.mid(0, 3), kLogin00);
    QCOMPARE(got.mid(3, after.size()), after);
    // The window took the click while the sequence was under way.
    if (clicked)
        QCOMPARE(framesWhenClicked, 2);
    // The login keeps its spacing, and the pause after its last frame.
    QVERIFY(written.sent.size() >= 4);
    // Counted from the first command's own time, so the first entry fits by itself. The fourth
    // entry covers the frame of the other source, which has to keep the same 200 ms distance from
    // the login's last frame.
    const QString problems = spacingProblems(written, got, written.sent.at(0).second, {0, 1, 1, 1}, 200, DueFrom::Previous);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(rig.dialogs.errors().isEmpty());
}

void TestTools::keepAlive_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("command");

    // 0x3E is 62, so the command line's bytes 0x01 0x3E appear as 001 062 after the node's byte.
    QTest::newRow("node 0x00") << "0x00" << "1968 000 001 062 000 000 000 000 000"
                               << "*1968000001062000000000000000";
    QTest::newRow("node 0x12") << "0x12" << "1968 018 001 062 000 000 000 000 000"
                               << "*1968018001062000000000000000";
    // Inserted as typed: the composer reads its columns from shifted places.
    QTest::newRow("node byte one digit short") << "0x1" << "1968 016 016 992 000 000 000 000 000"
                                               << "*1968016016992000000000000000";
}

// Button9 just prepares the frame: it fills the command line, which the composer takes over, and
// leaves the sending to the user.
void TestTools::keepAlive()
{
    QFETCH(QString, node);
    QFETCH(QString, fields);
    QFETCH(QString, command);

    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "TabSheet5"));
    control<QLineEdit>(form, "hexlogin")->setText(node);
    rig.adapter.clearReceived();

    rig.click(control<QPushButton>(form, "Button9"));
    QCOMPARE(control<QLineEdit>(form, "newcommand")->text(), "0x7B0 8 " + node + " 0x01 0x3E 0x00 0x00 0x00 0x00 0x00");
    // With the node given as 0x1 the columns after it move one place to the left, and the values
    // come out sixteen times as large: 0x1 and 0x01 are read as 016, 0x3E as 992, which is 0x3E0.
    QCOMPARE(composerRow(form), fields);
    // Gives a frame sent by Button9 itself time to arrive; it would make the count after Send two
    // instead of one.
    QTest::qWait(300);
    // Nothing went out: the first frame is the user's own Send.
    rig.click(control<QPushButton>(form, "Button3"));
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    QCOMPARE(sent(rig.adapter), QStringList{command});
    QVERIFY(rig.dialogs.shown.isEmpty());
}

// QTEST_MAIN supplies main() with an application object and runs the private slots in the order
// declared, taking the _data functions as their tables.
QTEST_MAIN(TestTools)
#include "tst_tools.moc"
