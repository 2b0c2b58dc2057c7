#pragma once

#include "regularfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Records the bus as a candump log: the frame lines read from the adapter and
// the transmit commands written to it, each with its wall-clock time.
//
// Lines are collected in memory and written by a timer, never while a line is
// being handled, so a slow or failing disk cannot hold up reception. A failed
// write, a full disk or a file removed under the recording ends it once,
// saying how many frames the file holds, and leaves a file of whole lines.
//
// The file is opened once and must be a regular file (a FIFO or device would
// block the window), locked for this recording alone, and never replaced
// unless the user said so.
class CaptureRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFlushMs = 500;

    enum class Target {
        New,     // a file that does not exist yet: an existing one is refused
        Replace, // the user agreed to replace what is there
    };
    // Whether the file opened is one that must not be written (a capture
    // being read).
    using InUse = std::function<bool(const struct stat& file)>;

    explicit CaptureRecorder(QObject* parent = nullptr);
    ~CaptureRecorder() override;

    // Throws with a text naming the file when it cannot record there: it
    // cannot be opened, is no regular file, is locked by another recording,
    // is in use, or exists and `target` is New. Nothing is changed then.
    void start(const QString& path, Target target, RegularFile::Links links = RegularFile::Links::Refuse,
               const InUse& inUse = {});
    // Writes what waits and closes the file; nothing when not recording.
    void stop();
    bool isRecording() const { return m_file.isOpen(); }
    QString path() const { return m_path; }
    qint64 frameCount() const { return m_frames; }
    // The frames the file holds: all of them once stopped, those written
    // before a failure after one.
    qint64 framesOnDisk() const { return m_framesOnDisk; }

    // A line as read from the adapter; only frame lines are kept.
    void received(QByteArrayView line, qint64 micros);
    // Bytes as written to the adapter; only transmit commands are kept.
    void sent(QByteArrayView bytes, qint64 micros);

    // Microseconds since the epoch, now.
    static qint64 nowMicros();

signals:
    // After each write: the frames recorded so far.
    void progress(qint64 frames);
    // The recording ended by itself; the text says why.
    void failed(const QString& text);

private:
    void add(int id, const QByteArray& data, qint64 micros);
    bool flush();
    void end(const QString& why);

    RegularFile m_file;
    QString m_path;
    QByteArray m_pending;
    qint64 m_size = 0;  // bytes on disk, all of them whole lines
    qint64 m_frames = 0;
    qint64 m_framesOnDisk = 0;
    QTimer m_flushTimer;
};
