/*
 * Checks that writeFileAtomically() either puts the complete bytes under a path or throws and
 * leaves the old state in place, and that readWholeFile() words its failures in the same way.
 * Failing calls run through thrownText(), which returns the message as a string; the tests compare
 * it with one built from the path and reason() for the expected errno. Folder listings taken after
 * a write reveal leftover temporary files.
 */
#include "atomicfile.h"
#include "filesizelimit.h"
#include "usererror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// The wording of strerror() depends on the locale, so the expected text is produced at run time
// instead of being spelled out.
QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A failed check marks the test as failed but returns only from this helper; the calling test
// carries on.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The marker keeps an unreadable file from looking like an empty one in a comparison.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

// The marker text makes a missing exception fail the caller's comparison and show up in its
// output. Exceptions not derived from std::exception pass through.
QString thrownText(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const std::exception& e) {
        return userErrorText(e);
    }
    return QStringLiteral("<nothing thrown>");
}

// Puts a path's permissions back at scope end, also when QVERIFY, QCOMPARE or QSKIP returns early,
// so that the temporary folder can be removed afterwards.
class RestorePermissions
{
public:
    explicit RestorePermissions(QString path)
        : m_path(std::move(path)), m_old(QFile::permissions(m_path)) {}
    ~RestorePermissions() { QFile::setPermissions(m_path, m_old); }

private:
    QString m_path;
    // Initialised from m_path because the parameter has been moved from by then, so it must stay
    // declared after m_path.
    QFile::Permissions m_old;
};

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writeAndReplace_data();
    void writeAndReplace();
    void writeErrors_data();
    void writeErrors();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void readOnlyFolderKeepsOldFile();
    void readErrors_data();
    void readErrors();
    void relativePathShownInFull();
    void userErrorTextKeepsUtf8();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAtomicFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAtomicFile::writeAndReplace_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("new file") << false << QByteArray("hello\r\n");
    // The old file has 1000 bytes; overwriting it in place without truncation would leave 999 of
    // them behind the "x".
    QTest::newRow("replace longer file with shorter") << true << QByteArray("x");
    QTest::newRow("empty content") << true << QByteArray();
    // The explicit length is needed because the first byte is NUL, which would otherwise end the
    // array at once.
    QTest::newRow("binary content") << false << QByteArray("\0\xFF\r\n\x80", 5);
}

void TestAtomicFile::writeAndReplace()
{
    QFETCH(bool, existing);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir->filePath("out.txt");
    if (existing)
        putFile(path, QByteArray(1000, 'o'));

    writeFileAtomically(path, bytes);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(fileBytes(path), bytes);
    QCOMPARE(readWholeFile(path), bytes);
    // Hidden files are listed too, since a leftover temporary file may start with a dot.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
}

// A type of one's own in a test table must be known to the meta-type system, hence the declaration
// below. Only ParentIsFile and TargetIsFolder need something created first.
enum class Setup { ParentIsFile, MissingFolder, TargetIsFolder, NameTooLong };
Q_DECLARE_METATYPE(Setup)

void TestAtomicFile::writeErrors_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("errorCode");
    QTest::newRow("parent is a regular file") << Setup::ParentIsFile << "plain/x.txt" << ENOTDIR;
    QTest::newRow("missing folder") << Setup::MissingFolder << "nofolder/x.txt" << ENOENT;
    QTest::newRow("target is a folder") << Setup::TargetIsFolder << "folder" << EISDIR;
    QTest::newRow("name too long") << Setup::NameTooLong << QString(256, u'n') << ENAMETOOLONG;
}

void TestAtomicFile::writeErrors()
{
    QFETCH(Setup, setup);
    QFETCH(QString, relative);
    QFETCH(int, errorCode);
    if (setup == Setup::ParentIsFile)
        putFile(m_dir->filePath("plain"), "I am a file");
    if (setup == Setup::TargetIsFolder)
        QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    // Taken after the setup, so any difference at the end comes from the failed write.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QString path = m_dir->filePath(relative);
    QCOMPARE(thrownText([&] { writeFileAtomically(path, "data"); }),
             QStringLiteral("Unable to create file \"%1\": %2").arg(path, reason(errorCode)));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestAtomicFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("size");
    // Below and above Qt's 16 KiB write buffer: a buffered write would only fail
    // inside commit(), where Qt 6.4 does not notice a short write.
    QTest::newRow("small write") << 5000;
    // Both sizes exceed the 1000 passed to FileSizeLimit, so both rows must end in EFBIG with the
    // old file intact.
    QTest::newRow("large write") << 200000;
}

void TestAtomicFile::failedWriteKeepsOldFile()
{
    QFETCH(int, size);
    const QString path = m_dir->filePath("keep.txt");
    const QByteArray old("old content\r\n");
    putFile(path, old);

    QString text;
    {
        // The inner block ends this object's life before the checks; text is declared outside so
        // that it survives.
        FileSizeLimit limit(1000);
        QVERIFY(limit.ok());
        text = thrownText([&] { writeFileAtomically(path, QByteArray(size, 'n')); });
    }
    QCOMPARE(text, QStringLiteral("Unable to create file \"%1\": %2").arg(path, reason(EFBIG)));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

void TestAtomicFile::readOnlyFolderKeepsOldFile()
{
    const QString folder = m_dir->filePath("ro");
    QVERIFY(QDir(m_dir->path()).mkdir("ro"));
    const QString path = folder + "/keep.txt";
    putFile(path, "old");

    // Must come before the change below, because the constructor records the permissions to
    // restore.
    RestorePermissions restore(folder);
    // Mode 0500 lets entries be reached but not created. The file keeps its own permissions, so an
    // in-place overwrite could succeed; EACCES shows that the write needs a new entry in the
    // folder.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        // Root ignores permission bits, so a trial file decides whether the test means anything
        // for this user.
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("folder permissions do not stop this user from writing (running as root?); "
                  "failedWriteKeepsOldFile covers the failure path instead");
        }
    }
    QCOMPARE(thrownText([&] { writeFileAtomically(path, "new"); }),
             QStringLiteral("Unable to create file \"%1\": %2").arg(path, reason(EACCES)));
    QCOMPARE(fileBytes(path), QByteArray("old"));
}

void TestAtomicFile::readErrors_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("errorCode");
    QTest::newRow("missing file") << "missing.txt" << ENOENT;
    // On Linux, open() on a folder for reading succeeds and only read() gives EISDIR, yet the
    // message must still be the one for opening.
    QTest::newRow("folder") << "sub" << EISDIR;
    QTest::newRow("parent is a regular file") << "plain/x.txt" << ENOTDIR;
    QTest::newRow("name too long") << QString(256, u'n') << ENAMETOOLONG;
}

void TestAtomicFile::readErrors()
{
    QFETCH(QString, relative);
    QFETCH(int, errorCode);
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    putFile(m_dir->filePath("plain"), "x");

    const QString path = m_dir->filePath(relative);
    QCOMPARE(thrownText([&] { readWholeFile(path); }),
             QStringLiteral("Unable to open file \"%1\": %2").arg(path, reason(errorCode)));
}

void TestAtomicFile::relativePathShownInFull()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const QString text = thrownText([] { writeFileAtomically("nofolder/x.txt", "data"); });
    // The working directory belongs to the whole process. It is restored before the comparison,
    // which returns on failure and would leave later tests in a deleted folder.
    QDir::setCurrent(previous);
    QCOMPARE(text, QStringLiteral("Unable to create file \"%1\": %2")
                       .arg(QDir(m_dir->path()).absoluteFilePath("nofolder/x.txt"), reason(ENOENT)));
}

void TestAtomicFile::userErrorTextKeepsUtf8()
{
    // The folder does not exist, so the write fails and its message has to carry the non-ASCII
    // path.
    const QString path = m_dir->filePath(QStringLiteral(u"Grüße/€.txt"));
    const QString text = thrownText([&] { writeFileAtomically(path, "x"); });
    QVERIFY2(text.startsWith(QStringLiteral("Unable to create file \"%1\"").arg(path)), qPrintable(text));
    // U+1F600 takes two UTF-16 units and four UTF-8 bytes, so it would expose a conversion that
    // handles only shorter sequences.
    QCOMPARE(thrownText([] { throwUserError(QStringLiteral(u"Ä € \U0001F600")); }),
             QStringLiteral(u"Ä € \U0001F600"));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
