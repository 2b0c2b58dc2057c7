#pragma once

#include <QProxyStyle>

class QWidget;

// Draws scroll bars from pictures of the application style's own drawing.
// A list on a busy bus changes its vertical range with every batch of new
// lines, and the style draws a whole scroll bar (gradients, rounded handle,
// arrows) for each change, although the bar looks the same until its handle
// moves by a pixel. A picture is kept per look: size, handle and arrow
// rectangles, states and palette; anything else is drawn by the style.
class ScrollBarPictures : public QProxyStyle
{
public:
    // One instance serves the whole application; applyTo gives it to a bar.
    static ScrollBarPictures* instance();
    static void applyTo(QWidget* scrollBar);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    ScrollBarPictures();
};
