#pragma once

#include "capturereader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// Feeds a capture's frames to the receive handler as if the adapter had sent
// them: as fast as possible, or paced by the capture's own time stamps. It
// hands lines on in slices from the event loop and waits while those are
// still being handled, so the window stays usable, a Stop is seen at once and
// no more than a slice waits anywhere.
class CaptureFeeder : public QObject
{
    Q_OBJECT
public:
    // Lines handed on at a time.
    static constexpr int kSliceLines = 256;

    // Work done between two turns of the event loop, at most.
    static constexpr int kWorkMs = 20;
    using LineHandler = std::function<void(const QByteArray& line, qint64 micros)>;

    // `line` hands one frame line on, with the capture's time stamp of it in
    // microseconds (-1 when it has none); `waiting` says whether lines handed
    // on are still waiting to be handled (none: they never wait). While they
    // wait, feeding pauses until resume().
    explicit CaptureFeeder(LineHandler line, std::function<bool()> waiting = {}, QObject* parent = nullptr);

    // speedUp 0: as fast as possible; otherwise the capture's time divided
    // by it. Throws when the file cannot be opened.
    void start(const QString& path, int speedUp, RegularFile::Links links = RegularFile::Links::Refuse);
    // The capture being read is this file (device and inode).
    bool isReading(const struct stat& file) const { return m_reader && m_reader->isFile(file); }
    void stop();
    bool isRunning() const { return m_reader != nullptr; }
    // The lines handed on have all been handled.
    void resume();

signals:
    void progress(int permille);
    // A paced run waits long for its next frame: what it waits for.
    void notice(const QString& text);
    // The run has ended (at the end of the file or stopped); the text sums
    // it up for the user.
    void finished(const QString& summary);

private:
    void slice();
    void finish(bool stopped);
    // How long until the waiting frame is due; 0 when it is due now.
    qint64 msUntilDue() const;

    LineHandler m_line;
    std::function<bool()> m_waiting;
    bool m_paused = false;
    bool m_atEnd = false;
    std::unique_ptr<CaptureReader> m_reader;
    QString m_name;
    int m_speedUp = 0;
    CaptureReader::Frame m_next;
    bool m_hasNext = false;
    qint64 m_firstMicros = -1;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
