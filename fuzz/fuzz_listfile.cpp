// The list file reader against decoding the whole file first and splitting
// the text afterwards (the reader splits the bytes before decoding), and the
// writer against the reader: what is read, written in the same encoding and
// read again gives the same lines, and writing it again the same bytes.

#include "fuzzcheck.h"
#include "listfile.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

// Valid UTF-8 is decoded as such, anything else byte for byte as Latin-1. A
// byte-order mark after the one that chose the encoding is text.
QString utf8OrLatin1(QByteArrayView bytes)
{
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringConverter::Utf8, flags);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

// Every unit as it stands, lone surrogates too; a dangling byte as Latin-1.
QString utf16Units(QByteArrayView bytes, bool bigEndian)
{
    QString text;
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(bigEndian ? qFromBigEndian<quint16>(in + i) : qFromLittleEndian<quint16>(in + i));
    if (bytes.size() % 2 != 0)
        text += QChar::fromLatin1(bytes.back());
    return text;
}

ListFileData referenceParse(QByteArrayView bytes)
{
    ListFileData out;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.encoding = TextEncoding::Utf8Bom;
        text = utf8OrLatin1(bytes.sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        out.encoding = TextEncoding::Utf16LeBom;
        text = utf16Units(bytes.sliced(2), false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        out.encoding = TextEncoding::Utf16BeBom;
        text = utf16Units(bytes.sliced(2), true);
    } else {
        out.encoding = TextEncoding::Plain;
        text = utf8OrLatin1(bytes);
    }
    // CR LF, LF and CR each end an entry; text after the last break is one more.
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            line += c;
            continue;
        }
        out.lines.append(line);
        line.clear();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    if (!line.isEmpty())
        out.lines.append(line);
    return out;
}

// Each line on its own: the writer must not pair surrogates across a line end.
bool hasLoneSurrogate(const QStringList& lines)
{
    for (const QString& text : lines) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ListFileData parsed = parseListFile(bytes);

    const ListFileData expected = referenceParse(bytes);
    FUZZ_CHECK(parsed.encoding == expected.encoding);
    FUZZ_CHECK(parsed.lines == expected.lines);
    for (const QString& line : parsed.lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));

    // Saved in the encoding it was loaded with: the same lines come back, in
    // the same encoding, and saving them again writes the same bytes.
    const QByteArray saved = serializeListFile(parsed.lines, parsed.encoding);
    FUZZ_CHECK(saved.isEmpty() == parsed.lines.isEmpty());
    const ListFileData reread = parseListFile(saved);
    FUZZ_CHECK(reread.lines == parsed.lines);
    if (!parsed.lines.isEmpty())
        FUZZ_CHECK(reread.encoding == parsed.encoding);
    FUZZ_CHECK(serializeListFile(reread.lines, reread.encoding) == saved);

    // UTF-16 holds any text. UTF-8 cannot hold a lone surrogate (only a file
    // read as UTF-16 has one), but it must not cost an entry either.
    for (TextEncoding other :
         {TextEncoding::Utf16LeBom, TextEncoding::Utf16BeBom, TextEncoding::Utf8Bom}) {
        const ListFileData converted = parseListFile(serializeListFile(parsed.lines, other));
        if (other != TextEncoding::Utf8Bom || !hasLoneSurrogate(parsed.lines))
            FUZZ_CHECK(converted.lines == parsed.lines);
        else
            FUZZ_CHECK(converted.lines.size() == parsed.lines.size());
    }
    return 0;
}
