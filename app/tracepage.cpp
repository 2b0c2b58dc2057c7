/*
 * Presents the trace model in a table and decides when lines that have arrived become visible
 * rows. Received batches and sent lines both end in publish(), either at once or through the
 * single-shot m_showTimer, and m_sinceShown spaces these updates out. The scroll bar sets
 * m_following, which publish() and applyFilter() read to decide whether to jump to the newest row.
 * Filter edits take a separate path through m_refilter, so that a run of changes costs one pass.
 * The widgets must exist before the constructor connects them, so buildControls() runs first.
 */
#include "tracepage.h"

#include "anchors.h"
#include "atomicfile.h"
#include "dialogs.h"
#include "errorguard.h"
#include "makecontrol.h"
#include "seriallink.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Paints a cell's text straight, without the style's text layout: the
// trace repaints its rows with every batch it shows. Sent rows lie on a
// tint of the palette's highlight, so that they stand apart in light and
// dark palettes alike; lines that are no frame are in italics.
class TraceRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the cell completely without calling the base class or initStyleOption(). Font or
    // colour roles in the model therefore have no effect here: a new look for a row needs its own
    // role and a branch in this method.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        // Selection wins over the sent tint, so a selected sent row looks like any other selected
        // row.
        if (selected) {
            painter->fillRect(option.rect, palette.color(QPalette::Highlight));
        } else if (index.data(TraceModel::SentRole).toBool()) {
            const QColor base = palette.color(QPalette::Base);
            const QColor mark = palette.color(QPalette::Highlight);
            // Three parts base to one part highlight, per channel: a base of 255 and a highlight
            // of 55 give (765 + 55) / 4 = 205.
            const auto mix = [](int a, int b) { return (a * 3 + b) / 4; };
            painter->fillRect(option.rect, QColor(mix(base.red(), mark.red()), mix(base.green(), mark.green()),
                                                  mix(base.blue(), mark.blue())));
        }
        // The view uses one painter for many cells, so the pen and the italic font must not leak
        // into the next one.
        painter->save();
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        if (index.data(TraceModel::NotFrameRole).toBool()) {
            QFont italic = option.font;
            italic.setItalic(true);
            painter->setFont(italic);
        } else {
            painter->setFont(option.font);
        }
        const int column = index.column();
        const int align = column == TraceModel::TimeColumn || column == TraceModel::LengthColumn ? Qt::AlignRight
                                                                                                : Qt::AlignLeft;
        // The 4 pixels on each side keep right-aligned numbers off the left-aligned text of the
        // next column. buildControls() allows for them in the column widths.
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }
};

} // namespace

TracePage::TracePage(const TraceParts& parts, QWidget* parent) : QWidget(parent), p(parts)
{
    setObjectName(QStringLiteral("tracetab"));
    buildControls();
    // The guard is dereferenced here, so the parts must carry one although the field defaults to
    // null.
    const ErrorGuard& g = *p.guard;

    connect(tracepause, &QPushButton::toggled, this, [this](bool paused) {
        // Ending the hold shows what was kept meanwhile, and the newest.
        p.trace->setHeld(paused);
        if (paused)
            return;
        // Scrolling during the pause did not update m_following, so it is set afresh here:
        // releasing the button returns to the newest row wherever the user had scrolled.
        m_following = true;
        tracelist->scrollToBottom();
        showCount();
    });
    // The combo box index is cast straight to the mode, so the order of the items in
    // buildControls() must match TraceModel::TimeMode.
    connect(tracetime, &QComboBox::currentIndexChanged, this,
            [this](int mode) { p.trace->setTimeMode(TraceModel::TimeMode(mode)); });
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, &TracePage::publish);
    m_refilter = new QTimer(this);
    m_refilter->setSingleShot(true);
    // A filter typed letter by letter is applied once the typing pauses:
    // each application goes through the whole history.
    m_refilter->setInterval(250);
    connect(m_refilter, &QTimer::timeout, this, [this] { applyFilter(); });
    // Each change restarts the 250 ms: letters typed at 0, 100 and 200 ms lead to one application
    // at about 450 ms. Return skips the wait.
    connect(tracefilter, &QLineEdit::textChanged, m_refilter, qOverload<>(&QTimer::start));
    connect(tracefilter, &QLineEdit::returnPressed, this, [this] { applyFilter(); });
    connect(traceonlylisted, &QCheckBox::toggled, this, [this] { applyFilter(); });
    connect(tracecopy, &QPushButton::clicked, this, g.wrap([this] { copyClick(); }));
    connect(tracesave, &QPushButton::clicked, this, g.wrap([this] { saveClick(); }));
    connect(traceclear, &QPushButton::clicked, this, [this] {
        p.trace->clear();
        m_following = true;
        showCount();
    });
    // Bound to the table's own focus, so that Ctrl+C in the filter field still copies the field's
    // text.
    auto* copy = new QShortcut(QKeySequence::Copy, tracelist, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, g.wrap([this] { copyClick(); }));

    // Scrolled to the end: following; anywhere else: the user looks there.
    QScrollBar* bar = tracelist->verticalScrollBar();
    // New rows raise the maximum without moving the value, so this does not fire and m_following
    // stays true until publish() scrolls down. While paused, the flag keeps its last state.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!tracepause->isChecked())
            m_following = value == bar->maximum();
    });
    showCount();
}

void TracePage::buildControls()
{
    auto* a = new Anchors(this, kPageDesign);
    tracepause = makeButton(this, "tracepause", QStringLiteral("Pause"));
    tracepause->setCheckable(true);
    tracepause->setToolTip(QStringLiteral("Stop showing new frames; they are still kept"));
    a->place(tracepause, {8, 6, 70, 25});
    tracetime = make<QComboBox>(this, "tracetime");
    tracetime->addItems({QStringLiteral("Absolute time"), QStringLiteral("Since Connect"),
                         QStringLiteral("Delta per ID")});
    tracetime->setToolTip(QStringLiteral("Time of day, seconds since Connect, or seconds since the same "
                                         "identifier's frame before"));
    a->place(tracetime, {84, 6, 130, 25});
    tracecount = make<QLabel>(this, "tracecount");
    tracecount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    a->place(tracecount, {220, 6, 340, 25}, Anchors::TopLeft | Anchors::Right);

    tracefilter = make<QLineEdit>(this, "tracefilter");
    tracefilter->setPlaceholderText(QStringLiteral("Filter: 0x1DC,0x2A0, a name or a text"));
    tracefilter->setClearButtonEnabled(true);
    a->place(tracefilter, {8, 36, 330, 25}, Anchors::TopLeft | Anchors::Right);
    traceonlylisted = makeCheck(this, "traceonlylisted", QStringLiteral("Only the IDs of the ID list"), false);
    a->place(traceonlylisted, {344, 36, 216, 25}, Anchors::TopRight);

    tracelist = make<QTableView>(this, "tracelist");
    tracelist->setModel(p.trace);
    tracelist->setItemDelegate(new TraceRowDelegate(tracelist));
    tracelist->setSelectionBehavior(QAbstractItemView::SelectRows);
    tracelist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tracelist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tracelist->setWordWrap(false);
    tracelist->setShowGrid(false);
    tracelist->setFont(QFont(QStringLiteral("monospace")));
    tracelist->verticalHeader()->hide();
    // Rows of one height: the view never measures a million of them.
    tracelist->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height and the column widths below are measured from the table's font, so the font
    // has to be set before this.
    tracelist->verticalHeader()->setDefaultSectionSize(tracelist->fontMetrics().height() + 4);
    QHeaderView* columns = tracelist->horizontalHeader();
    columns->setStretchLastSection(true);
    const int digit = tracelist->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Widths in digits: with a digit 8 pixels wide the first column gets 15 * 8 + 12 = 132 pixels.
    // Of the 12, the delegate's margins take 8.
    const int widths[] = {15, 3, 5, 11, 3};
    for (int c = 0; c < 5; ++c)
        columns->resizeSection(c, widths[c] * digit + 12);
    a->place(tracelist, {8, 66, 552, 488}, Anchors::All);

    tracecopy = makeButton(this, "tracecopy", QStringLiteral("Copy"));
    tracecopy->setToolTip(QStringLiteral("Copy the selected rows as text (Ctrl+C)"));
    a->place(tracecopy, {8, 560, 80, 25}, Anchors::Left | Anchors::Bottom);
    tracesave = makeButton(this, "tracesave", QStringLiteral("Save…"));
    tracesave->setToolTip(QStringLiteral("Save the frames shown as a candump log"));
    a->place(tracesave, {94, 560, 80, 25}, Anchors::Left | Anchors::Bottom);
    traceclear = makeButton(this, "traceclear", QStringLiteral("Clear"));
    traceclear->setToolTip(QStringLiteral("Forget every frame kept so far"));
    a->place(traceclear, {180, 560, 80, 25}, Anchors::Left | Anchors::Bottom);
}

void TracePage::publish()
{
    // A direct call from batchEnded() may find the timer still pending; left running, it would
    // publish a second time.
    m_showTimer->stop();
    m_sinceShown.start();
    // Both counts are read before the model publishes. If as many rows fall off the start as are
    // added, the row count stays the same and only the dropped count tells of the change.
    const int rows = p.trace->rowCount();
    const qint64 dropped = p.trace->droppedCount();
    p.trace->publish();
    if (rows == p.trace->rowCount() && dropped == p.trace->droppedCount())
        return;
    if (m_following && !tracepause->isChecked())
        tracelist->scrollToBottom();
    showCount();
}

void TracePage::batchEnded()
{
    // Before anything was shown the clock is invalid and counts as a full interval, so the first
    // batch shows at once. At 100 ms the timer gets 233 ms plus the flush time, and each further
    // early batch starts it again.
    const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : kShowMs;
    // While lines flow, a later batch shows them; the timer, a flush
    // later, only for the last of them.
    if (since >= kShowMs)
        publish();
    else
        m_showTimer->start(int(kShowMs - since + SerialLink::kFlushMs));
}

void TracePage::publishSoon()
{
    // Sent lines come one by one from clicks and timers, never inside a
    // batch: they show from the event loop, with the next batch's lines.
    if (m_showTimer->isActive())
        return;
    // A pending timer is left alone above, so steady sending cannot keep pushing the update back.
    // After 100 ms the wait is 233 ms; after 400 ms the difference is negative and becomes 0,
    // which fires on the next pass of the event loop.
    const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : kShowMs;
    m_showTimer->start(int(std::max<qint64>(0, kShowMs - since)));
}

void TracePage::idListChanged()
{
    // Goes through the timer, so that several list changes in a row cause one pass. With the box
    // unticked the list plays no part in the filter.
    if (traceonlylisted->isChecked())
        m_refilter->start();
}

void TracePage::applyFilter()
{
    // Return or the check box may come while a typed change is still waiting; this call already
    // covers it.
    m_refilter->stop();
    p.trace->setFilter(tracefilter->text(),
                       traceonlylisted->isChecked() ? p.idListed : std::function<bool(int)>());
    if (m_following)
        tracelist->scrollToBottom();
    showCount();
}

void TracePage::showCount()
{
    QString text = QStringLiteral("%1 shown of %2 kept").arg(p.trace->rowCount()).arg(p.trace->keptCount());
    if (p.trace->droppedCount() > 0)
        text += QStringLiteral(", %1 dropped from the start").arg(p.trace->droppedCount());
    if (tracecount->text() != text)
        tracecount->setText(text);
}

void TracePage::copyClick()
{
    QList<int> rows;
    for (const QModelIndex& index : tracelist->selectionModel()->selectedRows())
        rows << index.row();
    // The selection reports rows in no promised order; sorted, rows 7 and 3 are copied as 3, 7, as
    // they stand in the table. With nothing selected the clipboard keeps its content.
    std::sort(rows.begin(), rows.end());
    if (!rows.isEmpty())
        QApplication::clipboard()->setText(p.trace->rowsText(rows));
}

void TracePage::saveClick()
{
    const std::optional<QString> chosen =
        p.dialogs->saveFile(this, QStringLiteral("Save the frames shown"), QStringLiteral("candump log (*.log)"),
                            QStringLiteral("trace.log"));
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // Only a name without a suffix is completed: "trace" becomes "trace.log", while "trace.txt"
    // stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".log");
    qint64 frames = 0;
    // The model fills in the frame count while it builds the text, so the status message has to
    // come after this call.
    writeFileAtomically(path, p.trace->shownAsCandump(&frames));
    emit status(QStringLiteral("Saved %1 frames to %2").arg(frames).arg(QDir::toNativeSeparators(path)));
}
