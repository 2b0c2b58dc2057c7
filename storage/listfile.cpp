#include "listfile.h"

#include "atomicfile.h"
#include "regularfile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    const bool oddByte = bytes.size() % 2 != 0;
    QString text(units + (oddByte ? 1 : 0), Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const uchar a = in[2 * i];
        const uchar b = in[2 * i + 1];
        out[i] = QChar(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
    }
    // A dangling last byte cannot be a UTF-16 unit; keep it visible rather than drop it.
    if (oddByte)
        out[units] = QChar(char16_t(in[bytes.size() - 1]));
    return text;
}

template <typename Char>
qsizetype countBreaks(const Char* begin, const Char* end)
{
    // Only a reservation hint: LF, or CR for files with CR-only line ends.
    const qsizetype lf = std::count(begin, end, Char('\n'));
    return lf > 0 ? lf : std::count(begin, end, Char('\r'));
}

// Splits at CR LF, LF or CR. A break at the very end opens no further entry;
// a last line without a break is still an entry.
template <typename Char, typename MakeLine>
void splitLines(const Char* begin, const Char* end, QStringList& lines, MakeLine makeLine)
{
    lines.reserve(countBreaks(begin, end) + 1);
    const Char* p = begin;
    while (p < end) {
        const Char* lineEnd = p;
        while (lineEnd < end && *lineEnd != Char('\n') && *lineEnd != Char('\r'))
            ++lineEnd;
        lines.append(makeLine(p, lineEnd - p));
        if (lineEnd == end)
            break;
        p = lineEnd + 1;
        if (*lineEnd == Char('\r') && p < end && *p == Char('\n'))
            ++p;
    }
}

// CR and LF bytes never occur inside a UTF-8 sequence, so the bytes can be
// split first and each line decoded on its own: no full-size intermediate
// string. Invalid UTF-8 anywhere makes the whole file Latin-1, which maps every
// byte to one character, so nothing vanishes or turns into U+FFFD.
void splitBytes(QByteArrayView bytes, QStringList& lines)
{
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    if (bytes.isValidUtf8()) {
        // QString::fromUtf8() would drop a U+FEFF that starts a line; the file's
        // byte-order mark is already gone, so any left is text.
        const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
        QStringDecoder decoder(QStringConverter::Utf8, flags);
        splitLines(begin, end, lines, [&decoder](const char* s, qsizetype n) -> QString {
            return decoder.decode(QByteArrayView(s, n));
        });
    } else {
        splitLines(begin, end, lines, [](const char* s, qsizetype n) {
            return QString::fromLatin1(s, n);
        });
    }
}

void splitText(const QString& text, QStringList& lines)
{
    const QChar* begin = text.constData();
    splitLines(begin, begin + text.size(), lines, [](const QChar* s, qsizetype n) {
        return QString(s, n);
    });
}

QByteArray encodeUtf16(QStringView text, bool bigEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8);
        const char lo = char(u & 0xFF);
        *out++ = bigEndian ? hi : lo;
        *out++ = bigEndian ? lo : hi;
    }
    return bytes;
}

QByteArray encodeUtf8(const QStringList& lines, QByteArrayView bom)
{
    qsizetype units = 0;
    for (const QString& line : lines)
        units += line.size();
    // Stateless: a lone surrogate at a line end must not pair with the next line.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes(bom.size() + encoder.requiredSpace(units) + 2 * lines.size(),
                     Qt::Uninitialized);
    char* out = bytes.data();
    out = std::copy(bom.begin(), bom.end(), out);
    for (const QString& line : lines) {
        out = encoder.appendToBuffer(out, line);
        *out++ = '\r';
        *out++ = '\n';
    }
    bytes.truncate(out - bytes.data()); // short-lived, so the spare room is not worth a copy
    return bytes;
}

} // namespace

ListFileData parseListFile(const QByteArray& bytes)
{
    ListFileData data;
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) {
        data.encoding = TextEncoding::Utf8Bom;
        splitBytes(view.sliced(3), data.lines);
    } else if (view.startsWith("\xFF\xFE")) {
        data.encoding = TextEncoding::Utf16LeBom;
        splitText(decodeUtf16(view.sliced(2), false), data.lines);
    } else if (view.startsWith("\xFE\xFF")) {
        data.encoding = TextEncoding::Utf16BeBom;
        splitText(decodeUtf16(view.sliced(2), true), data.lines);
    } else {
        splitBytes(view, data.lines);
    }
    return data;
}

QByteArray serializeListFile(const QStringList& lines, TextEncoding encoding)
{
    if (lines.isEmpty())
        return QByteArray();

    switch (encoding) {
    case TextEncoding::Plain:
        return encodeUtf8(lines, {});
    case TextEncoding::Utf8Bom:
        return encodeUtf8(lines, "\xEF\xBB\xBF");
    case TextEncoding::Utf16LeBom:
    case TextEncoding::Utf16BeBom:
        break;
    }
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n";
    }
    const bool bigEndian = encoding == TextEncoding::Utf16BeBom;
    return QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") + encodeUtf16(text, bigEndian);
}

ListFileData loadListFile(const QString& path)
{
    // Picked in a dialog, so a link the user chose is followed; what it
    // leads to must still be a regular file.
    return parseListFile(readWholeRegularFile(path, kListReadLimit, RegularFile::Links::Follow));
}

void saveListFile(const QString& path, const QStringList& lines, TextEncoding encoding)
{
    writeFileAtomically(path, serializeListFile(lines, encoding));
}
