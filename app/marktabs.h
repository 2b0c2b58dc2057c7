#pragma once

#include <QEvent>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include "stylepictures.h"

// Tabs whose captions end in a status mark that changes several times a
// second (the connection mark, the turning spinner). Each tab is as wide as
// its caption with the widest mark, so a new mark neither moves the tabs nor
// makes the tab widget lay out and repaint its pages.
class MarkTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

    // Only these tabs ever show a mark; the others keep their plain width.
    void setMarked(int index)
    {
        m_marked.insert(index);
        m_hints.clear();
        m_minimumHints.clear();
    }

    static const QStringList& marks()
    {
        static const QStringList all{QStringLiteral("○"), QStringLiteral("❌"), QStringLiteral("◐"),
                                     QStringLiteral("◓"), QStringLiteral("◑"), QStringLiteral("◒")};
        return all;
    }

protected:
    // The bar's minimum size hint asks this one (with the caption it would
    // elide to), so the minimum is widened too, once.
    //
    // A new caption makes the bar ask both hints of every tab two or three
    // times, and each answer shapes the caption's text anew: the answers are
    // kept per look of the tab.
    QSize tabSizeHint(int index) const override
    {
        if (m_measuringMinimum)
            return widened(index, QTabBar::tabSizeHint(index));
        return remembered(m_hints, index, [&] { return widened(index, QTabBar::tabSizeHint(index)); });
    }
    QSize minimumTabSizeHint(int index) const override
    {
        return remembered(m_minimumHints, index, [&] {
            m_measuringMinimum = true;
            const QSize size = QTabBar::minimumTabSizeHint(index);
            m_measuringMinimum = false;
            return size;
        });
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_textWidths.clear();
            m_hints.clear();
            m_minimumHints.clear();
        }
        QTabBar::changeEvent(event);
    }

private:
    // Everything of a tab that its size hint depends on, but the font and
    // the style, whose changes forget all hints.
    QString lookKey(int index) const
    {
        const QWidget* left = tabButton(index, QTabBar::LeftSide);
        const QWidget* right = tabButton(index, QTabBar::RightSide);
        return QStringLiteral("%1|%2|%3|%4|%5x%6|%7|%8|%9|%10x%11|%12x%13|")
                   .arg(index)
                   .arg(count())
                   .arg(index == currentIndex())
                   .arg(isTabEnabled(index))
                   .arg(iconSize().width())
                   .arg(iconSize().height())
                   .arg(int(shape()))
                   .arg(documentMode())
                   .arg(tabIcon(index).cacheKey())
                   .arg(left ? left->width() : -1)
                   .arg(left ? left->height() : -1)
                   .arg(right ? right->width() : -1)
                   .arg(right ? right->height() : -1)
               + tabText(index);
    }

    template <typename Measure>
    QSize remembered(QHash<QString, QSize>& hints, int index, Measure measure) const
    {
        const QString key = lookKey(index);
        auto it = hints.constFind(key);
        if (it == hints.cend()) {
            // Old looks are few (a caption per mark), but never let them pile up.
            if (hints.size() > 256)
                hints.clear();
            it = hints.insert(key, measure());
        }
        return *it;
    }

    QSize widened(int index, QSize size) const
    {
        if (!m_marked.contains(index))
            return size;
        // The width of the caption with the widest mark, measured as the bar
        // measures its captions: measuring the mark alone can be off by a
        // pixel, and that pixel would make every new mark lay out anew.
        const QString text = tabText(index);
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
        size.rwidth() += widest - textWidth(text);
        return size;
    }

    // Asked for every tab whenever a caption changes: measured once per text.
    int textWidth(const QString& text) const
    {
        auto it = m_textWidths.constFind(text);
        if (it == m_textWidths.cend())
            it = m_textWidths.insert(text, fontMetrics().size(Qt::TextShowMnemonic, text).width());
        return *it;
    }

    mutable QHash<QString, int> m_textWidths;
    mutable QHash<QString, QSize> m_hints;
    mutable QHash<QString, QSize> m_minimumHints;
    mutable bool m_measuringMinimum = false;
    QSet<int> m_marked;
};

class MarkTabWidget : public QTabWidget
{
public:
    explicit MarkTabWidget(QWidget* parent = nullptr) : QTabWidget(parent), m_bar(new MarkTabBar(this))
    {
        setTabBar(m_bar);
        // The captions' marks change several times a second: the tabs are
        // drawn from pictures of the style's drawing.
        StylePictures::applyTo(m_bar);
        // A bar that paints its own background lets a new caption repaint the
        // bar alone, not the frame of the whole tab widget beneath it.
        m_bar->setAutoFillBackground(true);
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
        }
        return QTabWidget::event(event);
    }

private:
    MarkTabBar* m_bar;
    QSize m_laidOutFor;
};
