#pragma once

#include <QAbstractItemView>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

class LineListModel;
class ListBox;
class QAction;
class QCheckBox;
class QEvent;
class QLabel;
class QMenu;
class QPixmap;
class QPushButton;

// How the window's controls are made: each named as the window names it,
// in the window's faces and colours.

template <typename W, typename... Args>
W* make(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QFont fontOf(const QStringList& families, int pixelSize, bool bold = false);
// The bold navy face of the composer and the lists; Linux has no Gadugi, so
// a close sans face stands in.
QFont listFont();
QFont uiFont(int pixelSize, bool bold = false);
// Navy on a light base; on a dark one, where navy would not read, a light
// blue. The widget's text follows later changes of its palette.
void makeNavy(QWidget* w);
ListBox* makeList(QWidget* parent, const char* name, LineListModel* model, QAbstractItemView::SelectionMode mode);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption);
QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption, bool checked);
QAction* makeItem(QMenu* menu, const char* name, const QString& caption, bool checkable = false,
                  bool checked = false);
QLabel* makePicture(QWidget* parent, const char* name, const QPixmap& pixmap);
// The menu pops up where the widget is right-clicked.
void popupOn(QWidget* w, QMenu* menu);
// Ctrl+A and Ctrl+F belong to the lists' menus, not to the widgets' own
// select-all and find: an event filter leaves their override unaccepted.
bool isListMenuShortcut(const QEvent* event);

// The designed size of a page, which its controls are placed against.
inline const QSize kPageDesign(568, 590);
