#pragma once

#include "controls.h"
#include "seriallink.h"
#include "tform1.h"

#include <QAction>

#include <QTest>

// Clicks row `row` of a list as a user would, with the given keys held.
inline void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    view->doItemsLayout();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

// A line as the adapter sends it, handled as the port's reads are; false
// when it was not handled in time.
inline bool receiveLine(TForm1& form, const QString& line)
{
    SerialLink* serial = control<SerialLink>(form, QStringLiteral("Serial"));
    serial->appendReceived(line.toLatin1() + "\r\n");
    return QTest::qWaitFor([serial] { return serial->linesWaiting() == 0; });
}

// The list steps several window tests share: "wait" lets the UI refresh
// run; "msg:TEXT" / "filter:TEXT" put an entry into the message / filter
// list; "psel:N", "pctrl:N", "pshift:N" click, Ctrl-click, Shift-click
// message N; "fsel:N" clicks filter N; "menu:NAME" triggers a menu item.
// Returns false for a step it does not know.
inline bool applyListStep(TForm1& form, const QString& step)
{
    const QString arg = step.section(QLatin1Char(':'), 1);
    if (step == QLatin1String("wait"))
        QTest::qWait(100);
    else if (step.startsWith(QLatin1String("msg:")))
        listModel(form, "prmsgs")->append(arg);
    else if (step.startsWith(QLatin1String("filter:")))
        listModel(form, "filters")->append(arg);
    else if (step.startsWith(QLatin1String("psel:")))
        clickRow(control<QAbstractItemView>(form, "prmsgs"), arg.toInt());
    else if (step.startsWith(QLatin1String("pctrl:")))
        clickRow(control<QAbstractItemView>(form, "prmsgs"), arg.toInt(), Qt::ControlModifier);
    else if (step.startsWith(QLatin1String("pshift:")))
        clickRow(control<QAbstractItemView>(form, "prmsgs"), arg.toInt(), Qt::ShiftModifier);
    else if (step.startsWith(QLatin1String("fsel:")))
        clickRow(control<QAbstractItemView>(form, "filters"), arg.toInt());
    else if (step.startsWith(QLatin1String("menu:")))
        form.findChild<QAction*>(arg)->trigger();
    else
        return false;
    return true;
}
