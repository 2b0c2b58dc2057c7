// Saving and loading the four lists through the window's file dialogs: the
// dialogs' titles, filters and remembered names, the bytes written, the
// byte-order mark kept per list, and the error boxes.
#include "controls.h"
#include "filesizelimit.h"
#include "linelistmodel.h"
#include "programfolder.h"
#include "runlisttext.h"
#include "scripteddialogs.h"
#include "listcommands.h"
#include "tform1.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

// Drives the window's load and save actions with scripted file dialogs, then compares the lists
// and the files byte by byte. Qt Test runs init and cleanup around each data row, so a row starts
// with a new window, an empty folder for files and no queued answers. A test usually fills a list
// with setLines, queues paths in m_dialogs.fileAnswers, triggers an action by its object name and
// reads the result back with lines or fileBytes. The answers must be queued before the action is
// triggered, because a dialog that finds none counts as cancelled.
class TestListFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachList_data();
    void eachList();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void dialogsRememberTheLastFile();
    void betweenLists_data();
    void betweenLists();
    void loadKeepsSelectionActionQuiet();
    void errors_data();
    void errors();
    void fullDiskKeepsTheOldFile();

private:
    QStringList lines(const QString& list) const;
    void setLines(const QString& list, const QStringList& lines);
    void trigger(const QString& item);
    QByteArray fileBytes(const QString& name) const;
    void putFile(const QString& name, const QByteArray& bytes) const;
    QString path(const QString& name) const { return m_files->filePath(name); }

    // The window is given this folder's path and the address of m_dialogs. It is declared after
    // both, so it is also destroyed before them.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_files;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

namespace {

const QString A = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
const QString B = QStringLiteral("0x3A0 2 0x10 0x20");

// Copies the UTF-16 code units as they lie in memory, two bytes for each, so on a little-endian
// host the euro sign U+20AC gives the bytes AC 20. It adds no byte-order mark; a caller that wants
// one puts FF FE in front.
QByteArray utf16le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

void TestListFiles::init()
{
    m_folder = std::make_unique<TestProgramFolder>();
    // The name behind the caption "ID: Engine speed", which loadKeepsSelectionActionQuiet expects
    // once 0x281 is selected.
    m_folder->write(QStringLiteral("ids/0x281.id"), "Engine speed\r\n");
    m_files = std::make_unique<QTemporaryDir>();
    // Assigning a fresh object drops the answers and the record of shown dialogs left by the row
    // before, while the address handed to the window stays the same.
    m_dialogs = ScriptedDialogs();
    m_form = std::make_unique<TForm1>(m_folder->path(), &m_dialogs);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestListFiles::cleanup()
{
    // The window goes first, while the folder and the dialogs it was given still exist; the next
    // init replaces both.
    m_form.reset();
}

QStringList TestListFiles::lines(const QString& list) const
{
    if (list == QLatin1String("idlist"))
        return listModel(*m_form, "idlist")->lines();
    if (list == QLatin1String("filters"))
        return listModel(*m_form, "filters")->lines();
    if (list == QLatin1String("prmsgs"))
        return listModel(*m_form, "prmsgs")->lines();
    // The run list is a text editor and not a list model, so it has its own helpers. Any name
    // other than the three above ends up here, and likewise in setLines.
    return runListLines(control<QPlainTextEdit>(*m_form, "Memo1"));
}

void TestListFiles::setLines(const QString& list, const QStringList& lines)
{
    if (list == QLatin1String("idlist"))
        listModel(*m_form, "idlist")->setLines(lines);
    else if (list == QLatin1String("filters"))
        listModel(*m_form, "filters")->setLines(lines);
    else if (list == QLatin1String("prmsgs"))
        listModel(*m_form, "prmsgs")->setLines(lines);
    else
        setRunListLines(control<QPlainTextEdit>(*m_form, "Memo1"), lines);
}

void TestListFiles::trigger(const QString& item)
{
    // Looked up by object name, so the data tables can name actions as plain strings. An unknown
    // name fails with that name in the message before the pointer is used.
    auto* action = m_form->findChild<QAction*>(item);
    QVERIFY2(action, qPrintable(item));
    action->trigger();
}

QByteArray TestListFiles::fileBytes(const QString& name) const
{
    QFile f(path(name));
    // The marker keeps a file that cannot be opened apart from an empty one, which is a valid
    // result when an empty list is saved.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void TestListFiles::putFile(const QString& name, const QByteArray& bytes) const
{
    // Opening for writing alone truncates a file that is already there. The file is closed when f
    // goes out of scope, so the bytes are on disk before the next action reads them.
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TestListFiles::eachList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("filter");

    QTest::newRow("ID list") << "idlist" << "loadids" << "saveids" << "CANBUS IDs|*.ids";
    QTest::newRow("message filter list") << "filters" << "loadfilters" << "savefilters" << "CANBUS Filters|*.fls";
    QTest::newRow("message list") << "prmsgs" << "loadfromfile" << "savelist" << "CANBUS Msg lists|*.mml";
    QTest::newRow("run list") << "Memo1" << "loadfromfile1" << "savelist1" << "CANBUS Msg lists|*.mml";
}

// Load and save through each list's own items: the lines as the file says,
// CR LF after every line, and the encoding of the file last loaded.
void TestListFiles::eachList()
{
    QFETCH(QString, list);
    QFETCH(QString, load);
    QFETCH(QString, save);
    QFETCH(QString, filter);

    struct Step
    {
        QByteArray file;       // loaded
        QStringList expected;  // the list afterwards
        QByteArray saved;      // what a save then writes
    };
    const QString euro = QStringLiteral(u"0x281 \u20AC");
    // The order counts, as a save uses the encoding of the load before it: the fourth step has no
    // mark and follows one with a UTF-8 mark, so a mark kept too long would show in its saved
    // bytes. The steps also cover LF, CR and CR LF as line ends. In the fifth, the byte FF is not
    // valid UTF-8 and is read as Latin-1; it is saved as C3 BF, so 4 bytes become 5, and CR LF
    // makes 7.
    const Step steps[] = {
        {"0x281\n\n0x3A0", {"0x281", "", "0x3A0"}, "0x281\r\n\r\n0x3A0\r\n"},
        {"\xFF\xFE" + utf16le(euro + "\r\n0x3A0\r\n"), {euro, "0x3A0"}, "\xFF\xFE" + utf16le(euro + "\r\n0x3A0\r\n")},
        {"\xEF\xBB\xBF" "a\rb\r", {"a", "b"}, "\xEF\xBB\xBF" "a\r\nb\r\n"},
        {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},  // no mark: back to plain writing
        {QByteArray("x\0y\xFF", 4), {QString::fromLatin1("x\0y\xFF", 4)}, QByteArray("x\0y\xC3\xBF\r\n", 7)},
        {"", {}, ""},
    };
    int n = 0;
    for (const Step& step : steps) {
        const QString name = QStringLiteral("in%1").arg(n);
        putFile(name, step.file);
        // Old content shows that a load replaces the list; without it the last step, an empty
        // file, would pass even if the load did nothing.
        setLines(list, {QStringLiteral("old")});
        m_dialogs.fileAnswers = {path(name)};
        trigger(load);
        QCOMPARE(lines(list), step.expected);

        // The number goes up only here, after the input name has used it, so in0 pairs with out0
        // and each step has files of its own.
        const QString out = QStringLiteral("out%1").arg(n++);
        m_dialogs.fileAnswers = {path(out)};
        trigger(save);
        QCOMPARE(fileBytes(out), step.saved);
    }
    QVERIFY(m_dialogs.errors().isEmpty());
    QCOMPARE(m_dialogs.texts("open").constFirst(), "Open existing file\n" + filter);
    QCOMPARE(m_dialogs.texts("save").constFirst(), "Save file as\n" + filter);
    // Counting how often the first text occurs shows that title and filter were the same at each
    // step: six steps, six equal texts.
    QCOMPARE(m_dialogs.texts("open").count(m_dialogs.texts("open").constFirst()), std::size(steps));
    QCOMPARE(m_dialogs.texts("save").count(m_dialogs.texts("save").constFirst()), std::size(steps));
}

void TestListFiles::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    // The first entry spells out std::tuple so that the element type can be deduced; the bare
    // braces after it convert to that type. Four lists with two actions each give eight rows,
    // named after the action.
    for (const auto& [list, load, save] : {std::tuple{"idlist", "loadids", "saveids"},
                                           {"filters", "loadfilters", "savefilters"},
                                           {"prmsgs", "loadfromfile", "savelist"},
                                           {"Memo1", "loadfromfile1", "savelist1"}}) {
        QTest::newRow(load) << list << load;
        QTest::newRow(save) << list << save;
    }
}

void TestListFiles::cancelChangesNothing()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    setLines(list, {A, B});
    trigger(item);  // no answer: the dialog is cancelled
    QCOMPARE(lines(list), (QStringList{A, B}));
    // One dialog and nothing after it: cancelling brings up no error box.
    QCOMPARE(m_dialogs.shown.size(), 1);
    // A cancelled save must not leave even an empty file behind.
    QVERIFY(QDir(m_files->path()).isEmpty());
}

void TestListFiles::dialogsRememberTheLastFile()
{
    // Of the four names answered below, this is the one that exists beforehand. missing.fls is
    // never created, so loading it fails.
    putFile(QStringLiteral("a.ids"), "0x281\r\n");
    // The open dialog proposes the file last chosen in it, even one that
    // failed to load; the save dialog keeps its own, whatever the list kind.
    m_dialogs.fileAnswers = {path("a.ids"), path("cars"), path("missing.fls"), path("m.mml")};
    trigger(QStringLiteral("loadids"));
    trigger(QStringLiteral("saveids"));
    trigger(QStringLiteral("loadfilters"));
    trigger(QStringLiteral("savelist"));
    trigger(QStringLiteral("loadfromfile1"));  // cancelled
    trigger(QStringLiteral("savefilters"));    // cancelled

    QStringList proposed;
    // The failed load adds an error box to the record, which is skipped here. Only the file name
    // is compared, since the temporary folder differs from run to run; "open " with nothing after
    // it means that no name was proposed.
    for (const ScriptedDialogs::Shown& s : m_dialogs.shown)
        if (s.kind != QLatin1String("error"))
            proposed << s.kind + QLatin1Char(' ') + QFileInfo(s.proposed).fileName();
    QCOMPARE(proposed, (QStringList{"open ", "save ", "open a.ids", "save cars", "open missing.fls", "save m.mml"}));
    QCOMPARE(fileBytes(QStringLiteral("cars")), QByteArray("0x281\r\n"));  // no extension added
}

void TestListFiles::betweenLists_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QStringList>("content");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a filter file loads as an ID list")
        << "filters" << "savefilters" << QStringList{A, B} << "idlist" << "loadids" << QStringList{A, B}
        << QByteArray(A.toLatin1() + "\r\n" + B.toLatin1() + "\r\n");
    // The single entry holds a CR LF of its own, which is written as it is. The file then has two
    // ordinary lines, and nothing in it tells that they were one entry.
    QTest::newRow("a filter entry of several lines loads back as several entries")
        << "filters" << "savefilters" << QStringList{A + "\r\n" + B} << "filters" << "loadfilters"
        << QStringList{A, B} << QByteArray(A.toLatin1() + "\r\n" + B.toLatin1() + "\r\n");
    QTest::newRow("the run list's file loads into the message list")
        << "Memo1" << "savelist1" << QStringList{"*0641001002003004005006007008", "", A} << "prmsgs"
        << "loadfromfile" << QStringList{"*0641001002003004005006007008", "", A}
        << QByteArray("*0641001002003004005006007008\r\n\r\n" + A.toLatin1() + "\r\n");
    QTest::newRow("an empty list gives an empty file, which empties a list")
        << "prmsgs" << "savelist" << QStringList() << "Memo1" << "loadfromfile1" << QStringList() << QByteArray();
}

void TestListFiles::betweenLists()
{
    QFETCH(QString, from);
    QFETCH(QString, save);
    QFETCH(QStringList, content);
    QFETCH(QString, to);
    QFETCH(QString, load);
    QFETCH(QStringList, loaded);
    QFETCH(QByteArray, bytes);

    setLines(from, content);
    // When a list is loaded back into itself, filling it here would overwrite the content about to
    // be saved.
    if (to != from)
        setLines(to, {QStringLiteral("old")});
    // The old bytes must be gone completely after the save, also in the row where an empty list
    // leaves a file of no bytes.
    putFile(QStringLiteral("f"), "replaced without a question");
    m_dialogs.fileAnswers = {path("f"), path("f")};
    trigger(save);
    QCOMPARE(fileBytes(QStringLiteral("f")), bytes);
    trigger(load);
    QCOMPARE(lines(to), loaded);
    // The save dialog and the open dialog, with no question about replacing the file and no error
    // box.
    QCOMPARE(m_dialogs.shown.size(), 2);
}

void TestListFiles::loadKeepsSelectionActionQuiet()
{
    // Sorted mode places loaded lines; the selection goes without running
    // the selection action, so the caption keeps the name.
    listModel(*m_form, "idlist")->setLines({QStringLiteral("0x281")});
    control<QAction>(*m_form, "sortids")->trigger();
    // Selecting through the selection model runs the selection action, which sets the caption
    // checked next.
    control<QAbstractItemView>(*m_form, "idlist")->selectionModel()->setCurrentIndex(listModel(*m_form, "idlist")->index(0),
                                                       QItemSelectionModel::ClearAndSelect);
    QCOMPARE(control<QGroupBox>(*m_form, "GroupBox1")->title(), QStringLiteral("ID: Engine speed"));
    // Out of order on purpose, and with a lower-case digit: sorting places 0x2f1 between 0x100 and
    // 0x3A0 and leaves its spelling alone.
    putFile(QStringLiteral("ids"), "0x3A0\r\n0x100\r\n0x2f1\r\n");
    m_dialogs.fileAnswers = {path("ids"), path("sorted")};
    trigger(QStringLiteral("loadids"));
    QCOMPARE(listModel(*m_form, "idlist")->lines(), (QStringList{"0x100", "0x2f1", "0x3A0"}));
    QCOMPARE(ListCommands::selectedRow(control<QAbstractItemView>(*m_form, "idlist")), -1);
    QCOMPARE(control<QGroupBox>(*m_form, "GroupBox1")->title(), QStringLiteral("ID: Engine speed"));
    QVERIFY(control<QAction>(*m_form, "sortids")->isChecked());
    trigger(QStringLiteral("saveids"));
    // The save writes the lines in the order the list shows, not in that of the file they came
    // from.
    QCOMPARE(fileBytes(QStringLiteral("sorted")), QByteArray("0x100\r\n0x2f1\r\n0x3A0\r\n"));
}

void TestListFiles::errors_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // Taken from the C library at run time, so the expected reason matches the wording of the
    // system the test runs on. The other rows end in ": " and leave the reason open.
    const QString noFile = QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("open a file that does not exist")
        << "loadfromfile" << "missing.mml" << "Unable to open file \"%1\": " + noFile;
    QTest::newRow("open a folder") << "loadids" << "folder" << "Unable to open file \"%1\": ";
    QTest::newRow("save into a folder that does not exist")
        << "savelist" << "nowhere/list.mml" << "Unable to create file \"%1\": ";
    QTest::newRow("save over a folder") << "savefilters" << "folder" << "Unable to create file \"%1\": ";
}

void TestListFiles::errors()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QFETCH(QString, text);

    // Two rows use this folder where a file is expected, once to open and once to save over.
    QVERIFY(QDir(m_files->path()).mkdir(QStringLiteral("folder")));
    for (const char* list : {"idlist", "filters", "prmsgs"})
        setLines(QLatin1String(list), {A});
    m_dialogs.fileAnswers = {path(name)};
    trigger(item);

    QCOMPARE(m_dialogs.errors().size(), 1);
    const QString shown = m_dialogs.errors().constFirst();
    // The full path, then the system's reason.
    const QString expected = text.arg(path(name));
    // An expected text ending in ": " is a prefix: the box must start with it and go on with some
    // reason. Otherwise, as for missing.mml, the whole text must match.
    if (expected.endsWith(QLatin1String(": ")))
        QVERIFY2(shown.startsWith(expected) && shown.size() > expected.size(), qPrintable(shown));
    else
        QCOMPARE(shown, expected);
    // A failed load must not have emptied its list first, nor a failed save have touched one.
    for (const char* list : {"idlist", "filters", "prmsgs"})
        QCOMPARE(lines(QLatin1String(list)), QStringList{A});
    // Saving to nowhere/list.mml must fail without creating the folder on the way.
    QVERIFY(!QFileInfo::exists(path("nowhere")));
}

void TestListFiles::fullDiskKeepsTheOldFile()
{
    putFile(QStringLiteral("keep.mml"), "old\r\n");
    QStringList many;
    // A has 47 characters, so with CR LF a line takes 49 bytes and the whole list 49000, far
    // beyond the 4096 allowed below. The write therefore fails part way and not at the start.
    for (int i = 0; i < 1000; ++i)
        many << A;
    listModel(*m_form, "prmsgs")->setLines(many);
    m_dialogs.fileAnswers = {path("keep.mml")};
    {
        // The limit lives in this block alone, so it covers the save and is gone before the
        // results are read.
        const FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        trigger(QStringLiteral("savelist"));
    }
    QCOMPARE(m_dialogs.errors().size(), 1);
    QVERIFY2(m_dialogs.errors().constFirst().startsWith("Unable to create file \"" + path("keep.mml") + "\": "),
             qPrintable(m_dialogs.errors().constFirst()));
    // The earlier content survives in full, although the save failed after it had been given this
    // very name.
    QCOMPARE(fileBytes(QStringLiteral("keep.mml")), QByteArray("old\r\n"));
    // Hidden files are listed too, so a partly written temporary file left beside the old one
    // would be noticed.
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.mml"});
}

QTEST_MAIN(TestListFiles)
#include "tst_listfiles.moc"
