/*
 * Draws scroll bars, tool buttons, group boxes, tabs and the tab bar's base line once through the
 * base style, then repeats them from stored pixmaps. Each draw override moves a copy of the option
 * to the origin, builds a byte key from the fields that shape the look, and hands both to
 * drawPicture, which draws on a miss and blits either way. All widgets given this style share one
 * instance and so one store of pictures. A key must hold whatever changes the look: a field left
 * out would bring back an old picture. What cannot be pictured, such as an unexpected option type
 * or a transformed painter, goes straight to QProxyStyle.
 */
#include "stylepictures.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

// Enough for every bar, tab and glyph on screen in each of its looks of the
// moment.
constexpr int kPictures = 128;
// Qt's raster engine hands a fill or blend of 96 rows or more to its thread
// pool and waits for it; for a bar or a glyph the hand-over costs far more
// than the drawing. So a tall picture is kept as strips of fewer rows, each
// drawn on a device of its own height (a clip instead would change how the
// engine draws lines that cross it).
constexpr int kStripRows = 64;

// Leaves out the slider value itself: its effect shows in the sub-control rectangles, so two
// values that put the handle on the same pixels share a picture. Being at either end, or having no
// range at all, is keyed separately.
QByteArray scrollBarKey(const QStyle* style, const QStyleOptionSlider& option, const QWidget* widget)
{
    StylePictures::Key out;
    out << quint8(QStyle::CC_ScrollBar) << option.rect.size() << int(option.orientation) << int(option.state)
        << int(option.activeSubControls) << int(option.subControls) << option.palette.cacheKey()
        << int(option.direction) << (option.sliderValue == option.minimum)
        << (option.sliderValue == option.maximum) << (option.minimum == option.maximum);
    for (QStyle::SubControl part : {QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarGroove, QStyle::SC_ScrollBarAddLine,
                                    QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddPage,
                                    QStyle::SC_ScrollBarSubPage})
        out << style->subControlRect(QStyle::CC_ScrollBar, &option, part, widget);
    return out.bytes();
}

// Expects an option already moved to the origin; only its size enters the key. The icon and
// palette go in by cacheKey, which changes when they are modified, and a null widget contributes
// an empty font string.
QByteArray toolButtonKey(const QStyleOptionToolButton& option, const QWidget* widget)
{
    StylePictures::Key out;
    out << quint8(QStyle::CC_ToolButton) << option.rect.size() << int(option.state) << int(option.subControls)
        << int(option.activeSubControls) << int(option.features) << int(option.arrowType)
        << int(option.toolButtonStyle) << option.text << StylePictures::fontKey(option.font) << option.icon.cacheKey()
        << option.iconSize << option.palette.cacheKey() << int(option.direction)
        << (widget ? StylePictures::fontKey(widget->font()) : QString());
    return out.bytes();
}

QByteArray groupBoxKey(const QStyleOptionGroupBox& option, const QWidget* widget)
{
    StylePictures::Key out;
    out << quint8(QStyle::CC_GroupBox) << option.rect.size() << option.text << int(option.textAlignment)
        << option.textColor << int(option.features) << option.lineWidth << option.midLineWidth << int(option.state)
        << int(option.subControls) << int(option.activeSubControls) << option.palette.cacheKey()
        << int(option.direction) << (widget ? StylePictures::fontKey(widget->font()) : QString());
    return out.bytes();
}

// Position and selectedPosition are included because a tab's shape can depend on its neighbours.
// With the text in the key, a new caption makes only that tab miss.
QByteArray tabKey(const QStyleOptionTab& option, const QWidget* widget)
{
    StylePictures::Key out;
    out << quint8(QStyle::CE_TabBarTab) << option.rect.size() << option.text << option.icon.cacheKey()
        << option.iconSize << int(option.state) << int(option.shape) << int(option.position)
        << int(option.selectedPosition) << int(option.cornerWidgets) << option.documentMode << int(option.features)
        << option.leftButtonSize << option.rightButtonSize << option.palette.cacheKey() << int(option.direction)
        << (widget ? StylePictures::fontKey(widget->font()) : QString());
    return out.bytes();
}

QByteArray tabBarBaseKey(const QStyleOptionTabBarBase& option)
{
    // Primitive elements are numbered in an enum of their own, so the leading 'P' sets this key
    // apart from those that begin with a control's number.
    StylePictures::Key out;
    out << quint8('P') << quint8(QStyle::PE_FrameTabBarBase) << option.rect.size() << option.tabBarRect
        << option.selectedTabRect << int(option.shape) << option.documentMode << int(option.state)
        << option.palette.cacheKey() << int(option.direction);
    return out.bytes();
}

} // namespace

// Remembers the keys of the last eight fonts stored, since comparing fonts is cheaper than
// building the key string for every paint.
QString StylePictures::fontKey(const QFont& font)
{
    struct Known
    {
        QFont font;
        QString key;
    };
    // Used from the GUI thread only, where widgets are painted.
    static std::array<Known, 8> known;
    static std::size_t next = 0;
    // The empty-key test skips unfilled slots; without it a default font would match one and
    // return an empty key.
    for (const Known& k : known)
        if (!k.key.isEmpty() && k.font == font)
            return k.key;
    // Slots are replaced in turn, whether or not they were used lately: the ninth distinct font
    // overwrites slot 0.
    Known& slot = known[next++ % known.size()];
    slot = {font, font.key()};
    return slot.key;
}

StylePictures::StylePictures() : QProxyStyle(), m_pictures(kPictures)
{
}

StylePictures* StylePictures::instance()
{
    // Owned by the application, so it outlives every widget that uses it.
    static StylePictures* style = [] {
        // Runs on the first call only, so the application object must exist by then or the style
        // gets no parent.
        auto* created = new StylePictures;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

void StylePictures::applyTo(QWidget* widget)
{
    // setStyle takes no ownership and does not reach child widgets, so each widget to be pictured
    // needs its own call.
    widget->setStyle(instance());
}

void StylePictures::drawPicture(QPainter* painter, const QRect& rect, int margin, const QByteArray& key,
                                const std::function<void(QPainter*)>& draw) const
{
    // The ratio joins the key, so a widget shown on a screen with another scale gets pictures of
    // its own instead of stretched ones.
    const qreal ratio = painter->device()->devicePixelRatio();
    QByteArray fullKey = key;
    fullKey.append(reinterpret_cast<const char*>(&ratio), sizeof ratio);
    // Counted in logical rows: at ratio 2 a strip has 32 rows, which is 64 device rows.
    const int stripRows = std::max(1, int(kStripRows / ratio));
    QList<QPixmap>* strips = m_pictures.object(fullKey);
    if (!strips) {
        // The margin widens the picture on all four sides, for drawing that reaches outside rect.
        const QSize size = rect.size() + QSize(2 * margin, 2 * margin);
        strips = new QList<QPixmap>;
        // The draw callback runs once per strip and must paint the same thing each time. A height
        // of 150 at ratio 1 gives strips of 64, 64 and 22 rows.
        for (int row = 0; row < size.height(); row += stripRows) {
            QPixmap strip(QSize(size.width(), std::min(stripRows, size.height() - row)) * ratio);
            strip.setDevicePixelRatio(ratio);
            // A new pixmap's content is undefined, and what the style leaves unpainted must let
            // the background show through.
            strip.fill(Qt::transparent);
            QPainter drawing(&strip);
            // Start from the painter's state, as the style would have.
            drawing.setFont(painter->font());
            drawing.setPen(painter->pen());
            drawing.setBrush(painter->brush());
            drawing.setBackground(painter->background());
            drawing.setRenderHints(painter->renderHints());
            // Shifts the control up by the rows already covered: with no margin, the strip at row
            // 64 gets its row 64 at the top.
            drawing.translate(margin, margin - row);
            draw(&drawing);
            // Painting has to end before the append, as copying a pixmap that is still being
            // painted on makes a deep copy.
            drawing.end();
            strips->append(strip);
        }
        // The list is still read below, so the store must keep an entry at least past its own
        // insertion.
        m_pictures.insert(fullKey, strips);
    }
    const QPoint at = rect.topLeft() - QPoint(margin, margin);
    for (qsizetype k = 0; k < strips->size(); ++k)
        painter->drawPixmap(at + QPoint(0, int(k) * stripRows), strips->at(k));
}

namespace {

// Draws the control through `style`'s picture of it: the option is moved to
// the origin, so a picture serves the control wherever it lies.
template <typename Option, typename Key>
bool drawPictured(const StylePictures* style, QStyle::ComplexControl control, const QStyleOptionComplex* option,
                  QPainter* painter, const QWidget* widget, Key key)
{
    // The cast gives null for an option of another type or version; returning false then lets the
    // caller draw directly.
    const auto* typed = qstyleoption_cast<const Option*>(option);
    if (!typed)
        return false;
    Option atOrigin = *typed;
    atOrigin.rect.moveTopLeft(QPoint(0, 0));
    style->drawPicture(painter, option->rect, 0, key(atOrigin), [&](QPainter* drawing) {
        // The qualified call skips this class's override, which would otherwise look up the same
        // unfinished picture and recurse without end.
        style->QProxyStyle::drawComplexControl(control, &atOrigin, drawing, widget);
    });
    return true;
}

} // namespace

bool StylePictures::drawScrollBarInParts(const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const
{
    // The fusion style draws a bar as its groove, then the handle over it,
    // then the two arrow buttons over both, each from its own rectangle
    // alone. A list that grows changes only its handle: each part is kept
    // as a picture of its own, so only the handle is drawn anew.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar || baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0
        || styleHint(SH_ScrollBar_Transient, option, widget))
        return false;
    QStyleOptionSlider atOrigin = *bar;
    atOrigin.rect.moveTopLeft(QPoint(0, 0));
    const QRect whole(QPoint(0, 0), atOrigin.rect.size());
    auto drawPart = [&](SubControls parts, const QRect& area) {
        QStyleOptionSlider partOption = atOrigin;
        // Keeps only the parts the caller asked for; if none of this group remain, nothing is
        // drawn.
        partOption.subControls = bar->subControls & parts;
        if (!partOption.subControls || area.isEmpty())
            return;
        Key out;
        out << quint8(CC_ScrollBar) << int(parts) << area.size() << int(partOption.orientation)
            << int(partOption.state) << int(partOption.activeSubControls) << partOption.palette.cacheKey()
            << int(partOption.direction) << (bar->sliderValue == bar->minimum) << (bar->sliderValue == bar->maximum)
            << (bar->minimum == bar->maximum);
        // Rectangles are keyed relative to the area, so a handle that moves without resizing
        // reuses its picture. In a bar 16 wide, a 30-high handle at y 40 has its area start at 38
        // and is keyed at y 2; at y 50 it is again keyed at y 2. The groove's key omits the page
        // rectangles, which is why a moving handle leaves it valid.
        for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarAddLine, SC_ScrollBarSubLine})
            if (partOption.subControls & sub)
                out << subControlRect(CC_ScrollBar, &atOrigin, sub, widget).translated(-area.topLeft());
        if (parts & SC_ScrollBarGroove)
            out << whole;
        drawPicture(painter, area.translated(bar->rect.topLeft()), 0, out.bytes(), [&](QPainter* drawing) {
            // The picture's origin is the area's corner, while the option still describes the
            // whole bar.
            drawing->translate(-area.topLeft());
            QProxyStyle::drawComplexControl(CC_ScrollBar, &partOption, drawing, widget);
        });
    };
    drawPart(SC_ScrollBarGroove | SC_ScrollBarAddPage | SC_ScrollBarSubPage, whole);
    // The handle's outline reaches a pixel past its rectangle.
    const QRect handle = subControlRect(CC_ScrollBar, &atOrigin, SC_ScrollBarSlider, widget);
    // Clipping to the bar keeps the widened area from painting outside it.
    drawPart(SC_ScrollBarSlider, handle.adjusted(-2, -2, 2, 2).intersected(whole));
    // Covers the whole bar, but is transparent between the buttons, so the groove and handle
    // beneath stay visible.
    drawPart(SC_ScrollBarAddLine | SC_ScrollBarSubLine, whole);
    return true;
}

void StylePictures::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    // Pictures are made for an untransformed painter; under scaling or rotation the pixmaps would
    // be resampled, so those cases are drawn directly.
    if (!option->rect.isEmpty() && painter->transform().isIdentity()) {
        bool drawn = false;
        // The parts are tried first; if they decline, because the style is not fusion or the bar
        // is transient, the bar is kept as one picture.
        if (control == CC_ScrollBar)
            drawn = drawScrollBarInParts(option, painter, widget)
                    || drawPictured<QStyleOptionSlider>(this, control, option, painter, widget, [&](const auto& o) {
                           return scrollBarKey(this, o, widget);
                       });
        else if (control == CC_ToolButton)
            drawn = drawPictured<QStyleOptionToolButton>(this, control, option, painter, widget,
                                                         [&](const auto& o) { return toolButtonKey(o, widget); });
        else if (control == CC_GroupBox)
            drawn = drawPictured<QStyleOptionGroupBox>(this, control, option, painter, widget,
                                                       [&](const auto& o) { return groupBoxKey(o, widget); });
        if (drawn)
            return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void StylePictures::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (element != CE_TabBarTab || !tab || option->rect.isEmpty() || !painter->transform().isIdentity()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionTab atOrigin = *tab;
    atOrigin.rect.moveTopLeft(QPoint(0, 0));
    // Uses kTabMargin so that what the style paints just outside the tab's rectangle is kept too.
    drawPicture(painter, option->rect, kTabMargin, tabKey(atOrigin, widget), [&](QPainter* drawing) {
        QProxyStyle::drawControl(element, &atOrigin, drawing, widget);
    });
}

void StylePictures::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // The base line under the tabs: a caption's new mark repaints the bar.
    const auto* base = qstyleoption_cast<const QStyleOptionTabBarBase*>(option);
    if (element != PE_FrameTabBarBase || !base || option->rect.isEmpty() || !painter->transform().isIdentity()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QStyleOptionTabBarBase atOrigin = *base;
    // All three rectangles move by the same offset, so their relation survives. With the base at
    // (0, 24) and the selected tab at (60, 0), the tab ends up at (60, -24).
    const QPoint offset = -base->rect.topLeft();
    atOrigin.rect.translate(offset);
    atOrigin.tabBarRect.translate(offset);
    atOrigin.selectedTabRect.translate(offset);
    drawPicture(painter, option->rect, 0, tabBarBaseKey(atOrigin), [&](QPainter* drawing) {
        QProxyStyle::drawPrimitive(element, &atOrigin, drawing, widget);
    });
}
