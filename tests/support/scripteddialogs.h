#pragma once

#include "dialogs.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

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
        QString kind;  // "message", "error", "input", "open", "save", "replace?"
        QString text;
        QString proposed;  // the file name a file dialog offered
    };

    QList<Shown> shown;
    std::function<void(const QString&)> whileMessageOpen;
    QList<QString> inputAnswers;               // empty: the default answer
    QList<std::optional<QString>> fileAnswers; // empty: cancel
    // The save dialog's "replace it?" for a file that exists: the user's
    // answers in turn; empty: no. A no cancels, as closing the dialog then would.
    QList<bool> replaceAnswers;
    // Boxes that leave the window usable are shown as messages. The user
    // closes each as soon as the event loop runs, or, with keepOpen, when
    // the test says (closeOldest), doing other things meanwhile.
    bool keepOpen = false;
    QList<std::function<void()>> openBoxes;  // what closing each one calls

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
    void messageNonModal(QWidget*, const QString& text, std::function<void()> closed) override
    {
        shown.append({QStringLiteral("message"), text, {}});
        if (keepOpen)
            openBoxes.append(std::move(closed));
        else
            QTimer::singleShot(0, [closed = std::move(closed)] { closed(); });
    }
    void closeOldest()
    {
        if (!openBoxes.isEmpty())
            openBoxes.takeFirst()();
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
    std::optional<QString> saveFileAskingToReplace(QWidget* parent, const QString& title, const QString& filter,
                                                   const QString& proposed, const QString& suffix) override
    {
        std::optional<QString> chosen = saveFile(parent, title, filter, proposed);
        if (!chosen || chosen->isEmpty())
            return chosen;
        if (QFileInfo(*chosen).suffix().isEmpty())
            *chosen += QLatin1Char('.') + suffix;
        if (!QFileInfo(*chosen).exists() && !QFileInfo(*chosen).isSymLink())
            return chosen;
        shown.append({QStringLiteral("replace?"), *chosen, proposed});
        if (replaceAnswers.isEmpty() || !replaceAnswers.takeFirst())
            return std::nullopt;
        return chosen;
    }
};
