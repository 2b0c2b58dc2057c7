/*
 * Loads a whole recording into a list of ready frame lines, which next() hands out by position.
 * fromFile() reads the file and adds its path to the errors of fromText(), which does the parsing;
 * a source that either returns holds at least one line.
 */
#include "replaysource.h"

#include "candumpline.h"

#include <QFile>

std::unique_ptr<ReplaySource> ReplaySource::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read replay file %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    QString why;
    auto source = fromText(file.readAll(), &why);
    if (!source && error)
        *error = QStringLiteral("replay file %1: %2").arg(path, why);
    return source;
}

std::unique_ptr<ReplaySource> ReplaySource::fromText(const QByteArray& text, QString* error)
{
    // The constructor is private, and std::make_unique could not reach it.
    std::unique_ptr<ReplaySource> source(new ReplaySource);
    bool formatKnown = false;

    for (const QByteArray& rawLine : text.split('\n')) {
        QByteArray line = rawLine;
        // Removes the CR of files with CRLF ends, since the adapter adds its own line end when
        // sending.
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;

        if (!formatKnown) {
            const QByteArray head = line.trimmed();
            if (head.startsWith('('))
                source->m_format = Format::Candump;
            else if (head.startsWith("0x"))
                source->m_format = Format::FrameLines;
            else {
                if (error)
                    *error = QStringLiteral("neither frame lines nor a candump log");
                return nullptr;
            }
            formatKnown = true;
        }

        if (source->m_format == Format::FrameLines) {
            // Taken over unchecked, leading blanks included, so a recording can also replay broken
            // lines.
            source->m_lines.append(line);
            continue;
        }
        const CandumpLine parsed = CandumpLine::parse(line);
        if (parsed.kind == CandumpLine::Kind::Frame)
            source->m_lines.append(parsed.frameLine());
        else
            ++source->m_skipped;
    }

    if (source->m_lines.isEmpty()) {
        // formatKnown is still false here only if every line was blank.
        if (error)
            *error = formatKnown ? QStringLiteral("no frames the adapter can report") : QStringLiteral("empty");
        return nullptr;
    }
    return source;
}

bool ReplaySource::next(QByteArray& line)
{
    // The list is never empty, so the read below stays in range after wrapping to 0.
    if (m_position >= m_lines.size()) {
        if (!m_looping)
            return false;
        m_position = 0;
    }
    line = m_lines.at(m_position++);
    return true;
}
