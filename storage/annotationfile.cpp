/*
 * Turns note files into QString and back, and builds paths for names inside a folder. Reading
 * keeps line breaks as found while writing normalises them, so a round trip can change the text.
 * Names are checked only in safeChildPath(), which therefore comes before a read or write.
 */
#include "annotationfile.h"

#include "atomicfile.h"
#include "regularfile.h"
#include "usererror.h"

AnnotationRead readAnnotation(const QString& path)
{
    AnnotationRead result;
    RegularFileRead read = readRegularFile(path, kAnnotationReadLimit);
    result.refused = read.refused;
    result.truncated = read.truncated;
    // The flags are copied first, so the caller can still tell a refused entry from a missing one.
    if (!read.bytes)
        return result;
    QByteArrayView content(*read.bytes);
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    result.text = QString::fromUtf8(content);
    return result;
}

QByteArray serializeAnnotation(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            ++i;
            // CR LF is one break, but LF CR is two: "a\n\rb" becomes "a\r\n\r\nb\r\n".
            if (c == u'\r' && i < n && text[i] == u'\n')
                ++i;
            continue;
        }
        out += c;
        ++i;
    }
    // Breaks in out are CR LF by now, so this test suffices: "a" and "a\n" both give "a\r\n".
    if (!out.isEmpty() && !out.endsWith(u"\r\n"))
        out += u"\r\n";
    return out.toUtf8();
}

void writeAnnotation(const QString& path, const QString& text)
{
    writeFileInFolderAtomically(path, serializeAnnotation(text));
}

bool isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.isNull())
            return false;
    }
    return true;
}

QString safeChildPath(const QString& folder, const QString& fileName)
{
    if (!isSafeFileName(fileName)) {
        QString shown = fileName;
        shown.replace(QChar(u'\0'), QStringLiteral("\\0")); // a NUL would cut the message short
        throwUserError(QStringLiteral("Refusing file name \"%1\": it would leave the folder %2")
                           .arg(shown, folder));
    }
    if (folder.endsWith(u'/'))
        return folder + fileName;
    return folder + u'/' + fileName;
}
