#pragma once

// The composer row as plain values: what a command text does to the fields,
// what one step of the field sweep does, and which field the "cell" label
// names afterwards. The window applies the writes to its edits in order; an
// edit ignores a write of the text it already holds.

#include <QList>
#include <QString>

#include <array>

enum class ComposerField {
    IdMsg,
    LenBytes,
    Hex1,
    Hex2,
    Hex3,
    Hex4,
    Hex5,
    Hex6,
    Hex7,
    Hex8,
    FullHexMsg,    // hidden: the data part of the last received-frame text
    CodeGenerator, // the whole multi-line text
};

// hexField(1) is Hex1 ... hexField(8) is Hex8.
constexpr ComposerField hexField(int k)
{
    return static_cast<ComposerField>(static_cast<int>(ComposerField::Hex1) + k - 1);
}

// The number the "cell" label shows for a field: 0 for IdMsg, 1..8 for
// Hex1..Hex8, -1 for the fields it does not follow.
constexpr int cellOf(ComposerField field)
{
    if (field == ComposerField::IdMsg)
        return 0;
    const int k = static_cast<int>(field) - static_cast<int>(ComposerField::Hex1) + 1;
    return k >= 1 && k <= 8 ? k : -1;
}

// The field texts a parse or sweep reads; the defaults are the window's
// start-up texts. The code generator text is only ever written, so it has no
// place here.
struct ComposerTexts
{
    QString idmsg = QStringLiteral("0000");
    QString lenbytes = QStringLiteral("0");
    std::array<QString, 8> hexmsg{QStringLiteral("000"), QStringLiteral("000"), QStringLiteral("000"),
                                  QStringLiteral("000"), QStringLiteral("000"), QStringLiteral("000"),
                                  QStringLiteral("000"), QStringLiteral("000")};
    QString fullhexmsg = QStringLiteral("0x00");

    bool operator==(const ComposerTexts&) const = default;
};

struct FieldWrite
{
    ComposerField field;
    QString text;

    bool operator==(const FieldWrite&) const = default;
};

using FieldWrites = QList<FieldWrite>;

struct ParseOutcome
{
    FieldWrites writes; // every assignment, in the order it happens
    QString error;      // shown after the writes are applied; empty when none
    bool recognised = false; // false: the text is neither layout, nothing written
};

// What writing t into the command edit does. Two layouts are understood:
//   "*IIIIBBBBBB..."  the send-command text: cut into the fields as it is;
//   "0xIII N 0xBB..." a received frame: converted to decimal, zero-filled and,
//                     with app4, copied to the code generator as a send-command.
// A length character that is not an integer stops the parse after the
// identifier, length and data text are written, with an error. Every field
// the parse reads it has written itself, so it needs no current texts.
ParseOutcome parseCommand(const QString& t, bool app4);

struct SweepOutcome
{
    FieldWrites writes; // empty when the step fails
    QString error;      // empty when none
};

// One tick of the ">" sweep: the field named by cell (0 idmsg, 1..8 hexmsgK)
// goes up by one, then every field is zero-filled. A field that is not a
// strict integer fails the tick with nothing written. The value grows past
// the field width as it is (256, 10000, 2147483648); a text beyond the 32-bit
// range is then not an integer any more and the next tick fails. A cell
// outside 0..8 names no field and does nothing.
SweepOutcome sweepStep(const ComposerTexts& current, int cell);

// Applies the writes in order; CodeGenerator writes are skipped.
void applyWrites(ComposerTexts& texts, const FieldWrites& writes);

// What the "cell" label shows after the writes: the last followed field whose
// text actually changed, or previousCell when none did.
int trackedCell(const ComposerTexts& before, const FieldWrites& writes, int previousCell);

// "*" + idmsg + hexmsg1 + ... + hexmsg8, the texts as they stand.
QString sendCommandText(const ComposerTexts& texts);

// idmsg lenbytes hexmsg1 ... hexmsg8, separated by single spaces.
QString composerLine(const ComposerTexts& texts);
