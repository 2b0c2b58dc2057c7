#pragma once

#include "composer.h"

#include <QByteArray>
#include <QString>

// All that the automation tools reach outside themselves: the composer row
// and the serial line. The composer bar implements it; tests record through
// it.
class ToolPort
{
public:
    virtual ~ToolPort() = default;

    // The composer fields as they stand.
    virtual ComposerTexts composerTexts() const = 0;
    // The field `cell` names: 0 the identifier, 1..8 a data byte, -1 when it
    // names none.
    virtual int cellField() const = 0;
    // Sets the fields one by one; each real change names its field in `cell`.
    virtual void writeFields(const FieldWrites& writes) = 0;
    // Puts a text into the command line, which parses it at once; throws
    // when the parse fails, so the writer stops there.
    virtual void writeNewcommand(const QString& text) = 0;
    // The Send action: the composer's frame to the adapter.
    virtual void send() = 0;
    // Bytes to the adapter as they stand, past the composer.
    virtual void write(const QByteArray& bytes) = 0;
};
