// The Connection page: port and speed, the handshake behind Connect, and
// the captures: the recording, opening and playing of candump logs.
#include "connectionpage.h"

#include "anchors.h"
#include "capturefeeder.h"
#include "captureplayer.h"
#include "capturerecorder.h"
#include "connection.h"
#include "dialogs.h"
#include "dropdowncombobox.h"
#include "errorguard.h"
#include "makecontrol.h"
#include "pictures.h"
#include "portlist.h"
#include "protocol.h"
#include "sender.h"
#include "seriallink.h"
#include "linetime.h"
#include "usererror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>

#include <array>
#include <utility>

namespace {
// Already in the form Qt's dialogs take: with no bar in it, qtFilter passes it through unchanged.
// Recording and playing offer this filter; only opening offers frame lists too.
const QString kCaptureFilter = QStringLiteral("candump log (*.log)");
const QString kOpenFilter =
    QStringLiteral("candump log (*.log);;Frame lists (*.mml *.fls);;All files (*)");
// The rates captureRate offers; 0 is as fast as possible.
constexpr std::array<int, 4> kSpeedUps = {0, 1, 10, 100};
} // namespace

// The order is fixed: buildConnection reads the port and speed fields that buildControls makes,
// and buildCaptures connects to m_connection. The button member named connect hides
// QObject::connect inside this class, so the calls to the latter are qualified.
ConnectionPage::ConnectionPage(const ConnectionPageParts& parts, QWidget* parent) : QWidget(parent), p(parts)
{
    setObjectName(QStringLiteral("connection"));
    buildControls();
    buildConnection();
    buildCaptures();

    const ErrorGuard& g = *p.guard;
    Connection* link = m_connection;
    QObject::connect(connect, &QPushButton::clicked, this,
                     g.wrap([this, link] { link->connectClick(p.intervalText()); }));
    QObject::connect(dsc, &QPushButton::clicked, this, g.wrap([link] { link->dscClick(); }));
    // Dropping down either list refreshes the ports; the speeds were filled in once by
    // buildControls and stay as they are.
    for (DropDownComboBox* combo : {COMPORTS, COMPORTS1})
        QObject::connect(combo, &DropDownComboBox::dropDown, this, g.wrap([this] { COMPORTSDropDown(); }));
    // The connection gets the new text before it is told of the change, so that COMPORTSChange
    // works with the current name. Code that fills the field itself must block the combo box's
    // signals, or it would count as a user's change.
    QObject::connect(COMPORTS, &QComboBox::editTextChanged, this, g.wrap([this, link] {
        link->setPortName(COMPORTS->currentText());
        link->COMPORTSChange();
    }));
    QObject::connect(COMPORTS1, &QComboBox::currentIndexChanged, this, g.wrap([this, link] {
        link->setSpeedToken(COMPORTS1->currentText());
        link->COMPORTSChange();
    }));
    // The refresh tick names the port on the Connect button.
    QObject::connect(p.Timer, &QTimer::timeout, connect,
                     [this] { connect->setText(QStringLiteral("Connect ") + COMPORTS->currentText()); });
}

void ConnectionPage::buildControls()
{
    QWidget* page = this;
    auto* a = new Anchors(page, kPageDesign);
    Image2 = makePicture(page, "Image2", pictures::banner());
    a->place(Image2, {8, 8, 553, 130}, Anchors::Left | Anchors::Top | Anchors::Right);
    Label3 = make<QLabel>(page, "Label3", QStringLiteral("COM Port:"));
    a->place(Label3, {8, 155, 78, 17});
    COMPORTS = make<DropDownComboBox>(page, "COMPORTS");
    COMPORTS->setEditable(true);
    // Without this, Enter in the field would add the typed text to the list, which is meant to
    // hold only the ports found.
    COMPORTS->setInsertPolicy(QComboBox::NoInsert);
    a->place(COMPORTS, {88, 152, 144, 23});
    Label4 = make<QLabel>(page, "Label4", QStringLiteral("CAN Speed:"));
    a->place(Label4, {8, 183, 78, 17});
    COMPORTS1 = make<DropDownComboBox>(page, "COMPORTS1");
    COMPORTS1->addItems(protocol::speedTokens());
    // The change signal is connected only later, in the constructor, so choosing the default here
    // does not count as a change of speed; buildConnection hands the value over.
    COMPORTS1->setCurrentIndex(protocol::kDefaultSpeedIndex);
    a->place(COMPORTS1, {88, 180, 144, 23});
    connect = makeButton(page, "connect", QStringLiteral("Connect"));
    QFont bold = connect->font();
    bold.setBold(true);
    connect->setFont(bold);
    a->place(connect, {8, 208, 224, 26});
    dsc = makeButton(page, "dsc", QStringLiteral("Disconnect"));
    dsc->hide();
    // The same rectangle as Connect: showConnected shows one of the two and hides the other, and
    // the page starts with this one hidden.
    a->place(dsc, {8, 208, 224, 26});
    Label5 = make<QLabel>(page, "Label5", QStringLiteral("○"));
    Label5->setFont(uiFont(96));
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The mark lies over the banner, so mouse events pass through it to what is beneath.
    Label5->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A glyph of a 96-pixel font may need up to 96 pixels; the right edge is the design's.
    a->place(Label5, {460, 8, 96, 128}, Anchors::TopRight);
    Label5->setFixedSize(Label5->size());  // as Statusbar: a new glyph with every line

    // Captures, in the free space below Connect.
    recordCapture = makeButton(page, "recordCapture", QStringLiteral("Record…"));
    // A checkable button toggles itself on a click, before the handler runs. showCaptureState
    // therefore has to set the mark again from the recorder, for instance after a cancelled
    // dialog.
    recordCapture->setCheckable(true);
    recordCapture->setToolTip(QStringLiteral("Record the frames received and sent into a candump log"));
    a->place(recordCapture, {8, 250, 360, 26});
    openCapture = makeButton(page, "openCapture", QStringLiteral("Open capture…"));
    openCapture->setToolTip(QStringLiteral("Show a candump log or a frame list as if the adapter sent it"));
    a->place(openCapture, {8, 284, 120, 26});
    captureRate = make<QComboBox>(page, "captureRate");
    // The entries must stand in the order of kSpeedUps, as openCaptureClick uses the index alone:
    // entry 2, "Timed ×10", picks the rate 10.
    captureRate->addItems({QStringLiteral("At once"), QStringLiteral("Timed ×1"), QStringLiteral("Timed ×10"),
                           QStringLiteral("Timed ×100")});
    a->place(captureRate, {132, 285, 100, 23});
    captureProgress = make<QProgressBar>(page, "captureProgress");
    // The feeder and the player both write their progress straight into this bar, so their values
    // are on this scale: 500 draws it half full.
    captureProgress->setRange(0, 1000);
    captureProgress->setValue(0);
    captureProgress->setTextVisible(false);
    a->place(captureProgress, {240, 285, 240, 23});
    stopCapture = makeButton(page, "stopCapture", QStringLiteral("Stop"));
    stopCapture->setEnabled(false);
    a->place(stopCapture, {488, 284, 70, 26});
    playCapture = makeButton(page, "playCapture", QStringLiteral("Play capture…"));
    playCapture->setCheckable(true);
    playCapture->setToolTip(QStringLiteral("Send a candump log's frames to the bus with its timing"));
    a->place(playCapture, {8, 318, 120, 26});
    playOnlyIds = makeCheck(page, "playOnlyIds", QStringLiteral("Only the IDs in the ID list"), false);
    a->place(playOnlyIds, {132, 321, 220, 19});
    captureStatus = make<QLabel>(page, "captureStatus");
    // The status can hold file names; as plain text, a name that looks like markup is shown as it
    // is.
    captureStatus->setTextFormat(Qt::PlainText);
    captureStatus->setWordWrap(true);
    captureStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    a->place(captureStatus, {8, 352, 552, 80}, Anchors::TopLeft | Anchors::Right);
}

void ConnectionPage::buildConnection()
{
    ConnectionParts parts;
    parts.Serial = p.serial;
    parts.sender = p.sender;
    parts.testconnection = p.testconnection;
    parts.Timer = p.Timer;
    parts.settings = p.settings;
    m_connection = new Connection(parts, this);
    // The fields' change signals are not connected yet, so the starting values are handed over
    // here.
    m_connection->setPortName(COMPORTS->currentText());
    m_connection->setSpeedToken(COMPORTS1->currentText());
    QObject::connect(m_connection, &Connection::connected, this, [this] { showConnected(true); });
    QObject::connect(m_connection, &Connection::disconnected, this, [this] { showConnected(false); });
    QObject::connect(m_connection, &Connection::successMessage, this,
                     [this](const QString& text) { p.dialogs->message(this, text); });
    QObject::connect(m_connection, &Connection::canError, this, [this](const QString& text) {
        // The box is not modal and may close long after this handler has returned; the guarded
        // pointer turns null if the connection has been deleted by then.
        QPointer<Connection> link(m_connection);
        p.dialogs->messageNonModal(this, text, [link] {
            if (link)
                link->canErrorBoxClosed();
        });
    });
    QObject::connect(m_connection, &Connection::settingsWriteFailed, this,
                     [this](const QString& text) { p.guard->report(text); });
}

void ConnectionPage::setSuccessBoxShown(bool shown)
{
    m_connection->setSuccessBoxShown(shown);
}

QString ConnectionPage::portName() const
{
    return COMPORTS->currentText();
}

void ConnectionPage::loadPortName()
{
    // Read before the field is touched: if this throws, the field and the connection keep the name
    // they had.
    const QString port = p.settings.portName();
    {
        // Start-up fills the field; that is no user change of the port.
        const QSignalBlocker blocker(COMPORTS);
        COMPORTS->setEditText(port);
    }
    // The blocked signal did not tell the connection, so it gets the name here, without
    // COMPORTSChange. The refill after it keeps the text.
    m_connection->setPortName(COMPORTS->currentText());
    COMPORTSDropDown();
}

// Only the port is locked while connected; the speed can still be changed. The signal comes last,
// so that its receivers find the page already in its new state.
void ConnectionPage::showConnected(bool connected)
{
    dsc->setVisible(connected);
    connect->setVisible(!connected);
    COMPORTS->setEnabled(!connected);
    emit connectedChanged(connected);
}

void ConnectionPage::COMPORTSDropDown()
{
    // Refilling an editable combo box rewrites its text; the typed name must
    // survive and must not count as a change (that would send a speed token).
    const QSignalBlocker blocker(COMPORTS);
    const QString text = COMPORTS->currentText();
    COMPORTS->clear();
    COMPORTS->addItems(availableSerialPorts());
    // Filling an empty combo box selects its first item; -1 takes that back, so that no listed
    // port is current while the field shows another name.
    COMPORTS->setCurrentIndex(-1);
    COMPORTS->setEditText(text);
}

// Needs m_connection, and so must run after buildConnection. The recorder, the feeder and the
// player are children of the page and are deleted with it.
void ConnectionPage::buildCaptures()
{
    const ErrorGuard& g = *p.guard;
    m_recorder = new CaptureRecorder(this);
    CaptureRecorder* recorder = m_recorder;
    // Every line read from the adapter, with the time it was read, and every
    // frame the program sends; an opened capture's lines are no bus traffic.
    QObject::connect(p.serial, &SerialLink::lineReceived, recorder, [recorder](const ReceivedLine& line) {
        if (recorder->isRecording() && !line.fed)
            recorder->received(line.text, line.at.wallUs);
    });
    // Sent frames are recorded with the wall clock too, as received lines are, so both directions
    // share one time scale in the log.
    QObject::connect(p.sender, &Sender::sent, recorder, [recorder](const QByteArray& bytes, const linetime::Stamp& at) {
        if (recorder->isRecording())
            recorder->sent(bytes, at.wallUs);
    });
    QObject::connect(recorder, &CaptureRecorder::progress, this, [this] { showCaptureState(); });
    QObject::connect(recorder, &CaptureRecorder::failed, this, [this](const QString& text) {
        // Before the report, because the error box holds this handler until it is answered, and
        // the button should not show a recording meanwhile.
        showCaptureState();
        p.guard->report(text);
    });
    QObject::connect(recordCapture, &QPushButton::clicked, this, g.wrap([this] { recordCaptureClick(); }));
    QObject::connect(m_connection, &Connection::connected, this, g.wrap([this] {
        if (!m_recordAtConnect.isEmpty() && !m_recorder->isRecording()) {
            // Taken out before the start, so the name serves one attempt: if the start throws, the
            // next connection does not try again. If a recording is already running, the name is
            // left for a later connection.
            const QString path = std::exchange(m_recordAtConnect, QString());
            auto sync = qScopeGuard([this] { showCaptureState(); });
            // Typed on the command line: a link at the name is not followed.
            m_recorder->start(path, CaptureRecorder::Target::New, RegularFile::Links::Refuse, capturesInUse());
        }
    }));

    // An opened capture's lines are handled as the adapter's are: by the
    // serial link's runs, one receive handler per line.
    m_feeder = new CaptureFeeder(
        [this](const QByteArray& line, qint64 micros) { p.serial->feedLine(line, captureStamp(micros)); },
        [this] { return p.serial->fedWaiting() > 0; }, this);
    QObject::connect(m_feeder, &CaptureFeeder::notice, this, &ConnectionPage::sayCaptureStatus);
    // The feeder asks through its second function whether fed lines still wait in the serial link;
    // this signal tells it to resume once they have been taken.
    QObject::connect(p.serial, &SerialLink::fedLinesTaken, m_feeder, &CaptureFeeder::resume);
    QObject::connect(openCapture, &QPushButton::clicked, this, g.wrap([this] { openCaptureClick(); }));
    QObject::connect(m_feeder, &CaptureFeeder::progress, captureProgress, &QProgressBar::setValue);
    QObject::connect(m_feeder, &CaptureFeeder::finished, this, [this](const QString& text) {
        showCaptureState();
        // Set after showCaptureState, which may itself write a "Recording ended" status into this
        // label.
        captureStatus->setText(text);
        p.dialogs->messageNonModal(this, text, [] {});
    });

    // The check box and the ID list are read at each call, so a change made while a capture plays
    // applies to the identifiers asked about from then on.
    m_capturePlayer = new CapturePlayer(
        *p.composer, [this](int id) { return !playOnlyIds->isChecked() || p.idListed(id); }, this);
    QObject::connect(playCapture, &QPushButton::clicked, this, g.wrap([this] { playCaptureClick(); }));
    QObject::connect(m_capturePlayer, &CapturePlayer::progress, captureProgress, &QProgressBar::setValue);
    QObject::connect(m_capturePlayer, &CapturePlayer::fallingBehind, this, &ConnectionPage::sayCaptureStatus);
    QObject::connect(m_capturePlayer, &CapturePlayer::notice, this, &ConnectionPage::sayCaptureStatus);
    QObject::connect(m_capturePlayer, &CapturePlayer::finished, this, [this](const QString& text) {
        showCaptureState();
        captureStatus->setText(text);
        p.dialogs->messageNonModal(this, text, [] {});
    });
    // Playing needs the bus and ends with the connection. The feeder is not stopped here, as its
    // lines do not come from the adapter.
    QObject::connect(m_connection, &Connection::disconnected, m_capturePlayer, &CapturePlayer::stop);

    // Stops both without asking which one runs, so stop must do no harm on an idle one. A
    // recording is ended by its own button.
    QObject::connect(stopCapture, &QPushButton::clicked, this, [this] {
        m_feeder->stop();
        m_capturePlayer->stop();
    });
}

// Works out the buttons and texts from what the recorder, the feeder and the player say of
// themselves, so it may be called at any time and as often as wanted. Handlers that start or stop
// something run it through a scope guard, which also covers early returns and exceptions.
void ConnectionPage::showCaptureState()
{
    const bool recording = m_recorder->isRecording();
    {
        const QSignalBlocker blocker(recordCapture);
        recordCapture->setChecked(recording);
    }
    const QString recordingText = recording ? QStringLiteral("Recording %1: %2 frames")
                                                  .arg(QFileInfo(m_recorder->path()).fileName())
                                                  .arg(m_recorder->frameCount())
                                            : QString();
    recordCapture->setText(recording ? recordingText : QStringLiteral("Record…"));
    // The text serves as the memory of the last state: non-empty before and not recording now
    // means that the recording has just ended. It is stored before the signals go out, so a call
    // made from one of their receivers finds nothing new and does not announce the end twice.
    if (recordingText != m_recordingText) {
        const bool ended = !m_recordingText.isEmpty() && !recording;
        m_recordingText = recordingText;
        emit recordingChanged(recordingText);
        // Ended by the user or by itself: where the file is and what it holds.
        if (ended) {
            // The recorder must still know its path and its count after it has stopped. The
            // message gives framesOnDisk, not the running frameCount, as it tells what the file
            // holds.
            const QFileInfo file(m_recorder->path());
            sayCaptureStatus(file.exists() ? QStringLiteral("Recording ended: %1 holds %2 frames")
                                                 .arg(file.absoluteFilePath())
                                                 .arg(m_recorder->framesOnDisk())
                                           : QStringLiteral("Recording ended: %1 is gone").arg(file.absoluteFilePath()));
        }
    }
    {
        const QSignalBlocker blocker(playCapture);
        // As with the Record button: the click has already toggled it, and a cancelled dialog or a
        // failed start must turn it off again.
        playCapture->setChecked(m_capturePlayer->isRunning());
    }
    stopCapture->setEnabled(m_feeder->isRunning() || m_capturePlayer->isRunning());
}

void ConnectionPage::sayCaptureStatus(const QString& text)
{
    captureStatus->setText(text);
    emit notice(text);
}

void ConnectionPage::recordCaptureClick()
{
    // Runs on every way out, so the button's own toggle is corrected after a cancel or an
    // exception, and a stop is announced.
    auto sync = qScopeGuard([this] { showCaptureState(); });
    if (m_recorder->isRecording()) {
        m_recorder->stop();
        return;
    }
    // A fresh name beside the last capture: proposing a file that exists
    // would make Enter the way to lose it.
    const QString folder = m_captureFile.isEmpty() ? QString() : QFileInfo(m_captureFile).absolutePath() + u'/';
    QString proposed;
    // The empty name makes the first pass run. That pass tries the plain time stamp, the second
    // adds "-2", and so on until a name is free. The link test is needed because exists() follows
    // links and is false for one whose target is gone.
    for (int n = 1; proposed.isEmpty() || QFileInfo(proposed).exists() || QFileInfo(proposed).isSymLink(); ++n)
        proposed = folder + QDateTime::currentDateTime().toString(QStringLiteral("'bus-'yyyyMMdd-HHmmss"))
                   + (n > 1 ? QStringLiteral("-%1.log").arg(n) : QStringLiteral(".log"));
    const std::optional<QString> chosen = p.dialogs->saveFileAskingToReplace(
        this, QStringLiteral("Record to"), kCaptureFilter, proposed, QStringLiteral("log"));
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // The dialog asked about what existed; a name it did not ask about is
    // created new, never replaced.
    const bool asked = QFileInfo(path).exists() || QFileInfo(path).isSymLink();
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".log");
    // Replacing needs both: the chosen name existed, and it is still the name to be written. If
    // "run" exists and is chosen, the path becomes "run.log", which nobody was asked about, so it
    // counts as new.
    const auto target = asked && path == *chosen ? CaptureRecorder::Target::Replace : CaptureRecorder::Target::New;
    m_recorder->start(path, target, RegularFile::Links::Follow, capturesInUse());
    // Reached only if the start did not throw. The next dialogs take their folder or their
    // proposed file from it.
    m_captureFile = path;
}

// The returned function asks at the time it is called, and by the file's stat data instead of its
// name. It holds this page's pointer and must not outlive the page.
std::function<bool(const struct stat&)> ConnectionPage::capturesInUse() const
{
    return [this](const struct stat& file) { return m_feeder->isReading(file) || m_capturePlayer->isReading(file); };
}

void ConnectionPage::startFeeding(const QString& path, int speedUp, RegularFile::Links links)
{
    // Reset before the start, so that the first timed line of this capture sets a new anchor and
    // none is measured against the capture before.
    m_firstMicros = -1;
    m_feeder->start(path, speedUp, links);
    // Cleared only after the start, so a start that throws leaves the last status standing.
    captureStatus->clear();
    // What it shows stays when a connection is made next.
    m_listHoldsCapture = !p.serial->isOpen();
}

linetime::Stamp ConnectionPage::captureStamp(qint64 micros)
{
    // A capture's line carries the capture's own time: as recorded on the
    // wall clock, and on the steady clock its offset from the capture's
    // first frame, counted from when that frame was opened.
    if (micros < 0)
        return linetime::Stamp::now();
    // A negative value means that no timed line has come yet. The first one becomes the anchor and
    // ties the capture's time to the steady clock.
    if (m_firstMicros < 0) {
        m_firstMicros = micros;
        m_firstSteadyUs = linetime::steadyMicros();
    }
    // With a first line at 5000000 taken at steady time 200, a line at 5250000 gets the steady
    // time 250200 and keeps 5250000 as its wall time. The spacing is the recorded one at whatever
    // rate the lines are fed.
    return {m_firstSteadyUs + (micros - m_firstMicros), micros};
}

void ConnectionPage::openCaptureClick()
{
    const std::optional<QString> chosen =
        p.dialogs->openFile(this, QStringLiteral("Open capture"), kOpenFilter, m_captureFile);
    if (!chosen || chosen->isEmpty())
        return;
    // Remembered before the start, so after a failed opening the dialog proposes the same file
    // again.
    m_captureFile = *chosen;
    auto sync = qScopeGuard([this] { showCaptureState(); });
    // The index is clamped to the table: -1, for no selection, becomes 0 and means as fast as
    // possible.
    startFeeding(*chosen, kSpeedUps.at(qBound(0, captureRate->currentIndex(), int(kSpeedUps.size()) - 1)),
                 RegularFile::Links::Follow);
}

// Unlike the button, this leaves m_captureFile alone, so the dialogs' proposals do not change, and
// it does not follow a link at the path.
void ConnectionPage::openCaptureFile(const QString& path, int speedUp)
{
    auto sync = qScopeGuard([this] { showCaptureState(); });
    startFeeding(path, speedUp, RegularFile::Links::Refuse);
}

void ConnectionPage::playCaptureClick()
{
    auto sync = qScopeGuard([this] { showCaptureState(); });
    // Comes before the check for an open port, so a running player can be stopped whatever state
    // the link is in.
    if (m_capturePlayer->isRunning()) {
        m_capturePlayer->stop();
        return;
    }
    // Checked before the dialog, so that nobody picks a file in vain. The scope guard unchecks the
    // button as the exception leaves.
    if (!p.serial->isOpen())
        throwUserError(QStringLiteral("Connect to the adapter before playing a capture to the bus."));
    const std::optional<QString> chosen =
        p.dialogs->openFile(this, QStringLiteral("Play capture"), kCaptureFilter, m_captureFile);
    if (!chosen || chosen->isEmpty())
        return;
    m_captureFile = *chosen;
    m_capturePlayer->start(*chosen, RegularFile::Links::Follow);
    captureStatus->clear();
}
