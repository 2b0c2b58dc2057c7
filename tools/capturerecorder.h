#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

// Records the bus as a candump log: the frame lines read from the adapter and
// the transmit commands written to it, each with its wall-clock time.
//
// Lines are collected in memory and written by a timer, never while a line is
// being handled, so a slow or failing disk cannot hold up reception. A failed
// write ends the recording once, leaving a file of whole lines.
class CaptureRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFlushMs = 500;

    explicit CaptureRecorder(QObject* parent = nullptr);
    ~CaptureRecorder() override;

    // Starts a new, empty file; throws with a text naming it when it cannot
    // be created.
    void start(const QString& path);
    // Writes what waits and closes the file; nothing when not recording.
    void stop();
    bool isRecording() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    qint64 frameCount() const { return m_frames; }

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

    QFile m_file;
    QByteArray m_pending;
    qint64 m_size = 0;  // bytes on disk, all of them whole lines
    qint64 m_frames = 0;
    QTimer m_flushTimer;
};
