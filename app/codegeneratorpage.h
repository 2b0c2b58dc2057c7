#pragma once

#include <QString>
#include <QWidget>

class ErrorGuard;
class QPlainTextEdit;
class QPushButton;
class ToolPort;

// The "Code Generator" page: the composer's frames collected as lines of
// code.
class CodeGeneratorPage : public QWidget
{
    Q_OBJECT
public:
    CodeGeneratorPage(ToolPort& port, const ErrorGuard& guard, QWidget* parent = nullptr);

    // Replaces the whole text, as a parsed command line does.
    void setCode(const QString& text);

private:
    QPlainTextEdit* codegenerator = nullptr;
    QPushButton* Button10 = nullptr;
};
