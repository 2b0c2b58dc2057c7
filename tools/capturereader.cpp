#include "capturereader.h"

#include "candumpline.h"

#include <QFileInfo>

#include "usererror.h"

CaptureReader::CaptureReader(const QString& path) : m_file(path)
{
    // A device or a pipe may never end a line, or never end at all.
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        throwUserError(QStringLiteral("Cannot open the capture \"%1\": it is not a file").arg(path));
    if (!m_file.open(QIODevice::ReadOnly))
        throwUserError(QStringLiteral("Cannot open the capture \"%1\": %2").arg(path, m_file.errorString()));
    m_size = m_file.size();
    // A list file saved with a byte-order mark begins with it.
    if (m_file.peek(3) == "\xEF\xBB\xBF")
        m_file.skip(3);
}

bool CaptureReader::readLine(QByteArray& line)
{
    line = m_file.readLine(kLongestLine);
    if (line.isEmpty())
        return false;
    if (!line.endsWith('\n') && !m_file.atEnd()) {
        // Longer than any capture line: the rest of it is skipped too.
        QByteArray rest;
        do
            rest = m_file.readLine(kLongestLine);
        while (!rest.isEmpty() && !rest.endsWith('\n'));
        line = QByteArrayLiteral("\x01");  // counted as unreadable below
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return true;
}

bool CaptureReader::next(Frame& frame)
{
    QByteArray line;
    while (readLine(line)) {
        const QByteArray text = line.trimmed();
        if (text.isEmpty())
            continue;
        if (text.startsWith("0x")) {
            // The program's own lists hold the adapter's lines as they came.
            frame = Frame{text, -1, -1, {}};
            parseFrameLine(text, &frame.id, &frame.data);
            ++m_frames;
            return true;
        }
        const CandumpLine parsed = CandumpLine::parse(text);
        switch (parsed.kind) {
        case CandumpLine::Kind::Frame:
            frame = Frame{parsed.frameLine(), parsed.micros, parsed.id, parsed.data};
            ++m_frames;
            return true;
        case CandumpLine::Kind::Blank:
            break;
        case CandumpLine::Kind::Malformed:
            ++m_malformed;
            break;
        default:
            ++m_uncarried;
            break;
        }
    }
    return false;
}
