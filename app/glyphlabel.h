#pragma once

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

// A label that shows a few large glyphs in turn (the activity mark). A glyph
// this large is outlined and filled anew by the font engine for every paint,
// and the mark changes several times a second on a busy bus: each text is
// drawn once into a pixmap and the pixmap is painted from then on. Plain
// text only, as the label shows it.
class GlyphLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPixmap& picture = m_pictures[text()];
        if (picture.isNull()) {
            const qreal ratio = devicePixelRatioF();
            picture = QPixmap(size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            // As the label draws plain text of its own.
            QPainter glyph(&picture);
            glyph.setFont(font());
            const int m = margin();
            const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()))
                              | (layoutDirection() == Qt::LeftToRight ? Qt::TextForceLeftToRight
                                                                      : Qt::TextForceRightToLeft);
            style()->drawItemText(&glyph, contentsRect().adjusted(m, m, -m, -m), flags, palette(), isEnabled(), text(),
                                  foregroundRole());
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        m_pictures.clear();
        QLabel::resizeEvent(event);
    }

    void changeEvent(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::EnabledChange:
            m_pictures.clear();
            break;
        default:
            break;
        }
        QLabel::changeEvent(event);
    }

private:
    QHash<QString, QPixmap> m_pictures;
};
