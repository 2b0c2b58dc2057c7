#pragma once

#include "trafficsource.h"

#include <QList>
#include <QString>

#include <memory>

// Replays a recorded bus. Two file formats, told apart by their first
// non-blank line: a file of the adapter's own frame lines ("0x..."), sent
// verbatim, or a candump log ("(time) iface ID#DATA"), converted. Frames a
// standard-identifier adapter cannot report (remote, extended, error, FD,
// unreadable lines) are skipped and counted. Plays once unless looping.
class ReplaySource : public TrafficSource
{
public:
    enum class Format { FrameLines, Candump };

    static std::unique_ptr<ReplaySource> fromFile(const QString& path, QString* error);
    static std::unique_ptr<ReplaySource> fromText(const QByteArray& text, QString* error);

    bool next(QByteArray& line) override;

    void setLooping(bool looping) { m_looping = looping; }
    bool isLooping() const { return m_looping; }

    Format format() const { return m_format; }
    const QList<QByteArray>& lines() const { return m_lines; }
    qsizetype skippedCount() const { return m_skipped; }

private:
    ReplaySource() = default;

    Format m_format = Format::FrameLines;
    QList<QByteArray> m_lines;
    qsizetype m_skipped = 0;
    qsizetype m_position = 0;
    bool m_looping = false;
};
