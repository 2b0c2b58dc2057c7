#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

// Places children at their design rectangles and keeps the distances to the
// container edges they are anchored to when the container is resized: an
// anchor on both opposite edges stretches the child, an anchor on the far
// edge only moves it.
class Anchors : public QObject
{
    Q_OBJECT
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    static constexpr int TopLeft = Left | Top;
    static constexpr int TopRight = Top | Right;
    static constexpr int All = Left | Top | Right | Bottom;

    Anchors(QWidget* container, QSize designSize);

    void place(QWidget* child, QRect design, int edges = TopLeft);
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item
    {
        QWidget* widget;
        QRect design;
        int edges;
    };
    QWidget* m_container;
    QSize m_design;
    QVector<Item> m_items;
};
