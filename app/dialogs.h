#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Every dialog the window opens goes through here: Qt's standard dialogs in
// the program, scripted answers in tests.
class Dialogs
{
public:
    enum class ErrorChoice { Ok, Abort };

    virtual ~Dialogs() = default;
    // A plain message box with an OK button; returns when it is closed.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The same box, but the rest of the window stays usable while it is
    // open: returns at once, and `closed` runs once the user has closed it.
    virtual void messageNonModal(QWidget* parent, const QString& text, std::function<void()> closed) = 0;
    // The standard error box: the error's own text, OK goes on, Abort ends
    // the program.
    virtual ErrorChoice error(QWidget* parent, const QString& text) = 0;
    // A modal input box; cancel gives the default answer back.
    virtual QString input(QWidget* parent, const QString& caption, const QString& prompt,
                          const QString& defaultAnswer) = 0;
    // File dialogs; nullopt when cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& proposedName) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& proposedName) = 0;
    // A save dialog for a file that must not be replaced unasked: a file
    // chosen that exists is returned only after the dialog's own question
    // "replace it?" was answered yes. An extension left out is `suffix`.
    virtual std::optional<QString> saveFileAskingToReplace(QWidget* parent, const QString& title,
                                                           const QString& filter, const QString& proposedName,
                                                           const QString& suffix) = 0;
};

class QtDialogs : public Dialogs
{
public:
    void message(QWidget* parent, const QString& text) override;
    void messageNonModal(QWidget* parent, const QString& text, std::function<void()> closed) override;
    ErrorChoice error(QWidget* parent, const QString& text) override;
    QString input(QWidget* parent, const QString& caption, const QString& prompt,
                  const QString& defaultAnswer) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& proposedName) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& proposedName) override;
    std::optional<QString> saveFileAskingToReplace(QWidget* parent, const QString& title, const QString& filter,
                                                   const QString& proposedName, const QString& suffix) override;
};
