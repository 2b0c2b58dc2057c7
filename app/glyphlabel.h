#pragma once

#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "stylepictures.h"

// A label that shows a few large glyphs in turn (the activity mark). A glyph
// this large is outlined and filled anew by the font engine for every paint,
// and the mark changes several times a second on a busy bus: each look is
// drawn once into a kept picture and painted from it. Plain text only, as
// the label shows it.
class GlyphLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int m = margin();
        const QRect area = contentsRect().adjusted(m, m, -m, -m);
        const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()))
                          | (layoutDirection() == Qt::LeftToRight ? Qt::TextForceLeftToRight
                                                                  : Qt::TextForceRightToLeft);
        StylePictures::Key out;
        out << QStringLiteral("GlyphLabel") << text() << size() << area << flags << StylePictures::fontKey(font())
            << palette().cacheKey() << isEnabled() << int(foregroundRole());
        QPainter painter(this);
        StylePictures::instance()->drawPicture(&painter, rect(), 0, out.bytes(), [&](QPainter* glyph) {
            glyph->setFont(font());
            style()->drawItemText(glyph, area, flags, palette(), isEnabled(), text(), foregroundRole());
        });
    }
};
