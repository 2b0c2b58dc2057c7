#pragma once

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QHash>
#include <QSet>
#include <QPaintEvent>
#include <QStringList>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

// Tabs whose captions end in a status mark that changes several times a
// second (the connection mark, the turning spinner). Each tab is as wide as
// its caption with the widest mark, so a new mark neither moves the tabs nor
// makes the tab widget lay out and repaint its pages.
class MarkTabBar : public QTabBar
{
public:
    // A selected tab's shape reaches a little past its rectangle.
    static constexpr int kTabMargin = 4;

    explicit MarkTabBar(QWidget* parent = nullptr)
        : QTabBar(parent)
    {
        // The tab widget below scrolls the bar with arrows of its own.
        setUsesScrollButtons(false);
    }

    // Only these tabs ever show a mark; the others keep their plain width.
    void setMarked(int index)
    {
        m_marked.insert(index);
        m_hints.clear();
    }

    // A new caption for a tab. When no tab moves, only that tab is repainted:
    // the base repaints the whole bar, several times a second on a busy bus.
    void setCaption(int index, const QString& caption)
    {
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
        if (placement() != before) {
            update();
            return;
        }
        update(tabRect(index).adjusted(-kTabMargin, -kTabMargin, kTabMargin, kTabMargin));
    }

    static const QStringList& marks()
    {
        static const QStringList all{QStringLiteral("○"), QStringLiteral("❌"), QStringLiteral("◐"),
                                     QStringLiteral("◓"), QStringLiteral("◑"), QStringLiteral("◒")};
        return all;
    }

protected:
    // Asked for every tab whenever one caption changes, several times a
    // second: each caption is measured once.
    QSize tabSizeHint(int index) const override
    {
        const auto key = std::make_pair(index, tabText(index));
        auto hint = m_hints.constFind(key);
        if (hint == m_hints.cend())
            hint = m_hints.insert(key, widened(index, QTabBar::tabSizeHint(index)));
        return *hint;
    }

    void tabInserted(int index) override
    {
        m_hints.clear();
        QTabBar::tabInserted(index);
    }
    void tabRemoved(int index) override
    {
        m_hints.clear();
        QTabBar::tabRemoved(index);
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_hints.clear();
        QTabBar::changeEvent(event);
    }

    // Draws as the base does along the top (no scroll buttons, no dragged
    // tabs), but only the tabs that reach into the repainted rectangle: the
    // base lays out and draws every tab for a repaint of one, and a new mark
    // repaints one tab several times a second.
    void paintEvent(QPaintEvent* event) override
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

private:
    QSize widened(int index, QSize size) const
    {
        if (!m_marked.contains(index))
            return size;
        const QString text = tabText(index);
        size.rwidth() += widestMark(text) - textWidth(text);
        return size;
    }

    // The width of the caption with the widest mark, measured as the bar
    // measures its captions: measuring the mark alone can be off by a pixel,
    // and that pixel would make every new mark lay out anew.
    int widestMark(const QString& text) const
    {
        QString prefix = text;
        for (const QString& mark : marks()) {
            if (prefix.endsWith(mark)) {
                prefix.chop(mark.size());
                break;
            }
        }
        if (!prefix.endsWith(QLatin1Char(' ')))
            prefix += QLatin1Char(' ');
        int widest = 0;
        for (const QString& mark : marks())
            widest = std::max(widest, textWidth(prefix + mark));
        return widest;
    }

    // Where the tabs are.
    using Placement = QList<QRect>;
    Placement placement() const
    {
        Placement now;
        for (int i = 0; i < count(); ++i)
            now << tabRect(i);
        return now;
    }

    int textWidth(const QString& text) const { return fontMetrics().size(Qt::TextShowMnemonic, text).width(); }

    QSet<int> m_marked;
    mutable QHash<std::pair<int, QString>, QSize> m_hints;
};

// The tab widget of the marked tabs. When its tabs do not fit, the bar keeps
// the width of all its tabs and slides under the widget's edge, moved by two
// arrows of the widget's own: the bar's built-in scroll buttons lose the
// user's scrolling whenever a caption changes (a new caption makes the bar
// show its current tab again), and the captions change several times a
// second.
class MarkTabWidget : public QTabWidget
{
public:
    explicit MarkTabWidget(QWidget* parent = nullptr)
        : QTabWidget(parent),
          m_bar(new MarkTabBar(this)),
          m_back(makeArrow("tabScrollLeft", Qt::LeftArrow)),
          m_forward(makeArrow("tabScrollRight", Qt::RightArrow))
    {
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
    MarkTabBar* markTabBar() const { return m_bar; }

protected:
    bool event(QEvent* event) override
    {
        // A new caption asks for a layout, and QTabWidget answers every
        // layout request by repainting all of itself, the shown page
        // included. When the tab bar still wants the same size there is
        // nothing to lay out: the bar repaints its own tabs.
        if (event->type() == QEvent::LayoutRequest) {
            const QSize hint = tabBar()->sizeHint();
            if (hint == m_laidOutFor)
                return QWidget::event(event);
            m_laidOutFor = hint;
            const bool done = QTabWidget::event(event);
            barLaidOut(Keep);
            return done;
        }
        return QTabWidget::event(event);
    }
    // QTabWidget gives the bar its place in these; it is moved from there.
    void resizeEvent(QResizeEvent* event) override
    {
        QTabWidget::resizeEvent(event);
        barLaidOut(ShowCurrent);
    }
    void showEvent(QShowEvent* event) override
    {
        QTabWidget::showEvent(event);
        barLaidOut(ShowCurrent);
    }
    void changeEvent(QEvent* event) override
    {
        QTabWidget::changeEvent(event);
        if (event->type() == QEvent::StyleChange)
            barLaidOut(ShowCurrent);
    }

private:
    enum Placing { Keep, ShowCurrent };

    QToolButton* makeArrow(const char* name, Qt::ArrowType arrow)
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

    // The width of the part of the bar in view.
    int shownWidth() const
    {
        const int arrows = m_back->isVisibleTo(this) ? width() - m_back->x() : 0;
        return std::max(0, width() - m_home.x() - arrows);
    }

    void scroll(int direction)
    {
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

    // QTabWidget has just given the bar its place (it lays out only while
    // shown), as wide as the widget allows.
    void barLaidOut(Placing placing)
    {
        if (!isVisible())
            return;
        m_home = m_bar->geometry();
        placeBar(placing);
    }

    void placeBar(Placing placing)
    {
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
        m_offset = scrolls ? std::clamp(m_offset, 0, full - shown) : 0;
        m_back->setEnabled(m_offset > 0);
        m_forward->setEnabled(m_offset < full - shown);
        m_bar->setGeometry(m_home.x() - m_offset, m_home.y(), std::max(full, m_home.width()), m_home.height());
    }

    MarkTabBar* m_bar;
    QToolButton* m_back;
    QToolButton* m_forward;
    QSize m_laidOutFor;
    QRect m_home;      // the bar's place as QTabWidget gives it
    int m_offset = 0;  // how far the bar is scrolled
};
