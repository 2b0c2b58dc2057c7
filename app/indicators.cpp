#include "indicators.h"

#include "anchors.h"
#include "connection.h"
#include "connectionpage.h"
#include "linelistmodel.h"
#include "makecontrol.h"
#include "marktabs.h"
#include "receivepipeline.h"
#include "runlistpage.h"
#include "seriallink.h"
#include "statusdot.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {
const QStringList kCircles = {QStringLiteral("◐"), QStringLiteral("◓"), QStringLiteral("◑"), QStringLiteral("◒")};
}

Indicators::Indicators(const IndicatorParts& parts) : QObject(parts.window), m_parts(parts)
{
    setObjectName(QStringLiteral("indicators"));
    Anchors& a = *parts.anchors;
    Statusbar = make<QLabel>(parts.window, "Statusbar");
    Statusbar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shows counts and messages that may quote a file or a port: never markup
    // (and no look for markup in every count it is given).
    Statusbar->setTextFormat(Qt::PlainText);
    // Its right end stays put; it takes the free strip to its left, up to the
    // sweep's field number, so that a notice or a recording beside the
    // counters is cut as little as can be.
    a.place(Statusbar, {160, 713, 670, 17}, Anchors::Right | Anchors::Bottom);
    // Rewritten for nearly every received line: a label of fixed size does
    // not ask its parent for a new layout with each new text.
    Statusbar->setFixedSize(Statusbar->size());
    readingstatus = new StatusDot(QColor(0, 255, 0), parts.window);
    readingstatus->setObjectName(QStringLiteral("readingstatus"));
    readingstatus->hide();
    a.place(readingstatus, {980, 702, 6, 6}, Anchors::Right | Anchors::Bottom);

    MarkTabWidget* pages = parts.pages;
    m_tabBar = pages->markTabBar();
    for (int i = 0; i < pages->count(); ++i) {
        m_tabPages << pages->widget(i);
        m_tabCaptions << pages->tabText(i);
    }
    // The pages whose captions carry the connection mark or the spinner.
    for (QWidget* page :
         std::initializer_list<QWidget*>{parts.connection, parts.messageList, parts.valueMonitor, parts.runList})
        m_tabBar->setMarked(pages->indexOf(page));

    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(kNoticeMs);
    QObject::connect(m_noticeTimer, &QTimer::timeout, this, [this] {
        m_statusNotice.clear();
        Statusbar->setToolTip(QString());
    });

    Connection* link = parts.connection->connection();
    QObject::connect(link, &Connection::statusText, Statusbar, &QLabel::setText);
    // A new connection starts with the marks at rest, whatever the handshake
    // brought.
    QObject::connect(link, &Connection::connected, this, [this] {
        m_lineClock.invalidate();
        m_listTurned.invalidate();
        m_monitorTurned.invalidate();
    });
    QObject::connect(parts.connection, &ConnectionPage::notice, this, &Indicators::showNotice);
    QObject::connect(parts.connection, &ConnectionPage::recordingChanged, this, &Indicators::showRecording);
    QObject::connect(parts.runList, &RunListPage::captionChanged, this,
                     [this](const QString& caption) { setTabCaption(m_parts.runList, caption); });
    QObject::connect(parts.runList, &RunListPage::status, Statusbar, &QLabel::setText);

    ReceivePipeline* pipeline = parts.pipeline;
    QObject::connect(pipeline, &ReceivePipeline::messageListTurned, this, [this] {
        m_listTurned.start();
        setTabCaption(m_parts.messageList, u"Message List ", spinnerGlyph());
    });
    QObject::connect(pipeline, &ReceivePipeline::valueMonitorTurned, this, [this] {
        m_monitorTurned.start();
        setTabCaption(m_parts.valueMonitor, u"Values Monitor ", spinnerGlyph());
    });
    QObject::connect(pipeline, &ReceivePipeline::readingStatus, readingstatus, &QWidget::show);
}

QString Indicators::spinnerGlyph() const
{
    return m_circlesIndex >= 0 ? kCircles.at(m_circlesIndex) : QString();
}

void Indicators::lineReceived()
{
    m_lineClock.start();
    m_parts.connection->activityMark()->setText(spinnerGlyph());
}

void Indicators::showStatus(const QString& text)
{
    Statusbar->setText(text);
}

void Indicators::showCounters()
{
    Statusbar->setText(counterText());
}

QString Indicators::counterText() const
{
    // Written after every batch of received lines: built in one buffer,
    // without the temporaries of QString::arg.
    char buffer[96];
    char* p = buffer;
    auto put = [&p](std::string_view text) { p = std::copy(text.begin(), text.end(), p); };
    auto number = [&p](int n) { p = std::to_chars(p, p + 12, n).ptr; };
    put("MSGs: ");
    number(m_parts.prmsgs->count());
    put(" IDs: ");
    number(m_parts.ids->count());
    put(" Filters: ");
    number(m_parts.filters->count());
    if (const int canErrors = m_parts.connection->connection()->canErrorCount(); canErrors > 0) {
        put(" CAN errors: ");
        number(canErrors);
    }
    if (m_statusNotice.isEmpty() && m_recording.isEmpty())
        return QString::fromLatin1(buffer, p - buffer);
    QString text;
    for (const QString* before : {&m_statusNotice, &m_recording})
        if (!before->isEmpty())
            text += *before + QLatin1String("   ");
    return text + QLatin1String(buffer, p - buffer);
}

void Indicators::showNotice(const QString& text)
{
    m_statusNotice = text;
    // Whole on hover, however much of it the line shows.
    Statusbar->setToolTip(text);
    m_noticeTimer->start();
    Statusbar->setText(counterText());
}

void Indicators::showRecording(const QString& text)
{
    // Its start and end show at once; a new count only where the counters
    // show, not over a message such as "Connection lost!".
    const bool startedOrEnded = text.isEmpty() != m_recording.isEmpty();
    const bool countersShown = Statusbar->text() == counterText();
    m_recording = text;
    if (startedOrEnded || countersShown)
        Statusbar->setText(counterText());
}

int Indicators::tabIndex(QWidget* page) const
{
    // The pages never move; the tab widget's own indexOf walks its layout.
    const auto found = std::find(m_tabPages.begin(), m_tabPages.end(), page);
    return int(found - m_tabPages.begin());
}

void Indicators::setTabCaption(QWidget* page, QStringView prefix, const QString& glyph)
{
    // Called for every received line: compare before building the text.
    const QString& cached = m_tabCaptions[tabIndex(page)];
    if (cached.size() == prefix.size() + glyph.size() && cached.startsWith(prefix) && cached.endsWith(glyph))
        return;
    setTabCaption(page, prefix.toString() + glyph);
}

void Indicators::setTabCaption(QWidget* page, const QString& caption)
{
    // Received lines rewrite these captions many times between two ticks;
    // only a real change is worth the tab bar's relayout.
    const int index = tabIndex(page);
    if (m_tabCaptions[index] == caption)
        return;
    m_tabCaptions[index] = caption;
    // Straight to the bar: the tab widget would lay out and repaint the
    // whole page for every new caption.
    m_tabBar->setCaption(index, caption);
}

void Indicators::tick()
{
    SerialLink* serial = m_parts.serial;
    const QString portMark = serial->isOpen() ? QStringLiteral("○") : QStringLiteral("❌");
    setTabCaption(m_parts.connection, QStringLiteral("Connection ") + portMark);
    if (m_circlesIndex + 1 == kCircles.size())
        m_circlesIndex = -1;
    m_circlesIndex += 1;
    m_parts.pipeline->setGlyph(spinnerGlyph());
    // While lines keep coming the tick turns the marks itself rather than put
    // the resting mark back between two lines of a slow bus; the lines that
    // follow then find the glyph already shown.
    const auto turning = [serial](const QElapsedTimer& since) {
        return serial->isOpen() && since.isValid() && since.elapsed() < kReceivingMs;
    };
    m_parts.connection->activityMark()->setText(turning(m_lineClock) ? spinnerGlyph() : portMark);
    // A page's caption is its name and a mark while its Listen is pressed.
    const auto mark = [&](QWidget* page, QStringView nameAndSpace, bool on, const QElapsedTimer& since) {
        if (on)
            setTabCaption(page, nameAndSpace, turning(since) ? spinnerGlyph() : QStringLiteral("○"));
        else
            setTabCaption(page, nameAndSpace.chopped(1).toString());
    };
    mark(m_parts.messageList, u"Message List ", m_parts.pipeline->settings().listen, m_listTurned);
    mark(m_parts.valueMonitor, u"Values Monitor ", m_parts.pipeline->settings().valuemonitoron, m_monitorTurned);
}
