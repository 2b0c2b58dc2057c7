// The composer row in the window: the command line fills the fields, `cell`
// follows real changes, parse failures are reported and stop the writer, and
// a field the adapter would not read is marked while Send still writes it.
#include "composerbar.h"
#include "windowrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// Drives a whole TForm1 through its child widgets, looked up by object name, and checks field
// texts, hints, boxes and rendered pixels. Cases that stay inside the window build it on a
// TestProgramFolder with ScriptedDialogs, which record boxes instead of blocking on them; cases
// that look at the bytes sent use a WindowRig and require ready() first. Text reaches the fields
// either in one setText or key by key through retype, and the two differ, because each key is a
// change of its own. Marks are read back with markedFields, which compares the whole row, so a
// mark on the wrong field fails too.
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
    void typedFieldIsMarked_data();
    void typedFieldIsMarked();
    void markGoesWhenFixed();
    void markShowsInEitherPalette_data();
    void markShowsInEitherPalette();
    void markedFieldsAreSentAsTheyStand();
    void commandLineMarksAndUnmarks();
    void runListLineMarks();
    void sweepPastAByteMarks();
    void sweepAndMirrorSayWhatTheyDo();
};

namespace {

// markedFields walks this list, and QStringList comparison depends on order, so expected lists
// must name their fields in the same order. The length field is included to prove that it stays
// unmarked.
const QStringList kComposerFields{"idmsg",   "lenbytes", "hexmsg1", "hexmsg2", "hexmsg3",
                                  "hexmsg4", "hexmsg5",  "hexmsg6", "hexmsg7", "hexmsg8"};

// Whether the field is drawn framed in red: the middle of each of its four
// edges is red, whatever the palette around it.
bool framedInRed(QLineEdit* field)
{
    // grab() paints the field as it would appear, so the check sees the style and palette in
    // effect. Width and height are taken from the image, not the widget, so the probes still hit
    // the edges when the device pixel ratio is not 1.
    const QImage image = field->grab().toImage();
    const auto red = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // White fails on green and blue and a dark base such as 0x2A fails on red, so neither
        // palette's background passes for a frame.
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    const int w = image.width();
    const int h = image.height();
    // The probes sit on the outermost pixel rows and columns, so a frame drawn further inside
    // would not count. The midpoints keep clear of the corners, which a style may round.
    return red(w / 2, 0) && red(w / 2, h - 1) && red(0, h / 2) && red(w - 1, h / 2);
}

// The composer fields shown framed in red, in the row's order.
QStringList markedFields(const QObject& form)
{
    QStringList marked;
    for (const QString& name : kComposerFields)
        if (framedInRed(control<QLineEdit>(form, name)))
            marked << name;
    return marked;
}

// What a user does to replace a field's text: select it all, delete, type.
void retype(QLineEdit* field, const QString& text)
{
    // Real key events make QLineEdit emit textEdited as well as textChanged, and every key is a
    // separate change. With an empty text the Backspace alone does the work and the field ends up
    // empty.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Base is the role that markShowsInEitherPalette measures: 0x2A gives a lightness of 42, under its
// limit of 128.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::ButtonText, Qt::white);
    return p;
}

} // namespace

void TestComposerWindow::commandLineFillsFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fields");  // idmsg lenbytes hexmsg1..8
    QTest::addColumn<QString>("cell");

    // 0x7B0 is 7*256 + 11*16 = 1968, and each data byte becomes three decimal digits, so 0x10
    // turns into 016.
    QTest::newRow("received frame") << "0x7B0 8 0x02 0x10 0x03 0x00 0x00 0x00 0x00 0x00"
                                    << "1968 8 002 016 003 000 000 000 000 000" << "8";
    // Byte 8 went "000" -> "0" -> "000": it changed last.
    QTest::newRow("short frame") << "0x0A1 2 0xFF 0x01" << "0161 2 255 001 000 000 000 000 000 000" << "8";
    // After the star come four identifier digits and eight groups of three. Bytes 1 to 3 differ
    // from the initial 000 while bytes 4 to 8 are set to what they already hold, so the last real
    // change is byte 3 and `cell` shows 3.
    QTest::newRow("send command") << "*1968002016003000000000000000" << "1968 8 002 016 003 000 000 000 000 000"
                                  << "3";
    // The expected values are those of a fresh window: a line that begins with neither 0x nor a
    // star leaves even `cell` at 0.
    QTest::newRow("decimal line changes nothing") << "0641 8 001 002 003 004 005 006 007 008"
                                                  << "0000 0 000 000 000 000 000 000 000 000" << "0";
}

// setText hands over the complete line as a single change, so no half-written line is parsed and
// no box may appear. typingAFrameByHand covers the same kind of input arriving in pieces.
void TestComposerWindow::commandLineFillsFields()
{
    QFETCH(QString, text);
    QFETCH(QString, fields);
    QFETCH(QString, cell);

    TestProgramFolder folder;
    // The window holds a pointer to the dialogs, so they are declared before it and destroyed
    // after it.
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
    // Each key triggers a parse of the text so far. The prefixes \"0x7\" and \"0x7B0\" end in a
    // digit and raise nothing, which is why exactly three errors are expected for thirteen keys.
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
    // A value that the line would overwrite: if the writer went on past the failed length, 042
    // would be gone.
    control<QLineEdit>(form, "hexmsg1")->setText(QStringLiteral("042"));
    bool threw = false;
    try {
        // The bar is called directly so that the exception reaches the test. Through the window
        // the same failure ends up as an error box, as typingAFrameByHand shows.
        control<ComposerBar>(form, "composerbar")->writeNewcommand(QStringLiteral("0x7B0 "));
    } catch (const std::exception& e) {
        threw = true;
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("\" \" is an invalid integer"));
    }
    // Without this check a call that throws nothing would skip the catch block and its comparison
    // unnoticed.
    QVERIFY(threw);
    // The identifier is written before the length is converted, so a failed parse leaves the row
    // partly updated: the new identifier beside the old bytes.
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
    // A line that already is a send command is not mirrored, so the box still holds its initial
    // text.
    control<QLineEdit>(form, "newcommand")->setText(QStringLiteral("*0001002003004005006007008009"));
    QCOMPARE(control<QPlainTextEdit>(form, "codegenerator")->toPlainText(), QStringLiteral("codegenerator"));
    // 0x0A1 is 161, padded to 0161; 0xFF and 0x01 become 255 and 001, and the six absent bytes are
    // filled with 000.
    control<QLineEdit>(form, "newcommand")->setText(QStringLiteral("0x0A1 2 0xFF 0x01"));
    QCOMPARE(control<QPlainTextEdit>(form, "codegenerator")->toPlainText(), QStringLiteral("*0161255001000000000000000000"));
    // Clearing the tick stops further mirroring but does not empty the box, so the earlier command
    // must still stand after the next frame.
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
    // The result is a signed 32-bit number, so a set top bit makes it negative.
    QTest::newRow("top bit") << "FFFFFFFF" << "-1";
    // Of the nine digits the leading 1 is dropped, and 0x2345678A is 591751050.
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
    // An emptied field converts to a plain 0, which differs from the 000 the window starts with,
    // so the comparison proves that a conversion ran.
    control<QLineEdit>(form, "Edit2")->clear();
    QCOMPARE(control<QLineEdit>(form, "Edit1")->text(), QStringLiteral("0"));
}

void TestComposerWindow::parsedFrameIsSent()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    // Earlier traffic is dropped because the exact comparison below must see nothing but the bytes
    // of this one press.
    rig.adapter.clearReceived();
    control<QLineEdit>(*rig.form, "newcommand")->setText(QStringLiteral("0x7B0 8 0x02 0x10 0x03 0x00 0x00 0x00 0x00 0x00"));
    rig.click(control<QPushButton>(*rig.form, "Button3"));
    // The command is 1 + 4 + 8*3 = 29 characters; the frame's length byte appears nowhere in it.
    // The bytes travel through the event loop, hence the polling comparison.
    QTRY_COMPARE(rig.adapter.receivedBytes(), QByteArray("*1968002016003000000000000000"));
    QTRY_COMPARE(rig.adapter.commands().size(), 1);
    QCOMPARE(rig.adapter.commands().constFirst().id, 1968);
}

void TestComposerWindow::typedFieldIsMarked_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // what the hint names; empty: not marked

    const QString id = QStringLiteral("0000 to 2047");
    const QString byte = QStringLiteral("000 to 255");
    QTest::newRow("identifier 0291") << "idmsg" << "0291" << "";
    QTest::newRow("identifier 2047") << "idmsg" << "2047" << "";
    QTest::newRow("identifier 2048") << "idmsg" << "2048" << id;
    QTest::newRow("identifier 0x123") << "idmsg" << "0x123" << id;
    // The value is in range but one digit short. The command joins the texts without separators,
    // so a missing digit would shift everything behind it.
    QTest::newRow("identifier without its zero") << "idmsg" << "291" << id;
    QTest::newRow("identifier empty") << "idmsg" << "" << id;
    // Four characters long, so this row shows that the width alone is not enough: each character
    // has to be a digit. The byte row \" 12\" does the same for three.
    QTest::newRow("identifier with a space") << "idmsg" << " 291" << id;
    QTest::newRow("byte 255") << "hexmsg1" << "255" << "";
    QTest::newRow("byte 000") << "hexmsg4" << "000" << "";
    QTest::newRow("byte 256") << "hexmsg8" << "256" << byte;
    QTest::newRow("byte 1") << "hexmsg2" << "1" << byte;
    QTest::newRow("byte empty") << "hexmsg5" << "" << byte;
    QTest::newRow("byte with a space") << "hexmsg6" << " 12" << byte;
    QTest::newRow("byte with a letter") << "hexmsg7" << "01a" << byte;
    QTest::newRow("byte of four digits") << "hexmsg3" << "0255" << byte;
    // The length is not part of the transmit command.
    QTest::newRow("length 12") << "lenbytes" << "12" << "";
    QTest::newRow("length x") << "lenbytes" << "x" << "";
}

void TestComposerWindow::typedFieldIsMarked()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    // A fresh window carries no mark, so whatever is found later comes from the typing.
    QCOMPARE(markedFields(form), QStringList());
    QLineEdit* edit = control<QLineEdit>(form, field);
    // Kept to show that the frame is drawn within the field's own space and does not move or
    // resize it.
    const QRect placed = edit->geometry();
    retype(edit, text);
    // Proves that the field took the whole text, such as \"0255\" or \"x\"; a field that cut or
    // refused keys would make the following checks meaningless.
    QCOMPARE(edit->text(), text);

    QCOMPARE(markedFields(form), expected.isEmpty() ? QStringList() : QStringList{field});
    if (expected.isEmpty())
        QCOMPARE(edit->toolTip(), QString());
    else
        QVERIFY2(edit->toolTip().contains(expected), qPrintable(edit->toolTip()));
    QCOMPARE(edit->geometry(), placed);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestComposerWindow::markGoesWhenFixed()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QLineEdit* byte = control<QLineEdit>(form, "hexmsg3");
    const QString ownHint = QStringLiteral("a hint of the field's own");
    byte->setToolTip(ownHint);

    // Key by key: only the third digit makes the byte whole.
    QStringList marks;
    // The steps of retype are spelled out here because the marks have to be sampled after every
    // key.
    byte->selectAll();
    QTest::keyClick(byte, Qt::Key_Backspace);
    marks << markedFields(form).join(QLatin1Char(','));
    for (QChar c : QStringLiteral("042")) {
        QTest::keyClicks(byte, QString(c));
        marks << markedFields(form).join(QLatin1Char(','));
    }
    // The samples belong to \"\", \"0\", \"04\" and \"042\". The last entry is empty because
    // joining an empty list gives an empty string.
    QCOMPARE(marks, (QStringList{"hexmsg3", "hexmsg3", "hexmsg3", ""}));
    QCOMPARE(byte->toolTip(), ownHint);

    // Marked again and fixed again: the own hint survives both rounds.
    retype(byte, QStringLiteral("300"));
    QVERIFY(byte->toolTip().contains(QStringLiteral("000 to 255")));
    retype(byte, QStringLiteral("200"));
    QCOMPARE(markedFields(form), QStringList());
    QCOMPARE(byte->toolTip(), ownHint);
}

void TestComposerWindow::markShowsInEitherPalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestComposerWindow::markShowsInEitherPalette()
{
    QFETCH(bool, dark);
    // The palette belongs to the application and outlasts the window, so it is put back for the
    // tests that follow.
    const QPalette before = QApplication::palette();
    if (dark)
        QApplication::setPalette(darkPalette());
    {
        // The inner block destroys the window before the old palette returns.
        TestProgramFolder folder;
        ScriptedDialogs dialogs;
        TForm1 form(folder.path(), &dialogs);
        form.show();
        QLineEdit* id = control<QLineEdit>(form, "idmsg");
        QVERIFY(!framedInRed(id));
        // A point a few pixels in from the top right corner, clear of the outermost pixels that
        // framedInRed probes.
        const QColor base = id->grab().toImage().pixelColor(id->width() - 4, 4);
        retype(id, QStringLiteral("9999"));
        QVERIFY(framedInRed(id));
        // Only the frame changes: inside it the field keeps the palette's base.
        QCOMPARE(id->grab().toImage().pixelColor(id->width() - 4, 4), base);
        // Confirms that the chosen palette really reached the field; otherwise the dark row could
        // pass while testing the light one again.
        QCOMPARE(base.lightness() < 128, dark);
        retype(id, QStringLiteral("1999"));
        QVERIFY(!framedInRed(id));
    }
    QApplication::setPalette(before);
}

void TestComposerWindow::markedFieldsAreSentAsTheyStand()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    retype(control<QLineEdit>(form, "idmsg"), QStringLiteral("0x123"));
    // Bytes 1 to 7 get a single digit each and are marked for their width, while byte 8 gets a
    // whole 255 and stays unmarked, so seven of the eight bytes count.
    for (int k = 1; k <= 7; ++k)
        retype(control<QLineEdit>(form, QStringLiteral("hexmsg%1").arg(k)), QString::number(k));
    retype(control<QLineEdit>(form, "hexmsg8"), QStringLiteral("255"));
    QCOMPARE(markedFields(form), (QStringList{"idmsg", "hexmsg1", "hexmsg2", "hexmsg3", "hexmsg4", "hexmsg5",
                                              "hexmsg6", "hexmsg7"}));

    rig.adapter.clearReceived();
    rig.click(control<QPushButton>(form, "Button3"));
    // The star, \"0x123\", the digits 1 to 7 and \"255\" are strung together with no padding or
    // correction.
    QTRY_COMPARE(rig.adapter.receivedBytes(), QByteArray("*0x1231234567255"));
    QVERIFY(rig.dialogs.shown.isEmpty());
    // Sending neither clears nor adds a mark: the identifier and the seven bytes make eight.
    QCOMPARE(markedFields(form).size(), 8);
}

void TestComposerWindow::commandLineMarksAndUnmarks()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QLineEdit* newcommand = control<QLineEdit>(form, "newcommand");
    // 2048 and 256 are each one past their range, while bytes 1 to 7 are whole, so only the two
    // ends of the row are marked.
    newcommand->setText(QStringLiteral("*2048001002003004005006007256"));
    QCOMPARE(markedFields(form), (QStringList{"idmsg", "hexmsg8"}));
    // A bare star lands in every sent field; the length gets "8".
    newcommand->setText(QStringLiteral("*"));
    QCOMPARE(markedFields(form), (QStringList{"idmsg", "hexmsg1", "hexmsg2", "hexmsg3", "hexmsg4", "hexmsg5",
                                              "hexmsg6", "hexmsg7", "hexmsg8"}));
    // A received frame is converted and zero-filled: every field is whole.
    newcommand->setText(QStringLiteral("0x7FF 2 0xFF 0x01"));
    QCOMPARE(markedFields(form), QStringList());
    // An identifier past 11 bits converts to a decimal the adapter refuses.
    newcommand->setText(QStringLiteral("0x800 1 0x00"));
    QCOMPARE(markedFields(form), QStringList{"idmsg"});
    QVERIFY(dialogs.shown.isEmpty());
}

void TestComposerWindow::runListLineMarks()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "runlisttab"));
    const QString line = QStringLiteral("*2048001002003004005006007256");
    control<QPlainTextEdit>(form, "Memo1")->setPlainText(line);
    rig.adapter.clearReceived();
    rig.click(control<QPushButton>(form, "Button2"));
    // Timer1 is active while the list runs, so its stopping is taken as the end. Had it never
    // started, this wait would pass at once, but the comparison of the bytes would then fail.
    QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(form, "Timer1")->isActive(), 3000);
    // The line goes out unchanged, out-of-range values included; the marks only inform.
    QTRY_COMPARE(rig.adapter.receivedBytes(), line.toLatin1());
    QCOMPARE(markedFields(form), (QStringList{"idmsg", "hexmsg8"}));
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void TestComposerWindow::sweepPastAByteMarks()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    TForm1& form = *rig.form;
    QLineEdit* byte = control<QLineEdit>(form, "hexmsg1");
    // 254 and 255 are still whole and 256 is the first value to be marked, so starting here keeps
    // the wait short.
    retype(byte, QStringLiteral("254"));
    // `cell` names the byte changed last, and the sweep started below moves that same byte.
    QCOMPARE(control<QLabel>(form, "cell")->text(), QStringLiteral("1"));
    QCOMPARE(markedFields(form), QStringList());

    rig.click(control<QPushButton>(form, "Button1"));
    // The sweep keeps ticking between two polls, so the value may already be beyond 256 when it is
    // read.
    QTRY_VERIFY_WITH_TIMEOUT(byte->text().toInt() >= 256, 3000);
    rig.click(control<QPushButton>(form, "Button1"));
    QCOMPARE(markedFields(form), QStringList{"hexmsg1"});
}

void TestComposerWindow::sweepAndMirrorSayWhatTheyDo()
{
    // The two controls past the designed window tell what they do on hover.
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    auto* pages = control<QTabWidget>(form, "PageControl1");
    // The title is read from the tab, so renaming that page without adapting the hint of app4
    // fails here.
    const QString codeGenerator = pages->tabText(pages->indexOf(control<QWidget>(form, "TabSheet4")));
    const QString mirror = control<QCheckBox>(form, "app4")->toolTip();
    QVERIFY2(mirror.contains(codeGenerator), qPrintable(mirror));
    const QString sweep = control<QPushButton>(form, "Button1")->toolTip();
    // The hint must quote the timer's actual interval, so the two have to be changed together. The
    // word \"sweep\" is matched in lower case.
    const int tickMs = control<QTimer>(form, "sneder")->interval();
    QVERIFY2(sweep.contains(QStringLiteral("sweep")) && sweep.contains(QStringLiteral("%1 ms").arg(tickMs)),
             qPrintable(sweep));
}

QTEST_MAIN(TestComposerWindow)
#include "tst_composerwindow.moc"
