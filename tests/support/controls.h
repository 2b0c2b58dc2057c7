#pragma once

#include "gridmodel.h"
#include "linelistmodel.h"

#include <QAbstractItemView>
#include <QObject>
#include <QString>
#include <QTableView>

// The window's parts as a user's script finds them: by type and objectName.
// A name that is missing or taken twice ends the run with the name, since
// every later step would act on the wrong object.
template <class T>
T* control(const QObject& form, const QString& name)
{
    const QList<T*> found = form.findChildren<T*>(name);
    if (found.size() != 1)
        qFatal("%lld objects of type %s named \"%s\"", qlonglong(found.size()), T::staticMetaObject.className(),
               qPrintable(name));
    return found.constFirst();
}

// The model behind a line list (idlist, idlistfilter, filters, prmsgs).
inline LineListModel* listModel(const QObject& form, const QString& list)
{
    auto* model = qobject_cast<LineListModel*>(control<QAbstractItemView>(form, list)->model());
    if (!model)
        qFatal("the list \"%s\" shows no line list", qPrintable(list));
    return model;
}

// The model behind StringGrid1.
inline GridModel* gridModel(const QObject& form)
{
    auto* model = qobject_cast<GridModel*>(control<QTableView>(form, QStringLiteral("StringGrid1"))->model());
    if (!model)
        qFatal("StringGrid1 shows no grid");
    return model;
}
