#pragma once

#include "linelistview.h"

#include <QTest>

// Clicks row `row` of a list as a user would, with the given keys held.
inline void clickRow(LineListView* view, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    view->doItemsLayout();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}
