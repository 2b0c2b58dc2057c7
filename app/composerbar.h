#pragma once

#include "toolport.h"

#include <QObject>
#include <QString>

#include <array>

class Anchors;
class ErrorGuard;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class Sender;

// What the composer row works on.
struct ComposerBarParts
{
    // The window the controls belong to, and its anchors that place them.
    QWidget* window = nullptr;
    Anchors* anchors = nullptr;
    Sender* sender = nullptr;
    QTimer* sneder = nullptr;  // each tick steps the sweep
    const ErrorGuard* guard = nullptr;
};

// The composer row: the identifier, length and byte fields, the command line
// that fills them, Send and Oposite, and beside the logo the sweep's ">" with
// the field it steps and the 4App switch. The controls are the window's own
// children where the window was designed with them; the tools reach them
// through the port.
class ComposerBar : public QObject, public ToolPort
{
    Q_OBJECT
public:
    // The most characters `newcommand` holds (the line edit's own default).
    static constexpr int kCommandChars = 32767;

    explicit ComposerBar(const ComposerBarParts& parts);

    QString commandText() const;
    QPushButton* oppositeButton() const { return op; }

    // Puts a text into the command line and parses it at once, as every
    // writer of the command line does; throws when the parse fails so the
    // writer stops there.
    void writeNewcommand(const QString& text) override;
    // The composer fields' texts as they stand.
    ComposerTexts composerTexts() const override;
    int cellField() const override;
    void writeFields(const FieldWrites& writes) override;
    void send() override;
    void write(const QByteArray& bytes) override;

signals:
    // The command line carried a text for the code generator.
    void codeParsed(const QString& code);
    void status(const QString& text);

private:
    void buildControls(QWidget* window, Anchors& a);
    void newcommandChange();
    void Button3Click();
    QLineEdit* composerEdit(int field) const;

    Sender* m_sender;
    QString fullhexmsg = QStringLiteral("0x00");

    QLineEdit* idmsg = nullptr;
    QLineEdit* lenbytes = nullptr;
    std::array<QLineEdit*, 8> hexmsg{};
    QLineEdit* newcommand = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* op = nullptr;
    QCheckBox* app4 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* cell = nullptr;
};
