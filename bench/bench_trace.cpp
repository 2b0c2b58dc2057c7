// The trace's history at its bound, in a process of its own: a real car's
// frames (read and sent in turn with the adapter's texts) fill the trace
// page's model up to the given number, in batches as the serial link hands
// them on, while the page is shown and follows the newest row. Prints the
// memory the history takes per kept frame (resident size, before and after,
// and the peak), and what one batch's publish and repaint cost when full.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_trace [frames] [capture]
#include "benchdialogs.h"
#include "candumpline.h"
#include "errorguard.h"
#include "protocol.h"
#include "tracemodel.h"
#include "tracepage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>

#include <malloc.h>

#include <cstdio>

namespace {

qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const qint64 frames = argc > 1 ? QByteArray(argv[1]).toLongLong() : TraceModel::kDefaultCapacity;
    const QString capture = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                     : QStringLiteral(ZELTOR_SOURCE_DIR "/data/captures/civic-engine-on.candump.log");
    QFile file(capture);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(capture));
        return 1;
    }
    QList<CandumpLine> lines;
    for (const QByteArray& text : file.readAll().split('\n')) {
        CandumpLine line = CandumpLine::parse(text);
        if (line.kind == CandumpLine::Kind::Frame)
            lines << line;
    }
    // Every 50th frame goes out as the composer writes it, and every 1000th
    // line is one of the adapter's texts.
    QList<QByteArray> received;
    QList<QByteArray> sent;
    for (const CandumpLine& line : lines) {
        received << line.frameLine();
        std::array<int, 8> bytes{};
        for (int i = 0; i < line.data.size(); ++i)
            bytes[size_t(i)] = quint8(line.data[i]);
        sent << protocol::sendCommand(line.id, bytes);
    }

    BenchDialogs dialogs;
    QWidget window;
    ErrorGuard guard(&dialogs, &window);
    auto* trace = new TraceModel(&window);
    trace->setNameSource([](int id) { return id % 7 == 0 ? QStringLiteral("Named") : QString(); });
    auto* page = new TracePage({.trace = trace, .idListed = [](int) { return true; }, .dialogs = &dialogs,
                                .guard = &guard},
                               &window);
    window.resize(1024, 768);
    page->resize(1024, 768);
    window.show();
    app.processEvents();

    malloc_trim(0);
    const qint64 before = statusKb("VmRSS:");
    const qint64 peakBefore = statusKb("VmHWM:");
    QElapsedTimer clock;
    clock.start();
    constexpr int kBatch = 400;  // 8,000 frames a second in 50 ms batches
    qint64 us = 1'700'000'000'000'000;
    qint64 n = 0;
    double lastBatchMs = 0;
    while (n < frames) {
        for (int i = 0; i < kBatch && n < frames; ++i, ++n) {
            us += 125;
            const TraceModel::Time at{us, us};
            const qsizetype k = n % received.size();
            if (n % 1000 == 999)
                trace->addReceived(protocol::kCanError, at);
            else if (n % 50 == 49)
                trace->addSent(sent[k], at);
            else
                trace->addReceived(received[k], at);
        }
        QElapsedTimer batch;
        batch.start();
        page->publish();
        app.processEvents();  // the repaint the batch asks for
        lastBatchMs = double(batch.nsecsElapsed()) / 1e6;
    }
    const double fillS = double(clock.nsecsElapsed()) / 1e9;
    malloc_trim(0);
    const qint64 after = statusKb("VmRSS:");
    const qint64 peak = statusKb("VmHWM:");
    std::printf("frames kept %lld, dropped %lld, rows shown %d\n", qint64(trace->keptCount()),
                qint64(trace->droppedCount()), trace->rowCount());
    std::printf("resident: %.1f MiB more, %.1f bytes per kept frame (peak %.1f bytes per frame)\n",
                double(after - before) / 1024, double(after - before) * 1024 / double(trace->keptCount()),
                double(peak - peakBefore) * 1024 / double(trace->keptCount()));
    std::printf("filled in %.1f s; last batch of %d (publish + repaint, full): %.2f ms\n", fillS, kBatch,
                lastBatchMs);
    return 0;
}
