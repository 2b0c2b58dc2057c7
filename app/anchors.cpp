/*
 * Records a design rectangle for each child and refits them all whenever an event filter sees the
 * container resize.
 */
#include "anchors.h"

#include <QEvent>
#include <QWidget>

Anchors::Anchors(QWidget* container, QSize designSize)
    : QObject(container), m_container(container), m_design(designSize)
{
    container->installEventFilter(this);
}

void Anchors::place(QWidget* child, QRect design, int edges)
{
    m_items.append({child, design, edges});
    child->setGeometry(design);
}

void Anchors::apply()
{
    const int dw = m_container->width() - m_design.width();
    const int dh = m_container->height() - m_design.height();
    for (const Item& item : std::as_const(m_items)) {
        // Starts from the design rectangle, not the current one, so repeated resizes add up no
        // error and a size clamped to 0 comes back when the container grows.
        QRect r = item.design;
        if ((item.edges & Left) && (item.edges & Right))
            r.setWidth(qMax(0, r.width() + dw));
        else if (item.edges & Right)
            r.moveLeft(r.left() + dw);
        if ((item.edges & Top) && (item.edges & Bottom))
            r.setHeight(qMax(0, r.height() + dh));
        else if (item.edges & Bottom)
            r.moveTop(r.top() + dh);
        item.widget->setGeometry(r);
    }
}

bool Anchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize)
        apply();
    // The base filter returns false, so the container still gets its own resize event.
    return QObject::eventFilter(watched, event);
}
