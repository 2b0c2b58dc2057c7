// Captures: the recording, opening and playing of candump logs wired to the
// Connection page's controls.
#include "capturefeeder.h"
#include "captureplayer.h"
#include "capturerecorder.h"
#include "connection.h"
#include "dialogs.h"
#include "linelistmodel.h"
#include "seriallink.h"
#include "tform1.h"
#include "usererror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <array>
#include <cstdio>
#include <utility>

namespace {
const QString kCaptureFilter = QStringLiteral("candump log (*.log)");
// Opening takes more kinds of file than recording and playing, which both offer only candump logs.
const QString kOpenFilter =
    QStringLiteral("candump log (*.log);;Frame lists (*.mml *.fls);;All files (*)");
// The rates captureRate offers; 0 is as fast as possible.
constexpr std::array<int, 4> kSpeedUps = {0, 1, 10, 100};
} // namespace

// Needs the serial link, the connection and the capture controls. It creates the recorder, the
// feeder and the player in turn; showCaptureState reads all three, so none of the signals that
// lead there may be emitted before this method is done.
void TForm1::buildCaptures()
{
    const ErrorGuard& g = m_guard;
    m_recorder = new CaptureRecorder(this);
    CaptureRecorder* recorder = m_recorder;
    // Every frame the program sends passes the serial link's write.
    QObject::connect(Serial, &SerialLink::written, recorder, [recorder](const QByteArray& bytes) {
        // The signal comes for every write, recording or not. The time is taken here, when the
        // write is reported.
        if (recorder->isRecording())
            recorder->sent(bytes, CaptureRecorder::nowMicros());
    });
    QObject::connect(recorder, &CaptureRecorder::progress, this, [this] { showCaptureState(); });
    QObject::connect(recorder, &CaptureRecorder::failed, this, [this](const QString& text) {
        // The button and caption are corrected before the error is reported, so they no longer
        // claim a recording while the user reads the message.
        showCaptureState();
        m_guard.report(text);
    });
    QObject::connect(recordCapture, &QPushButton::clicked, this, g.wrap([this] { recordCaptureClick(); }));
    QObject::connect(m_connection, &Connection::connected, this, g.wrap([this] {
        if (!m_recordAtConnect.isEmpty() && !m_recorder->isRecording()) {
            // Taking the path empties the member, so the request holds for one connection: a later
            // reconnect does not start the file again, even if this start fails. If a recording is
            // already running, the path is kept for a later connection.
            const QString path = std::exchange(m_recordAtConnect, QString());
            auto sync = qScopeGuard([this] { showCaptureState(); });
            // Typed on the command line: a link at the name is not followed.
            m_recorder->start(path, CaptureRecorder::Target::New, RegularFile::Links::Refuse, capturesInUse());
        }
    }));

    // An opened capture's lines are handled as the adapter's are: by the
    // serial link's runs, one receive handler per line.
    m_feeder = new CaptureFeeder([this](const QByteArray& line, qint64 /*micros*/) { Serial->feedLine(line); },
                                 [this] { return Serial->fedWaiting() > 0; }, this);
    QObject::connect(m_feeder, &CaptureFeeder::notice, this, &TForm1::showStatusNotice);
    // The other half of the waiting test given to the feeder: while fed lines are still waiting in
    // the serial link the feeder can hold back, and this signal lets it go on.
    QObject::connect(Serial, &SerialLink::fedLinesTaken, m_feeder, &CaptureFeeder::resume);
    QObject::connect(openCapture, &QPushButton::clicked, this, g.wrap([this] { openCaptureClick(); }));
    QObject::connect(m_feeder, &CaptureFeeder::progress, captureProgress, &QProgressBar::setValue);
    QObject::connect(m_feeder, &CaptureFeeder::finished, this, [this](const QString& text) {
        showCaptureState();
        // Shown without blocking, so lines go on being handled while the box is open.
        m_dialogs->messageNonModal(this, text, [] {});
    });

    m_capturePlayer = new CapturePlayer(
        *this,
        [this](int id) {
            // Asked per identifier, so ticking or clearing the box takes effect during playing.
            // When it is clear, each identifier passes without a look at the list.
            if (!playOnlyIds->isChecked())
                return true;
            char text[8];
            std::snprintf(text, sizeof text, "0x%03X", unsigned(id));
            return idlistModel->contains(QLatin1StringView(text));
        },
        this);
    QObject::connect(playCapture, &QPushButton::clicked, this, g.wrap([this] { playCaptureClick(); }));
    QObject::connect(m_capturePlayer, &CapturePlayer::progress, captureProgress, &QProgressBar::setValue);
    QObject::connect(m_capturePlayer, &CapturePlayer::fallingBehind, this, &TForm1::showStatusNotice);
    QObject::connect(m_capturePlayer, &CapturePlayer::notice, this, &TForm1::showStatusNotice);
    QObject::connect(m_capturePlayer, &CapturePlayer::finished, this, [this](const QString& text) {
        showCaptureState();
        m_dialogs->messageNonModal(this, text, [] {});
    });
    // Playing needs the bus and ends with the connection. The feeder is not stopped here, since
    // opening a capture works without a connection too.
    QObject::connect(m_connection, &Connection::disconnected, m_capturePlayer, &CapturePlayer::stop);

    QObject::connect(stopCapture, &QPushButton::clicked, this, [this] {
        // One button serves both; either may be the one that is running.
        m_feeder->stop();
        m_capturePlayer->stop();
    });
}

// Derives the controls' state from the recorder, the feeder and the player instead of tracking it,
// so it can be called at any time after buildCaptures and has to be called after each start, stop
// or failure.
void TForm1::showCaptureState()
{
    const bool recording = m_recorder->isRecording();
    // The gather time follows the recording, so a start or stop that skipped this method would
    // leave the link with the wrong setting.
    Serial->setLongestGatherMs(recording ? SerialLink::kPreciseGatherMs : SerialLink::kGatherMs);
    {
        // A click has already flipped the checkable button, whatever came of it. This puts it back
        // to the real state, and the blocker keeps that from being signalled as a change.
        const QSignalBlocker blocker(recordCapture);
        recordCapture->setChecked(recording);
    }
    recordCapture->setText(recording ? QStringLiteral("Recording %1: %2 frames")
                                           .arg(QFileInfo(m_recorder->path()).fileName())
                                           .arg(m_recorder->frameCount())
                                     : QStringLiteral("Record…"));
    {
        const QSignalBlocker blocker(playCapture);
        playCapture->setChecked(m_capturePlayer->isRunning());
    }
    stopCapture->setEnabled(m_feeder->isRunning() || m_capturePlayer->isRunning());
}

void TForm1::recordCaptureClick()
{
    // Runs on every way out, including a cancelled dialog and an exception, so the button does not
    // stay pressed without a recording.
    auto sync = qScopeGuard([this] { showCaptureState(); });
    if (m_recorder->isRecording()) {
        m_recorder->stop();
        return;
    }
    // A fresh name beside the last capture: proposing a file that exists
    // would make Enter the way to lose it.
    const QString folder = m_captureFile.isEmpty() ? QString() : QFileInfo(m_captureFile).absolutePath() + u'/';
    QString proposed;
    // The empty name forces the first pass, which tries the plain time; if that is taken, the
    // second pass has n = 2 and adds "-2". The link test is separate because exists() is false for
    // a link whose target is gone.
    for (int n = 1; proposed.isEmpty() || QFileInfo(proposed).exists() || QFileInfo(proposed).isSymLink(); ++n)
        proposed = folder + QDateTime::currentDateTime().toString(QStringLiteral("'bus-'yyyyMMdd-HHmmss"))
                   + (n > 1 ? QStringLiteral("-%1.log").arg(n) : QStringLiteral(".log"));
    const std::optional<QString> chosen = m_dialogs->saveFileAskingToReplace(
        this, QStringLiteral("Record to"), kCaptureFilter, proposed, QStringLiteral("log"));
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // The dialog asked about what existed; a name it did not ask about is
    // created new, never replaced.
    const bool asked = QFileInfo(path).exists() || QFileInfo(path).isSymLink();
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".log");
    // Replacing needs both an existing file and an unchanged name. If "trace" exists and is
    // chosen, the path becomes "trace.log", which the dialog did not ask about, so it is opened as
    // new.
    const auto target = asked && path == *chosen ? CaptureRecorder::Target::Replace : CaptureRecorder::Target::New;
    m_recorder->start(path, target, RegularFile::Links::Follow, capturesInUse());
    // Reached only when the start succeeded; its folder is where the next recording is proposed.
    m_captureFile = path;
}

std::function<bool(const struct stat&)> TForm1::capturesInUse() const
{
    // Takes a file's stat data and not its name, so the answer does not depend on how the path is
    // written. The function refers to this window and must not outlive it.
    return [this](const struct stat& file) { return m_feeder->isReading(file) || m_capturePlayer->isReading(file); };
}

void TForm1::startFeeding(const QString& path, int speedUp, RegularFile::Links links)
{
    // Comes first: if it throws, the flag below keeps its old value.
    m_feeder->start(path, speedUp, links);
    // What it shows stays when a connection is made next.
    m_listHoldsCapture = !Serial->isOpen();
}

void TForm1::openCaptureClick()
{
    const std::optional<QString> chosen =
        m_dialogs->openFile(this, QStringLiteral("Open capture"), kOpenFilter, m_captureFile);
    if (!chosen || chosen->isEmpty())
        return;
    // Remembered before the start, so the next dialog begins at this file even if it could not be
    // read.
    m_captureFile = *chosen;
    auto sync = qScopeGuard([this] { showCaptureState(); });
    // The index is clamped to the table: 2 gives 10, and -1, when nothing is selected, gives entry
    // 0, as fast as possible.
    startFeeding(*chosen, kSpeedUps.at(qBound(0, captureRate->currentIndex(), int(kSpeedUps.size()) - 1)),
                 RegularFile::Links::Follow);
}

void TForm1::openCaptureFile(const QString& path, int speedUp)
{
    m_guard.run([&] {
        // Inside the guarded action, so the controls are already updated when an exception reaches
        // the guard.
        auto sync = qScopeGuard([this] { showCaptureState(); });
        // Links are refused for a path handed in by the caller, while a file picked in the dialog
        // may be one.
        startFeeding(path, speedUp, RegularFile::Links::Refuse);
    });
}

void TForm1::playCaptureClick()
{
    auto sync = qScopeGuard([this] { showCaptureState(); });
    // A second click stops the playing; this comes before the connection test, so stopping never
    // depends on the link being open.
    if (m_capturePlayer->isRunning()) {
        m_capturePlayer->stop();
        return;
    }
    // Tested before the dialog, so nobody picks a file only to be turned down. The exception also
    // runs the scope guard, which releases the button.
    if (!Serial->isOpen())
        throwUserError(QStringLiteral("Connect to the adapter before playing a capture to the bus."));
    const std::optional<QString> chosen =
        m_dialogs->openFile(this, QStringLiteral("Play capture"), kCaptureFilter, m_captureFile);
    if (!chosen || chosen->isEmpty())
        return;
    m_captureFile = *chosen;
    m_capturePlayer->start(*chosen, RegularFile::Links::Follow);
}
