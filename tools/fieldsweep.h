#pragma once

#include <QObject>
#include <QString>

class QTimer;
class ToolPort;

// The ">" sweep: each tick of `sneder` adds one to the composer field that
// `cell` names and sends the frame.
class FieldSweep : public QObject
{
    Q_OBJECT
public:
    FieldSweep(ToolPort& port, QTimer* sneder, QObject* parent = nullptr);

public slots:
    void Button1Click();
    void snederTimer();

signals:
    void status(const QString& text);

private:
    ToolPort& m_port;
    QTimer* m_timer;
    bool m_failing = false;
};
