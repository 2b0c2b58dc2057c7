// Captures through the window: a recording read back by python-can, a capture
// opened offline against the same lines over the serial line, a capture
// played to the virtual adapter, and a recording onto a full file system.
#include "candumpframes.h"
#include "carbus.h"
#include "filesizelimit.h"
#include "sender.h"
#include "seriallink.h"
#include "windowrig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}


// What the window shows after a run: the counters, the lists and the grid
// without its activity marks.
struct Shown
{
    QString counters;
    QStringList idlist, filters, prmsgs;
    QList<QStringList> grid;

    static Shown of(const TForm1& form)
    {
        Shown s;
        s.counters = control<QLabel>(form, QStringLiteral("Statusbar"))->text();
        s.idlist = listModel(form, QStringLiteral("idlist"))->lines();
        s.filters = listModel(form, QStringLiteral("filters"))->lines();
        s.prmsgs = listModel(form, QStringLiteral("prmsgs"))->lines();
        for (QStringList row : gridModel(form)->rows()) {
            row.removeAt(GridModel::kMarkerColumn);
            s.grid << row;
        }
        return s;
    }
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void pressListen(TForm1& form)
{
    for (const char* name : {"listen", "valuemonitoron"})
        QTest::mouseClick(control<QPushButton>(form, QLatin1String(name)), Qt::LeftButton);
}

// Answers "Record…"'s save box with the path given; the button, which is
// checked while recording.
QPushButton* startRecording(WindowRig& rig, const QString& answer)
{
    rig.dialogs.fileAnswers << answer;
    auto* record = control<QPushButton>(*rig.form, QStringLiteral("recordCapture"));
    rig.click(record);
    return record;
}

// Every line of a recording: "(seconds.micros) zeltor0 ID#DATA".
bool wholeCandumpLines(const QByteArray& text)
{
    static const QRegularExpression line(QStringLiteral("^\\(\\d+\\.\\d{6}\\) zeltor0 [0-9A-F]{3}#([0-9A-F]{2}){0,8}$"));
    if (!text.isEmpty() && !text.endsWith('\n'))
        return false;
    for (const QByteArray& l : text.split('\n'))
        if (!l.isEmpty() && !line.match(QString::fromLatin1(l)).hasMatch())
            return false;
    return true;
}

} // namespace

class TestCaptures : public QObject
{
    Q_OBJECT

private slots:
    void recordingReadsBackWithPythonCan();
    void recordingOntoFullDiskStopsOnce();
    void recordingKeepsTheBusPace();
    void openedCaptureShowsWhatTheLineShows_data();
    void openedCaptureShowsWhatTheLineShows();
    void openedCaptureWaitsForABox();
    void playedCaptureReachesTheAdapter_data();
    void playedCaptureReachesTheAdapter();
    void disconnectStopsPlaying();
    void recordAsksBeforeReplacing_data();
    void recordAsksBeforeReplacing();
    void hostileCapturesKeepTheWindowLive_data();
    void hostileCapturesKeepTheWindowLive();
    void longGapsAreWaitedAndSaid_data();
    void longGapsAreWaitedAndSaid();
    void recordingShowsOnEveryPage();
    void playStatusFits_data();
    void playStatusFits();

private:
    QTemporaryDir m_dir;
};

void TestCaptures::recordingReadsBackWithPythonCan()
{
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import can")}) != 0)
        QSKIP("python3-can is not installed (scripts/install-deps.sh)");

    WindowRig rig;
    QVERIFY(rig.ready());
    auto* serial = rig.form->findChild<SerialLink*>(QStringLiteral("Serial"));
    QVERIFY(serial);

    // The lines as the program reads them and the frames it writes, each
    // with the time it did.
    struct Event
    {
        QString line;
        qint64 micros;
    };
    QList<Event> events;
    QObject::connect(serial, &SerialLink::lineReceived, rig.form.get(),
                     [&](const ReceivedLine&) { events.append({QString(), nowMicros()}); });
    auto* sender = rig.form->findChild<Sender*>(QStringLiteral("sender"));
    QVERIFY(sender);
    QObject::connect(sender, &Sender::sent, rig.form.get(),
                     [&](const QByteArray& bytes) { events.append({QString::fromLatin1(bytes), nowMicros()}); });

    // The name without an extension gets ".log".
    QPushButton* record = startRecording(rig, m_dir.filePath(QStringLiteral("bus")));
    QVERIFY(record->isChecked());
    const QString path = m_dir.filePath(QStringLiteral("bus.log"));
    QVERIFY(QFileInfo::exists(path));

    constexpr int kFrames = 300;
    rig.adapter.setTrafficSource(std::make_unique<CarBus>(7));
    rig.adapter.setTrafficLimit(kFrames);
    QVERIFY(rig.adapter.startTraffic());
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), kFrames, 20000);
    // A frame the program sends is recorded too, between the received ones.
    rig.click(control<QPushButton>(*rig.form, QStringLiteral("Button3")));
    QCOMPARE(events.size(), kFrames + 1);
    QTRY_VERIFY(record->text().contains(QStringLiteral("301 frames")));
    QVERIFY(record->text().contains(QStringLiteral("bus.log")));
    rig.click(record);
    QVERIFY(!record->isChecked());

    QProcess reader;
    reader.start(python, {QStringLiteral("-c"), QStringLiteral("import can, sys\n"
                                                               "for m in can.LogReader(sys.argv[1]):\n"
                                                               "    print('%.6f %03X %s %s' % (m.timestamp, "
                                                               "m.arbitration_id, m.data.hex().upper(), m.channel))\n"),
                                   path});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    const QStringList read = QString::fromLatin1(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(read.size(), kFrames + 1);

    CarBus reference(7);
    for (int i = 0; i < read.size(); ++i) {
        const QStringList f = read.at(i).split(' ');
        QCOMPARE(f.size(), 4);
        QCOMPARE(f.at(3), QStringLiteral("zeltor0"));
        const QString data = f.size() > 2 ? f.at(2) : QString();
        if (i < kFrames) {
            QByteArray expected;
            reference.next(expected);
            QString line = QStringLiteral("0x%1 %2").arg(f.at(1)).arg(data.size() / 2);
            for (qsizetype k = 0; k < data.size(); k += 2)
                line += QStringLiteral(" 0x") + data.mid(k, 2);
            QCOMPARE(line, QString::fromLatin1(expected));
        } else {
            // "*" + identifier in decimal + eight bytes in decimal.
            QString command = QStringLiteral("*%1").arg(f.at(1).toInt(nullptr, 16), 4, 10, QLatin1Char('0'));
            for (qsizetype k = 0; k < data.size(); k += 2)
                command += QStringLiteral("%1").arg(data.mid(k, 2).toInt(nullptr, 16), 3, 10, QLatin1Char('0'));
            QCOMPARE(command, events.at(i).line);
        }
        // A received frame carries the time it was read, which comes before
        // it was handled, by at most a tick; a sent one the time of writing.
        const qint64 micros = qint64(f.at(0).toDouble() * 1e6);
        const qint64 early = events.at(i).micros - micros;
        const qint64 mostEarly = i < kFrames ? 200000 : 10000;
        QVERIFY2(early >= -10000 && early <= mostEarly,
                 qPrintable(QStringLiteral("frame %1: %2 µs before it was handled").arg(i).arg(early)));
    }
}

void TestCaptures::recordingKeepsTheBusPace()
{
    // A steady bus at the adapter's top rate, 78 frames a second, one every
    // 12.8 ms: the recorded gaps are the gaps between the adapter's writes,
    // the typical one within the 2 ms a user reading periods is promised. A
    // loaded machine may preempt this one process, adapter and reader alike,
    // between a write and its read, which moves that gap and the next by a
    // scheduler's slice; still most stay within half a frame period. Times of
    // a batch, not of a read, would put most gaps off by a whole period.
    constexpr qint64 kPromisedUs = 2'000;
    constexpr qint64 kHalfPeriodUs = 6'400;
    WindowRig rig;
    QVERIFY(rig.ready());
    auto* serial = control<SerialLink>(*rig.form, QStringLiteral("Serial"));
    const QString path = m_dir.filePath(QStringLiteral("paced.log"));
    QPushButton* record = startRecording(rig, path);
    QVERIFY(record->isChecked());

    constexpr int kFrames = 160;
    const qint64 before = serial->linesRead();
    rig.adapter.setWrittenLinesKept(true);
    rig.adapter.setTrafficSource(std::make_unique<CarBus>(3));
    rig.adapter.setTrafficLimit(kFrames);
    rig.adapter.setPacing(Pacer::Mode::FramesPerSecond, 78);
    QVERIFY(rig.adapter.startTraffic());
    QTRY_COMPARE_WITH_TIMEOUT(serial->linesRead(), before + kFrames, 20000);
    rig.click(record);
    QVERIFY(!record->isChecked());
    const QList<VirtualAdapter::WrittenLine> written = rig.adapter.writtenLines();
    QCOMPARE(written.size(), kFrames);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<qint64> recordedUs;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // "(seconds.micros) ...": whole microseconds, no rounding.
        const QByteArray time = line.mid(1, line.indexOf(')') - 1);
        const qsizetype dot = time.indexOf('.');
        recordedUs << time.left(dot).toLongLong() * 1'000'000 + time.mid(dot + 1).toLongLong();
    }
    QCOMPARE(recordedUs.size(), kFrames);
    QList<qint64> offUs;
    for (qsizetype i = 1; i < kFrames; ++i)
        offUs << std::abs((recordedUs.at(i) - recordedUs.at(i - 1)) - (written.at(i).steadyUs - written.at(i - 1).steadyUs));
    std::sort(offUs.begin(), offUs.end());
    const qint64 medianUs = offUs.at(offUs.size() / 2);
    const auto withinHalfPeriod = std::count_if(offUs.cbegin(), offUs.cend(), [](qint64 us) { return us <= kHalfPeriodUs; });
    QVERIFY2(medianUs <= kPromisedUs && withinHalfPeriod >= offUs.size() * 3 / 4,
             qPrintable(QStringLiteral("recorded gaps off the adapter's by %1 ms in the median, %2 of %3 within half a "
                                       "frame period, the worst by %4 ms")
                            .arg(double(medianUs) / 1000, 0, 'f', 2)
                            .arg(withinHalfPeriod)
                            .arg(offUs.size())
                            .arg(double(offUs.last()) / 1000, 0, 'f', 2)));
}

void TestCaptures::recordingOntoFullDiskStopsOnce()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    auto* serial = rig.form->findChild<SerialLink*>(QStringLiteral("Serial"));
    const QString path = m_dir.filePath(QStringLiteral("full.log"));
    QPushButton* record = startRecording(rig, path);
    QVERIFY(record->isChecked());

    constexpr rlim_t kLimit = 3000;
    FileSizeLimit limit(kLimit);
    QVERIFY(limit.ok());
    rig.adapter.setTrafficSource(std::make_unique<CarBus>(3));
    QVERIFY(rig.adapter.startTraffic());
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialogs.errors().size(), 1, 10000);
    QVERIFY(rig.dialogs.errors().constFirst().contains(QStringLiteral("full.log")));
    // The message says how many frames the file holds.
    const QRegularExpression holds(QStringLiteral("The file holds the (\\d+) frames recorded before"));
    const QRegularExpressionMatch said = holds.match(rig.dialogs.errors().constFirst());
    QVERIFY2(said.hasMatch(), qPrintable(rig.dialogs.errors().constFirst()));
    QVERIFY(!record->isChecked());
    QCOMPARE(record->text(), QStringLiteral("Record…"));
    // The status line, on every page, says where the file is and what it
    // holds.
    const QString status = control<QLabel>(*rig.form, QStringLiteral("Statusbar"))->text();
    QVERIFY2(status.contains(QStringLiteral("%1 holds %2 frames").arg(QFileInfo(path).absoluteFilePath(), said.captured(1))),
             qPrintable(status));

    // Reception goes on, and nothing more is said.
    const qint64 readAtFailure = serial->linesRead();
    QTRY_VERIFY(serial->linesRead() > readAtFailure + 100);
    QTest::qWait(1200);
    QCOMPARE(rig.dialogs.errors().size(), 1);
    rig.adapter.stopTraffic();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.size() > 0 && text.size() <= qint64(kLimit));
    QVERIFY2(wholeCandumpLines(text), text.right(80).constData());
    QCOMPARE(text.count('\n'), said.captured(1).toLongLong());
}

void TestCaptures::openedCaptureShowsWhatTheLineShows_data()
{
    QTest::addColumn<QString>("path");
    const QString source = qEnvironmentVariable("ZELTOR_SOURCE_DIR");
    QTest::newRow("civic") << QDir(source).filePath(QStringLiteral("data/captures/civic-engine-on.candump.log"));
    QTest::newRow("350z") << QDir(capturesDir()).filePath(QStringLiteral("350z-ac-cycle.candump.log"));
}

void TestCaptures::openedCaptureShowsWhatTheLineShows()
{
    QFETCH(QString, path);
    QStringList lines;
    for (const QByteArray& line : frameLinesFromCandump(path))
        lines << QString::fromLatin1(line);
    if (lines.isEmpty())
        QSKIP("capture not available (set ZELTOR_CAPTURES_DIR)");

    // The lines from the adapter.
    Shown overTheLine;
    {
        WindowRig rig;
        QVERIFY(rig.ready());
        pressListen(*rig.form);
        auto* serial = rig.form->findChild<SerialLink*>(QStringLiteral("Serial"));
        const qint64 before = serial->linesRead();
        rig.sendLines(lines);
        QTRY_COMPARE_WITH_TIMEOUT(serial->linesRead(), before + lines.size(), 120000);
        QTest::qWait(50);
        overTheLine = Shown::of(*rig.form);
    }
    // The capture opened, no adapter connected.
    WindowRig rig;
    pressListen(*rig.form);
    rig.dialogs.fileAnswers << path;
    rig.click(control<QPushButton>(*rig.form, QStringLiteral("openCapture")));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.dialogs.messages().isEmpty(), 120000);
    QCOMPARE(rig.dialogs.messages(),
             QStringList(QStringLiteral("Capture \"%1\": %2 frames read.").arg(QFileInfo(path).fileName()).arg(lines.size())));
    QCOMPARE(control<QProgressBar>(*rig.form, QStringLiteral("captureProgress"))->value(), 1000);
    const Shown opened = Shown::of(*rig.form);

    QVERIFY(!opened.prmsgs.isEmpty());
    QCOMPARE(opened.counters, overTheLine.counters);
    QCOMPARE(opened.idlist, overTheLine.idlist);
    QCOMPARE(opened.filters, overTheLine.filters);
    QCOMPARE(opened.prmsgs, overTheLine.prmsgs);
    QCOMPARE(opened.grid, overTheLine.grid);
}

void TestCaptures::openedCaptureWaitsForABox()
{
    // Two seconds of frames, timed, each line a new one.
    QByteArray capture;
    for (int i = 0; i < 200; ++i)
        capture += QString::asprintf("(%d.%06d) can0 2%02X#%02X\n", 50 + i / 100, (i % 100) * 10000, i % 256, i)
                       .toLatin1();
    const QString path = m_dir.filePath(QStringLiteral("timed.log"));
    QVERIFY(writeFile(path, capture));

    WindowRig rig;
    QVERIFY(rig.start());
    pressListen(*rig.form);
    control<QComboBox>(*rig.form, QStringLiteral("captureRate"))->setCurrentIndex(1);  // ×1
    rig.dialogs.fileAnswers << path;
    rig.click(control<QPushButton>(*rig.form, QStringLiteral("openCapture")));
    QTRY_VERIFY(listModel(*rig.form, QStringLiteral("filters"))->count() > 0);

    // The success box is shown by a line's handler: while the user reads
    // it no other line is handled, the capture's neither.
    LineListModel* filters = listModel(*rig.form, QStringLiteral("filters"));
    QList<int> whileOpen;
    rig.dialogs.whileMessageOpen = [&](const QString& text) {
        if (text != kSuccessText)
            return;
        whileOpen << filters->count();
        QTest::qWait(300);
        whileOpen << filters->count();
    };
    QVERIFY(rig.connectAndWait());
    QCOMPARE(whileOpen.size(), 2);
    QCOMPARE(whileOpen.at(1), whileOpen.at(0));
    QVERIFY(whileOpen.at(0) < 200);

    // Then the capture goes on to its end.
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialogs.messages().contains(QStringLiteral("Capture \"timed.log\": 200 frames read.")),
                             10000);
    QCOMPARE(filters->count(), 200);
}

void TestCaptures::playedCaptureReachesTheAdapter_data()
{
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<QString>("onlyId");  // typed into the ID list; empty: every frame
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("late");

    const QByteArray spaced = "(100.000000) can0 123#0102\n"
                              "(100.050000) can0 7FF#FF\n"
                              "(100.060000) can0 12345678#00\n"  // 29-bit: not carried
                              "(100.100000) can0 123#\n"
                              "not a capture line\n"
                              "(100.150000) can0 005#0001020304050607\n";
    const QStringList all{"*0291001002000000000000000000", "*2047255000000000000000000000",
                          "*0291000000000000000000000000", "*0005000001002003004005006007"};
    QTest::newRow("every frame") << spaced << QString() << all << false;
    QTest::newRow("only the ID list's") << spaced << QStringLiteral("0x123") << QStringList{all.at(0), all.at(2)}
                                        << false;
    // Thirty frames at once take the line about a quarter of a second.
    QByteArray burst;
    QStringList burstCommands;
    for (int i = 0; i < 30; ++i) {
        burst += QString::asprintf("(5.000000) can0 %03X#%02X\n", 0x100 + i, i).toLatin1();
        burstCommands << QString::asprintf("*%04d%03d000000000000000000000", 0x100 + i, i);
    }
    QTest::newRow("more than the line carries") << burst << QString() << burstCommands << true;
}

void TestCaptures::playedCaptureReachesTheAdapter()
{
    QFETCH(QByteArray, capture);
    QFETCH(QString, onlyId);
    QFETCH(QStringList, expected);
    QFETCH(bool, late);

    const QString path = m_dir.filePath(QStringLiteral("play.log"));
    QVERIFY(writeFile(path, capture));

    WindowRig rig;
    QVERIFY(rig.ready());
    if (!onlyId.isEmpty()) {
        auto* manId = control<QLineEdit>(*rig.form, QStringLiteral("ManID"));
        manId->clear();
        QTest::keyClicks(manId, onlyId);
        rig.click(control<QPushButton>(*rig.form, QStringLiteral("adid")));
        rig.click(control<QCheckBox>(*rig.form, QStringLiteral("playOnlyIds")));
    }
    QStringList commands;
    QObject::connect(&rig.adapter, &VirtualAdapter::commandReceived,
                     [&](const ReceivedCommand& c) { commands << QString::fromLatin1(c.raw); });
    rig.dialogs.fileAnswers << path;
    auto* play = control<QPushButton>(*rig.form, QStringLiteral("playCapture"));
    rig.click(play);
    QVERIFY(play->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.dialogs.messages().isEmpty(), 20000);
    QVERIFY(!play->isChecked());
    QTRY_COMPARE(commands, expected);
    const QString summary = rig.dialogs.messages().constFirst();
    QVERIFY2(summary.startsWith(QStringLiteral("Played \"play.log\": %1 frames sent.").arg(expected.size())),
             qPrintable(summary));
    if (late) {
        QVERIFY2(summary.contains(QStringLiteral("could not keep up")), qPrintable(summary));
        const QString status = control<QLabel>(*rig.form, QStringLiteral("Statusbar"))->text();
        QVERIFY2(status.contains(QStringLiteral("cannot keep up")), qPrintable(status));
    }
    if (!onlyId.isEmpty() || !late)
        QVERIFY2(summary.contains(QStringLiteral("1 frames the adapter cannot carry and 1 unreadable lines")),
                 qPrintable(summary));
}

void TestCaptures::disconnectStopsPlaying()
{
    QByteArray capture;
    for (int i = 0; i < 100; ++i)
        capture += QString::asprintf("(%d.%06d) can0 321#%02X\n", 10 + i / 10, (i % 10) * 100000, i).toLatin1();
    const QString path = m_dir.filePath(QStringLiteral("long.log"));
    QVERIFY(writeFile(path, capture));

    WindowRig rig;
    QVERIFY(rig.ready());
    int received = 0;
    QObject::connect(&rig.adapter, &VirtualAdapter::commandReceived, [&] { ++received; });
    rig.dialogs.fileAnswers << path;
    rig.click(control<QPushButton>(*rig.form, QStringLiteral("playCapture")));
    QTRY_VERIFY(received >= 2);
    rig.click(control<QPushButton>(*rig.form, QStringLiteral("dsc")));
    QTRY_VERIFY(!rig.dialogs.messages().isEmpty());
    QVERIFY2(rig.dialogs.messages().constFirst().startsWith(QStringLiteral("Playing \"long.log\" stopped after")),
             qPrintable(rig.dialogs.messages().constFirst()));
    QVERIFY(!control<QPushButton>(*rig.form, QStringLiteral("playCapture"))->isChecked());
    QVERIFY(received < 100);
}

namespace {

// The longest the event loop went without a turn while it ran: what a user
// feels as the window not answering. The time the window's thread spent
// waiting for a CPU that other programs held (a loaded machine) is left
// out: the window owes only the rest.
class LivenessProbe
{
public:
    LivenessProbe()
    {
        m_clock.start();
        m_waitedAtTurn = waitedForCpuMs();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_widest = std::max(m_widest, gapMs());
            m_clock.restart();
            m_waitedAtTurn = waitedForCpuMs();
        });
        m_timer.start(10);
    }
    qint64 widestGapMs() const { return std::max(m_widest, gapMs()); }

private:
    qint64 gapMs() const { return m_clock.elapsed() - (waitedForCpuMs() - m_waitedAtTurn); }
    // How long this thread has waited to run so far, by the kernel's
    // scheduler statistics; 0 where it keeps none.
    static qint64 waitedForCpuMs()
    {
        QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stats.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stats.readAll().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() / 1000000 : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_waitedAtTurn = 0;
    qint64 m_widest = 0;
};

} // namespace

void TestCaptures::recordAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("chosen");     // "<opened>": the capture being opened
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QList<bool>>("replace"); // the user's answers to "replace it?"
    QTest::addColumn<QString>("error");      // empty: recording
    QTest::addColumn<bool>("recording");

    QTest::newRow("new file") << "new.log" << false << QList<bool>{} << "" << true;
    QTest::newRow("new name without extension") << "new" << false << QList<bool>{} << "" << true;
    QTest::newRow("existing, replace: yes") << "old.log" << true << QList<bool>{true} << "" << true;
    QTest::newRow("existing, replace: no") << "old.log" << true << QList<bool>{false} << "" << false;
    QTest::newRow("the capture being opened, replace: yes")
        << "<opened>" << true << QList<bool>{true} << "it is the capture being read" << false;
}

void TestCaptures::recordAsksBeforeReplacing()
{
    QFETCH(QString, chosen);
    QFETCH(bool, exists);
    QFETCH(QList<bool>, replace);
    QFETCH(QString, error);
    QFETCH(bool, recording);

    QTemporaryDir dir;
    const QByteArray old = "(1.000000) can0 123#0102\n";
    // A capture paced so that it is still being read: its second frame
    // is a day after its first.
    const QString opened = dir.filePath(QStringLiteral("opened.log"));
    const QByteArray openedBytes = old + "(86401.000000) can0 123#0102\n";
    QVERIFY(writeFile(opened, openedBytes));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("old.log")), old));

    WindowRig rig;
    control<QComboBox>(*rig.form, QStringLiteral("captureRate"))->setCurrentIndex(1); // x1
    rig.dialogs.fileAnswers << opened;
    rig.click(control<QPushButton>(*rig.form, QStringLiteral("openCapture")));
    QVERIFY(control<QPushButton>(*rig.form, QStringLiteral("stopCapture"))->isEnabled());

    const QString path = chosen == QLatin1String("<opened>") ? opened : dir.filePath(chosen);
    rig.dialogs.replaceAnswers = replace;
    QPushButton* record = startRecording(rig, path);
    // What Record... proposed: a fresh name beside the capture, never one
    // that exists.
    const ScriptedDialogs::Shown& save = rig.dialogs.shown.at(1);
    QCOMPARE(save.kind, QStringLiteral("save"));
    QCOMPARE(QFileInfo(save.proposed).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QVERIFY2(!QFileInfo::exists(save.proposed) || QFileInfo(save.proposed).fileName() == QFileInfo(path).fileName(),
             qPrintable(save.proposed));
    QVERIFY(save.proposed != opened);

    const QString written = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".log") : path;
    QCOMPARE(rig.dialogs.texts(QStringLiteral("replace?")), exists ? QStringList{written} : QStringList{});
    QCOMPARE(record->isChecked(), recording);
    if (error.isEmpty())
        QVERIFY(rig.dialogs.errors().isEmpty());
    else
        QCOMPARE(rig.dialogs.errors(), QStringList{QStringLiteral("Cannot record to \"%1\": %2").arg(path, error)});
    if (recording) {
        rig.click(record);
        QCOMPARE(readAll(written), QByteArray());  // nothing came from the bus meanwhile
    } else {
        QCOMPARE(readAll(written), path == opened ? openedBytes : old);
    }
}

void TestCaptures::hostileCapturesKeepTheWindowLive_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("summary");
    const QString frames = QStringLiteral("Capture \"hostile.log\": 2 frames read.");
    QTest::newRow("2 GB sparse") << "sparse" << frames + QStringLiteral(" 1 unreadable lines skipped.");
    QTest::newRow("100 MB line") << "long line" << frames + QStringLiteral(" 1 unreadable lines skipped.");
    QTest::newRow("a million frames the adapter cannot carry")
        << "skipped" << frames + QStringLiteral(" 1000000 frames the adapter cannot carry (29-bit identifiers, CAN FD, "
                                                 "remote or error frames) skipped.");
}

void TestCaptures::hostileCapturesKeepTheWindowLive()
{
    QFETCH(QString, shape);
    QFETCH(QString, summary);

    // A frame, the hostile part, a frame.
    const QString path = m_dir.filePath(QStringLiteral("hostile.log"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("(1.000000) can0 101#01\n");
        if (shape == QLatin1String("sparse")) {
            QVERIFY(file.resize(2LL << 30)); // a hole of zeros: one line that never ends
            QVERIFY(file.seek(file.size()));
        } else if (shape == QLatin1String("long line")) {
            const QByteArray piece(1 << 20, 'A');
            for (int i = 0; i < 100; ++i)
                file.write(piece);
        } else {
            const QByteArray line = "(1.500000) can0 12345678#0102\n";
            QByteArray piece;
            for (int i = 0; i < 10000; ++i)
                piece += line;
            for (int i = 0; i < 100; ++i)
                file.write(piece);
        }
        file.write("\n(2.000000) can0 102#02\n");
    }

    WindowRig rig;
    pressListen(*rig.form);
    qint64 widest = 0;
    {
        const LivenessProbe probe;
        rig.dialogs.fileAnswers << path;
        rig.click(control<QPushButton>(*rig.form, QStringLiteral("openCapture")));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.dialogs.messages().isEmpty(), 120000);
        widest = probe.widestGapMs();
    }
    QFile::remove(path);
    QCOMPARE(rig.dialogs.messages(), QStringList{summary});
    QCOMPARE(listModel(*rig.form, QStringLiteral("filters"))->lines(),
             (QStringList{"0x101 1 0x01", "0x102 1 0x02"}));
    qInfo("%s: the window's longest silence %lld ms", QTest::currentDataTag(), widest);
    // The user is promised a window that answers within 200 ms throughout.
    QVERIFY2(widest < 200, qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(widest)));
}

void TestCaptures::longGapsAreWaitedAndSaid_data()
{
    QTest::addColumn<bool>("play");
    QTest::newRow("Play capture") << true;
    QTest::newRow("Open capture x1") << false;
}

void TestCaptures::longGapsAreWaitedAndSaid()
{
    QFETCH(bool, play);
    // Thirty days between two frames: more than a timer's int of ms.
    const QString path = m_dir.filePath(QStringLiteral("month.log"));
    QVERIFY(writeFile(path, "(1000.000000) can0 101#01\n(2593000.000000) can0 102#02\n"
                            "0x1FF 2 0x01\n"));  // a list line that holds no frame

    QTest::failOnWarning(QRegularExpression(QStringLiteral("negative|interval"), QRegularExpression::CaseInsensitiveOption));
    WindowRig rig;
    pressListen(*rig.form);
    if (play) {
        QVERIFY(rig.ready());
    } else {
        control<QComboBox>(*rig.form, QStringLiteral("captureRate"))->setCurrentIndex(1); // x1
    }
    int received = 0;
    QObject::connect(&rig.adapter, &VirtualAdapter::commandReceived, [&] { ++received; });
    rig.dialogs.fileAnswers << path;
    rig.click(control<QPushButton>(*rig.form, play ? QStringLiteral("playCapture") : QStringLiteral("openCapture")));

    auto* status = control<QLabel>(*rig.form, QStringLiteral("Statusbar"));
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("next frame in 29 days")), 5000);
    if (play)
        QTRY_COMPARE(received, 1);
    else
        QCOMPARE(listModel(*rig.form, QStringLiteral("filters"))->lines(), QStringList{"0x101 1 0x01"});
    // Still waiting, and the wait is said again as it runs down.
    QTest::qWait(1500);
    QVERIFY(control<QPushButton>(*rig.form, QStringLiteral("stopCapture"))->isEnabled());
    QVERIFY(status->text().contains(QStringLiteral("next frame in 29 days")));

    rig.click(control<QPushButton>(*rig.form, QStringLiteral("stopCapture")));
    QTRY_COMPARE(rig.dialogs.messages().size(), 1);
    const QString summary = rig.dialogs.messages().constFirst();
    QVERIFY2(summary.contains(QStringLiteral("stopped after 1 frames")), qPrintable(summary));
}

void TestCaptures::recordingShowsOnEveryPage()
{
    // While a recording runs, the status line says so whatever page is
    // shown; when it ends, it says where the file is and how many frames it
    // holds.
    WindowRig rig;
    QVERIFY(rig.ready());
    const QString path = m_dir.filePath(QStringLiteral("every-page.log"));
    QPushButton* record = startRecording(rig, path);
    QVERIFY(record->isChecked());
    auto* pages = control<QTabWidget>(*rig.form, QStringLiteral("PageControl1"));
    auto* status = control<QLabel>(*rig.form, QStringLiteral("Statusbar"));
    pages->setCurrentWidget(control<QWidget>(*rig.form, QStringLiteral("valuesmonitortab")));
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().contains(record->text()), qPrintable(status->text()));

    constexpr int kFrames = 40;
    rig.adapter.setTrafficSource(std::make_unique<CarBus>(5));
    rig.adapter.setTrafficLimit(kFrames);
    QVERIFY(rig.adapter.startTraffic());
    QTRY_VERIFY_WITH_TIMEOUT(record->text().contains(QStringLiteral(": %1 frames").arg(kFrames)), 10000);
    for (QWidget* page : {control<QWidget>(*rig.form, QStringLiteral("runlisttab")),
                          control<QWidget>(*rig.form, QStringLiteral("messagelisttab"))}) {
        pages->setCurrentWidget(page);
        QTRY_VERIFY2(status->text().contains(record->text()), qPrintable(status->text()));
        // The counters still follow it.
        QVERIFY2(status->text().contains(QStringLiteral("MSGs: ")), qPrintable(status->text()));
    }

    pages->setCurrentWidget(control<QWidget>(*rig.form, QStringLiteral("connection")));
    rig.click(record);
    QVERIFY(!record->isChecked());
    pages->setCurrentWidget(control<QWidget>(*rig.form, QStringLiteral("TabSheet4")));
    const QByteArray recorded = readAll(path);
    QVERIFY(wholeCandumpLines(recorded));
    QCOMPARE(recorded.count('\n'), kFrames);
    const QString said = status->text();
    QVERIFY2(said.contains(QStringLiteral("%1 holds %2 frames").arg(QFileInfo(path).absoluteFilePath()).arg(recorded.count('\n'))),
             qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("Recording every-page.log")), qPrintable(said));
    // Whole on hover, and on the Connection page.
    QVERIFY(said.contains(status->toolTip()));
    QVERIFY(said.contains(control<QLabel>(*rig.form, QStringLiteral("captureStatus"))->text()));
}

namespace {

// Whether the label shows the text whole: within its width (wrapped, when
// it wraps) and its height.
bool showsWhole(const QLabel* label, const QString& text, QString* why)
{
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect needed = label->fontMetrics().boundingRect(room, flags, text);
    *why = QStringLiteral("%1 x %2 needed, %3 x %4 given, word wrap %5")
               .arg(needed.width())
               .arg(needed.height())
               .arg(room.width())
               .arg(room.height())
               .arg(label->wordWrap());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

} // namespace

void TestCaptures::playStatusFits_data()
{
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<QString>("said");  // a part of the status text to wait for

    // Busier than the line, with a frame the adapter cannot carry and a line
    // that is no frame: the summary says all of it.
    QByteArray burst = "(5.000000) can0 12345678#00\nnot a capture line\n";
    for (int i = 0; i < 60; ++i)
        burst += QString::asprintf("(5.000000) can0 %03X#%02X\n", 0x100 + i, i).toLatin1();
    QTest::newRow("the line cannot keep up") << burst << QStringLiteral("cannot keep up");
    QTest::newRow("the next frame is long in coming")
        << QByteArray("(1000.000000) can0 101#01\n(2593000.000000) can0 102#02\n") << QStringLiteral("next frame in");
}

void TestCaptures::playStatusFits()
{
    // What Play capture says on the Connection page, while it plays and when
    // it ends, shows whole at the designed size and at 1024 x 768.
    QFETCH(QByteArray, capture);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("civic-engine-on.candump.log"));
    QVERIFY(writeFile(path, capture));

    WindowRig rig;
    QVERIFY(rig.ready());
    rig.dialogs.fileAnswers << path;
    rig.click(control<QPushButton>(*rig.form, QStringLiteral("playCapture")));
    auto* label = control<QLabel>(*rig.form, QStringLiteral("captureStatus"));
    QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(said), 10000);
    QStringList texts{label->text()};
    // Its whole text stands before the counters too.
    QVERIFY(control<QLabel>(*rig.form, QStringLiteral("Statusbar"))->toolTip().contains(said));
    rig.click(control<QPushButton>(*rig.form, QStringLiteral("stopCapture")));
    QTRY_COMPARE(rig.dialogs.messages().size(), 1);
    QCOMPARE(label->text(), rig.dialogs.messages().constFirst());
    texts << label->text();

    for (const QSize size : {QSize(988, 730), QSize(1024, 768)}) {
        rig.form->resize(size);
        QTRY_COMPARE(rig.form->size(), size);
        QVERIFY(label->isVisible());
        QVERIFY(rig.form->rect().contains(QRect(label->mapTo(rig.form.get(), QPoint(0, 0)), label->size())));
        for (const QString& text : texts) {
            QString why;
            QVERIFY2(showsWhole(label, text, &why), qPrintable(text + ": " + why));
        }
    }
}

QTEST_MAIN(TestCaptures)
#include "tst_captures.moc"
