/*
 * Feeds byte chunks to a LineSplitter and checks which lines come out and which bytes stay
 * buffered. A line ends only at CR directly followed by LF, even when the two arrive in different
 * chunks; either one alone is ordinary data. The table rows give the chunks, the expected lines
 * and the rest, and splits() runs each row through two splitters, one only counting and one
 * drained as it goes. Two further tests cover a very long line built from small pieces and many
 * short lines taken in turn.
 */
#include "linesplitter.h"

#include <QTest>

#include <algorithm>

class TestLineSplitter : public QObject
{
    Q_OBJECT
private slots:
    void splits_data();
    void splits();
    void longLineInSmallPieces();
    void dataStaysAfterManyLines();
};

using Chunks = QList<QByteArray>;
using Lines = QList<QByteArray>;

void TestLineSplitter::splits_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("no line end yet") << Chunks{"0x281 8 0x01"} << Lines{} << QByteArray("0x281 8 0x01");
    QTest::newRow("line completed later")
        << Chunks{"0x281 8 0x01", " 0x02\r\n"} << Lines{"0x281 8 0x01 0x02"} << QByteArray();
    QTest::newRow("two lines in one burst") << Chunks{"A\r\nB\r\n"} << Lines{"A", "B"} << QByteArray();
    QTest::newRow("lone CR ends nothing") << Chunks{"A\rB\r\n"} << Lines{"A\rB"} << QByteArray();
    QTest::newRow("lone LF ends nothing") << Chunks{"A\nB\r\n"} << Lines{"A\nB"} << QByteArray();
    QTest::newRow("LF CR is no line end") << Chunks{"A\n\rB"} << Lines{} << QByteArray("A\n\rB");
    QTest::newRow("CR split from its LF") << Chunks{"A\r", "\nB"} << Lines{"A"} << QByteArray("B");
    QTest::newRow("CR CR LF keeps the first CR") << Chunks{"A\r\r\n"} << Lines{"A\r"} << QByteArray();
    QTest::newRow("empty line") << Chunks{"\r\n", "A\r\n"} << Lines{"", "A"} << QByteArray();
    // The length 3 is passed because the data starts with NUL; without it the byte array would end
    // there and be empty.
    QTest::newRow("binary bytes and NUL")
        << Chunks{QByteArray("\x00\xff\x01", 3) + "\r\n"} << Lines{QByteArray("\x00\xff\x01", 3)} << QByteArray();
    // Only the last CR and the first LF form a line end. That leaves 499 CRs as the first line,
    // and the other 499 LFs go in front of X in the second.
    QTest::newRow("storm of lone CRs and LFs before a line")
        << Chunks{QByteArray(500, '\r'), QByteArray(500, '\n'), "X\r\n"}
        << Lines{QByteArray(499, '\r'), QByteArray(499, '\n') + "X"} << QByteArray();
    QTest::newRow("partial bytes after a line") << Chunks{"A\r\nB"} << Lines{"A"} << QByteArray("B");
}

void TestLineSplitter::splits()
{
    QFETCH(Chunks, chunks);
    QFETCH(Lines, lines);
    QFETCH(QByteArray, rest);

    // The lines waiting before any is taken: the non-empty ones count.
    LineSplitter waiting;
    for (const QByteArray& chunk : chunks)
        waiting.append(chunk);
    // countLines() leaves out empty lines although takeLine() still returns them: the "empty line"
    // row counts 1 here but yields two lines below.
    QCOMPARE(waiting.countLines(), qsizetype(std::count_if(lines.begin(), lines.end(),
                                                          [](const QByteArray& line) { return !line.isEmpty(); })));

    LineSplitter splitter;
    Lines got;
    for (const QByteArray& chunk : chunks) {
        splitter.append(chunk);
        // Draining after every chunk makes an unfinished tail wait in the buffer across append()
        // calls.
        while (splitter.hasLine())
            got << splitter.takeLine();
    }
    QCOMPARE(got, lines);
    QCOMPARE(splitter.bufferedBytes(), rest.size());
    QVERIFY(!splitter.hasLine());
    // With no complete line, takeLine() returns an empty array and must leave the partial bytes
    // alone; the last check takes them.
    QCOMPARE(splitter.takeLine(), QByteArray());
    // What stayed buffered is the start of the next line.
    splitter.append("\r\n");
    QVERIFY(splitter.hasLine());
    QCOMPARE(splitter.takeLine(), rest);
}

void TestLineSplitter::longLineInSmallPieces()
{
    LineSplitter splitter;
    const QByteArray piece(1000, 'x');
    for (int i = 0; i < 1024; ++i) {
        splitter.append(piece);
        QVERIFY(!splitter.hasLine());
    }
    splitter.append("\r");
    QVERIFY(!splitter.hasLine());
    // The LF completes the CR sent before it, and the 4 bytes of "next" stay behind as the start
    // of another line.
    splitter.append("\nnext");
    QVERIFY(splitter.hasLine());
    QCOMPARE(splitter.takeLine().size(), 1024 * 1000);
    QCOMPARE(splitter.bufferedBytes(), 4);
}

void TestLineSplitter::dataStaysAfterManyLines()
{
    // Consumed bytes are dropped as lines are taken; nothing unread may go
    // with them.
    LineSplitter splitter;
    int taken = 0;
    for (int i = 0; i < 10000; ++i) {
        // The trailing "0x4" is completed by the next append to "0x456 0 ", so each round gives
        // two lines, 20000 in all.
        splitter.append("0x123 1 0x" + QByteArray::number(i % 256, 16) + "\r\n0x4");
        splitter.append("56 0 \r\n");
        while (splitter.hasLine()) {
            const QByteArray line = splitter.takeLine();
            QVERIFY(line.startsWith("0x123") || line == "0x456 0 ");
            ++taken;
        }
    }
    QCOMPARE(taken, 20000);
    QVERIFY(splitter.isEmpty());
}

QTEST_GUILESS_MAIN(TestLineSplitter)
#include "tst_linesplitter.moc"
