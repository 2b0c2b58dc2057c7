#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a capture a line at a time, so that a file of any size costs only
// one line of memory: a candump log, or the program's own frame-line list
// files. Frames a standard-identifier adapter cannot carry and unreadable
// lines are counted, not returned.
class CaptureReader
{
public:
    struct Frame
    {
        QByteArray line;    // the adapter's frame line
        qint64 micros = -1; // the capture's time stamp, -1 when it has none
        int id = -1;
        QByteArray data;
    };

    // Throws with a text naming the file when it cannot be opened.
    explicit CaptureReader(const QString& path);

    // The next frame; false at the end of the file.
    bool next(Frame& frame);

    qint64 position() const { return m_file.pos(); }
    qint64 size() const { return m_size; }
    qint64 frames() const { return m_frames; }
    // 29-bit identifiers, CAN FD, remote and error frames.
    qint64 uncarried() const { return m_uncarried; }
    qint64 malformed() const { return m_malformed; }

private:
    static constexpr qint64 kLongestLine = 4096;
    bool readLine(QByteArray& line);

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_frames = 0;
    qint64 m_uncarried = 0;
    qint64 m_malformed = 0;
};
