/*
 * Builds the window's fonts, buttons, check boxes, menu items, pictures and lists, and keeps navy
 * text readable. makeNavy sets the list font, picks a text colour by its contrast with the
 * widget's base colour, and installs an event filter that picks again when the palette changes.
 * popupOn depends on the custom context menu policy, which makeList sets: without it the widget
 * never sends the signal that opens the menu.
 */
#include "makecontrol.h"

#include "linelistmodel.h"
#include "listbox.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cmath>

QFont fontOf(const QStringList& families, int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont listFont()
{
    return fontOf({QStringLiteral("Gadugi"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")}, 14, true);
}

QFont uiFont(int pixelSize, bool bold)
{
    return fontOf({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")},
                  pixelSize, bold);
}

namespace {

// WCAG 2: a text reads from this contrast ratio on.
constexpr double kReadableContrast = 4.5;

double relativeLuminance(const QColor& colour)
{
    // WCAG 2: each sRGB channel linearised, weighted by the eye's response.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The result runs from 1 for equal colours to 21 for black and white (1.05 / 0.05), in either
// order; the 0.05 also keeps black from causing a division by zero.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor navyOn(const QColor& base)
{
    const QColor navy(0, 0, 128);
    // Navy has a luminance near 0.016: it scores about 16 on white and is returned, but about 1.3
    // on black.
    if (contrastRatio(navy, base) >= kReadableContrast)
        return navy;
    // On a dark base a light blue, lightened further on a greyer one until
    // it reads; on a grey that nothing light reads on, whichever does better.
    QColor blue(0x9E, 0xC8, 0xFF);
    // Each step adds 8 up to 255, so the blue is pure white after at most 13 steps and the loop
    // ends on any base.
    while (contrastRatio(blue, base) < kReadableContrast && blue != QColor(Qt::white))
        blue = QColor(std::min(blue.red() + 8, 255), std::min(blue.green() + 8, 255), std::min(blue.blue() + 8, 255));
    // On mid grey (128, 128, 128) white reaches about 3.95 and navy about 4.05, so navy is
    // returned though neither meets the limit.
    return contrastRatio(blue, base) >= contrastRatio(navy, base) ? blue : navy;
}

void setNavyText(QWidget* w)
{
    const QColor text = navyOn(w->palette().color(QPalette::Base));
    QPalette p = w->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    // Setting the same colours again changes nothing and sends no event.
    w->setPalette(p);
}

// The base under the text may change while the program runs (the desktop's
// light or dark scheme): the text follows it.
class NavyFollowsBase : public QObject
{
public:
    using QObject::QObject;

protected:
    // A changed text colour brings a second PaletteChange here; the base is untouched, so the same
    // colours come out and the chain ends. Returning false lets the widget handle the event too.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
            setNavyText(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void makeNavy(QWidget* w)
{
    w->setFont(listFont());
    setNavyText(w);
    // The widget owns its filter; a second call on the same widget would add another one.
    w->installEventFilter(new NavyFollowsBase(w));
}

ListBox* makeList(QWidget* parent, const char* name, LineListModel* model,
                  QAbstractItemView::SelectionMode mode)
{
    auto* view = make<ListBox>(parent, name);
    view->setModel(model);
    view->setSelectionMode(mode);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    makeNavy(view);
    return view;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = make<QPushButton>(parent, name, caption);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* c = make<QCheckBox>(parent, name, caption);
    c->setChecked(checked);
    return c;
}

QAction* makeItem(QMenu* menu, const char* name, const QString& caption, bool checkable, bool checked)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    a->setChecked(checked);
    return a;
}

QLabel* makePicture(QWidget* parent, const char* name, const QPixmap& pixmap)
{
    auto* l = make<QLabel>(parent, name);
    l->setPixmap(pixmap);
    l->setScaledContents(true);
    return l;
}

void popupOn(QWidget* w, QMenu* menu)
{
    QObject::connect(w, &QWidget::customContextMenuRequested, menu,
                     [w, menu](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
}

bool isListMenuShortcut(const QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The modifiers must be Ctrl alone: Ctrl+Shift+A does not match.
    return key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_F);
}
