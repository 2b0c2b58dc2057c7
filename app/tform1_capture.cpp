// Captures: the recording, opening and playing of candump logs wired to the
// Connection page's controls.
#include "capturefeeder.h"
#include "captureplayer.h"
#include "capturerecorder.h"
#include "connection.h"
#include "dialogs.h"
#include "linelistmodel.h"
#include "sender.h"
#include "seriallink.h"
#include "tform1.h"
#include "usererror.h"

#include <QCheckBox>
#include <QComboBox>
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
const QString kOpenFilter =
    QStringLiteral("candump log (*.log);;Frame lists (*.mml *.fls);;All files (*)");
// The rates captureRate offers; 0 is as fast as possible.
constexpr std::array<int, 4> kSpeedUps = {0, 1, 10, 100};
} // namespace

void TForm1::buildCaptures()
{
    const ErrorGuard& g = m_guard;
    m_recorder = new CaptureRecorder(this);
    CaptureRecorder* recorder = m_recorder;
    // Every line read from the adapter, with the time it was read, and every
    // frame the program sends; an opened capture's lines are no bus traffic.
    QObject::connect(Serial, &SerialLink::lineReceived, recorder, [recorder](const ReceivedLine& line) {
        if (recorder->isRecording() && !line.fed)
            recorder->received(line.text, line.at.wallUs);
    });
    QObject::connect(m_sender, &Sender::sent, recorder, [recorder](const QByteArray& bytes, const linetime::Stamp& at) {
        if (recorder->isRecording())
            recorder->sent(bytes, at.wallUs);
    });
    QObject::connect(recorder, &CaptureRecorder::progress, this, [this] { showCaptureState(); });
    QObject::connect(recorder, &CaptureRecorder::failed, this, [this](const QString& text) {
        showCaptureState();
        m_guard.report(text);
    });
    QObject::connect(recordCapture, &QPushButton::clicked, this, g.wrap([this] { recordCaptureClick(); }));
    QObject::connect(m_connection, &Connection::connected, this, g.wrap([this] {
        if (!m_recordAtConnect.isEmpty() && !m_recorder->isRecording()) {
            const QString path = std::exchange(m_recordAtConnect, QString());
            auto sync = qScopeGuard([this] { showCaptureState(); });
            m_recorder->start(path);
        }
    }));

    // An opened capture's lines are handled as the adapter's are: by the
    // serial link's runs, one receive handler per line.
    m_feeder = new CaptureFeeder([this](const QByteArray& line) { Serial->feedLine(line, linetime::Stamp::now()); },
                                 [this] { return Serial->fedWaiting() > 0; }, this);
    QObject::connect(Serial, &SerialLink::fedLinesTaken, m_feeder, &CaptureFeeder::resume);
    QObject::connect(openCapture, &QPushButton::clicked, this, g.wrap([this] { openCaptureClick(); }));
    QObject::connect(m_feeder, &CaptureFeeder::progress, captureProgress, &QProgressBar::setValue);
    QObject::connect(m_feeder, &CaptureFeeder::finished, this, [this](const QString& text) {
        showCaptureState();
        m_dialogs->messageNonModal(this, text, [] {});
    });

    m_capturePlayer = new CapturePlayer(
        *this,
        [this](int id) {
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
    QObject::connect(m_capturePlayer, &CapturePlayer::finished, this, [this](const QString& text) {
        showCaptureState();
        m_dialogs->messageNonModal(this, text, [] {});
    });
    QObject::connect(m_connection, &Connection::disconnected, m_capturePlayer, &CapturePlayer::stop);

    QObject::connect(stopCapture, &QPushButton::clicked, this, [this] {
        m_feeder->stop();
        m_capturePlayer->stop();
    });
}

void TForm1::showCaptureState()
{
    const bool recording = m_recorder->isRecording();
    {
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
    auto sync = qScopeGuard([this] { showCaptureState(); });
    if (m_recorder->isRecording()) {
        m_recorder->stop();
        return;
    }
    const std::optional<QString> chosen =
        m_dialogs->saveFile(this, QStringLiteral("Record to"), kCaptureFilter, m_captureFile);
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".log");
    m_captureFile = path;
    m_recorder->start(path);
}

void TForm1::openCaptureClick()
{
    const std::optional<QString> chosen =
        m_dialogs->openFile(this, QStringLiteral("Open capture"), kOpenFilter, m_captureFile);
    if (!chosen || chosen->isEmpty())
        return;
    m_captureFile = *chosen;
    auto sync = qScopeGuard([this] { showCaptureState(); });
    m_feeder->start(*chosen, kSpeedUps.at(qBound(0, captureRate->currentIndex(), int(kSpeedUps.size()) - 1)));
}

void TForm1::openCaptureFile(const QString& path, int speedUp)
{
    m_guard.run([&] {
        auto sync = qScopeGuard([this] { showCaptureState(); });
        m_feeder->start(path, speedUp);
    });
}

void TForm1::playCaptureClick()
{
    auto sync = qScopeGuard([this] { showCaptureState(); });
    if (m_capturePlayer->isRunning()) {
        m_capturePlayer->stop();
        return;
    }
    if (!Serial->isOpen())
        throwUserError(QStringLiteral("Connect to the adapter before playing a capture to the bus."));
    const std::optional<QString> chosen =
        m_dialogs->openFile(this, QStringLiteral("Play capture"), kCaptureFilter, m_captureFile);
    if (!chosen || chosen->isEmpty())
        return;
    m_captureFile = *chosen;
    m_capturePlayer->start(*chosen);
}
