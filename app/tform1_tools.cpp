// The automation tools: the run list player, the opposite message, the field
// sweep, the node login and keep-alive frames, the code generator's "Get".
#include "composer.h"
#include "runlisttext.h"
#include "seriallink.h"
#include "tform1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <array>

namespace {

const QString kPlayCaption = QStringLiteral("\u25B6\uFE0F Send");
const QString kStopCaption = QStringLiteral("\u25CB Stop");

// Frames to one node on the diagnostic identifier 0x7B0; the node byte from
// `hexlogin` goes between the prefix and the rest of the data bytes.
const QString kNodePrefix = QStringLiteral("0x7B0 8 ");
const std::array<QString, 3> kLoginSuffixes = {
    QStringLiteral(" 0x02 0x10 0x81 0x00 0x00 0x00 0x00"), // StartDiagnosticSession 0x81
    QStringLiteral(" 0x02 0x1A 0x97 0x00 0x00 0x00 0x00"), // ReadEcuIdentification 0x97
    QStringLiteral(" 0x30 0xFF 0x00 0x00 0x00 0x00 0x00"), // flow control: continue, block size 0xFF
};
const QString kKeepAliveSuffix = QStringLiteral(" 0x01 0x3E 0x00 0x00 0x00 0x00 0x00"); // TesterPresent
constexpr int kLoginPauseMs = 200;

} // namespace

// --- Run list player ---------------------------------------------------------

int TForm1::runListLineCount() const
{
    // An empty block after the last line break is where the cursor waits for
    // a new line, not a line; an empty editor is that block alone.
    const QTextDocument* document = Memo1->document();
    const int blocks = document->blockCount();
    return document->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void TForm1::showRunProgress()
{
    // The position may run past the line count (lines deleted while playing)
    // and Qt's bar ignores a value outside its range, so the player keeps its
    // own. A range of 0..0 would draw Qt's busy animation: an empty list
    // shows a bar of one step, empty before its pass and full after it.
    ProgressBar1->setRange(0, qMax(m_runMaximum, 1));
    ProgressBar1->setValue(qBound(0, m_runPosition, ProgressBar1->maximum()));
}

void TForm1::Button2Click()
{
    m_runPosition = 0;
    if (Timer1->isActive()) {
        Timer1->stop();
        setTabCaption(runlisttab, QStringLiteral("Run List"));
        Button2->setText(kPlayCaption);
    } else {
        Timer1->start();
        Button2->setText(kStopCaption);
    }
    showRunProgress();
}

void TForm1::Timer1Timer()
{
    if (tickHeldByLogin(Timer1, &TForm1::Timer1Timer))
        return;
    setTabCaption(runlisttab, u"Run List ", spinnerGlyph());

    const int i = m_runPosition;
    if (i < runListLineCount()) {
        const QString line = runListLine(Memo1->document()->findBlockByNumber(i));
        // A line the composer cannot read (a frame line whose length is not
        // a digit) would stop the tick between parse and Send, and a box
        // every pass would hold up the list. Checked first, it changes
        // nothing and sends nothing; the status line names it once per pass
        // and the rest of the list plays on.
        const QString error = parseCommand(line, false).error;
        if (error.isEmpty()) {
            writeNewcommand(line);
            Button3Click();
        } else {
            Statusbar->setText(QStringLiteral("Run List line %1 not sent: %2").arg(i + 1).arg(error));
        }
    }

    m_runMaximum = runListLineCount();
    m_runPosition = i + 1;
    if (m_runPosition >= m_runMaximum) {
        setTabCaption(runlisttab, QStringLiteral("Run List"));
        Timer1->stop();
        Button2->setText(kPlayCaption);
        if (repeatcrun->isChecked()) {
            Timer1->start();
            m_runPosition = 0;
            Button2->setText(kStopCaption);
        }
    }
    showRunProgress();
}

void TForm1::Memo1Change()
{
    m_runMaximum = runListLineCount();
    showRunProgress();
}

void TForm1::TrackBar1Change()
{
    const int ms = TrackBar1->value();
    const QString text = QString::number(ms) + QStringLiteral(" ms");
    Label2->setText(text);
    TrackBar1->setToolTip(text);
    Timer1->setInterval(ms);
}

// --- Opposite and repeatable message -----------------------------------------

void TForm1::opositeChange()
{
    op->setEnabled(oposite->isChecked());
}

void TForm1::opClick()
{
    if (heldByLogin([this] { opClick(); }))
        return;
    if (oposite->isChecked())
        Serial->write(opositemessage->text().toLatin1());
}

void TForm1::Button7Click()
{
    opositemessage->setText(sendCommandText(composerTexts()));
}

void TForm1::Button8Click()
{
    opositemessage1->setText(sendCommandText(composerTexts()));
}

void TForm1::opositemessage1Change()
{
    // The box stands for the text it was ticked for; nothing repeats it yet.
    repeatmessage->setChecked(false);
}

// --- Field sweep ---------------------------------------------------------------

void TForm1::snederTimer()
{
    if (tickHeldByLogin(sneder, &TForm1::snederTimer))
        return;
    bool ok = false;
    const int field = cell->text().toInt(&ok);
    const SweepOutcome step = sweepStep(composerTexts(), ok ? field : -1);
    if (!step.error.isEmpty()) {
        // Every tick fails alike until the field is fixed. A box five times
        // a second would keep the user from reaching ">" to stop it, so the
        // status line says it once per run of failures.
        if (!m_sweepFailing) {
            const QLineEdit* edit = field == 0 ? idmsg : hexmsg[static_cast<size_t>(field - 1)];
            Statusbar->setText(QStringLiteral("Sweep of %1 sent nothing: %2").arg(edit->objectName(), step.error));
        }
        m_sweepFailing = true;
        return;
    }
    m_sweepFailing = false;
    if (step.writes.isEmpty())
        return;
    // One by one, so each real change moves `cell` as typing would.
    for (const FieldWrite& write : step.writes)
        composerEdit(static_cast<int>(write.field))->setText(write.text);
    // Past a field's width (256, 1000, 10000) the value goes out as it
    // stands, longer than 29 characters, just as a value typed by hand would:
    // the user watches the numbers and stops the sweep where they want it.
    Button3Click();
}

// --- Node login and keep-alive -------------------------------------------------

void TForm1::LoginToCpuClick()
{
    if (heldByLogin([this] { LoginToCpuClick(); }))
        return;
    // The node byte as it reads at the click: all three frames address the
    // same node even if the edit changes meanwhile.
    const QString node = hexlogin->text();
    for (const QString& suffix : kLoginSuffixes)
        m_loginLines << kNodePrefix + node + suffix;
    m_loginNext = 0;
    loginStep();
}

void TForm1::loginStep()
{
    if (m_loginNext >= m_loginLines.size()) {
        endLogin();
        return;
    }
    const QString line = m_loginLines.at(m_loginNext++);
    if (!m_guard.run([&] {
            writeNewcommand(line);
            Button3Click();
        })) {
        endLogin();
        return;
    }
    // The pauses run on timers rather than blocking the window; the pause
    // after the flow control frame keeps the line clear while the node
    // answers.
    QTimer::singleShot(kLoginPauseMs, Qt::PreciseTimer, this, [this] { loginStep(); });
}

void TForm1::endLogin()
{
    m_loginLines.clear();
    m_loginNext = 0;
    // What waited goes out now, in the order it came; a held Login starts
    // the next sequence, and whatever is still queued waits for that one.
    while (m_loginLines.isEmpty() && !m_heldByLogin.isEmpty())
        m_guard.run(m_heldByLogin.takeFirst());
}

bool TForm1::heldByLogin(const std::function<void()>& action)
{
    // While the three login frames are on their way, any other frame would
    // land between them: Send, "Oposite" and a second Login wait for the end
    // of the sequence, as they would behind a window that blocked.
    if (m_loginLines.isEmpty())
        return false;
    m_heldByLogin.append(action);
    return true;
}

bool TForm1::tickHeldByLogin(QTimer* timer, void (TForm1::*tick)())
{
    if (m_loginLines.isEmpty())
        return false;
    // Ticks that fall due meanwhile make one late tick. It counts only if the
    // timer still runs then, and the timer restarts with it so the frames
    // after it keep their interval.
    if (!m_heldTicks.contains(timer)) {
        m_heldTicks.append(timer);
        m_heldByLogin.append([this, timer, tick] {
            m_heldTicks.removeOne(timer);
            if (!timer->isActive())
                return;
            timer->start();
            (this->*tick)();
        });
    }
    return true;
}

void TForm1::Button9Click()
{
    writeNewcommand(kNodePrefix + hexlogin->text() + kKeepAliveSuffix);
}

// --- Code generator ------------------------------------------------------------

void TForm1::Button10Click()
{
    // Inserted at the end rather than replacing the text: the user's scroll
    // position and undo history stay.
    QTextCursor end(codegenerator->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\n") + sendCommandText(composerTexts()));
}
