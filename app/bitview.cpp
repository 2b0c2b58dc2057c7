/*
 * Paints 64 bits as an 8 by 8 grid and turns mouse input into a 64-bit mask of chosen bits. Frame
 * data is read from the analysis while painting, through look(), and judged against the time last
 * given to refresh(), so the view keeps no frame of its own. Painting and hit testing share
 * bitRect(); selection works through position(), which turns a bit number into its place in the
 * drag order and back. Only the mouse handlers emit chosenChanged, so setting the mask from code
 * does not echo.
 */
#include "bitview.h"

#include "frameanalysis.h"
#include "monitorviews.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <bit>

namespace {

constexpr int kLabelColumns = 3;  // "B1 " before each line

// In Motorola order bit 0 has place 7, and bit 12 has place 11 while bit 11 has place 12, so the
// same call turns a place back into its bit.
int position(int bit, bool motorola)
{
    // The place of a bit in a run: Intel counts up through a byte, Motorola
    // reads a byte from its bit 7 down and goes on in the next byte.
    return motorola ? (bit / 8) * 8 + (7 - bit % 8) : bit;
}

}  // namespace

// The analysis is borrowed and must outlive the view.
BitView::BitView(const FrameAnalysis* analysis, QWidget* parent) : QWidget(parent), m_analysis(analysis)
{
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BitView::setIdentifier(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    update();
}

void BitView::refresh(qint64 nowMs)
{
    m_nowMs = nowMs;
    update();
}

void BitView::setChosen(std::uint64_t bits)
{
    if (bits == m_chosen)
        return;
    m_chosen = bits;
    update();
}

std::optional<std::pair<int, int>> BitView::chosenRun() const
{
    int first = 64;
    int last = -1;
    for (int bit = 0; bit < 64; ++bit)
        if (m_chosen & (std::uint64_t(1) << bit)) {
            first = std::min(first, position(bit, m_motorola));
            last = std::max(last, position(bit, m_motorola));
        }
    // No two bits share a place, so a span as long as the count has no gaps. Bits 0 and 15 take
    // places 7 and 8 in Motorola order and give the run (0, 2); in Intel order they span 16 places
    // and give nothing.
    const int length = std::popcount(m_chosen);
    if (length == 0 || last - first + 1 != length)
        return std::nullopt;
    // The mapping is its own inverse: the first place names its bit.
    return std::pair(position(first, m_motorola), length);
}

void BitView::setDefined(std::uint64_t bits)
{
    m_defined = bits;
    update();
}

BitView::Look BitView::look(int bit) const
{
    FrameAnalysis::Sample last;
    const int k = bit / 8;
    if (!m_analysis->lastFrame(m_id, &last) || !(last.present & (1u << k)))
        return Look::Absent;
    const auto mask = std::uint8_t(1u << (bit % 8));
    // Noise is tested before change, so a noise bit is not coloured as risen or fallen.
    if (m_analysis->noiseBits(m_id, k, m_nowMs) & mask)
        return Look::Noise;
    qint64 at = -1;
    m_analysis->change(m_id, k, &at);
    // The present value tells the direction of a change: 1 means the bit rose, 0 that it fell. The
    // colour ends once kFadeMs have passed.
    if (at >= 0 && m_nowMs - at < ByteHighlights::kFadeMs && (m_analysis->changedBits(m_id, k) & mask))
        return (last.bytes[k] & mask) ? Look::Up : Look::Down;
    return Look::Steady;
}

QSize BitView::cell() const
{
    const QFontMetrics fm(font());
    const int side = fm.height() + 4;
    return {std::max(side, fm.horizontalAdvance(QLatin1Char('0')) + 8), side};
}

QSize BitView::sizeHint() const
{
    const QSize c = cell();
    return {c.width() * (8 + kLabelColumns) + 2, c.height() * 9 + 2};
}

QSize BitView::minimumSizeHint() const
{
    return sizeHint();
}

QRect BitView::bitRect(int bit) const
{
    const QSize c = cell();
    const int column = kLabelColumns + 7 - bit % 8;
    const int line = 1 + bit / 8;
    return {column * c.width(), line * c.height(), c.width(), c.height()};
}

int BitView::bitAt(const QPoint& pos) const
{
    for (int bit = 0; bit < 64; ++bit)
        if (bitRect(bit).contains(pos))
            return bit;
    return -1;
}

std::uint64_t BitView::run(int from, int to) const
{
    // Either end may come first. From 3 to 14 covers places 4 to 9 in Motorola order, which are
    // bits 3, 2, 1, 0, 15 and 14; in Intel order it covers bits 3 to 14.
    const int a = std::min(position(from, m_motorola), position(to, m_motorola));
    const int b = std::max(position(from, m_motorola), position(to, m_motorola));
    std::uint64_t bits = 0;
    for (int bit = 0; bit < 64; ++bit)
        if (const int p = position(bit, m_motorola); p >= a && p <= b)
            bits |= std::uint64_t(1) << bit;
    return bits;
}

void BitView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const QSize c = cell();
    painter.setPen(pal.color(QPalette::WindowText));
    for (int b = 7; b >= 0; --b) {
        const QRect r = bitRect(b).translated(0, -c.height());
        painter.drawText(r, Qt::AlignCenter, QString::number(b));
    }
    FrameAnalysis::Sample last;
    const bool any = m_analysis->lastFrame(m_id, &last);
    for (int k = 0; k < 8; ++k) {
        const QRect label(0, (k + 1) * c.height(), kLabelColumns * c.width() - 4, c.height());
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Byte %1").arg(k + 1));
    }
    for (int bit = 0; bit < 64; ++bit) {
        const QRect r = bitRect(bit).adjusted(1, 1, -1, -1);
        const Look l = look(bit);
        // The tints below are partly transparent and need this base under them.
        painter.fillRect(r, pal.color(QPalette::Base));
        switch (l) {
        case Look::Up:
            painter.fillRect(r, QColor(0, 190, 0, 150));
            break;
        case Look::Down:
            painter.fillRect(r, QColor(230, 30, 30, 150));
            break;
        case Look::Noise:
            painter.fillRect(r, QBrush(pal.color(QPalette::Disabled, QPalette::Text), Qt::BDiagPattern));
            break;
        default:
            break;
        }
        if (any && l != Look::Absent) {
            const bool one = last.bytes[bit / 8] & (1u << (bit % 8));
            painter.setPen(l == Look::Noise ? pal.color(QPalette::Disabled, QPalette::Text)
                                            : pal.color(QPalette::Text));
            painter.drawText(r, Qt::AlignCenter, one ? QStringLiteral("1") : QStringLiteral("0"));
        }
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(r);
        if (m_defined & (std::uint64_t(1) << bit)) {
            painter.setPen(QPen(pal.color(QPalette::Link), 2));
            painter.drawLine(r.bottomLeft() + QPoint(2, -1), r.bottomRight() + QPoint(-2, -1));
        }
        if (m_chosen & (std::uint64_t(1) << bit)) {
            painter.setPen(QPen(pal.color(QPalette::Highlight), 3));
            painter.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }
}

void BitView::mousePressEvent(QMouseEvent* event)
{
    // Another button, or a press outside the bits, leaves -1, and then the move and release
    // handlers choose nothing.
    m_anchor = event->button() == Qt::LeftButton ? bitAt(event->position().toPoint()) : -1;
    m_dragged = false;
    m_before = m_chosen;
}

void BitView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_anchor < 0)
        return;
    const int bit = bitAt(event->position().toPoint());
    // Movement inside the pressed bit still counts as a click. Once a drag has left it, coming
    // back chooses that single bit; points outside the grid keep the last run.
    if (bit < 0 || (bit == m_anchor && !m_dragged))
        return;
    m_dragged = true;
    const std::uint64_t bits = run(m_anchor, bit);
    if (bits != m_chosen) {
        setChosen(bits);
        emit chosenChanged(m_chosen);
    }
}

void BitView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_anchor >= 0 && !m_dragged && bitAt(event->position().toPoint()) == m_anchor) {
        // A click flips one bit and keeps the others, while a drag replaces the whole choice.
        setChosen(m_before ^ (std::uint64_t(1) << m_anchor));
        emit chosenChanged(m_chosen);
    }
    m_anchor = -1;
}
