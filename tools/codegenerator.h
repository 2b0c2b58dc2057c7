#pragma once

#include <QObject>
#include <QString>

class ToolPort;

// The code generator's "Get": the composer's frame as a line for the text.
class CodeGenerator : public QObject
{
    Q_OBJECT
public:
    explicit CodeGenerator(ToolPort& port, QObject* parent = nullptr);

public slots:
    void Button10Click();

signals:
    // One more line for the end of `codegenerator`.
    void lineAdded(const QString& command);

private:
    ToolPort& m_port;
};
