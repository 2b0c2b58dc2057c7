/*
 * Fills the widget's whole rectangle with an antialiased ellipse in the colour given at
 * construction, so it is round only when the widget is square.
 */
#pragma once

#include <QPainter>
#include <QWidget>

// A small filled circle.
class StatusDot : public QWidget
{
public:
    StatusDot(QColor colour, QWidget* parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawEllipse(rect());
    }

private:
    QColor m_colour;
};
