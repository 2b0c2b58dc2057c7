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

void makeNavy(QWidget* w)
{
    w->setFont(listFont());
    QPalette p = w->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    w->setPalette(p);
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
    return key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_F);
}
