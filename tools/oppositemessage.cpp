#include "oppositemessage.h"

#include "toolport.h"

OppositeMessage::OppositeMessage(ToolPort& port, QObject* parent) : QObject(parent), m_port(port)
{
}

void OppositeMessage::opositeChange(bool ticked)
{
    emit opEnabledChanged(ticked);
}

void OppositeMessage::opClick(bool ticked, const QString& stored)
{
    if (ticked)
        m_port.write(stored.toLatin1());
}

void OppositeMessage::Button7Click()
{
    emit opositemessageGot(sendCommandText(m_port.composerTexts()));
}

void OppositeMessage::Button8Click()
{
    emit opositemessage1Got(sendCommandText(m_port.composerTexts()));
}

void OppositeMessage::opositemessage1Change()
{
    // The box stands for the text it was ticked for; nothing repeats it yet.
    emit repeatmessageCleared();
}
