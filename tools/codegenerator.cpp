/*
 * Button10Click() emits the composer's current fields as command text, sending nothing.
 */
#include "codegenerator.h"

#include "toolport.h"

CodeGenerator::CodeGenerator(ToolPort& port, QObject* parent) : QObject(parent), m_port(port)
{
}

void CodeGenerator::Button10Click()
{
    emit lineAdded(sendCommandText(m_port.composerTexts()));
}
