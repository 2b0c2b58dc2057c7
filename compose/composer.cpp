/*
 * Computes field changes for the composer row as ordered write lists, keeping no state between
 * calls. parseCommand builds a list from a command text and sweepStep from the current texts;
 * applyWrites and trackedCell replay one through textOf, the first on the caller's texts, the
 * second on a copy. Order matters: a converted or stepped number is listed bare first and
 * zero-filled later, so the last write to a field must win.
 */
#include "composer.h"

#include "conversions.h"
#include "frameline.h"

namespace {

// Where a field's text lives in ComposerTexts; null for the code generator.
QString* textOf(ComposerTexts& texts, ComposerField field)
{
    switch (field) {
    case ComposerField::IdMsg:
        return &texts.idmsg;
    case ComposerField::LenBytes:
        return &texts.lenbytes;
    case ComposerField::FullHexMsg:
        return &texts.fullhexmsg;
    case ComposerField::CodeGenerator:
        return nullptr;
    default:
        // Only Hex1..Hex8 get here, so the index is 0..7. A new ComposerField needs its own case
        // above: cellOf would give -1 for it and the index would be -2.
        return &texts.hexmsg[cellOf(field) - 1];
    }
}

// Pads idmsg and hexmsg in place too, so a send command built from them afterwards has the full
// widths.
void appendPadding(FieldWrites& writes, QString& idmsg, std::array<QString, 8>& hexmsg)
{
    idmsg = padLeft(idmsg, 4);
    writes.append({ComposerField::IdMsg, idmsg});
    for (int k = 1; k <= 8; ++k) {
        QString& byte = hexmsg[k - 1];
        byte = padLeft(byte, 3);
        writes.append({hexField(k), byte});
    }
}

QString sendCommand(const QString& idmsg, const std::array<QString, 8>& hexmsg)
{
    QString text;
    text.reserve(1 + idmsg.size() + 8 * 3);
    text += u'*';
    text += idmsg;
    for (const QString& byte : hexmsg)
        text += byte;
    return text;
}

} // namespace

ParseOutcome parseCommand(const QString& t, bool app4)
{
    ParseOutcome out;

    if (t.startsWith(u'*')) {
        // Already in send-command layout: four identifier characters, then
        // three per byte, taken as they are.
        out.recognised = true;
        out.writes.reserve(10);
        out.writes.append({ComposerField::IdMsg, lastChars(firstChars(t, 5), 4)});
        out.writes.append({ComposerField::LenBytes, QStringLiteral("8")});
        for (int k = 1; k <= 8; ++k)
            out.writes.append({hexField(k), lastChars(firstChars(t, 5 + 3 * k), 3)});
        return out;
    }

    if (!t.startsWith(QLatin1StringView("0x")))
        return out;

    // A received frame: "0xIII N 0xBB 0xBB ...", fixed columns.
    out.recognised = true;
    out.writes.reserve(21);
    QString idmsg = QString::number(hexToDec(QStringView(t).first(qMin<qsizetype>(frameline::kIdChars, t.size()))));
    out.writes.append({ComposerField::IdMsg, idmsg});
    // The character at position 6, or the last one of a shorter text: "0x7B" yields "B" and ends
    // in the error branch below.
    const QString lenbytes = lastChars(firstChars(t, frameline::kLengthAt + 1), 1);
    out.writes.append({ComposerField::LenBytes, lenbytes});
    // For a text of up to eight characters the count is zero or negative, which lastChars turns
    // into an empty text.
    const QString fullhexmsg = lastChars(t, t.size() - frameline::kDataAt);
    out.writes.append({ComposerField::FullHexMsg, fullhexmsg});

    // Reached while a line is still being typed ("0x7B", "0x7B0 "): what is
    // there so far stays, the bytes wait for a length.
    const auto length = tryStrToInt(lenbytes);
    if (!length) {
        out.error = invalidIntegerText(lenbytes);
        return out;
    }

    // A frame shorter than its length claims leaves the last four
    // characters, so the last byte repeats.
    std::array<QString, 8> hexmsg;
    for (int k = 1; k <= 8; ++k) {
        if (*length >= k) {
            // end counts from the start of the data part: for k = 2 it is 13 - 8 + 4 = 9, so "0x01
            // 0x02 0x03" is cut to "0x01 0x02" and its last four characters give 2.
            const int end = frameline::byteAt(k) - frameline::kDataAt + frameline::kByteChars;
            hexmsg[k - 1] = QString::number(hexToDec(lastChars(firstChars(fullhexmsg, end), frameline::kByteChars)));
        }
        // Bytes past the length are listed as empty texts here and become "000" in the padding.
        out.writes.append({hexField(k), hexmsg[k - 1]});
    }

    appendPadding(out.writes, idmsg, hexmsg);

    if (app4)
        out.writes.append({ComposerField::CodeGenerator, sendCommand(idmsg, hexmsg)});
    return out;
}

SweepOutcome sweepStep(const ComposerTexts& current, int cell)
{
    SweepOutcome out;
    if (cell < 0 || cell > 8)
        return out;

    QString idmsg = current.idmsg;
    std::array<QString, 8> hexmsg = current.hexmsg;
    // Refers into the local copies, so the padding below sees the new value: "009" is listed as
    // "10", then as "010".
    QString& stepped = cell == 0 ? idmsg : hexmsg[cell - 1];
    const auto value = tryStrToInt(stepped);
    if (!value) {
        out.error = invalidIntegerText(stepped);
        return out;
    }
    // 64-bit, so the top of the 32-bit range grows instead of wrapping.
    stepped = QString::number(qint64(*value) + 1);

    out.writes.reserve(10);
    out.writes.append({cell == 0 ? ComposerField::IdMsg : hexField(cell), stepped});
    appendPadding(out.writes, idmsg, hexmsg);
    return out;
}

void applyWrites(ComposerTexts& texts, const FieldWrites& writes)
{
    for (const FieldWrite& write : writes) {
        if (QString* text = textOf(texts, write.field))
            *text = write.text;
    }
}

int trackedCell(const ComposerTexts& before, const FieldWrites& writes, int previousCell)
{
    ComposerTexts texts = before;
    int cell = previousCell;
    for (const FieldWrite& write : writes) {
        QString* text = textOf(texts, write.field);
        // Compared with the text as earlier writes left it, not with before, so a field going from
        // "000" to "" and back to "000" still counts as changed.
        if (!text || *text == write.text)
            continue;
        *text = write.text;
        if (const int c = cellOf(write.field); c >= 0)
            cell = c;
    }
    return cell;
}

QString sendCommandText(const ComposerTexts& texts)
{
    return sendCommand(texts.idmsg, texts.hexmsg);
}

QString composerLine(const ComposerTexts& texts)
{
    QString line = texts.idmsg + u' ' + texts.lenbytes;
    for (const QString& byte : texts.hexmsg)
        line += u' ' + byte;
    return line;
}
