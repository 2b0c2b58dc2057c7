// The composer row: parsing the command line into the fields, and Send.
#include "codegeneratorpage.h"
#include "composer.h"
#include "sender.h"
#include "tform1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include "usererror.h"

QLineEdit* TForm1::composerEdit(int field) const
{
    switch (static_cast<ComposerField>(field)) {
    case ComposerField::IdMsg:
        return idmsg;
    case ComposerField::LenBytes:
        return lenbytes;
    case ComposerField::FullHexMsg:
    case ComposerField::CodeGenerator:
        return nullptr;
    default:
        break;
    }
    return hexmsg[static_cast<size_t>(cellOf(static_cast<ComposerField>(field)) - 1)];
}

void TForm1::newcommandChange()
{
    const ParseOutcome outcome = parseCommand(newcommand->text(), app4->isChecked());
    // Applied one by one: each field's change event moves `cell` as it goes.
    for (const FieldWrite& write : outcome.writes) {
        switch (write.field) {
        case ComposerField::FullHexMsg:
            fullhexmsg = write.text;
            break;
        case ComposerField::CodeGenerator:
            TabSheet4->setCode(write.text);
            break;
        default:
            composerEdit(static_cast<int>(write.field))->setText(write.text);
            break;
        }
    }
    if (!outcome.error.isEmpty())
        throwUserError(outcome.error);
}

void TForm1::writeNewcommand(const QString& text)
{
    // The field keeps its first maxLength() characters: a text it already
    // holds that way changes nothing.
    if (newcommand->text() == QStringView(text).left(newcommand->maxLength()))
        return;
    {
        // Parsed right here, so that a failing parse stops the writer.
        const QSignalBlocker blocker(newcommand);
        newcommand->setText(text);
    }
    newcommandChange();
}

ComposerTexts TForm1::composerTexts() const
{
    ComposerTexts texts;
    texts.idmsg = idmsg->text();
    texts.lenbytes = lenbytes->text();
    for (size_t k = 0; k < hexmsg.size(); ++k)
        texts.hexmsg[k] = hexmsg[k]->text();
    texts.fullhexmsg = fullhexmsg;
    return texts;
}

void TForm1::Button3Click()
{
    m_sender->write(sendCommandText(composerTexts()).toLatin1());
}
