// The run list player through the window. The frames the virtual adapter
// receives on its end of the pty are the evidence: their bytes, their order
// and their spacing.
#include "windowrig.h"

#include <QCheckBox>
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

const QString kPlay = QStringLiteral("\u25B6\uFE0F Send");
const QString kStop = QStringLiteral("\u25CB Stop");
const QStringList kGlyphs = {QStringLiteral("◐"), QStringLiteral("◓"), QStringLiteral("◑"), QStringLiteral("◒")};

// How far a frame may stray from when its timer says it is due.
constexpr qint64 kEarlyMs = 50;
constexpr qint64 kLateMs = 150;

// Three run list lines and the commands they send.
const QString kLineA = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
const QString kSentA = QStringLiteral("*0641001002003004005006007008");
const QString kLineB = QStringLiteral("*1968002016003000000000000000");
const QString kSentB = kLineB;
const QString kLineC = QStringLiteral("0x0A1 2 0xFF 0x01");
const QString kSentC = QStringLiteral("*0161255001000000000000000000");

QStringList sent(const VirtualAdapter& adapter)
{
    QStringList out;
    for (const ReceivedCommand& c : adapter.commands())
        out << QString::fromLatin1(c.raw);
    return out;
}

// Checks that command i arrived ticks[i] intervals after the one before it
// (the first: after startMs), within the tolerance. Empty when all fit.
QString spacingProblems(const QList<ReceivedCommand>& commands, qint64 startMs, const QList<int>& ticks,
                        int intervalMs)
{
    QString problems;
    qint64 previous = startMs;
    for (qsizetype i = 0; i < ticks.size() && i < commands.size(); ++i) {
        const qint64 gap = commands.at(i).atMs - previous;
        const qint64 due = qint64(ticks.at(i)) * intervalMs;
        if (gap < due - kEarlyMs || gap > due + kLateMs)
            problems += QStringLiteral("command %1 came %2 ms after the one before, due after %3 ms; ")
                            .arg(i)
                            .arg(gap)
                            .arg(due);
        previous = commands.at(i).atMs;
    }
    return problems;
}

QList<int> everyTick(int count)
{
    return QList<int>(count, 1);
}

} // namespace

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
    QCOMPARE(form.ProgressBar1->maximum(), 100);
    form.Memo1->setPlainText(text);
    QCOMPARE(form.ProgressBar1->maximum(), lines);
    QCOMPARE(form.ProgressBar1->value(), 0);

    // Typing counts the same way.
    form.Memo1->clear();
    form.Memo1->setFocus();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(form.Memo1, Qt::Key_Return);
        else
            QTest::keyClick(form.Memo1, c.toLatin1());
    }
    QCOMPARE(form.Memo1->toPlainText(), text);
    QCOMPARE(form.ProgressBar1->maximum(), lines);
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
    QTest::newRow("three lines, repeat") << abc << true << QStringList{kSentA, kSentB, kSentC, kSentA}
                                         << everyTick(4) << 3 << QString();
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
    form.PageControl1->setCurrentWidget(form.runlisttab);
    form.Memo1->setPlainText(memo);
    form.repeatcrun->setChecked(repeat);
    rig.adapter.clearReceived();
    const QString statusBefore = form.Statusbar->text();

    const qint64 start = rig.adapter.elapsedMs();
    rig.click(form.Button2);
    QCOMPARE(form.Button2->text(), kStop);
    QVERIFY(form.Timer1->isActive());

    if (repeat) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.commands().size() >= commands.size(), 3000);
        const QString caption = form.PageControl1->tabText(form.PageControl1->indexOf(form.runlisttab));
        QVERIFY2(caption.startsWith(QStringLiteral("Run List ")) && kGlyphs.contains(caption.mid(9)),
                 qPrintable(caption));
        QCOMPARE(form.Button2->text(), kStop);
        QVERIFY(form.Timer1->isActive());
        rig.click(form.Button2);
        const qsizetype atStop = rig.adapter.commands().size();
        QCOMPARE(sent(rig.adapter).mid(0, commands.size()), commands);
        QTest::qWait(300);
        QCOMPARE(rig.adapter.commands().size(), atStop);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!form.Timer1->isActive(), 3000);
        QCOMPARE(form.Button2->text(), kPlay);
        QCOMPARE(form.PageControl1->tabText(form.PageControl1->indexOf(form.runlisttab)),
                 QStringLiteral("Run List"));
        // The bar shows full; an empty list keeps a range of one step.
        QCOMPARE(form.ProgressBar1->maximum(), qMax(lines, 1));
        QCOMPARE(form.ProgressBar1->value(), form.ProgressBar1->maximum());
        QTest::qWait(300);
        QCOMPARE(sent(rig.adapter), commands);
    }
    const QString problems = spacingProblems(rig.adapter.commands(), start, ticks, 200);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(rig.dialogs.errors().isEmpty());
    QCOMPARE(form.Statusbar->text(), report.isEmpty() ? statusBefore : report);
}

void TestTools::stopMidPass()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    form.Memo1->setPlainText(kLineA + "\n" + kLineB + "\n" + kLineC);
    rig.adapter.clearReceived();

    rig.click(form.Button2);
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    rig.click(form.Button2);
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(form.Button2->text(), kPlay);
    QCOMPARE(form.PageControl1->tabText(form.PageControl1->indexOf(form.runlisttab)), QStringLiteral("Run List"));
    QTest::qWait(400);
    QCOMPARE(sent(rig.adapter), QStringList{kSentA});

    // The next start begins with line 0 again.
    rig.click(form.Button2);
    QTRY_COMPARE(rig.adapter.commands().size(), 2);
    QCOMPARE(sent(rig.adapter), (QStringList{kSentA, kSentA}));
    rig.click(form.Button2);
}

void TestTools::deleteAllWhilePlaying()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    form.Memo1->setPlainText(kLineA + "\n" + kLineB + "\n" + kLineC);
    rig.adapter.clearReceived();

    rig.click(form.Button2);
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    form.Memo1->clear();
    QCOMPARE(form.ProgressBar1->maximum(), 1);
    // The next tick finds no line 1: it sends nothing and ends the pass.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer1->isActive(), 1000);
    QCOMPARE(form.Button2->text(), kPlay);
    QCOMPARE(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    QTest::qWait(300);
    QCOMPARE(sent(rig.adapter), QStringList{kSentA});
}

void TestTools::lineEqualToCommandLineSendsFieldsAsTheyStand()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    form.newcommand->setText(kLineB);
    form.hexmsg[0]->setText(QStringLiteral("099"));
    form.Memo1->setPlainText(kLineB);
    rig.adapter.clearReceived();

    // Writing the text the command line already holds parses nothing, so
    // the edited byte goes out.
    rig.click(form.Button2);
    QTRY_VERIFY(!form.Timer1->isActive());
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    QCOMPARE(sent(rig.adapter), QStringList{QStringLiteral("*1968099016003000000000000000")});
}

void TestTools::trackBarSetsInterval()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    form.TrackBar1->setValue(1000);
    QCOMPARE(form.Label2->text(), QStringLiteral("1000 ms"));
    QCOMPARE(form.TrackBar1->toolTip(), QStringLiteral("1000 ms"));
    QCOMPARE(form.Timer1->interval(), 1000);

    form.Memo1->setPlainText(kLineA + "\n" + kLineC);
    rig.adapter.clearReceived();
    const qint64 start = rig.adapter.elapsedMs();
    rig.click(form.Button2);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer1->isActive(), 4000);
    QTRY_COMPARE(rig.adapter.commands().size(), 2);
    QCOMPARE(sent(rig.adapter), (QStringList{kSentA, kSentC}));
    const QString problems = spacingProblems(rig.adapter.commands(), start, everyTick(2), 1000);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
