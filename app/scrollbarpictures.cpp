/*
 * Paints scroll bars from cached pictures. drawComplexControl builds a key from what shapes the
 * bar's look, draws a missing picture once through the base style, and copies it to the bar's
 * place. The cache is shared by the bars that use the one instance.
 */
#include "scrollbarpictures.h"

#include <QApplication>
#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

namespace {

// Enough for every bar on screen in each of its looks of the moment.
constexpr int kPictures = 64;

// The slider value itself is left out: values that give the same rectangles share a picture.
// Standing at either end counts separately, as a style may draw the arrows differently there.
QByteArray lookKey(const QStyle* style, const QStyleOptionSlider& option, const QWidget* widget, qreal ratio)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << option.rect.size() << int(option.orientation) << int(option.state) << int(option.activeSubControls)
        << int(option.subControls) << option.palette.cacheKey() << int(option.direction) << ratio
        << (option.sliderValue == option.minimum) << (option.sliderValue == option.maximum)
        << (option.minimum == option.maximum);
    for (QStyle::SubControl part : {QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarGroove, QStyle::SC_ScrollBarAddLine,
                                    QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddPage,
                                    QStyle::SC_ScrollBarSubPage})
        out << style->subControlRect(QStyle::CC_ScrollBar, &option, part, widget);
    return key;
}

} // namespace

// Without a base style given, QProxyStyle passes the drawing to the application's style.
ScrollBarPictures::ScrollBarPictures() : QProxyStyle()
{
}

ScrollBarPictures* ScrollBarPictures::instance()
{
    // Owned by the application, so it outlives every bar that uses it.
    static ScrollBarPictures* style = [] {
        auto* created = new ScrollBarPictures;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

void ScrollBarPictures::applyTo(QWidget* scrollBar)
{
    scrollBar->setStyle(instance());
}

void ScrollBarPictures::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // A scaled or rotated painter would distort a picture made for the plain pixel ratio, and an
    // empty rectangle has no picture to make.
    if (control != CC_ScrollBar || !bar || option->rect.isEmpty() || !painter->transform().isIdentity()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    static QCache<QByteArray, QPixmap> pictures(kPictures);
    const qreal ratio = painter->device()->devicePixelRatio();
    QStyleOptionSlider atOrigin = *bar;
    // Bars of the same look at different positions then share one key.
    atOrigin.rect.moveTopLeft(QPoint(0, 0));
    const QByteArray key = lookKey(this, atOrigin, widget, ratio);
    QPixmap* picture = pictures.object(key);
    if (!picture) {
        picture = new QPixmap(atOrigin.rect.size() * ratio);
        picture->setDevicePixelRatio(ratio);
        picture->fill(Qt::transparent);
        QPainter drawing(picture);
        QProxyStyle::drawComplexControl(control, &atOrigin, &drawing, widget);
        drawing.end();
        // The cache takes ownership. At a cost of 1 out of 64 the new picture is not evicted by
        // its own insertion, so the pointer stays valid for the drawing below.
        pictures.insert(key, picture);
    }
    painter->drawPixmap(option->rect.topLeft(), *picture);
}
