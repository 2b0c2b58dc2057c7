#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

class QToolButton;

// Tabs whose captions end in a status mark that changes several times a
// second (the connection mark, the turning spinner). Each tab is as wide as
// its caption with the widest mark, so a new mark neither moves the tabs nor
// makes the tab widget lay out and repaint its pages.
class MarkTabBar : public QTabBar
{
public:
    // A selected tab's shape reaches a little past its rectangle.
    static constexpr int kTabMargin = 4;

    explicit MarkTabBar(QWidget* parent = nullptr);

    // Only these tabs ever show a mark; the others keep their plain width.
    void setMarked(int index);

    // A new caption for a tab. When no tab moves, only that tab is repainted:
    // the base repaints the whole bar, several times a second on a busy bus.
    void setCaption(int index, const QString& caption);

    static const QStringList& marks();

protected:
    // Asked for every tab whenever one caption changes, several times a
    // second: each caption is measured once.
    QSize tabSizeHint(int index) const override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void changeEvent(QEvent* event) override;
    // Draws as the base does along the top (no scroll buttons, no dragged
    // tabs), but only the tabs that reach into the repainted rectangle: the
    // base lays out and draws every tab for a repaint of one, and a new mark
    // repaints one tab several times a second.
    void paintEvent(QPaintEvent* event) override;

private:
    QSize widened(int index, QSize size) const;
    // The width of the caption with the widest mark, measured as the bar
    // measures its captions: measuring the mark alone can be off by a pixel,
    // and that pixel would make every new mark lay out anew.
    int widestMark(const QString& text) const;
    // Where the tabs are.
    using Placement = QList<QRect>;
    Placement placement() const;
    int textWidth(const QString& text) const;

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
    explicit MarkTabWidget(QWidget* parent = nullptr);
    MarkTabBar* markTabBar() const { return m_bar; }

protected:
    bool event(QEvent* event) override;
    // QTabWidget gives the bar its place in these; it is moved from there.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum Placing { Keep, ShowCurrent };

    QToolButton* makeArrow(const char* name, Qt::ArrowType arrow);
    // The width of the part of the bar in view.
    int shownWidth() const;
    void scroll(int direction);
    // QTabWidget has just given the bar its place (it lays out only while
    // shown), as wide as the widget allows.
    void barLaidOut(Placing placing);
    void placeBar(Placing placing);

    MarkTabBar* m_bar;
    QToolButton* m_back;
    QToolButton* m_forward;
    QSize m_laidOutFor;
    QRect m_home;      // the bar's place as QTabWidget gives it
    int m_offset = 0;  // how far the bar is scrolled
};
