/*
 * Checks how annotation text becomes bytes, how it is written and read back, what is refused, and
 * how file names are joined to folders. Qt Test runs init() before each data row, so a row starts
 * with an empty temporary folder in m_dir. A function ending in _data() fills a table, and the one
 * with the same name but no suffix fetches a row by column name. Most file tests go through real
 * entries on disk, so they need links, FIFOs and permission bits.
 */
#include "annotationfile.h"
#include "../support/hostileentry.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

class TestAnnotationFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lineBreaks_data();
    void lineBreaks();
    void writeThenRead();
    void readAsItStands_data();
    void readAsItStands();
    void missing();
    void entriesThatAreNoFiles_data();
    void entriesThatAreNoFiles();
    void sizeLimit_data();
    void sizeLimit();
    void noWriteThroughLinks_data();
    void noWriteThroughLinks();
    void keepsPermissionsAndFolderLink();
    void overLongName();
    void nameSafety_data();
    void nameSafety();
    void dataPaths_data();
    void dataPaths();
    void programFolderHoldsExecutable();

private:
    // Null until the first init(), so a constructor or an initTestCase() must not use it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAnnotationFile::init()
{
    // The new folder is made while the old one still exists, so two consecutive rows cannot share
    // a path. The assignment then deletes the old folder with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    // When this fails, Qt Test does not run the test function for the row, so the bodies need not
    // check the folder again.
    QVERIFY(m_dir->isValid());
}

// The rows fix two rules: CR LF, lone CR and lone LF each become one CR LF, and non-empty text
// without a final break gets one.
void TestAnnotationFile::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one line") << "T" << QByteArray("T\r\n");
    QTest::newRow("ends with CR LF") << "T\r\n" << QByteArray("T\r\n");
    QTest::newRow("ends with LF") << "T\n" << QByteArray("T\r\n");
    QTest::newRow("ends with CR") << "T\r" << QByteArray("T\r\n");
    // Empty text is the exception to the added final break: it must give zero bytes, not a blank
    // line.
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("only a break") << "\n" << QByteArray("\r\n");
    QTest::newRow("interior LF") << "a\nb" << QByteArray("a\r\nb\r\n");
    QTest::newRow("interior mixed") << "a\rb\r\nc\nd" << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    // Only CR followed by LF is a pair. LF, LF, CR, CR are four breaks, so four CR LF stand
    // between a and b.
    QTest::newRow("empty lines kept") << "a\n\n\r\rb\n" << QByteArray("a\r\n\r\n\r\n\r\nb\r\n");
    // The literal is split before the e because a hex escape takes in all hex digits that follow,
    // and \x9Fe would be one escape.
    QTest::newRow("UTF-8, no BOM") << QStringLiteral(u"Grüße €") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\n");
}

void TestAnnotationFile::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(serializeAnnotation(text), bytes);
}

void TestAnnotationFile::writeThenRead()
{
    const QString path = m_dir->filePath("0x7B0 8 0x02 0x10 0x03 0x00 0x00 0x00 0x00 0x00note2.id");
    writeAnnotation(path, "first\nsecond");
    // The bytes are read with plain QFile first, so that matching mistakes in writer and reader
    // cannot cancel out.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("first\r\nsecond\r\n"));
    // Reading does not undo the conversion: the LF written comes back as CR LF, and the added
    // final break stays.
    QCOMPARE(readAnnotation(path).text, QStringLiteral("first\r\nsecond\r\n"));

    writeAnnotation(path, QString()); // replacing with nothing leaves an empty file
    QCOMPARE(QFileInfo(path).size(), 0);
    // An optional without a value differs from every QString, so this also proves that an empty
    // file is not reported like a missing one.
    QCOMPARE(readAnnotation(path).text, QString());
}

void TestAnnotationFile::readAsItStands_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("line breaks untouched") << QByteArray("a\nb\r\nc\r") << "a\nb\r\nc\r";
    QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBFnote\r\n") << "note\r\n";
    QTest::newRow("only BOM") << QByteArray("\xEF\xBB\xBF") << "";
    // Only a leading EF BB BF is dropped; after another character the same bytes decode to U+FEFF
    // and stay in the text.
    QTest::newRow("BOM later is kept") << QByteArray("a\xEF\xBB\xBF") << QStringLiteral(u"a\uFEFF");
    QTest::newRow("UTF-8 decoded") << QByteArray("\xC3\x84") << QStringLiteral(u"Ä");
}

void TestAnnotationFile::readAsItStands()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = m_dir->filePath("n.id");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes QFile's buffer. Without it, readAnnotation() opens the path separately and
    // could find the file still empty.
    f.close();
    QCOMPARE(readAnnotation(path).text, text);
}

// A missing file is no refusal. Both cases give no text, so only the refused field tells them
// apart.
void TestAnnotationFile::missing()
{
    const AnnotationRead none = readAnnotation(m_dir->filePath("none.id"));
    QVERIFY(!none.text);
    QVERIFY(none.refused.isEmpty());
}

// A link is refused whatever it points to, even a regular file, so the check has to look at the
// entry itself and not at its target.
void TestAnnotationFile::entriesThatAreNoFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refused");
    QTest::newRow("link to a FIFO") << "fifo link" << "a link";
    QTest::newRow("link to /dev/zero") << "zero link" << "a link";
    // Following this link finds nothing, which would look like the missing file in missing(); it
    // must be refused instead.
    QTest::newRow("dangling link") << "dangling link" << "a link";
    QTest::newRow("link to a file outside") << "outside link" << "a link";
    // A plain blocking open of a FIFO for reading waits for a writer, so a reader that opens first
    // and checks later would hang here.
    QTest::newRow("FIFO") << "fifo" << "a FIFO";
    QTest::newRow("folder") << "folder" << "a folder";
}

void TestAnnotationFile::entriesThatAreNoFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, refused);
    QTemporaryDir outside;
    const QString path = m_dir->filePath("0x281note1.id");
    QVERIFY(makeHostileEntry(kind, path, outside.path()));
    const AnnotationRead got = readAnnotation(path);
    QVERIFY(!got.text);
    QCOMPARE(got.refused, refused);
    QVERIFY(!got.truncated);
}

// Cells must have exactly the column's type, hence qsizetype(0) and not a plain 0. The limit
// itself still counts as complete; one byte more is the first truncated size.
void TestAnnotationFile::sizeLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("empty") << qsizetype(0);
    QTest::newRow("one byte under") << kAnnotationReadLimit - 1;
    QTest::newRow("exactly the limit") << kAnnotationReadLimit;
    QTest::newRow("one byte over") << kAnnotationReadLimit + 1;
    QTest::newRow("three times over") << 3 * kAnnotationReadLimit;
}

void TestAnnotationFile::sizeLimit()
{
    QFETCH(qsizetype, size);
    QByteArray bytes(size, 'a');
    // Marks every 997th byte so that lost, repeated or swapped blocks show: offset 0 gets 'b', 997
    // gets 's' (997 % 20 = 17), 1994 gets 'p'. All bytes stay ASCII, so a cut at the limit cannot
    // split a UTF-8 sequence.
    for (qsizetype i = 0; i < size; i += 997)
        bytes[i] = char('b' + i % 20);
    const QString path = m_dir->filePath("n.id");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), size);
    f.close();
    const AnnotationRead got = readAnnotation(path);
    QCOMPARE(got.truncated, size > kAnnotationReadLimit);
    // Returns on failure, which keeps the dereference below from touching an optional without a
    // value.
    QVERIFY(got.text);
    QCOMPARE(*got.text, QString::fromLatin1(bytes.left(kAnnotationReadLimit)));
}

void TestAnnotationFile::noWriteThroughLinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::newRow("link to a file outside") << "outside link" << "a link";
    QTest::newRow("dangling link") << "dangling link" << "a link";
    QTest::newRow("link to a FIFO") << "fifo link" << "a link";
    QTest::newRow("FIFO") << "fifo" << "a FIFO";
    QTest::newRow("folder") << "folder" << "a folder";
}

void TestAnnotationFile::noWriteThroughLinks()
{
    QFETCH(QString, kind);
    QFETCH(QString, what);
    QTemporaryDir outside;
    const QString path = m_dir->filePath("0x281.id");
    QVERIFY(makeHostileEntry(kind, path, outside.path()));
    try {
        writeAnnotation(path, "name");
        // QFAIL returns from the test, so the checks after the try block run only when the write
        // was refused.
        QFAIL("written");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Refusing to write \"%1\": it is %2, not a regular file").arg(path, what));
    }
    // A write through the link would show in the size: "name" becomes "name\r\n", 6 bytes instead
    // of 9. QFile reports 0 for a missing file, so a deleted target fails too.
    QCOMPARE(QFile(outside.filePath("outside.txt")).size(), 9);
    // Opening a dangling link for writing normally creates its target.
    QVERIFY(!QFileInfo::exists(outside.filePath("absent")));
    // QDir::System is needed to list FIFOs and dangling links. The single expected name shows that
    // the entry is still there and no temporary file was left.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"0x281.id"});
}

void TestAnnotationFile::keepsPermissionsAndFolderLink()
{
    // The file replaced keeps its permissions; the folder may be a link.
    QTemporaryDir elsewhere;
    const QString folder = m_dir->filePath("notes");
    // Only the last path component must not be a link; a linked folder is followed.
    QVERIFY(QFile::link(elsewhere.path(), folder));
    const QString path = folder + "/0x281note1.id";
    writeAnnotation(path, "one");
    // Sets mode 0640 between the writes, so the second write has to carry it over even if a new
    // file takes the old one's place.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    writeAnnotation(path, "two");
    // Read through the real folder, which proves that the link was followed and not replaced by a
    // folder.
    QCOMPARE(readAnnotation(elsewhere.filePath("0x281note1.id")).text, QStringLiteral("two\r\n"));
    // permissions() also reports what the current user may do, which depends on who runs the test,
    // so those bits are masked out.
    const auto modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(path).permissions() & modeBits,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"0x281note1.id"});
}

void TestAnnotationFile::overLongName()
{
    // 256 + 3 = 259 characters, above the usual limit of 255 bytes for a name. Reading it just
    // gives no text, whereas writing throws.
    const QString path = m_dir->filePath(QString(256, u'x') + ".id");
    QVERIFY(!readAnnotation(path).text);
    try {
        writeAnnotation(path, "text");
        QFAIL("writing an over-long name did not throw");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Unable to create file \"%1\": %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))));
    }
    // The longest name the file system takes still works.
    const QString longest = m_dir->filePath(QString(255, u'y'));
    // At full length there is no room for a suffix, so a temporary name made by extending the
    // target's name would fail here.
    writeAnnotation(longest, "ok");
    QCOMPARE(readAnnotation(longest).text, QStringLiteral("ok\r\n"));
}

// A safe name is exactly one path component: not empty, not "." or "..", and free of slash,
// backslash and NUL. Other dots are allowed.
void TestAnnotationFile::nameSafety_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "0x281.id" << true;
    QTest::newRow("spaces") << "0x7B0 8 0x02 0x10 0x03 0x00 0x00 0x00 0x00 0x00note2.id" << true;
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("leading dot") << ".hidden" << true;
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("non-ASCII") << QStringLiteral(u"Grüße.id") << true;
    QTest::newRow("parent escape") << "../x" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("trailing slash") << "a/" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("backslash escape") << "..\\x" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("empty") << "" << false;
    // The length 6 keeps the NUL and what follows; without it the string would end after "a" and
    // pass as safe.
    QTest::newRow("embedded NUL") << QString::fromLatin1("a\0b.id", 6) << false;
}

void TestAnnotationFile::nameSafety()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    // This folder is never created, so safeChildPath() has to work from the text alone.
    const QString folder = m_dir->path() + "/notes";

    QCOMPARE(isSafeFileName(name), safe);
    if (safe) {
        QCOMPARE(safeChildPath(folder, name), folder + "/" + name);
        QCOMPARE(safeChildPath(folder + "/", name), folder + "/" + name);
        QCOMPARE(QFileInfo(safeChildPath(folder, name)).absolutePath(), folder);
        return;
    }
    try {
        safeChildPath(folder, name);
        QFAIL("unsafe name was accepted");
    } catch (const std::runtime_error& e) {
        const QString text = QString::fromUtf8(e.what());
        QVERIFY2(text.startsWith("Refusing file name \""), qPrintable(text));
        QVERIFY2(text.contains(folder), qPrintable(text));
        QVERIFY2(!text.contains(QChar(u'\0')), "NUL must be shown, not embedded");
    }
}

// Exactly one slash must join the parts, whether or not the folder ends in one. Unlike the names
// above, the relative part may contain slashes.
void TestAnnotationFile::dataPaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder with slash") << "/opt/z/" << "templates/empty.vmf" << "/opt/z/templates/empty.vmf";
    QTest::newRow("folder without slash") << "/opt/z" << "settings/comport.set" << "/opt/z/settings/comport.set";
    QTest::newRow("root folder") << "/" << "ids/a.ids" << "/ids/a.ids";
    QTest::newRow("spaces kept") << "/my dir/" << "notes/0x281 note.id" << "/my dir/notes/0x281 note.id";
}

void TestAnnotationFile::dataPaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    QCOMPARE(dataPath(folder, relative), expected);
}

// Finding the running executable through dataPath() ties the default folder to the program's own
// location, not to the working directory.
void TestAnnotationFile::programFolderHoldsExecutable()
{
    const QString folder = defaultProgramFolder();
    QVERIFY(folder.endsWith(u'/'));
    const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY2(QFileInfo(dataPath(folder, exeName)).isFile(), qPrintable(folder));
}

// Creates the QCoreApplication that applicationFilePath() needs, without a display. The moc output
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAnnotationFile)
#include "tst_annotationfile.moc"
