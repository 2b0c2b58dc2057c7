#pragma once

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QProxyStyle>

#include <functional>
#include <type_traits>

class QWidget;

// Draws scroll bars, tabs (and the tab bar's base line), tool buttons and
// group box frames from pictures of the application style's own drawing. On
// a busy bus a list changes its vertical range with every batch of new lines
// and the tab captions change their marks several times a second; the style
// draws a whole bar (gradients, rounded handle, arrows) or every tab of the
// bar (shapes, shaped text) and its scroll buttons for each change, although
// most of them look as they did a moment ago. A picture is kept per look:
// size, handle and arrow rectangles or caption, states and palette (for the
// fusion style a bar's groove, handle and arrows each have their own, so that
// a new handle length draws only the handle); anything else is drawn by the
// style. (A group box lying under the tab bar's edge is repainted with every
// caption, for a strip of a few pixels.)
class StylePictures : public QProxyStyle
{
public:
    // A selected tab's shape reaches a little past its rectangle.
    static constexpr int kTabMargin = 4;

    // Writes a picture's key: the bytes of each value, strings with their
    // length. Keys are only compared, never read back, so QDataStream's
    // device and byte-order work (several keys per repaint) is not needed.
    class Key
    {
    public:
        template <typename T>
            requires std::is_arithmetic_v<T> || std::is_enum_v<T>
        Key& operator<<(T value)
        {
            m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
            return *this;
        }
        template <typename Enum>
        Key& operator<<(QFlags<Enum> flags)
        {
            return *this << flags.toInt();
        }
        Key& operator<<(const QString& text)
        {
            *this << text.size();
            m_bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
            return *this;
        }
        Key& operator<<(QSize size) { return *this << size.width() << size.height(); }
        Key& operator<<(const QRect& rect) { return *this << rect.x() << rect.y() << rect.size(); }
        Key& operator<<(const QColor& color) { return *this << quint64(color.rgba64()); }
        const QByteArray& bytes() const { return m_bytes; }

    private:
        QByteArray m_bytes;
    };

    // One instance serves the whole application; applyTo gives it to a widget.
    static StylePictures* instance();
    static void applyTo(QWidget* widget);

    // Paints at `rect` what `draw` paints at the origin, from the picture
    // kept under `key` (with `margin` pixels around the rectangle), drawing
    // it first when there is none. The key must name everything the drawing
    // depends on; the device pixel ratio is added here. Also for widgets
    // that keep pictures of their own drawing.
    void drawPicture(QPainter* painter, const QRect& rect, int margin, const QByteArray& key,
                     const std::function<void(QPainter*)>& draw) const;
    // The font's QFont::key(), which formats every property anew: the few
    // fonts on screen are asked for theirs for every picture drawn.
    static QString fontKey(const QFont& font);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    StylePictures();
    bool drawScrollBarInParts(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    // Owned here, so the pictures go with the application.
    mutable QCache<QByteArray, QList<QPixmap>> m_pictures;
};
