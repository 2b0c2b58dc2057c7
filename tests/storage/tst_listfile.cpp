/*
 * Checks how a list file's bytes become lines plus a TextEncoding, and how these two become bytes
 * again. The encoding found on reading is handed back to the writer, so a file can be saved in the
 * form it had; the round trip demands identical bytes for all four encodings it lists. The
 * remaining tests use real files: one saves and loads, the other puts pipes, devices, folders and
 * links at the path and compares the whole error text. A watchdog guards that last test, as
 * opening a pipe can block.
 */
#include "listfile.h"
#include "../support/hostileentry.h"
#include "../support/watchdog.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

// Lets the enum travel through QtTest's data tables, in addColumn and QFETCH. The macro
// specialises a template, so it stands at global scope and before the first use.
Q_DECLARE_METATYPE(TextEncoding)

class TestListFile : public QObject
{
    Q_OBJECT

private slots:
    void reader_data();
    void reader();
    void writer_data();
    void writer();
    void roundTrip_data();
    void roundTrip();
    void saveAndLoad();
    void loadErrors_data();
    void loadErrors();
};

void TestListFile::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<TextEncoding>("encoding");
    const auto plain = TextEncoding::Plain;

    // A break ends a line rather than starting the next, so the final one adds no empty entry and
    // this file reads the same as the one without it.
    QTest::newRow("CR LF, final break") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"} << plain;
    QTest::newRow("CR LF, no final break") << QByteArray("a\r\nb") << QStringList{"a", "b"} << plain;
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"} << plain;
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"} << plain;
    QTest::newRow("mixed") << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"} << plain;
    // Only CR followed by LF is joined into one break; in the reverse order each counts, which
    // leaves an empty line between a and b.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"} << plain;
    QTest::newRow("empty middle line") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"} << plain;
    QTest::newRow("empty first line") << QByteArray("\nb") << QStringList{"", "b"} << plain;
    QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""} << plain;
    // The first break ends a, the second ends an empty line. Unlike in the grid format, empty
    // lines are entries and must not be dropped.
    QTest::newRow("two trailing breaks") << QByteArray("a\n\n") << QStringList{"a", ""} << plain;
    // No bytes means no lines, while a file with just one break holds one empty line.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << plain;
    QTest::newRow("spaces kept") << QByteArray(" a b \r\n") << QStringList{" a b "} << plain;
    QTest::newRow("UTF-8 without BOM")
        << QByteArray("\xC3\x84\r\n\xE2\x82\xAC") << QStringList{QStringLiteral(u"Ä"), QStringLiteral(u"€")} << plain;
    // The literal is split after the mark because the 0 of 0x281 would otherwise be read as part
    // of the hex escape.
    QTest::newRow("UTF-8 BOM")
        << QByteArray("\xEF\xBB\xBF" "0x281\r\n\xC3\x84\r\n")
        << QStringList{"0x281", QStringLiteral(u"Ä")} << TextEncoding::Utf8Bom;
    QTest::newRow("U+FEFF starting a later line is text")
        << QByteArray("a\r\n\xEF\xBB\xBF" "b") << QStringList{"a", QStringLiteral(u"\uFEFFb")} << plain;
    QTest::newRow("U+FEFF after the BOM is text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "x") << QStringList{QStringLiteral(u"\uFEFFx")}
        << TextEncoding::Utf8Bom;
    QTest::newRow("UTF-8 BOM only") << QByteArray("\xEF\xBB\xBF") << QStringList{} << TextEncoding::Utf8Bom;
    // The length is given because of the NUL bytes: 2 for the mark and 2 for each of the six units
    // a, CR, LF, Ä, € and CR, 14 in all. The lone CR at the end is a break here too.
    QTest::newRow("UTF-16 LE BOM")
        << QByteArray("\xFF\xFE" "a\0\r\0\n\0\xC4\0\xAC\x20\r\0", 14)
        << QStringList{"a", QStringLiteral(u"Ä€")} << TextEncoding::Utf16LeBom;
    QTest::newRow("UTF-16 BE BOM")
        << QByteArray("\xFE\xFF" "\0a\0\n\0\xC4\x20\xAC", 10)
        << QStringList{"a", QStringLiteral(u"Ä€")} << TextEncoding::Utf16BeBom;
    // The fifth byte has no partner to form a unit. It is kept as the character with its own
    // value, here b, instead of being lost.
    QTest::newRow("UTF-16 LE odd last byte kept")
        << QByteArray("\xFF\xFE" "a\0" "b", 5)
        << QStringList{QStringLiteral(u"ab")} << TextEncoding::Utf16LeBom;
    QTest::newRow("NUL bytes kept")
        << QByteArray("a\0b\r\n\0\r\n", 8)
        << QStringList{QString::fromLatin1("a\0b", 3), QString(QChar(u'\0'))} << plain;
    // One invalid sequence switches the whole file to Latin-1, not just its line: C3 84 in the
    // last line would be Ä in UTF-8 but becomes two characters. The encoding is still reported as
    // Plain.
    QTest::newRow("invalid UTF-8 read as Latin-1")
        << QByteArray("ok\r\n\xFF\xFE\x80x\r\n\xC3\x84")
        << QStringList{"ok", QString::fromLatin1("\xFF\xFE\x80x"), QString::fromLatin1("\xC3\x84")} << plain;
    QTest::newRow("truncated UTF-8 sequence read as Latin-1")
        << QByteArray("a\xE2\x82") << QStringList{QString::fromLatin1("a\xE2\x82")} << plain;
    // All byte values but CR and LF, which would split the line. The lone 0x80 after 0x7F is not
    // valid UTF-8, so the Latin-1 reading applies and byte b must come out as the character with
    // code b.
    QTest::newRow("every byte value survives") << [] {
        QByteArray all;
        for (int b = 0; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                all.append(char(b));
        }
        return all;
    }() << [] {
        QString all;
        for (int b = 0; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                all.append(QChar(char16_t(b)));
        }
        return QStringList{all};
    }() << plain;
}

void TestListFile::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(TextEncoding, encoding);

    const ListFileData data = parseListFile(bytes);
    QCOMPARE(data.lines, lines);
    QCOMPARE(data.encoding, encoding);
}

void TestListFile::writer_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("CR LF after every line") << QStringList{"a", "b"} << TextEncoding::Plain
                                            << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty entries") << QStringList{"", "x", ""} << TextEncoding::Plain
                                   << QByteArray("\r\nx\r\n\r\n");
    QTest::newRow("empty list gives zero bytes") << QStringList{} << TextEncoding::Plain << QByteArray();
    // The mark is left out as well when there are no entries, so the encoding of an emptied list
    // is not kept in the file.
    QTest::newRow("empty list with BOM encoding gives zero bytes")
        << QStringList{} << TextEncoding::Utf16LeBom << QByteArray();
    QTest::newRow("plain is UTF-8 without BOM") << QStringList{QStringLiteral(u"Ä")} << TextEncoding::Plain
                                                << QByteArray("\xC3\x84\r\n");
    QTest::newRow("UTF-8 BOM kept") << QStringList{QStringLiteral(u"Ä")} << TextEncoding::Utf8Bom
                                    << QByteArray("\xEF\xBB\xBF\xC3\x84\r\n");
    // 2 bytes for the mark and 2 for each of a, €, CR and LF make 10; the line break is encoded in
    // UTF-16 like the text.
    QTest::newRow("UTF-16 LE BOM kept") << QStringList{QStringLiteral(u"a€")} << TextEncoding::Utf16LeBom
                                        << QByteArray("\xFF\xFE" "a\0\xAC\x20\r\0\n\0", 10);
    QTest::newRow("UTF-16 BE BOM kept") << QStringList{QStringLiteral(u"a€")} << TextEncoding::Utf16BeBom
                                        << QByteArray("\xFE\xFF" "\0a\x20\xAC\0\r\0\n", 10);
}

void TestListFile::writer()
{
    QFETCH(QStringList, lines);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, expected);
    QCOMPARE(serializeListFile(lines, encoding), expected);
}

void TestListFile::roundTrip_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("plain") << TextEncoding::Plain;
    QTest::newRow("UTF-8 BOM") << TextEncoding::Utf8Bom;
    QTest::newRow("UTF-16 LE BOM") << TextEncoding::Utf16LeBom;
    QTest::newRow("UTF-16 BE BOM") << TextEncoding::Utf16BeBom;
}

void TestListFile::roundTrip()
{
    QFETCH(TextEncoding, encoding);
    // Non-BMP character checks surrogate pairs; NUL and empty entries must survive too.
    const QStringList lines{"0x7B0 8 0x02 0x10", "", QStringLiteral(u"Grüße € \U0001F600"),
                            QString::fromLatin1("n\0ul", 4), "last"};

    const QByteArray bytes = serializeListFile(lines, encoding);
    const ListFileData data = parseListFile(bytes);
    QCOMPARE(data.lines, lines);
    QCOMPARE(data.encoding, encoding);
    // Writing what was read must give the same bytes again, which also proves that the reported
    // encoding is enough to restore the mark and the byte order.
    QCOMPARE(serializeListFile(data.lines, data.encoding), bytes);
}

void TestListFile::saveAndLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("list.ids");
    const QStringList lines{"0x281", "0x7B0 8 0x02"};

    saveListFile(path, lines, TextEncoding::Utf16BeBom);
    const ListFileData data = loadListFile(path);
    QCOMPARE(data.lines, lines);
    QCOMPARE(data.encoding, TextEncoding::Utf16BeBom);

    // Saving an empty list over the earlier file must leave nothing of the old content behind,
    // hence the check for size 0.
    saveListFile(path, {}, TextEncoding::Plain);
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(loadListFile(path).lines, QStringList{});
}

void TestListFile::loadErrors_data()
{
    QTest::addColumn<QString>("kind");  // at the name, see makeHostileEntry; "none": nothing
    QTest::addColumn<QString>("error"); // the end of the error text; empty: read
    // The system's own text is asked for because its wording depends on platform and locale.
    QTest::newRow("missing") << "none" << QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("FIFO") << "fifo" << "it is a FIFO, not a regular file";
    QTest::newRow("link to a FIFO") << "fifo link" << "it is a FIFO, not a regular file";
    // Links are followed here and the target is judged, so the message speaks of a device, not of
    // a link. The settings files are stricter and refuse the link itself.
    QTest::newRow("link to /dev/zero") << "zero link" << "it is a device, not a regular file";
    QTest::newRow("folder") << "folder" << "it is a folder, not a regular file";
    // Picked in the open dialog: the user chose the link.
    QTest::newRow("link to a file") << "outside link" << "";
}

void TestListFile::loadErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString path = dir.filePath("list.ids");
    // For "none" nothing is created, so the path stays free and the load meets a missing file.
    if (kind != QLatin1String("none"))
        QVERIFY(makeHostileEntry(kind, path, outside.path()));
    // An open that waits for a FIFO's writer would never return.
    const Watchdog watchdog(QTest::currentDataTag());
    // Both outcomes are checked against the same row: a successful read must belong to a row with
    // an empty error, and an exception must carry exactly the expected text. An unexpected
    // exception in the "link to a file" row fails too, as its text can't end with an empty reason.
    try {
        QCOMPARE(loadListFile(path).lines, QStringList{"outside"});
        QVERIFY2(error.isEmpty(), "read");
    } catch (const std::runtime_error& e) {
        // Passing both values to one arg() call fills them in a single pass, so a percent sign in
        // the path is not taken for a placeholder.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unable to open file \"%1\": %2").arg(path, error));
    }
    // Missing folders are not created on saving; the call has to throw. This does not depend on
    // the row and simply runs along with each.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             saveListFile(dir.filePath("no/such/folder.ids"), {"a"}, TextEncoding::Plain));
}

// Nothing here needs a window, so a QCoreApplication will do.
QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
