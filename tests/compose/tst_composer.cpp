/*
 * Checks how composer commands turn into field texts, how a sweep tick steps one field, and how
 * the texts are joined back into lines and send commands. Test rows hold the eleven texts as a
 * plain string list; textsOf() turns them into ComposerTexts and fieldsOf() turns the result back
 * for comparison. parseCommand() and sweepStep() return an ordered list of writes, and a text
 * changes only when applyWrites() plays that list. Order matters, because trackedCell() replays
 * the same writes over the texts as they were before them, so a test must pass it the old texts.
 */
#include "composer.h"

#include <QTest>

// The trackedCellRules() table stores lists of FieldWrite in a data column, which Qt Test passes
// through the meta-type system. The macro has to stay at global scope, outside the namespace
// below.
Q_DECLARE_METATYPE(FieldWrite)

// Field texts as one list: idmsg, lenbytes, hexmsg1..8, fullhexmsg.
using Fields = QStringList;

namespace {

// Identifier 0x7B0 is 7*256 + 11*16 = 1968 and byte 2 is 0x10 = 16, so the expected field texts
// read 1968, 002, 016, 003.
const QString kMainFrame = QStringLiteral("0x7B0 8 0x02 0x10 0x03 0x00 0x00 0x00 0x00 0x00");

// "idmsg lenbytes b1 ... b8" (single spaces, so empty texts show as double
// spaces) plus the hidden data text.
Fields fields(const QString& composerRow, const QString& fullhexmsg)
{
    // split() keeps empty parts, so a row starting with a space gives an empty identifier. A text
    // that itself contains a space cannot be written this way; such rows build the Fields list
    // directly.
    Fields f = composerRow.split(u' ');
    // Identifier, length and eight bytes make ten parts. A stray or missing space in a row stops
    // here, where asserts are enabled, instead of shifting the later fields.
    Q_ASSERT(f.size() == 10);
    f << fullhexmsg;
    return f;
}

// Inverse of fieldsOf(): the index order here and the append order there must stay the same, or
// the before and after rows stop meaning the same fields.
ComposerTexts textsOf(const Fields& f)
{
    Q_ASSERT(f.size() == 11);
    ComposerTexts t;
    t.idmsg = f[0];
    t.lenbytes = f[1];
    for (int k = 0; k < 8; ++k)
        t.hexmsg[k] = f[2 + k];
    t.fullhexmsg = f[10];
    return t;
}

Fields fieldsOf(const ComposerTexts& t)
{
    Fields f{t.idmsg, t.lenbytes};
    for (const QString& byte : t.hexmsg)
        f << byte;
    return f << t.fullhexmsg;
}

// Taken from a default-constructed ComposerTexts, so rows based on it follow the start-up values.
// The rowTexts() table pins those values as identifier 0000, length 0 and eight bytes of 000.
Fields initialFields()
{
    return fieldsOf(ComposerTexts());
}

QString fieldName(ComposerField field)
{
    switch (field) {
    case ComposerField::IdMsg:
        return QStringLiteral("id");
    case ComposerField::LenBytes:
        return QStringLiteral("len");
    case ComposerField::FullHexMsg:
        return QStringLiteral("full");
    case ComposerField::CodeGenerator:
        return QStringLiteral("code");
    // Only the byte fields get here. cellOf() numbers them from 1 to 8, so Hex3 is shown as b3;
    // the identifier is cell 0.
    default:
        return QStringLiteral("b") + QString::number(cellOf(field));
    }
}

// "id=1968 len=8 ..." so a failed comparison shows the whole sequence.
QString describe(const FieldWrites& writes)
{
    QStringList parts;
    for (const FieldWrite& w : writes)
        parts << fieldName(w.field) + u'=' + w.text;
    return parts.join(u' ');
}

// Leaves the texts out, so the order tests depend only on which field is written when, repeated
// writes included.
QString fieldOrder(const FieldWrites& writes)
{
    QStringList parts;
    for (const FieldWrite& w : writes)
        parts << fieldName(w.field);
    return parts.join(u' ');
}

// Returns a list rather than one text, so a missing write and a doubled write both fail the
// comparison.
QList<QString> codeGeneratorWrites(const FieldWrites& writes)
{
    QList<QString> texts;
    for (const FieldWrite& w : writes) {
        if (w.field == ComposerField::CodeGenerator)
            texts << w.text;
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests and calls the matching _data slot first to fill the
// rows. The QFETCH names and types in a test must match the columns its _data slot adds.
class TestComposer : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void codeGenerator_data();
    void codeGenerator();
    void writeOrder_data();
    void writeOrder();
    void receivedFrameRoundTrip_data();
    void receivedFrameRoundTrip();
    void parseTracksCell_data();
    void parseTracksCell();
    void trackedCellRules_data();
    void trackedCellRules();
    void sweep_data();
    void sweep();
    void sweepCountsOn();
    void rowTexts_data();
    void rowTexts();
};

void TestComposer::parse_data()
{
    QTest::addColumn<Fields>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<Fields>("after");
    // A command can be recognised and still carry an error: the layout was accepted, but the
    // length text was not a number.
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QString>("error");

    const Fields initial = initialFields();
    // The bytes are non-zero and differ from one another, so a field that was wrongly cleared, or
    // wrongly left alone, shows up in the comparison.
    const Fields filled = fields("1968 8 002 016 003 004 005 006 007 008", "0x11 0x22");
    const QString none;

    // Received-frame layout.
    QTest::newRow("received frame")
        << initial << kMainFrame
        << fields("1968 8 002 016 003 000 000 000 000 000", "0x02 0x10 0x03 0x00 0x00 0x00 0x00 0x00")
        << true << none;
    // 0x0A1 is 161, padded to four places as 0161. The length of 2 leaves bytes 3 to 8 at 000.
    QTest::newRow("short frame, padded identifier")
        << initial << "0x0A1 2 0xFF 0x01"
        << fields("0161 2 255 001 000 000 000 000 000 000", "0xFF 0x01") << true << none;
    QTest::newRow("3-byte frame over other values")
        << filled << "0x0A1 3 0x01 0x02 0x03"
        << fields("0161 3 001 002 003 000 000 000 000 000", "0x01 0x02 0x03") << true << none;
    // The hidden text keeps the data as typed, here in lower case; only the numeric fields are
    // converted.
    QTest::newRow("lower-case hex digits")
        << initial << "0x7b0 1 0xff" << fields("1968 1 255 000 000 000 000 000 000 000", "0xff") << true << none;
    // The length decides how many bytes are used, but the hidden text still receives the data that
    // follows it.
    QTest::newRow("length 0 clears every byte")
        << filled << "0x7B0 0 0x01 0x02"
        << fields("1968 0 000 000 000 000 000 000 000 000", "0x01 0x02") << true << none;
    // The length is the last of the first seven characters. With nothing after the identifier,
    // that is the identifier's own final 0, so the length reads 0 and the bytes are cleared.
    QTest::newRow("identifier alone")
        << filled << "0x7B0" << fields("1968 0 000 000 000 000 000 000 000 000", "") << true << none;
    // Three bytes are present but eight are claimed, so positions 4 to 8 take the third byte, 003,
    // again.
    QTest::newRow("more bytes claimed than present repeat the last")
        << initial << "0x123 8 0x01 0x02 0x03"
        << fields("0291 8 001 002 003 003 003 003 003 003", "0x01 0x02 0x03") << true << none;
    // The ninth byte has no field and survives only in the hidden text, while the length text
    // still says 9.
    QTest::newRow("length 9 still fills eight bytes")
        << initial << "0x7B0 9 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09"
        << fields("1968 9 001 002 003 004 005 006 007 008", "0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09")
        << true << none;
    QTest::newRow("identifier 0x000") << initial << "0x000 0" << fields("0000 0 000 000 000 000 000 000 000 000", "")
                                      << true << none;
    QTest::newRow("identifier 0xFFF fills four places")
        << initial << "0xFFF 1 0x7F" << fields("4095 1 127 000 000 000 000 000 000 000", "0x7F") << true << none;
    // 0x123 = 291 becomes the identifier, and the sixth character, 4, is the last of the first
    // seven and so becomes the length. No data is present, so the bytes are 000.
    QTest::newRow("identifier takes five characters only")
        << initial << "0x1234" << fields("0291 4 000 000 000 000 000 000 000 000", "") << true << none;

    // Typing a received frame by hand: the length is not there yet.
    QTest::newRow("typing: 0x7B")
        << filled << "0x7B" << fields("123 B 002 016 003 004 005 006 007 008", "") << true
        << QStringLiteral("\"B\" is an invalid integer");
    // The length text is a single space here, which fields() would split on, so the list is
    // spelled out.
    QTest::newRow("typing: space after the identifier")
        << filled << "0x7B0 " << Fields{"1968", " ", "002", "016", "003", "004", "005", "006", "007", "008", ""} << true
        << QStringLiteral("\" \" is an invalid integer");
    QTest::newRow("typing: prefix only")
        << filled << "0x" << fields("0 x 002 016 003 004 005 006 007 008", "") << true
        << QStringLiteral("\"x\" is an invalid integer");
    // The hidden text already holds 0x01 although the length fails, since it is written before the
    // length is converted.
    QTest::newRow("typing: sign for a length")
        << filled << "0x7B0 - 0x01" << fields("1968 - 002 016 003 004 005 006 007 008", "0x01") << true
        << QStringLiteral("\"-\" is an invalid integer");
    QTest::newRow("typing: length without data")
        << filled << "0x7B0 8" << fields("1968 8 000 000 000 000 000 000 000 000", "") << true << none;
    // The unfinished byte 0x1 already counts as 1, and with a length of 8 it is repeated into the
    // remaining positions.
    QTest::newRow("typing: first data byte begun")
        << filled << "0x7B0 8 0x1" << fields("1968 8 001 001 001 001 001 001 001 001", "0x1") << true << none;

    // Send-command layout, taken character for character.
    QTest::newRow("send command")
        << filled << "*1968002016003000000000000000"
        << fields("1968 8 002 016 003 000 000 000 000 000", "0x11 0x22") << true << none;
    // A piece that runs past the end takes the last characters there are, so here each one is the
    // star itself.
    QTest::newRow("send command, star alone")
        << initial << "*" << fields("* 8 * * * * * * * *", "0x00") << true << none;
    QTest::newRow("send command, star and two digits")
        << initial << "*12" << fields("*12 8 *12 *12 *12 *12 *12 *12 *12 *12", "0x00") << true << none;
    // After " 12" only "-9" is left, so byte 4 takes the last three characters of the text, "2-9",
    // and the later bytes repeat it. No digit check is made in this layout.
    QTest::newRow("send command, non-digits kept")
        << initial << "*07E8ABCdef 12-9"
        << Fields{"07E8", "8", "ABC", "def", " 12", "2-9", "2-9", "2-9", "2-9", "2-9", "0x00"} << true << none;
    // One star, four identifier characters and eight groups of three make 29 characters; the
    // trailing 999 lies beyond them.
    QTest::newRow("send command, characters past the eighth byte ignored")
        << initial << "*1968002016003004005006007008999"
        << fields("1968 8 002 016 003 004 005 006 007 008", "0x00") << true << none;

    // Neither layout.
    for (const char* text : {"0X7B0 8 0x02 0x10", " 0x7B0 8 0x02", "0641 8 001 002 003 000 000 000 000 000", "",
                             "x", "0", "+*"}) {
        // The same filled texts are used before and after, so an unrecognised command must leave
        // the fields alone. Recognition is strict about the very first characters: an upper-case
        // 0X prefix, a leading space or a star in second place is refused.
        QTest::addRow("not a command: \"%s\"", text) << filled << QString::fromLatin1(text) << filled << false
                                                       << none;
    }
}

void TestComposer::parse()
{
    QFETCH(Fields, before);
    QFETCH(QString, command);
    QFETCH(Fields, after);
    QFETCH(bool, recognised);
    QFETCH(QString, error);

    // The second argument is the 4App switch. It is off here, so the check below can require that
    // no code generator text appears.
    const ParseOutcome outcome = parseCommand(command, false);
    QCOMPARE(outcome.recognised, recognised);
    QCOMPARE(outcome.error, error);
    // An unrecognised command must come back with an empty write list, not merely with writes that
    // happen to change nothing.
    QVERIFY2(outcome.recognised || outcome.writes.isEmpty(), qPrintable(describe(outcome.writes)));
    QCOMPARE(codeGeneratorWrites(outcome.writes), QList<QString>());

    ComposerTexts texts = textsOf(before);
    applyWrites(texts, outcome.writes);
    QCOMPARE(fieldsOf(texts), after);
}

void TestComposer::codeGenerator_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("app4");
    QTest::addColumn<QList<QString>>("code");

    QTest::newRow("received frame, 4App on") << kMainFrame << true
                                             << QList<QString>{"*1968002016003000000000000000"};
    // The short frame still gives a full-length command: 0161, 255, 001 and then six groups of
    // 000.
    QTest::newRow("short frame, 4App on") << "0x0A1 2 0xFF 0x01" << true
                                          << QList<QString>{"*0161255001000000000000000000"};
    QTest::newRow("received frame, 4App off") << kMainFrame << false << QList<QString>{};
    // A send command is not echoed to the code generator even with the switch on; only a received
    // frame produces that write.
    QTest::newRow("send command, 4App on") << "*1968002016003000000000000000" << true << QList<QString>{};
    // The parse ends at the length error, before the point where the code generator would be
    // written.
    QTest::newRow("length error, 4App on") << "0x7B0 " << true << QList<QString>{};
    QTest::newRow("not a command, 4App on") << "0X7B0 8 0x02" << true << QList<QString>{};
}

void TestComposer::codeGenerator()
{
    QFETCH(QString, command);
    QFETCH(bool, app4);
    QFETCH(QList<QString>, code);

    const ParseOutcome outcome = parseCommand(command, app4);
    QCOMPARE(codeGeneratorWrites(outcome.writes), code);
    // The equality check above has already shown that the list holds a code write, so calling
    // last() on the writes is valid inside this branch.
    if (!code.isEmpty()) {
        // The code generator gets the send command of the fields just written.
        QCOMPARE(outcome.writes.last().field, ComposerField::CodeGenerator);
        // Starting from the start-up texts is enough, because a received frame writes the
        // identifier and the eight bytes, which make up the send command.
        ComposerTexts texts;
        applyWrites(texts, outcome.writes);
        QCOMPARE(sendCommandText(texts), code.first());
    }
}

void TestComposer::writeOrder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("app4");
    QTest::addColumn<QString>("order");

    const QString bytes = QStringLiteral("b1 b2 b3 b4 b5 b6 b7 b8");
    QTest::newRow("send command") << "*1968002016003000000000000000" << true << "id len " + bytes;
    // The second run over the identifier and bytes is the zero padding, which follows the plain
    // numbers of the first run. The length and hidden text are written once and not padded.
    QTest::newRow("received frame") << kMainFrame << false << "id len full " + bytes + " id " + bytes;
    QTest::newRow("received frame, 4App") << kMainFrame << true << "id len full " + bytes + " id " + bytes + " code";
    // An error in the length ends the list after the hidden text, so neither the bytes nor the
    // padding pass appear.
    QTest::newRow("length error") << "0x7B0 " << true << "id len full";
    QTest::newRow("not a command") << " 0x7B0" << true << "";
}

void TestComposer::writeOrder()
{
    QFETCH(QString, command);
    QFETCH(bool, app4);
    QFETCH(QString, order);

    QCOMPARE(fieldOrder(parseCommand(command, app4).writes), order);
}

void TestComposer::receivedFrameRoundTrip_data()
{
    QTest::addColumn<QString>("frame");

    QTest::newRow("eight bytes") << kMainFrame;
    QTest::newRow("two bytes") << "0x0A1 2 0xFF 0x01";
    QTest::newRow("no bytes") << "0x7FF 0";
    // The widest values, 4095 and 255, exactly fill four and three places, so the fixed-width send
    // command can be cut up again without loss.
    QTest::newRow("largest values") << "0xFFF 8 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF";
}

void TestComposer::receivedFrameRoundTrip()
{
    QFETCH(QString, frame);

    // A received frame turned into a send command and parsed back gives the
    // same fields, with length 8.
    ComposerTexts received;
    applyWrites(received, parseCommand(frame, false).writes);
    const ParseOutcome again = parseCommand(sendCommandText(received), false);
    QVERIFY(again.error.isEmpty());

    // Starting from the received texts leaves the length as the one field expected to differ: a
    // frame of two bytes comes back with length 8.
    ComposerTexts sent = received;
    applyWrites(sent, again.writes);
    QCOMPARE(sent.idmsg, received.idmsg);
    QCOMPARE(sent.hexmsg, received.hexmsg);
    QCOMPARE(sent.lenbytes, QStringLiteral("8"));
}

void TestComposer::parseTracksCell_data()
{
    QTest::addColumn<Fields>("before");
    QTest::addColumn<int>("previousCell");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("cell");

    // The three-digit bytes and four-digit identifier need no padding, so the plain write and the
    // padded write are the same text. Only byte 3 differs from the frame below: 100 against 0x65 =
    // 101.
    const Fields wide = fields("1968 8 255 200 100 150 160 170 180 190", "");
    const QString wideFrame = QStringLiteral("0x7B0 8 0xFF 0xC8 0x65 0x96 0xA0 0xAA 0xB4 0xBE");

    QTest::newRow("send command changes byte 3 only")
        << fields("1968 8 002 016 003 000 000 000 000 000", "") << 0 << "*1968002016004000000000000000" << 3;
    QTest::newRow("received frame changes byte 3 only") << wide << 0 << wideFrame << 3;
    QTest::newRow("nothing changes") << fields("1968 8 002 016 003 000 000 000 000 000", "") << 5
                                     << "*1968002016003000000000000000" << 5;
    // The length goes from 2 to 8, but it is not a tracked field, so the previous cell 6 stays.
    QTest::newRow("only the length changes") << fields("1968 2 255 200 101 150 160 170 180 190", "") << 6
                                             << wideFrame << 6;
    // The bytes after the third go from 000 to 0 and back to 000. Both steps count as changes, so
    // the last one, the padding of byte 8, decides the cell.
    QTest::newRow("short byte written then padded back") << initialFields() << 0 << kMainFrame << 8;
    // Writing 7 over 7 is no change, but padding it to 0007 is, and nothing after it changes, so
    // the cell moves to the identifier.
    QTest::newRow("padding a short identifier")
        << fields("7 8 255 200 101 150 160 170 180 190", "") << 5
        << "0x007 8 0xFF 0xC8 0x65 0x96 0xA0 0xAA 0xB4 0xBE" << 0;
    QTest::newRow("padding a short byte")
        << fields("1968 8 255 200 101 150 0 170 180 190", "") << 2
        << "0x7B0 8 0xFF 0xC8 0x65 0x96 0x00 0xAA 0xB4 0xBE" << 5;
    // The identifier changes from 0000 to 123 before the length B fails. No byte is written after
    // that, so the identifier stays the last change.
    QTest::newRow("length error after a new identifier") << initialFields() << 4 << "0x7B" << 0;
    QTest::newRow("not a command") << initialFields() << 4 << "0X7B0 8 0x01" << 4;
}

void TestComposer::parseTracksCell()
{
    QFETCH(Fields, before);
    QFETCH(int, previousCell);
    QFETCH(QString, command);
    QFETCH(int, cell);

    // With 4App on, the write list may end in a code generator text, which must not affect the
    // cell.
    const ParseOutcome outcome = parseCommand(command, true);
    QCOMPARE(trackedCell(textsOf(before), outcome.writes, previousCell), cell);
}

void TestComposer::trackedCellRules_data()
{
    QTest::addColumn<FieldWrites>("writes");
    QTest::addColumn<int>("cell");

    // Over the start-up texts, previous cell 4.
    QTest::newRow("no writes") << FieldWrites{} << 4;
    // The start-up text of this byte is already 000, so the write is not a change and the cell
    // stays at 4.
    QTest::newRow("same text again") << FieldWrites{{ComposerField::Hex1, "000"}} << 4;
    QTest::newRow("untracked fields") << FieldWrites{{ComposerField::LenBytes, "3"},
                                                    {ComposerField::FullHexMsg, "x"},
                                                    {ComposerField::CodeGenerator, "*"}}
                                      << 4;
    QTest::newRow("identifier") << FieldWrites{{ComposerField::IdMsg, "1"}} << 0;
    QTest::newRow("last change wins") << FieldWrites{{ComposerField::Hex7, "1"}, {ComposerField::Hex2, "1"}} << 2;
    QTest::newRow("change then no change") << FieldWrites{{ComposerField::Hex7, "1"}, {ComposerField::Hex2, "000"}}
                                           << 7;
    // Each write is compared with the text left by the one before it, not with the starting text,
    // so going back to 000 is a change as well.
    QTest::newRow("changed and changed back") << FieldWrites{{ComposerField::Hex6, "6"}, {ComposerField::Hex6, "000"}}
                                              << 6;
    // The third write repeats the 9 that the first one left, so it changes nothing and byte 8
    // keeps the cell.
    QTest::newRow("rewrite of a just-written text")
        << FieldWrites{{ComposerField::Hex3, "9"}, {ComposerField::Hex8, "8"}, {ComposerField::Hex3, "9"}} << 8;
}

void TestComposer::trackedCellRules()
{
    QFETCH(FieldWrites, writes);
    QFETCH(int, cell);

    QCOMPARE(trackedCell(ComposerTexts(), writes, 4), cell);
}

void TestComposer::sweep_data()
{
    QTest::addColumn<Fields>("before");
    QTest::addColumn<int>("cell");
    QTest::addColumn<Fields>("after");
    QTest::addColumn<int>("trackedCell");
    QTest::addColumn<QString>("error");

    const Fields initial = initialFields();
    const QString none;
    // A tick does not write the hidden text, so one fixed value serves for both the before and
    // after rows.
    auto row = [](const QString& composerRow) { return fields(composerRow, "0x00"); };

    // 009 is read as decimal 9, stepped to 10 and then padded to 010.
    QTest::newRow("byte carries into the tens") << row("1968 8 002 009 003 000 000 000 000 000") << 2
                                                << row("1968 8 002 010 003 000 000 000 000 000") << 2 << none;
    QTest::newRow("byte counts on") << row("1968 8 002 010 003 000 000 000 000 000") << 2
                                    << row("1968 8 002 011 003 000 000 000 000 000") << 2 << none;
    // Byte 2 is stepped first, then the padding turns 7 into 007 in byte 5. That is the later
    // change, so the tracked cell is 5 although cell 2 was swept.
    QTest::newRow("padding a short byte moves the cell") << row("1968 8 002 010 003 000 7 000 000 000") << 2
                                                         << row("1968 8 002 011 003 000 007 000 000 000") << 5
                                                         << none;
    QTest::newRow("identifier") << row("0161 8 000 000 000 000 000 000 000 000") << 0
                                << row("0162 8 000 000 000 000 000 000 000 000") << 0 << none;
    QTest::newRow("identifier written short, padded") << row("7 8 000 000 000 000 000 000 000 000") << 0
                                                      << row("0008 8 000 000 000 000 000 000 000 000") << 0
                                                      << none;
    // Nothing wraps at 255: the value counts on to 256.
    QTest::newRow("byte past its width") << row("0000 8 255 000 000 000 000 000 000 000") << 1
                                         << row("0000 8 256 000 000 000 000 000 000 000") << 1 << none;
    QTest::newRow("identifier past its width") << row("9999 8 000 000 000 000 000 000 000 000") << 0
                                               << row("10000 8 000 000 000 000 000 000 000 000") << 0 << none;
    QTest::newRow("last byte") << initial << 8 << row("0000 0 000 000 000 000 000 000 000 001") << 8 << none;
    // -1 steps to 0, which is then padded to 000.
    QTest::newRow("negative byte") << row("0000 8 -1 000 000 000 000 000 000 000") << 1
                                   << row("0000 8 000 000 000 000 000 000 000 000") << 1 << none;
    // The text is read as a 32-bit integer, but the step yields 2147483648 rather than wrapping
    // negative. The next tick would fail to read that text, as a row further down shows.
    QTest::newRow("top of the 32-bit range grows")
        << row("2147483647 8 000 000 000 000 000 000 000 000") << 0
        << row("2147483648 8 000 000 000 000 000 000 000 000") << 0 << none;

    // A failed tick writes nothing, so every field and the cell stay.
    QTest::newRow("empty identifier") << row(" 8 000 000 000 000 000 000 000 000") << 0
                                      << row(" 8 000 000 000 000 000 000 000 000") << 3
                                      << QStringLiteral("\"\" is an invalid integer");
    QTest::newRow("non-number byte") << row("0000 8 000 000 000 000 000 000 000 *12") << 8
                                     << row("0000 8 000 000 000 000 000 000 000 *12") << 3
                                     << QStringLiteral("\"*12\" is an invalid integer");
    QTest::newRow("hex byte") << row("0000 8 00A 000 000 000 000 000 000 000") << 1
                              << row("0000 8 00A 000 000 000 000 000 000 000") << 3
                              << QStringLiteral("\"00A\" is an invalid integer");
    QTest::newRow("past the 32-bit range") << row("2147483648 8 000 000 000 000 000 000 000 000") << 0
                                           << row("2147483648 8 000 000 000 000 000 000 000 000") << 3
                                           << QStringLiteral("\"2147483648\" is an invalid integer");
    // Only the swept field is converted to a number. The abc in byte 2 just passes through the
    // padding, which leaves it alone at three characters.
    QTest::newRow("other field not a number is no error")
        << row("0000 8 000 abc 000 000 000 000 000 000") << 1 << row("0000 8 001 abc 000 000 000 000 000 000") << 1
        << none;
    // A cell outside 0 to 8 gives neither writes nor an error. The expected 3 is the previous cell
    // that the test passes in.
    QTest::newRow("cell past the last byte") << initial << 9 << initial << 3 << none;
    QTest::newRow("negative cell") << initial << -1 << initial << 3 << none;
}

void TestComposer::sweep()
{
    QFETCH(Fields, before);
    QFETCH(int, cell);
    QFETCH(Fields, after);
    // This local hides the function of the same name, so the final check calls it as
    // ::trackedCell.
    QFETCH(int, trackedCell);
    QFETCH(QString, error);

    const ComposerTexts texts = textsOf(before);
    const SweepOutcome outcome = sweepStep(texts, cell);
    QCOMPARE(outcome.error, error);
    // Cases that must write nothing are split off first; the other branch calls first() and needs
    // a list that is not empty.
    if (!error.isEmpty() || cell < 0 || cell > 8) {
        QCOMPARE(describe(outcome.writes), QString());
    } else {
        // The stepped field first, then the zero fill of every field.
        QCOMPARE(fieldOrder(outcome.writes).section(u' ', 1),
                 QStringLiteral("id b1 b2 b3 b4 b5 b6 b7 b8"));
        QCOMPARE(cellOf(outcome.writes.first().field), cell);
    }

    ComposerTexts result = texts;
    applyWrites(result, outcome.writes);
    QCOMPARE(fieldsOf(result), after);
    // Previous cell 3, so a tick that changes nothing shows it unchanged.
    QCOMPARE(::trackedCell(texts, outcome.writes, 3), trackedCell);
}

void TestComposer::sweepCountsOn()
{
    // Each tick reads what the previous one wrote.
    ComposerTexts texts;
    // The array counts from 0 and cells count from 1 for the bytes, so index 1 is cell 2, the one
    // swept below.
    texts.hexmsg[1] = QStringLiteral("009");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        const SweepOutcome outcome = sweepStep(texts, 2);
        QVERIFY(outcome.error.isEmpty());
        applyWrites(texts, outcome.writes);
        seen << texts.hexmsg[1];
    }
    // The extra parentheses keep the commas in the braces from being read as further macro
    // arguments.
    QCOMPARE(seen, (QStringList{"010", "011", "012"}));
}

void TestComposer::rowTexts_data()
{
    QTest::addColumn<Fields>("texts");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("sendCommand");

    QTest::newRow("start-up texts") << initialFields() << "0000 0 000 000 000 000 000 000 000 000"
                                    << "*0000000000000000000000000000";
    // The line includes the length 8, while the send command leaves it out and goes straight from
    // the identifier to the bytes.
    QTest::newRow("composed frame") << fields("1968 8 002 016 003 000 000 000 000 000", "0x02")
                                    << "1968 8 002 016 003 000 000 000 000 000" << "*1968002016003000000000000000";
    // Neither function pads or trims. Empty texts show as double spaces in the line and vanish
    // from the send command, so its groups no longer sit at fixed places.
    QTest::newRow("texts as they stand")
        << Fields{"7", "", "1", "", "abc", " 2", "000", "000", "000", "1234", "0x00"}
        << "7  1  abc  2 000 000 000 1234" << "*71abc 20000000001234";
}

void TestComposer::rowTexts()
{
    QFETCH(Fields, texts);
    QFETCH(QString, line);
    QFETCH(QString, sendCommand);

    QCOMPARE(composerLine(textsOf(texts)), line);
    QCOMPARE(sendCommandText(textsOf(texts)), sendCommand);
}

// Runs the tests with a core application only, so no display is needed. The moc output is included
// afterwards because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestComposer)
#include "tst_composer.moc"
