// The composer row in the window: the command line fills the fields, `cell`
// follows real changes, parse failures are reported and stop the writer.
#include "composerbar.h"
#include "windowrig.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

class TestComposerWindow : public QObject
{
    Q_OBJECT
private slots:
    void commandLineFillsFields_data();
    void commandLineFillsFields();
    void typingAFrameByHand();
    void failedParseStopsTheWriter();
    void app4Mirror();
    void hexToDecConverter_data();
    void hexToDecConverter();
    void parsedFrameIsSent();
    void sweepAndMirrorSayWhatTheyDo();
};

void TestComposerWindow::commandLineFillsFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fields");  // idmsg lenbytes hexmsg1..8
    QTest::addColumn<QString>("cell");

    QTest::newRow("received frame") << "0x7B0 8 0x02 0x10 0x03 0x00 0x00 0x00 0x00 0x00"
                                    << "1968 8 002 016 003 000 000 000 000 000" << "8";
    // Byte 8 went "000" -> "0" -> "000": it changed last.
    QTest::newRow("short frame") << "0x0A1 2 0xFF 0x01" << "0161 2 255 001 000 000 000 000 000 000" << "8";
    QTest::newRow("send command") << "*1968002016003000000000000000" << "1968 8 002 016 003 000 000 000 000 000"
                                  << "3";
    QTest::newRow("decimal line changes nothing") << "0641 8 001 002 003 004 005 006 007 008"
                                                  << "0000 0 000 000 000 000 000 000 000 000" << "0";
}

void TestComposerWindow::commandLineFillsFields()
{
    QFETCH(QString, text);
    QFETCH(QString, fields);
    QFETCH(QString, cell);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    control<QLineEdit>(form, "newcommand")->setText(text);
    QStringList got{control<QLineEdit>(form, "idmsg")->text(), control<QLineEdit>(form, "lenbytes")->text()};
    for (int k = 1; k <= 8; ++k)
        got << control<QLineEdit>(form, QStringLiteral("hexmsg%1").arg(k))->text();
    QCOMPARE(got.join(QLatin1Char(' ')), fields);
    QCOMPARE(control<QLabel>(form, "cell")->text(), cell);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestComposerWindow::typingAFrameByHand()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QTest::keyClicks(control<QLineEdit>(form, "newcommand"), QStringLiteral("0x7B0 8 0x02"));
    // "0x", "0x7B" and "0x7B0 " cannot be read as a length; the window stays.
    QCOMPARE(dialogs.errors(), (QStringList{"\"x\" is an invalid integer", "\"B\" is an invalid integer",
                                            "\" \" is an invalid integer"}));
    QCOMPARE(control<QLineEdit>(form, "idmsg")->text(), QStringLiteral("1968"));
    QCOMPARE(control<QLineEdit>(form, "lenbytes")->text(), QStringLiteral("8"));
    QCOMPARE(control<QLineEdit>(form, "hexmsg1")->text(), QStringLiteral("002"));
    QCOMPARE(control<QLineEdit>(form, "hexmsg2")->text(), QStringLiteral("002"));  // the last byte present repeats
    QVERIFY(form.isVisible());
}

void TestComposerWindow::failedParseStopsTheWriter()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    control<QLineEdit>(form, "hexmsg1")->setText(QStringLiteral("042"));
    bool threw = false;
    try {
        control<ComposerBar>(form, "composerbar")->writeNewcommand(QStringLiteral("0x7B0 "));
    } catch (const std::exception& e) {
        threw = true;
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("\" \" is an invalid integer"));
    }
    QVERIFY(threw);
    QCOMPARE(control<QLineEdit>(form, "idmsg")->text(), QStringLiteral("1968"));
    QCOMPARE(control<QLineEdit>(form, "hexmsg1")->text(), QStringLiteral("042"));
    // The same text again is no change: nothing is parsed, nothing thrown.
    control<ComposerBar>(form, "composerbar")->writeNewcommand(QStringLiteral("0x7B0 "));
}

void TestComposerWindow::app4Mirror()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    control<QCheckBox>(form, "app4")->setChecked(true);
    control<QLineEdit>(form, "newcommand")->setText(QStringLiteral("*0001002003004005006007008009"));
    QCOMPARE(control<QPlainTextEdit>(form, "codegenerator")->toPlainText(), QStringLiteral("codegenerator"));
    control<QLineEdit>(form, "newcommand")->setText(QStringLiteral("0x0A1 2 0xFF 0x01"));
    QCOMPARE(control<QPlainTextEdit>(form, "codegenerator")->toPlainText(), QStringLiteral("*0161255001000000000000000000"));
    control<QCheckBox>(form, "app4")->setChecked(false);
    control<QLineEdit>(form, "newcommand")->setText(QStringLiteral("0x7B0 1 0x01"));
    QCOMPARE(control<QPlainTextEdit>(form, "codegenerator")->toPlainText(), QStringLiteral("*0161255001000000000000000000"));
}

void TestComposerWindow::hexToDecConverter_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("dec");
    QTest::newRow("FF") << "FF" << "255";
    QTest::newRow("0x1f") << "0x1f" << "31";
    QTest::newRow("top bit") << "FFFFFFFF" << "-1";
    QTest::newRow("only the last eight count") << "12345678A" << "591751050";
}

void TestComposerWindow::hexToDecConverter()
{
    QFETCH(QString, hex);
    QFETCH(QString, dec);
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    QCOMPARE(control<QLineEdit>(form, "Edit1")->text(), QStringLiteral("000"));
    control<QLineEdit>(form, "Edit2")->setText(hex);
    QCOMPARE(control<QLineEdit>(form, "Edit1")->text(), dec);
    control<QLineEdit>(form, "Edit2")->clear();
    QCOMPARE(control<QLineEdit>(form, "Edit1")->text(), QStringLiteral("0"));
}

void TestComposerWindow::parsedFrameIsSent()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    rig.adapter.clearReceived();
    control<QLineEdit>(*rig.form, "newcommand")->setText(QStringLiteral("0x7B0 8 0x02 0x10 0x03 0x00 0x00 0x00 0x00 0x00"));
    rig.click(control<QPushButton>(*rig.form, "Button3"));
    QTRY_COMPARE(rig.adapter.receivedBytes(), QByteArray("*1968002016003000000000000000"));
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    QCOMPARE(rig.adapter.commands().constFirst().id, 1968);
}

void TestComposerWindow::sweepAndMirrorSayWhatTheyDo()
{
    // The two controls past the designed window tell what they do on hover.
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    auto* pages = control<QTabWidget>(form, "PageControl1");
    const QString codeGenerator = pages->tabText(pages->indexOf(control<QWidget>(form, "TabSheet4")));
    const QString mirror = control<QCheckBox>(form, "app4")->toolTip();
    QVERIFY2(mirror.contains(codeGenerator), qPrintable(mirror));
    const QString sweep = control<QPushButton>(form, "Button1")->toolTip();
    const int tickMs = control<QTimer>(form, "sneder")->interval();
    QVERIFY2(sweep.contains(QStringLiteral("sweep")) && sweep.contains(QStringLiteral("%1 ms").arg(tickMs)),
             qPrintable(sweep));
}

QTEST_MAIN(TestComposerWindow)
#include "tst_composerwindow.moc"
