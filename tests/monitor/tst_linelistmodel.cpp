/*
 * Checks LineListModel, a list of text lines with case-insensitive look-up and an optional sorted
 * mode, by its rows, signals, roles and persistent indexes. Table tests give hand-worked rows; the
 * random test runs the same operations on the model and on ReferenceList, a plain list that scans
 * and sorts with the standard algorithms, and compares the two. Two rules recur: of several equal
 * texts the first row is found, and in sorted mode a new line goes behind its equals. Lines enter
 * as QString or as Latin-1 bytes, and both ways must give the same answers.
 */
#include "linelistmodel.h"
#include "shownprefix.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Case folding here maps one character to one, so texts such as "ß" and "ss" are not equal.
bool sameText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Characters below 0x100 fit one byte each. Other texts must not go through toLatin1(), which
// would lose characters and make the byte overloads see a different line.
bool isLatin1(const QString& s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

// The obvious implementation the model must agree with.
struct ReferenceList
{
    // While sorted is true these must be in before() order, because append() finds its place by
    // binary search. Whoever assigns rows directly has to call setSorted() afterwards.
    QStringList rows;
    bool sorted = false;

    // Strictly less: of two equal texts neither comes before the other, which is what lets
    // upper_bound and stable_sort keep their order of arrival.
    static bool before(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

    int append(const QString& text)
    {
        // upper_bound gives the first row that sorts after the text, so a new line follows its
        // equals: in a, A, b another "a" goes to row 2.
        const int row = sorted ? int(std::upper_bound(rows.cbegin(), rows.cend(), text, before) - rows.cbegin())
                               : int(rows.size());
        rows.insert(row, text);
        return row;
    }
    int indexOf(const QString& text) const
    {
        for (int row = 0; row < rows.size(); ++row)
            if (sameText(rows[row], text))
                return row;
        return -1;
    }
    // Switching off leaves the rows as they stand; it just sends later appends to the end.
    void setSorted(bool on)
    {
        sorted = on;
        if (on)
            std::stable_sort(rows.begin(), rows.end(), before);
    }
};

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TestLineListModel : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void caseInsensitiveLookup_data();
    void caseInsensitiveLookup();
    void latin1PathMatchesQString_data();
    void latin1PathMatchesQString();
    void duplicates_data();
    void duplicates();
    void removeAt_data();
    void removeAt();
    void clearAndSetLines_data();
    void clearAndSetLines();
    void removeRuns_data();
    void removeRuns();
    void largeList();
    void modelContract();
    void displayRoleShowsABoundedPrefix_data();
    void displayRoleShowsABoundedPrefix();
    void persistentIndexFollowsSort_data();
    void persistentIndexFollowsSort();
    void matchesReference_data();
    void matchesReference();
};

// steps: "+text" appends (its row is checked in order against rows),
// "S" switches sorted mode on, "s" off.
void TestLineListModel::placement_data()
{
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("expected");

    const QStringList ids{"0x3A0", "0x100", "0x2F1"};
    QTest::newRow("unsorted appends go to the end")
        << ids << QStringList{"+0x050"} << QList<int>{3} << QStringList{"0x3A0", "0x100", "0x2F1", "0x050"};
    QTest::newRow("sort on orders, a later one goes between")
        << ids << QStringList{"S", "+0x200"} << QList<int>{1} << QStringList{"0x100", "0x200", "0x2F1", "0x3A0"};
    // Sorted, the rows are 0x100, 0x2F1, 0x3A0, so 0x200 goes to row 1. With sorting off again the
    // four rows stay, and 0x050 lands at row 4 although it would sort first.
    QTest::newRow("sort off keeps the order, a later one goes to the end")
        << ids << QStringList{"S", "+0x200", "s", "+0x050"} << QList<int>{1, 4}
        << QStringList{"0x100", "0x200", "0x2F1", "0x3A0", "0x050"};
    // Sorting gives Alpha, ALPHA, alpha, beta. Then aLPHA follows its three equals at row 3, and
    // BETA follows beta at row 5.
    QTest::newRow("letter case is ignored, equal keys keep arrival order")
        << QStringList{"beta", "Alpha", "ALPHA", "alpha"} << QStringList{"S", "+aLPHA", "+BETA"} << QList<int>{3, 5}
        << QStringList{"Alpha", "ALPHA", "alpha", "aLPHA", "beta", "BETA"};
    // "b" takes row 0, "a" pushes in before it at 0, "c" goes to the end at 2, and "A" lands
    // behind "a" at 1.
    QTest::newRow("empty sorted list") << QStringList{} << QStringList{"S", "+b", "+a", "+c", "+A"}
                                       << QList<int>{0, 0, 2, 1} << QStringList{"a", "A", "b", "c"};
    // Folded, "Ä" is U+00E4 and lies beyond "z", so it follows "Zebra"; no language's alphabet is
    // applied.
    QTest::newRow("code point order of folded characters")
        << QStringList{u("Äpfel"), "apfel", "Zebra"} << QStringList{"S", u("+äpfel")} << QList<int>{3}
        << QStringList{"apfel", "Zebra", u("Äpfel"), u("äpfel")};
    // The second empty text goes behind the first, to row 1. "A" then goes behind "a" at row 3,
    // ahead of the longer "ab".
    QTest::newRow("empty text and prefixes sort first")
        << QStringList{"ab", "", "a"} << QStringList{"S", "+", "+A"} << QList<int>{1, 3}
        << QStringList{"", "", "a", "A", "ab"};
    // "0x281 8 " is eight characters long, so three of these texts agree up to there and the order
    // has to come from what follows. A line that ends earlier sorts before its own continuation.
    QTest::newRow("texts differing after eight characters")
        << QStringList{"0x281 8 0x02", "0x281 8 0x01", "0x281 1 0x05"} << QStringList{"S", "+0x281 8 0x01 0x00"}
        << QList<int>{2} << QStringList{"0x281 1 0x05", "0x281 8 0x01", "0x281 8 0x01 0x00", "0x281 8 0x02"};
    // U+00B5 folds to U+03BC, which lies above U+00FF. By its own value the micro sign would come
    // first; folded, it shares its letter with the Greek text, and "a" before "b" decides.
    QTest::newRow("micro sign sorts as Greek mu")
        << QStringList{u("\u00b5b"), u("\u00ffa"), u("\u03bca")} << QStringList{"S"} << QList<int>{}
        << QStringList{u("\u00ffa"), u("\u03bca"), u("\u00b5b")};
}

void TestLineListModel::placement()
{
    QFETCH(QStringList, initial);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, expected);

    LineListModel model;
    for (const QString& line : initial)
        model.append(line);
    QList<int> gotRows;
    for (const QString& step : steps) {
        // "S" and "s" add nothing to gotRows, so the expected rows hold one number per "+" step. A
        // bare "+" appends the empty text.
        if (step == "S")
            model.setSorted(true);
        else if (step == "s")
            model.setSorted(false);
        else
            gotRows.append(model.append(step.mid(1)));
    }
    QCOMPARE(gotRows, rows);
    QCOMPARE(model.lines(), expected);
    QCOMPARE(model.count(), expected.size());
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(model.text(row), expected[row]);
}

void TestLineListModel::caseInsensitiveLookup_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("row");

    // Thirty times eight characters and "tail" make 244; the two huge texts run past 100,000. The
    // closing omega keeps the last one out of Latin-1.
    const QString longLine = QString("0x281 8 ").repeated(30) + "tail";
    const QString hugeLatin1 = QString("abcdefghij").repeated(10000) + u("ä");
    const QString hugeUtf16 = QString("abcdefghij").repeated(10000) + u("äω");
    QTest::newRow("hex digits in other case") << QStringList{"0x100", "0x281 8 0x0A 0xff"} << "0X281 8 0x0a 0xFF" << 1;
    QTest::newRow("absent") << QStringList{"0x100", "0x281"} << "0x282" << -1;
    QTest::newRow("longer text is not equal") << QStringList{"ab"} << "abc" << -1;
    QTest::newRow("shorter text is not equal") << QStringList{"abc"} << "ab" << -1;
    QTest::newRow("A umlaut") << QStringList{"x", u("Ä")} << u("ä") << 1;
    // "ß" does not grow into "SS" when folded, so the lengths already differ. The capital "ẞ" of
    // the next row does fold to "ß" and is found.
    QTest::newRow("sharp s is not ss") << QStringList{u("Straße")} << "STRASSE" << -1;
    QTest::newRow("capital sharp s") << QStringList{u("STRAẞE")} << u("straße") << 0;
    // The micro sign U+00B5 and the Greek capital letter both fold to the small Greek mu, so a
    // Latin-1 entry is met by a probe from outside Latin-1.
    QTest::newRow("micro sign and Greek mu") << QStringList{u("5 µs")} << u("5 ΜS") << 0;
    // U+212A folds to a plain "k": even an ASCII entry can be equal to a text that is not Latin-1.
    QTest::newRow("Kelvin sign") << QStringList{"k"} << u("\u212a") << 0;
    QTest::newRow("dotted capital I is not i") << QStringList{"i"} << u("İ") << -1;
    // Each of these two letters takes two UTF-16 code units. The pair has to be folded as one
    // character, since its halves have no letter case of their own.
    QTest::newRow("surrogate pair") << QStringList{u("a𐐀b")} << u("A𐐨B") << 0;
    QTest::newRow("empty entry") << QStringList{"a", ""} << "" << 1;
    QTest::newRow("empty probe, no empty entry") << QStringList{"a"} << "" << -1;
    QTest::newRow("empty list") << QStringList{} << "a" << -1;
    QTest::newRow("joined lines with CR LF") << QStringList{"a\r\nb"} << "A\r\nB" << 0;
    QTest::newRow("long line, case differs at the end") << QStringList{longLine} << longLine.toUpper() << 0;
    QTest::newRow("long line, last character differs") << QStringList{longLine} << longLine.chopped(1) + "X" << -1;
    QTest::newRow("huge Latin-1 line") << QStringList{"a", hugeLatin1} << hugeLatin1.toUpper() << 1;
    QTest::newRow("huge UTF-16 line") << QStringList{"a", hugeUtf16, "b"} << hugeUtf16.toUpper() << 1;
    QTest::newRow("first of several equal rows") << QStringList{"x", "Y", "y", "X"} << "y" << 1;
}

void TestLineListModel::caseInsensitiveLookup()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, probe);
    QFETCH(int, row);

    LineListModel model;
    for (const QString& entry : entries)
        model.append(entry);
    QCOMPARE(model.contains(probe), row >= 0);
    QCOMPARE(model.indexOf(probe), row);
    // A probe that fits into Latin-1 is asked again as bytes and must lead to the same row as the
    // QString did.
    if (isLatin1(probe)) {
        const QByteArray bytes = probe.toLatin1();
        QCOMPARE(model.contains(QLatin1StringView(bytes)), row >= 0);
        QCOMPARE(model.indexOf(QLatin1StringView(bytes)), row);
    }
    // Look-up ignores case, but the texts themselves must come back just as they were entered.
    QCOMPARE(model.lines(), entries);
}

// Every byte in the middle of a line, entered one way and looked up the other.
void TestLineListModel::latin1PathMatchesQString_data()
{
    QTest::addColumn<bool>("entryAsBytes");
    QTest::addColumn<bool>("probeAsBytes");
    QTest::newRow("bytes in, bytes out") << true << true;
    QTest::newRow("bytes in, QString out") << true << false;
    QTest::newRow("QString in, bytes out") << false << true;
    QTest::newRow("QString in, QString out") << false << false;
}

void TestLineListModel::latin1PathMatchesQString()
{
    QFETCH(bool, entryAsBytes);
    QFETCH(bool, probeAsBytes);

    // The tested byte sits between fixed text on both sides. Byte 0 is among them: the view takes
    // its length from the QByteArray, so a null character does not end the line.
    const auto line = [](int byte) {
        QByteArray b("0x281 8 0x01 ");
        b.append(char(byte));
        b.append(" end");
        return b;
    };
    LineListModel model;
    // Every other byte, so that half the probes are absent unless a case pair matches.
    for (int c = 0; c < 256; c += 2) {
        const QByteArray bytes = line(c);
        const int row = entryAsBytes ? model.append(QLatin1StringView(bytes)) : model.append(QString::fromLatin1(bytes));
        QCOMPARE(model.text(row), QString::fromLatin1(bytes));
    }
    for (int c = 0; c < 256; ++c) {
        const QByteArray bytes = line(c);
        const QString text = QString::fromLatin1(bytes);
        // Byte e was entered as row e / 2, and the search stops at the lowest match. Probing "b"
        // (0x62) expects row 33, where "B" (0x42) is, not its own row 49. Letter pairs within
        // Latin-1 lie 0x20 apart, so an odd byte has no partner among the even ones.
        int expected = -1;
        for (int e = 0; e < 256 && expected < 0; e += 2)
            if (sameText(QString::fromLatin1(line(e)), text))
                expected = e / 2;
        const int got = probeAsBytes ? model.indexOf(QLatin1StringView(bytes)) : model.indexOf(text);
        QVERIFY2(got == expected, qPrintable(QString("byte 0x%1: row %2, expected %3").arg(c, 2, 16).arg(got).arg(expected)));
        QCOMPARE(probeAsBytes ? model.contains(QLatin1StringView(bytes)) : model.contains(text), expected >= 0);
    }
    // The micro sign folds outside Latin-1: both forms meet the Greek letters.
    model.append(u("Μ"));
    QVERIFY(model.contains(QLatin1StringView("\xb5")));
    QVERIFY(model.contains(u("µ")));
}

void TestLineListModel::duplicates_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QList<int>>("removals");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QList<int>>("rowsAfter"); // indexOf(probe) after each removal

    const QStringList mixed{"a", "A", "b", "a"};
    // Removing rows 0, 0 and 1 leaves A b a, then b a, then b. So "a" is found at row 0 through
    // its other case, then at row 1, then not at all.
    QTest::newRow("first entry goes first") << mixed << false << QList<int>{0, 0, 1} << "a" << QList<int>{0, 1, -1};
    QTest::newRow("last entry goes first") << mixed << false << QList<int>{3, 0, 0} << "A" << QList<int>{0, 0, -1};
    QTest::newRow("other text goes") << mixed << false << QList<int>{2} << "a" << QList<int>{0};
    // The sorted rows are a, A, a, b. Taking out the middle one of the three equals leaves the
    // first in place; two removals at row 0 then use up the rest.
    QTest::newRow("sorted") << mixed << true << QList<int>{1, 0, 0} << "a" << QList<int>{0, 0, -1};
    // Sixteen characters times 4096 make 65,536. The upper-case copy differs in the letters a to f
    // alone and so counts as an equal text.
    const QString huge = QString("0123456789abcdef").repeated(4096);
    const QStringList hugeTwice{huge, "x", huge.toUpper()};
    QTest::newRow("huge texts, last one goes first") << hugeTwice << false << QList<int>{2, 0} << huge << QList<int>{0, -1};
    QTest::newRow("huge texts, first one goes first") << hugeTwice << false << QList<int>{0, 1} << huge << QList<int>{1, -1};
    // After the third removal "x" and one empty text are left, which is found at row 1. The fourth
    // takes it away, and the last empties the list.
    QTest::newRow("many equal empty texts")
        << QStringList{"", "", "x", "", ""} << false << QList<int>{4, 0, 0, 1, 0} << "" << QList<int>{0, 0, 1, -1, -1};
}

void TestLineListModel::duplicates()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, sorted);
    QFETCH(QList<int>, removals);
    QFETCH(QString, probe);
    QFETCH(QList<int>, rowsAfter);

    LineListModel model;
    // Set before the appends, so the entries are placed as they arrive and not sorted afterwards.
    model.setSorted(sorted);
    for (const QString& entry : entries)
        model.append(entry);
    QVERIFY(model.contains(probe));
    // Copied from the model after it has placed the entries, so the removals name the same rows on
    // both sides in sorted mode too.
    QStringList left = model.lines();
    for (qsizetype i = 0; i < removals.size(); ++i) {
        model.removeAt(removals[i]);
        left.removeAt(removals[i]);
        QCOMPARE(model.indexOf(probe), rowsAfter[i]);
        QCOMPARE(model.contains(probe), rowsAfter[i] >= 0);
    }
    QCOMPARE(model.lines(), left);
    // Space given back is used again and reads back intact.
    QCOMPARE(model.text(model.append(probe)), probe);
    QCOMPARE(model.count(), left.size() + 1);
}

void TestLineListModel::removeAt_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("first") << false << 0 << QStringList{"0x100", "0x2F1"};
    QTest::newRow("middle") << false << 1 << QStringList{"0x3A0", "0x2F1"};
    QTest::newRow("last") << false << 2 << QStringList{"0x3A0", "0x100"};
    QTest::newRow("sorted middle") << true << 1 << QStringList{"0x100", "0x3A0"};
    QTest::newRow("negative row") << false << -1 << QStringList{"0x3A0", "0x100", "0x2F1"};
    QTest::newRow("row past the end") << false << 3 << QStringList{"0x3A0", "0x100", "0x2F1"};
}

void TestLineListModel::removeAt()
{
    QFETCH(bool, sorted);
    QFETCH(int, row);
    QFETCH(QStringList, expected);

    LineListModel model;
    model.setLines({"0x3A0", "0x100", "0x2F1"});
    model.setSorted(sorted);
    // Taken after sorting, so that "row" means the same line here as in the model: sorted row 1 is
    // 0x2F1, while unsorted it is 0x100.
    const QStringList before = model.lines();
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.removeAt(row);
    QCOMPARE(model.lines(), expected);
    const bool inRange = row >= 0 && row < before.size();
    // A row outside the list is ignored without a signal; a view told of a removal that did not
    // happen would lose count of its rows.
    QCOMPARE(removed.size(), inRange ? 1 : 0);
    if (inRange) {
        // rowsRemoved carries the parent, the first and the last row, so argument 1 is the first
        // row removed.
        QCOMPARE(removed.first().at(1).toInt(), row);
        QVERIFY(!model.contains(before[row]));
        QCOMPARE(model.text(model.count()), QString()); // past the end
    }
    for (const QString& line : expected)
        QVERIFY(model.contains(line));
    // Later appends still land right after a removal.
    QCOMPARE(model.append("0x050"), sorted ? 0 : int(expected.size()));
}

void TestLineListModel::clearAndSetLines_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("unsorted keeps the list order")
        << false << QStringList{"b", "", "A", "a"} << QStringList{"b", "", "A", "a"};
    // The mode set before stays in force through setLines(), so the new lines are placed in order
    // with "A" still ahead of "a".
    QTest::newRow("sorted places them, equal ones in list order")
        << true << QStringList{"b", "", "A", "a"} << QStringList{"", "A", "a", "b"};
    QTest::newRow("empty list") << true << QStringList{} << QStringList{};
}

void TestLineListModel::clearAndSetLines()
{
    QFETCH(bool, sorted);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    LineListModel model;
    model.setSorted(sorted);
    model.setLines({"old", "OLDER"});
    // Created after the first setLines(), so that its reset is not counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setLines(lines);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.lines(), expected);
    // The replaced lines must be gone from the look-up as well as from the rows; "older" asks in
    // another case than the entry had.
    QVERIFY(!model.contains("old"));
    QVERIFY(!model.contains("older"));
    for (const QString& line : lines)
        QVERIFY(model.contains(line.toUpper()));

    model.clear();
    QCOMPARE(reset.size(), expected.isEmpty() ? 1 : 2); // clearing nothing resets nothing
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.rowCount(), 0);
    for (const QString& line : lines)
        QVERIFY(!model.contains(line));
    QCOMPARE(model.append("again"), 0);
    QCOMPARE(model.lines(), QStringList{"again"});
}

void TestLineListModel::removeRuns_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");

    // Long enough for the display order to span several blocks.
    QTest::newRow("sorted, from the front") << 5000 << true << 0 << 2500;
    QTest::newRow("sorted, from the middle") << 5000 << true << 1200 << 3000;
    QTest::newRow("sorted, up to the end") << 5000 << true << 2000 << 3000;
    QTest::newRow("unsorted, from the middle") << 5000 << false << 1000 << 3500;
    QTest::newRow("unsorted, all from the end") << 5000 << false << 0 << 5000;
}

// Removes rows from..from+length-1 one by one, from the back when they end the list.
void TestLineListModel::removeRuns()
{
    QFETCH(int, size);
    QFETCH(bool, sorted);
    QFETCH(int, from);
    QFETCH(int, length);

    QStringList lines;
    // 7919 shares no factor with 5000, so the remainders run through each number from 0 to 4999
    // once: 5000 different lines in scattered order.
    for (int i = 0; i < size; ++i)
        lines.append(QString("0x%1 line").arg((i * 7919) % size, 4, 16, QLatin1Char('0')));
    LineListModel model;
    model.setLines(lines);
    model.setSorted(sorted);
    QStringList expected = model.lines();
    // A run that ends the list goes from its last row backwards, as 4999, 4998 and so on. Other
    // runs remove row "from" again and again, since the rows behind it move up.
    const bool fromBack = from + length == size;
    for (int i = 0; i < length; ++i) {
        const int row = fromBack ? from + length - 1 - i : from;
        model.removeAt(row);
        expected.removeAt(row);
        // Once row 4999 is removed, the last row is 4998, hence the min. Reading a neighbour now
        // and then shows a shifted row during the run and not just at its end.
        if (i % 97 == 0)
            QCOMPARE(model.text(std::min(row, int(expected.size()) - 1)), expected.value(std::min(row, int(expected.size()) - 1)));
    }
    QCOMPARE(model.lines(), expected);
    // Asks for the removed lines too: expected then gives -1, and the model must agree.
    for (const QString& line : std::as_const(lines))
        QCOMPARE(model.indexOf(line), int(expected.indexOf(line)));
    // Where "sorted" is set, expected already is in order, as ReferenceList needs it. The appended
    // text continues "0x0001 line", so it sorts directly behind that line or behind the place it
    // had.
    ReferenceList reference{expected, sorted};
    QCOMPARE(model.append("0x0001 line!"), reference.append("0x0001 line!"));
}

// More text than the store keeps in small chunks, so the large-list paths run too.
void TestLineListModel::largeList()
{
    const int n = 120000;
    // The number i is spread over the first four data bytes, so no two lines are equal, although
    // the identifier repeats after 2048 lines.
    const auto line = [](int i) {
        return QString::asprintf("0x%03X 8 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X", i & 0x7ff,
                                 (i >> 24) & 0xff, (i >> 16) & 0xff, (i >> 8) & 0xff, i & 0xff, 0xA0, 0xB1, 0xC2, 0xD3);
    };
    LineListModel model;
    for (int i = 0; i < n; ++i) {
        const QByteArray bytes = line(i).toLatin1();
        QCOMPARE(model.append(QLatin1StringView(bytes)), i);
    }
    QCOMPARE(model.count(), n);
    for (int i = 0; i < n; ++i)
        QVERIFY2(model.indexOf(line(i).toLower()) == i, qPrintable(line(i)));
    for (int i = 0; i < n; i += 997)
        QCOMPARE(model.text(i), line(i));

    for (int k = 0; k < 1000; ++k)
        model.removeAt(1000);
    QCOMPARE(model.count(), n - 1000);
    QCOMPARE(model.text(1000), line(2000));
    QVERIFY(!model.contains(line(1500)));
    QCOMPARE(model.indexOf(line(n - 1)), n - 1001);

    model.setSorted(true);
    const QStringList sorted = model.lines();
    QCOMPARE(sorted.size(), n - 1000);
    QVERIFY(std::is_sorted(sorted.cbegin(), sorted.cend(), ReferenceList::before));
    QCOMPARE(model.append(line(1500)), int(std::upper_bound(sorted.cbegin(), sorted.cend(), line(1500), ReferenceList::before) - sorted.cbegin()));
}

void TestLineListModel::modelContract()
{
    LineListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The fixed seed gives the same 300 operations in each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int i = 0; i < 300; ++i) {
        const int op = int(rng.bounded(20));
        if (op < 12) {
            model.append(QString::number(rng.bounded(200), 16));
        } else if (op < 16) {
            // Draws from -1 to count() - 1, so a row outside the list comes up too. With an empty
            // list the bound is 1, which leaves -1 as the one result.
            model.removeAt(int(rng.bounded(model.count() + 1)) - 1);
        } else if (op == 16) {
            model.setSorted(!model.isSorted());
        } else if (op == 17) {
            model.append(QLatin1StringView("0x281 8 \xc4"));
        } else if (op == 18 && rng.bounded(4) == 0) {
            model.clear();
        } else if (op == 19 && rng.bounded(4) == 0) {
            model.setLines({"c", "a", "b"});
        }
        // The tester reports from inside the model's signals and cannot leave this loop, so the
        // check here ends the test at the operation that failed.
        if (QTest::currentTestFailed())
            return;
    }
    // "one" and "two" are in order already, so the rows below are the same whichever mode the
    // random operations left behind.
    model.setLines({"one", "two"});
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QString("two"));
    QCOMPARE(model.data(model.index(1), Qt::EditRole).toString(), QString("two"));
    QVERIFY(!model.data(model.index(1), Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(model.index(2), Qt::DisplayRole).isValid());
    // In a flat list a row has no children, so a valid parent must give 0 and not the size of the
    // list.
    QCOMPARE(model.rowCount(model.index(0)), 0);
}

void TestLineListModel::displayRoleShowsABoundedPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<QString>("shown");

    const QString frame = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
    const QString full(kShownChars, QLatin1Char('x'));
    const QString longLine = QStringLiteral("0x7FF 8 ") + QString(1000000, QLatin1Char('\xe9'));
    const QString cut = QString(QChar(0x2026));
    QTest::newRow("a frame line") << frame << true << frame;
    // A text of exactly kShownChars is shown whole. One character more brings the cut, and with
    // the ellipsis the shown text is then kShownChars + 1 long.
    QTest::newRow("as long as shown") << full << true << full;
    QTest::newRow("one character more") << full + u'y' << true << full + cut;
    QTest::newRow("a line of a megabyte") << longLine << true << longLine.left(kShownChars) + cut;
    // U+20AC does not fit into Latin-1, so the line has to be entered as QString; what is shown
    // must not depend on that.
    QTest::newRow("the same, stored wide") << longLine + QChar(0x20AC) << false << longLine.left(kShownChars) + cut;
    // A character outside the BMP across the cut is left out whole.
    const QString pairAtCut = QString(kShownChars - 1, QLatin1Char('a')) + u("\U0001F600") + u'b';
    // The letters leave room for one code unit before the cut, but the pair needs two. Half a pair
    // would be no valid character, so the shown part ends one unit earlier.
    QTest::newRow("a surrogate pair at the cut") << pairAtCut << false << pairAtCut.left(kShownChars - 1) + cut;
}

void TestLineListModel::displayRoleShowsABoundedPrefix()
{
    QFETCH(QString, text);
    QFETCH(bool, latin1);
    QFETCH(QString, shown);

    LineListModel model;
    const QByteArray bytes = text.toLatin1();
    if (latin1)
        model.append(QLatin1StringView(bytes));
    else
        model.append(text);
    const QModelIndex index = model.index(0);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
    // The cut is for display alone: the edit role, text() and lines() give back the whole line.
    QVERIFY(index.data(Qt::EditRole).toString() == text);
    QVERIFY(model.text(0) == text);
    QVERIFY(model.lines() == QStringList{text});
}

void TestLineListModel::persistentIndexFollowsSort_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("tracked");
    QTest::addColumn<int>("rowAfterSort");
    QTest::addColumn<bool>("moves");

    QTest::newRow("first to last") << QStringList{"0x3A0", "0x100", "0x2F1"} << 0 << 2 << true;
    QTest::newRow("last to first") << QStringList{"0x3A0", "0x100", "0x050"} << 2 << 0 << true;
    // Sorted, the rows are a, b, B, b. The index has to follow its own "B" to row 2 and not settle
    // on one of the equal texts beside it.
    QTest::newRow("the right one of equal texts") << QStringList{"b", "B", "a", "b"} << 1 << 2 << true;
    // When sorting moves no row, no layout signals are expected, so views have nothing to redo.
    QTest::newRow("already sorted") << QStringList{"a", "B", "c"} << 1 << 1 << false;
}

void TestLineListModel::persistentIndexFollowsSort()
{
    QFETCH(QStringList, lines);
    QFETCH(int, tracked);
    QFETCH(int, rowAfterSort);
    QFETCH(bool, moves);

    LineListModel model;
    model.setLines(lines);
    // A persistent index is moved along by the model when rows change place, while a plain
    // QModelIndex would go on naming the old row.
    const QPersistentModelIndex index(model.index(tracked));
    const QString text = lines[tracked];
    QSignalSpy aboutToChange(&model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::layoutChanged);
    model.setSorted(true);
    QCOMPARE(aboutToChange.size(), moves ? 1 : 0);
    QCOMPARE(changed.size(), moves ? 1 : 0);
    QCOMPARE(index.row(), rowAfterSort);
    QCOMPARE(index.data().toString(), text);

    // Rows inserted before it and removed before it move it too.
    model.append(QString(""));
    // The empty text sorts first and lands at row 0, which pushes the tracked row down by one;
    // removing it brings the row back.
    QCOMPARE(index.row(), rowAfterSort + 1);
    model.removeAt(0);
    QCOMPARE(index.row(), rowAfterSort);
    QCOMPARE(index.data().toString(), text);
}

void TestLineListModel::matchesReference_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("growOps");   // mostly appends
    QTest::addColumn<int>("shrinkOps"); // then mostly removals
    QTest::addColumn<QStringList>("atoms");
    QTest::addColumn<int>("maxAtoms");
    QTest::addColumn<QString>("sorting"); // "toggled", "on" or "off" throughout
    QTest::addColumn<int>("probeEvery");
    QTest::addColumn<bool>("indexed");

    // Up to three of nine atoms make at most 1 + 9 + 81 + 729 = 820 different sequences, so a run
    // of thousands of operations meets equal texts often.
    const QStringList hex{"0x", "2", "8", "1", "a", "A", "f", "F", " "};
    // The half 0xd801 followed by 0xdc00 or 0xdc28 forms the case pair "𐐀" and "𐐨". A half that
    // stays alone must still be stored and compared as it is.
    const QStringList unicode{"a", "A", u("ä"), u("Ä"), u("ß"), u("ẞ"), u("µ"), u("Μ"), u("μ"), u("\u212a"), "k",
                              u("𐐀"), u("𐐨"), "\r\n", u("ÿ"), u("Ÿ"), "z",
                              // Halves of surrogate pairs: alone, or joined by chance.
                              QString(QChar(0xd801)), QString(QChar(0xdc00)), QString(QChar(0xdc28))};
    QTest::newRow("short hex texts, many equal") << 1u << 2500 << 1500 << hex << 3 << "toggled" << 1 << true;
    QTest::newRow("Unicode texts") << 2u << 2500 << 1500 << unicode << 4 << "toggled" << 1 << true;
    // Long enough to split order blocks and to compact removed entries away.
    QTest::newRow("long sorted list grown and emptied") << 3u << 8000 << 7000 << hex << 12 << "on" << 25 << true;
    QTest::newRow("long unsorted list grown and emptied") << 4u << 8000 << 7000 << hex << 12 << "off" << 25 << true;
    // The message list's kind, which finds texts without a hash.
    QTest::newRow("list without look-up table") << 5u << 1500 << 900 << hex << 3 << "toggled" << 1 << false;
}

// Random operations on the model and on the obvious implementation side by side.
void TestLineListModel::matchesReference()
{
    QFETCH(quint32, seed);
    QFETCH(int, growOps);
    QFETCH(int, shrinkOps);
    QFETCH(QStringList, atoms);
    QFETCH(int, maxAtoms);
    QFETCH(QString, sorting);
    QFETCH(int, probeEvery);
    QFETCH(bool, indexed);

    QRandomGenerator rng(seed);
    const auto randomText = [&] {
        QString s;
        // Zero is among the lengths, so empty texts come up as well.
        const int n = int(rng.bounded(maxAtoms + 1));
        for (int i = 0; i < n; ++i)
            s += atoms[rng.bounded(int(atoms.size()))];
        return s;
    };
    LineListModel model(indexed ? LineListModel::LookUp::Indexed : LineListModel::LookUp::None);
    ReferenceList reference;
    model.setSorted(sorting == "on");
    reference.setSorted(sorting == "on");
    const int ops = growOps + shrinkOps;
    for (int i = 0; i < ops; ++i) {
        // Names the step and the seed: the operations follow from the seed and the row's settings,
        // so the failing step can be reached again.
        const QString where = QString("operation %1, seed %2").arg(i).arg(seed);
        const bool growing = i < growOps;
        const int op = int(rng.bounded(100));
        // Of 100 draws, 80 append and 17 remove while growing, and 15 append and 82 remove while
        // shrinking. The last three are left for switching the mode and for replacing the list.
        if (op < (growing ? 80 : 15)) {
            const QString text = randomText();
            if (rng.bounded(3) == 0) {
                // Appended only when no equal text is an entry.
                const int expected = reference.indexOf(text) >= 0 ? -1 : reference.append(text);
                // Both sides give -1 when an equal text in any case is an entry already, and the
                // row of the new line otherwise.
                QVERIFY2(model.appendIfNew(text) == expected, qPrintable(where + ": appendIfNew " + text));
            } else if (isLatin1(text) && rng.bounded(2)) {
                const QByteArray bytes = text.toLatin1();
                // The comparison runs both appends, which keeps the two lists in step while it
                // checks that they chose the same row.
                QVERIFY2(model.append(QLatin1StringView(bytes)) == reference.append(text), qPrintable(where));
            } else {
                QVERIFY2(model.append(text) == reference.append(text), qPrintable(where));
            }
        } else if (op < 97) {
            // With nothing to remove, the round ends here and its probes are skipped too.
            if (reference.rows.isEmpty())
                continue;
            const int row = int(rng.bounded(int(reference.rows.size())));
            model.removeAt(row);
            reference.rows.removeAt(row);
        } else if (op < 99 && sorting == "toggled") {
            const bool on = !reference.sorted;
            model.setSorted(on);
            reference.setSorted(on);
        } else if (op == 99 && reference.rows.size() < 200 && rng.bounded(10) == 0) {
            QStringList lines;
            for (int k = int(rng.bounded(50)); k > 0; --k)
                lines.append(randomText());
            model.setLines(lines);
            reference.rows = lines;
            // The rows were assigned directly, so the current mode is applied again: it sorts them
            // when sorting is on and changes nothing when it is off.
            reference.setSorted(reference.sorted);
        }
        QVERIFY2(model.count() == reference.rows.size(), qPrintable(where));
        // The reference answers by scanning its rows, which takes long once thousands are in the
        // list, so the long runs probe at one operation in 25.
        if (i % probeEvery == 0) {
            const QString probe = randomText();
            const int expected = reference.indexOf(probe);
            QVERIFY2(model.indexOf(probe) == expected, qPrintable(where + ": indexOf " + probe));
            QVERIFY2(model.contains(probe) == (expected >= 0), qPrintable(where + ": contains " + probe));
            if (!reference.rows.isEmpty()) {
                const int row = int(rng.bounded(int(reference.rows.size())));
                QVERIFY2(model.text(row) == reference.rows[row], qPrintable(where));
                // Upper case may change the length (ß → SS): ask the reference.
                const QString upper = reference.rows[row].toUpper();
                QVERIFY2(model.contains(upper) == (reference.indexOf(upper) >= 0), qPrintable(where));
            }
        }
        // Single probes can miss a misplaced row, so from time to time the whole lists are
        // compared, including the exact letter case of the lines.
        if (i % 500 == 0 || i == ops - 1)
            QVERIFY2(model.lines() == reference.rows, qPrintable(where));
    }
}

QTEST_GUILESS_MAIN(TestLineListModel)
#include "tst_linelistmodel.moc"
