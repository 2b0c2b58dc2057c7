#pragma once

#include "regularfile.h"

#include <QByteArray>
#include <QString>

// Reads a capture a line at a time, so that a file of any size costs only
// one line of memory: a candump log, or the program's own frame-line list
// files. Frames a standard-identifier adapter cannot carry and unreadable
// lines are counted, not returned. CR, LF and CR LF all end a line.
//
// The file is opened once and judged by what was opened: only a regular
// file is read, so nothing waits for a writer that never comes.
class CaptureReader
{
public:
    struct Frame
    {
        QByteArray line;    // the adapter's frame line
        qint64 micros = -1; // the capture's time stamp, -1 when it has none
        int id = -1;        // -1: a list file's line the adapter could not have sent
        QByteArray data;
    };
    enum class Step { Frame, Skipped, End };

    // Throws with a text naming the file when it cannot be opened or is no
    // regular file. `links`: Follow only for a file the user picked.
    explicit CaptureReader(const QString& path, RegularFile::Links links = RegularFile::Links::Refuse);

    // One bounded piece of work: a frame, or some input passed over (a line
    // not returned, or a piece of an over-long one), or the end. Callers
    // loop on it and give the event loop its turn between pieces.
    Step step(Frame& frame);

    // The same file, opened by anyone: compares device and inode.
    bool isFile(const struct stat& other) const;

    qint64 position() const { return m_position; }
    qint64 size() const { return m_size; }
    qint64 frames() const { return m_frames; }
    // 29-bit identifiers, CAN FD, remote and error frames.
    qint64 uncarried() const { return m_uncarried; }
    qint64 malformed() const { return m_malformed; }
    // Why reading ended early; empty when it reached the end.
    const QString& readError() const { return m_readError; }

private:
    static constexpr qsizetype kLongestLine = 4096;
    static constexpr qsizetype kChunk = 64 * 1024;
    enum class Line { Whole, Skipped, End };
    Line readLine(QByteArray& line);
    bool fill();

    RegularFile m_file;
    QByteArray m_buffer;        // a fixed size: a piece read and the unread start of a line
    qsizetype m_begin = 0;      // first unread byte in m_buffer
    qsizetype m_end = 0;        // end of the bytes read into m_buffer
    qint64 m_position = 0;      // bytes of the file taken from m_buffer
    bool m_eof = false;
    bool m_overLong = false;    // passing over the rest of an over-long line
    qint64 m_size = 0;
    qint64 m_frames = 0;
    qint64 m_uncarried = 0;
    qint64 m_malformed = 0;
    QString m_readError;
};

// "next frame in 3 min", for a wait long enough to need saying.
QString nextFrameText(qint64 ms);
inline constexpr qint64 kSayWaitOverMs = 5000;
