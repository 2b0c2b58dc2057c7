/*
 * Provides a tab bar whose captions can end in a changing mark at little painting cost, and a tab
 * widget that scrolls this bar with its own arrows. For marked tabs the bar reserves the width of
 * the widest mark, so a change of mark leaves the size hint alone and the widget can skip the
 * layout that would repaint everything. Scrolling moves the whole bar left by m_offset from
 * m_home, the place QTabWidget gave it. Each real layout puts the bar back there, so the widget
 * must read m_home and apply the offset again afterwards.
 */
#include "marktabs.h"

#include <QEvent>
#include <QPaintEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

MarkTabBar::MarkTabBar(QWidget* parent) : QTabBar(parent)
{
    // The tab widget below scrolls the bar with arrows of its own.
    setUsesScrollButtons(false);
}

void MarkTabBar::setMarked(int index)
{
    m_marked.insert(index);
    m_hints.clear();
}

void MarkTabBar::setCaption(int index, const QString& caption)
{
    // A bar with updates already disabled must take this path too, since the code below ends by
    // clearing the attribute and would switch them on again. An index out of range is left to
    // setTabText, which ignores it.
    if (!isVisible() || !updatesEnabled() || index < 0 || index >= count()) {
        setTabText(index, caption);
        return;
    }
    const Placement before = placement();
    // The attribute alone, not setUpdatesEnabled(): enabling updates
    // again would repaint the whole widget.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setTabText(index, caption);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    // If any tab moved or changed size, its neighbours are stale as well and the whole bar is
    // repainted.
    if (placement() != before) {
        update();
        return;
    }
    update(tabRect(index).adjusted(-kTabMargin, -kTabMargin, kTabMargin, kTabMargin));
}

const QStringList& MarkTabBar::marks()
{
    static const QStringList all{QStringLiteral("○"), QStringLiteral("❌"), QStringLiteral("◐"),
                                 QStringLiteral("◓"), QStringLiteral("◑"), QStringLiteral("◒")};
    return all;
}

QSize MarkTabBar::tabSizeHint(int index) const
{
    // The text is part of the key, so a new caption is measured once and a returning one is found
    // again. Whatever else alters a width has to clear the cache.
    const auto key = std::make_pair(index, tabText(index));
    auto hint = m_hints.constFind(key);
    if (hint == m_hints.cend())
        hint = m_hints.insert(key, widened(index, QTabBar::tabSizeHint(index)));
    return *hint;
}

void MarkTabBar::tabInserted(int index)
{
    m_hints.clear();
    QTabBar::tabInserted(index);
}

void MarkTabBar::tabRemoved(int index)
{
    m_hints.clear();
    QTabBar::tabRemoved(index);
}

void MarkTabBar::changeEvent(QEvent* event)
{
    // Cleared before the base class runs, because its handling of these events lays the tabs out
    // again and asks for the hints.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hints.clear();
    QTabBar::changeEvent(event);
}

void MarkTabBar::paintEvent(QPaintEvent* event)
{
    if (shape() != QTabBar::RoundedNorth) {
        QTabBar::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    if (drawBase()) {
        QStyleOptionTabBarBase base;
        base.initFrom(this);
        base.shape = shape();
        base.documentMode = documentMode();
        QStyleOptionTab overlapOption;
        overlapOption.shape = shape();
        const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &overlapOption, this);
        if (parentWidget() && overlap > 0)
            base.rect = QRect(0, height() - overlap, width(), overlap);
        for (int i = 0; i < count(); ++i)
            base.tabBarRect |= tabRect(i);
        base.selectedTabRect = tabRect(currentIndex());
        painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    }
    // The same margin as in setCaption: a style may draw a tab beyond its rectangle, so a tab just
    // outside the dirty area can still reach into it.
    const QRect area = event->rect().adjusted(-kTabMargin, -kTabMargin, kTabMargin, kTabMargin);
    const int selected = currentIndex();
    const auto draw = [&](int index) {
        if (!tabRect(index).intersects(area))
            return;
        QStyleOptionTab tab;
        initStyleOption(&tab, index);
        if (!(tab.state & QStyle::State_Enabled))
            tab.palette.setCurrentColorGroup(QPalette::Disabled);
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    };
    for (int i = 0; i < count(); ++i) {
        if (i != selected && isTabVisible(i))
            draw(i);
    }
    // The selected tab last, over its neighbours' edges.
    if (selected >= 0)
        draw(selected);
}

// Swaps the width of the present text for that of the widest marked one. Say the base hint is 80
// with a text of 52 and the widest is 60: the result is 88. Once the widest mark is shown, the
// base hint is 88, nothing is added, and the tab keeps its size.
QSize MarkTabBar::widened(int index, QSize size) const
{
    if (!m_marked.contains(index))
        return size;
    const QString text = tabText(index);
    size.rwidth() += widestMark(text) - textWidth(text);
    return size;
}

int MarkTabBar::widestMark(const QString& text) const
{
    QString prefix = text;
    for (const QString& mark : marks()) {
        if (prefix.endsWith(mark)) {
            prefix.chop(mark.size());
            break;
        }
    }
    // A caption without a mark gets the space that would precede one, so "Log" and "Log ○" are
    // both measured from "Log " and reserve the same width.
    if (!prefix.endsWith(QLatin1Char(' ')))
        prefix += QLatin1Char(' ');
    int widest = 0;
    for (const QString& mark : marks())
        widest = std::max(widest, textWidth(prefix + mark));
    return widest;
}

MarkTabBar::Placement MarkTabBar::placement() const
{
    Placement now;
    for (int i = 0; i < count(); ++i)
        now << tabRect(i);
    return now;
}

int MarkTabBar::textWidth(const QString& text) const
{
    // With this flag an ampersand that marks a mnemonic is not counted as a drawn character, as in
    // QTabBar's own hint.
    return fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

MarkTabWidget::MarkTabWidget(QWidget* parent)
    : QTabWidget(parent),
      m_bar(new MarkTabBar(this)),
      m_back(makeArrow("tabScrollLeft", Qt::LeftArrow)),
      m_forward(makeArrow("tabScrollRight", Qt::RightArrow))
{
    // QTabWidget requires its bar to be set before any page is added.
    setTabBar(m_bar);
    m_bar->setUsesScrollButtons(false);
    m_bar->setElideMode(Qt::ElideNone);
    // A bar that paints its own background lets a new caption repaint the
    // bar alone, not the frame of the whole tab widget beneath it.
    m_bar->setAutoFillBackground(true);
    QObject::connect(m_back, &QToolButton::clicked, this, [this] { scroll(-1); });
    QObject::connect(m_forward, &QToolButton::clicked, this, [this] { scroll(1); });
    // A tab chosen from the keyboard comes into view, as a clicked one is.
    QObject::connect(this, &QTabWidget::currentChanged, this, [this] { placeBar(ShowCurrent); });
}

bool MarkTabWidget::event(QEvent* event)
{
    // A new caption asks for a layout, and QTabWidget answers every
    // layout request by repainting all of itself, the shown page
    // included. When the tab bar still wants the same size there is
    // nothing to lay out: the bar repaints its own tabs.
    if (event->type() == QEvent::LayoutRequest) {
        const QSize hint = tabBar()->sizeHint();
        // Goes past QTabWidget to QWidget, so no layout runs and the bar stays where placeBar put
        // it.
        if (hint == m_laidOutFor)
            return QWidget::event(event);
        m_laidOutFor = hint;
        const bool done = QTabWidget::event(event);
        // Keep, not ShowCurrent: a changed caption must not pull the bar away from where the user
        // scrolled it.
        barLaidOut(Keep);
        return done;
    }
    return QTabWidget::event(event);
}

void MarkTabWidget::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    barLaidOut(ShowCurrent);
}

void MarkTabWidget::showEvent(QShowEvent* event)
{
    QTabWidget::showEvent(event);
    barLaidOut(ShowCurrent);
}

void MarkTabWidget::changeEvent(QEvent* event)
{
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        barLaidOut(ShowCurrent);
}

QToolButton* MarkTabWidget::makeArrow(const char* name, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // It lies over the bar's tabs: nothing of them may show through.
    button->setAutoFillBackground(true);
    button->hide();
    return button;
}

// The part of the bar not covered by arrows. It reads their visibility and position, so placeBar
// has to set both before calling it.
int MarkTabWidget::shownWidth() const
{
    const int arrows = m_back->isVisibleTo(this) ? width() - m_back->x() : 0;
    return std::max(0, width() - m_home.x() - arrows);
}

void MarkTabWidget::scroll(int direction)
{
    // Tab rectangles are in the bar's own coordinates, of which m_offset up to m_offset + shown -
    // 1 is in view. With tabs 80 wide, 200 shown and offset 0, the third tab ends at 239, so a
    // step right gives 239 + 1 - 200 = 40, and the next gives 120. A step left from 120 finds the
    // tab starting at 80.
    const int shown = shownWidth();
    if (direction > 0) {
        // The first tab cut at the right comes into view whole.
        for (int i = 0; i < m_bar->count(); ++i) {
            const QRect tab = m_bar->tabRect(i);
            if (tab.right() >= m_offset + shown) {
                m_offset = tab.right() + 1 - shown;
                break;
            }
        }
    } else {
        // The last tab cut at the left comes into view whole.
        for (int i = m_bar->count() - 1; i >= 0; --i) {
            const QRect tab = m_bar->tabRect(i);
            if (tab.left() < m_offset) {
                m_offset = tab.left();
                break;
            }
        }
    }
    placeBar(Keep);
}

void MarkTabWidget::barLaidOut(Placing placing)
{
    if (!isVisible())
        return;
    // Only right after QTabWidget has placed the bar is this its unscrolled place. Read at another
    // time, it would include the offset, and placeBar would subtract that twice.
    m_home = m_bar->geometry();
    placeBar(placing);
}

void MarkTabWidget::placeBar(Placing placing)
{
    // currentChanged can arrive before the first layout, when there is no place to scroll from.
    if (!m_home.isValid())
        return;
    const int full = m_bar->sizeHint().width();
    const bool scrolls = full > width() - m_home.x();
    if (scrolls) {
        const int h = m_home.height();
        const int w = std::max(12, h * 2 / 3);
        m_forward->setGeometry(width() - w, m_home.y(), w, h);
        m_back->setGeometry(width() - 2 * w, m_home.y(), w, h);
        m_back->raise();
        m_forward->raise();
    }
    m_back->setVisible(scrolls);
    m_forward->setVisible(scrolls);
    const int shown = shownWidth();
    if (placing == ShowCurrent && m_bar->currentIndex() >= 0) {
        const QRect tab = m_bar->tabRect(m_bar->currentIndex());
        if (tab.left() < m_offset)
            m_offset = tab.left();
        else if (tab.right() >= m_offset + shown)
            m_offset = tab.right() + 1 - shown;
    }
    // When the bar scrolls, full exceeds the shown width, so the upper bound is not below the
    // lower one, as clamp requires. With 400 needed and 260 shown the offset ends at 140. Once all
    // tabs fit, it returns to 0.
    m_offset = scrolls ? std::clamp(m_offset, 0, full - shown) : 0;
    m_back->setEnabled(m_offset > 0);
    m_forward->setEnabled(m_offset < full - shown);
    // A left edge before m_home.x() is intended: the tab widget clips what lies outside it.
    m_bar->setGeometry(m_home.x() - m_offset, m_home.y(), std::max(full, m_home.width()), m_home.height());
}
