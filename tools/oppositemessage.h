#pragma once

#include <QObject>
#include <QString>

class ToolPort;

// The stored "Oposite" command, sent with one click past the composer, and
// the repeatable message, which is only kept.
class OppositeMessage : public QObject
{
    Q_OBJECT
public:
    explicit OppositeMessage(ToolPort& port, QObject* parent = nullptr);

public slots:
    void opositeChange(bool ticked);
    // ticked: `oposite`; stored: the text of `opositemessage`.
    void opClick(bool ticked, const QString& stored);
    void Button7Click();
    void Button8Click();
    void opositemessage1Change();

signals:
    void opEnabledChanged(bool enabled);
    void opositemessageGot(const QString& command);
    void opositemessage1Got(const QString& command);
    void repeatmessageCleared();

private:
    ToolPort& m_port;
};
