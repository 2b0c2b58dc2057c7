/*
 * Draws each picture with QPainter on a fresh pixmap of fixed size and returns it by value. The
 * functions share no state and can be called in any order, though a QPixmap needs a
 * QGuiApplication to exist first. Each one lays down its background, then its shapes, and its text
 * last so that the text lies on top.
 */
#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictures {

QPixmap banner()
{
    QPixmap pixmap(553, 130);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 553, 130);
    sky.setColorAt(0, QColor(10, 24, 58));
    sky.setColorAt(1, QColor(0, 92, 151));
    // The gradient covers every pixel, which matters because a new QPixmap starts with undefined
    // contents.
    p.fillRect(pixmap.rect(), sky);
    // A stylised CAN trace: two differential lines along the banner.
    QPen high(QColor(255, 191, 0), 3);
    QPen low(QColor(120, 200, 255), 3);
    QPainterPath h, l;
    h.moveTo(0, 95);
    l.moveTo(0, 105);
    int x = 0;
    bool dominant = false;
    // Each bit is 26 px wide, so the 22 bits reach x = 572 and the trace runs off the 553 px
    // banner's right edge.
    for (int bit : {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0}) {
        // A 0 bit is dominant, as on a CAN bus: the lines spread to 85 and 115. A 1 bit brings
        // them back to 95 and 105.
        dominant = bit == 0;
        const int yh = dominant ? 85 : 95;
        const int yl = dominant ? 115 : 105;
        h.lineTo(x, yh);
        l.lineTo(x, yl);
        x += 26;
        h.lineTo(x, yh);
        l.lineTo(x, yl);
    }
    // The brush is still the default Qt::NoBrush, so the open paths are stroked and not filled.
    p.setPen(high);
    p.drawPath(h);
    p.setPen(low);
    p.drawPath(l);
    QFont font;
    font.setPixelSize(38);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(18, 10, 400, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZELTOR"));
    return pixmap;
}

QPixmap device()
{
    QPixmap pixmap(210, 166);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Black box with an OBD2 jack on its end and a sticker on top.
    p.setBrush(QColor(25, 25, 25));
    p.setPen(QPen(QColor(70, 70, 70), 2));
    p.drawRoundedRect(QRectF(20, 40, 150, 90), 10, 10);
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(QRectF(165, 60, 30, 50), 4, 4);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    // Two columns at x = 170 and 184, with pins from y = 65 to 103.5, stay inside the jack drawn
    // above.
    for (int row = 0; row < 2; ++row)
        for (int pin = 0; pin < 8; ++pin)
            p.drawPoint(QPointF(170 + row * 14, 65 + pin * 5.5));
    p.setBrush(QColor(255, 191, 0));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(40, 60, 100, 40));
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(40, 60, 100, 40), Qt::AlignCenter, QStringLiteral("ZELTOR Tool"));
    return pixmap;
}

QPixmap logo()
{
    QPixmap pixmap(38, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 92, 151));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 38, 24), 4, 4);
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 191, 0));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Z"));
    return pixmap;
}

QIcon windowIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 92, 151));
    p.setPen(Qt::NoPen);
    // The 2 px margin keeps the outline's smoothed edge inside the pixmap.
    p.drawEllipse(QRectF(2, 2, 60, 60));
    QFont font;
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 191, 0));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Z"));
    return QIcon(pixmap);
}

} // namespace pictures
