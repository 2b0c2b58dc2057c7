#pragma once

#include "capturereader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// Feeds a capture's frames to the receive handler as if the adapter had sent
// them: as fast as possible, or paced by the capture's own time stamps. It
// works in slices from the event loop, so the window stays usable and a Stop
// is seen at once.
class CaptureFeeder : public QObject
{
    Q_OBJECT
public:
    // The longest a slice runs before the event loop gets its turn.
    static constexpr int kSliceMs = 20;

    // `line` handles one frame line, as the receive handler does.
    explicit CaptureFeeder(std::function<void(const QByteArray&)> line, QObject* parent = nullptr);

    // speedUp 0: as fast as possible; otherwise the capture's time divided
    // by it. Throws when the file cannot be opened.
    void start(const QString& path, int speedUp);
    void stop();
    bool isRunning() const { return m_reader != nullptr; }

signals:
    void progress(int permille);
    // The run has ended (at the end of the file or stopped); the text sums
    // it up for the user.
    void finished(const QString& summary);

private:
    void slice();
    void finish(bool stopped);
    // How long until the waiting frame is due; 0 when it is due now.
    qint64 msUntilDue() const;

    std::function<void(const QByteArray&)> m_line;
    std::unique_ptr<CaptureReader> m_reader;
    QString m_name;
    int m_speedUp = 0;
    CaptureReader::Frame m_next;
    bool m_hasNext = false;
    qint64 m_firstMicros = -1;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
