#include "runlistplayer.h"

#include "composer.h"
#include "toolport.h"

#include <QTimer>

const QString RunListPlayer::kPlayCaption = QStringLiteral("\u25B6\uFE0F Send");
const QString RunListPlayer::kStopCaption = QStringLiteral("\u25CB Stop");

namespace {
const QString kTabCaption = QStringLiteral("Run List");
}

RunListPlayer::RunListPlayer(ToolPort& port, QTimer* Timer1, RunListSource source, QObject* parent)
    : QObject(parent), m_port(port), m_timer(Timer1), m_source(std::move(source))
{
}

void RunListPlayer::showProgress()
{
    // The position may run past the line count (lines deleted while playing)
    // and a bar ignores a value outside its range. A range of 0..0 would draw
    // a busy animation: an empty list shows a bar of one step, empty before
    // its pass and full after it.
    const int maximum = qMax(m_maximum, 1);
    emit progressChanged(qBound(0, m_position, maximum), maximum);
}

void RunListPlayer::Button2Click()
{
    m_position = 0;
    if (m_timer->isActive()) {
        m_timer->stop();
        emit tabCaptionChanged(kTabCaption);
        emit buttonCaptionChanged(kPlayCaption);
    } else {
        m_timer->start();
        emit buttonCaptionChanged(kStopCaption);
    }
    showProgress();
}

void RunListPlayer::Timer1Timer()
{
    emit tabCaptionChanged(kTabCaption + QLatin1Char(' ') + m_source.spinnerGlyph());

    const int i = m_position;
    if (i < m_source.lineCount()) {
        const QString line = m_source.line(i);
        // A line the composer cannot read (a frame line whose length is not
        // a digit) would stop the tick between parse and Send, and a box
        // every pass would hold up the list. Checked first, it changes
        // nothing and sends nothing; the status line names it once per pass
        // and the rest of the list plays on.
        const QString error = parseCommand(line, false).error;
        if (error.isEmpty()) {
            m_port.writeNewcommand(line);
            m_port.send();
        } else {
            emit status(QStringLiteral("Run List line %1 not sent: %2").arg(i + 1).arg(error));
        }
    }

    m_maximum = m_source.lineCount();
    m_position = i + 1;
    if (m_position >= m_maximum) {
        emit tabCaptionChanged(kTabCaption);
        m_timer->stop();
        emit buttonCaptionChanged(kPlayCaption);
        if (m_source.repeat()) {
            m_timer->start();
            m_position = 0;
            emit buttonCaptionChanged(kStopCaption);
        }
    }
    showProgress();
}

void RunListPlayer::Memo1Change()
{
    m_maximum = m_source.lineCount();
    showProgress();
}

void RunListPlayer::TrackBar1Change(int ms)
{
    m_timer->setInterval(ms);
    emit intervalChanged(QString::number(ms) + QStringLiteral(" ms"));
}
