#pragma once

#include "dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Answers the window's dialogs the way a test says and records what was
// shown. A hook may run while a "modal" box is open, as a user would take
// time to read it.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind;  // "message", "error", "input", "open", "save"
        QString text;
        QString proposed;  // the file name a file dialog offered
    };

    QList<Shown> shown;
    std::function<void(const QString&)> whileMessageOpen;
    QList<QString> inputAnswers;               // empty: the default answer
    QList<std::optional<QString>> fileAnswers; // empty: cancel

    QStringList texts(const QString& kind) const
    {
        QStringList out;
        for (const Shown& s : shown)
            if (s.kind == kind)
                out << s.text;
        return out;
    }
    QStringList messages() const { return texts(QStringLiteral("message")); }
    QStringList errors() const { return texts(QStringLiteral("error")); }

    void message(QWidget*, const QString& text) override
    {
        shown.append({QStringLiteral("message"), text, {}});
        if (whileMessageOpen)
            whileMessageOpen(text);
    }
    ErrorChoice error(QWidget*, const QString& text) override
    {
        shown.append({QStringLiteral("error"), text, {}});
        return ErrorChoice::Ok;
    }
    QString input(QWidget*, const QString& caption, const QString& prompt, const QString& defaultAnswer) override
    {
        shown.append({QStringLiteral("input"), caption + QLatin1Char('\n') + prompt, {}});
        return inputAnswers.isEmpty() ? defaultAnswer : inputAnswers.takeFirst();
    }
    std::optional<QString> openFile(QWidget*, const QString& title, const QString& filter,
                                    const QString& proposed) override
    {
        shown.append({QStringLiteral("open"), title + QLatin1Char('\n') + filter, proposed});
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.takeFirst();
    }
    std::optional<QString> saveFile(QWidget*, const QString& title, const QString& filter,
                                    const QString& proposed) override
    {
        shown.append({QStringLiteral("save"), title + QLatin1Char('\n') + filter, proposed});
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.takeFirst();
    }
};
