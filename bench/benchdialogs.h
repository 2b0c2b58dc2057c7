#pragma once

#include "dialogs.h"

#include <QTimer>

#include <cstdio>

// The window's dialogs for a benchmark: message boxes are counted and closed
// at once (one that leaves the window usable, as soon as the event loop runs), an error box is printed (and counted, since a benchmark that saw
// one measured something else), file dialogs answer with `filePath` or are
// cancelled when it is empty.
class BenchDialogs : public Dialogs
{
public:
    int messages = 0;
    int errors = 0;
    QString filePath;

    QString lastMessage;

    void message(QWidget*, const QString& text) override
    {
        ++messages;
        lastMessage = text;
    }
    void messageNonModal(QWidget*, const QString& text, std::function<void()> closed) override
    {
        ++messages;
        lastMessage = text;
        QTimer::singleShot(0, [closed = std::move(closed)] { closed(); });
    }
    ErrorChoice error(QWidget*, const QString& text) override
    {
        ++errors;
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
        return ErrorChoice::Ok;
    }
    QString input(QWidget*, const QString&, const QString&, const QString& answer) override { return answer; }
    std::optional<QString> openFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        return answer();
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        return answer();
    }
    std::optional<QString> saveFileAskingToReplace(QWidget*, const QString&, const QString&, const QString&,
                                                   const QString&) override
    {
        return answer();
    }

private:
    std::optional<QString> answer() const
    {
        return filePath.isEmpty() ? std::nullopt : std::optional<QString>(filePath);
    }
};
