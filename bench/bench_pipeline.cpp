// Lines per second through the receive handler of the real window (offscreen),
// with both "Listen" toggles pressed and the initial settings, for a stream in
// which every line is new and for a realistic bus; and the memory that the
// message list and filter list cost per entry.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_pipeline [lines] [lines of the long run with clears]
//
// BENCH_MESSAGES_ALONE=1 measures instead what the message list alone costs
// per entry, with "Add all new" off.
#include "benchdialogs.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "programfolder.h"
#include "reception.h"
#include "seriallink.h"
#include "tform1.h"
#include "tests/support/controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

QByteArray hex2(int v)
{
    return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// Every line new: identifiers walk 0x000..0x7FF, a running number in the data.
QByteArray newLine(qint64 i)
{
    const int id = int(i % 2048);
    const qint64 n = i / 2048;
    return "0x" + QByteArray::number(id, 16).toUpper().rightJustified(3, '0') + " 8 0x" + hex2(int(n)) + " 0x"
           + hex2(int(n >> 8)) + " 0x" + hex2(int(n >> 16)) + " 0x00 0x11 0x22 0x33 0x44";
}

// About 60 identifiers, each with a rolling counter and a slow signal.
QByteArray busLine(qint64 i)
{
    const int slot = int(i % 60);
    const qint64 round = i / 60;
    const int id = 0x100 + slot * 13;
    return "0x" + QByteArray::number(id, 16).toUpper().rightJustified(3, '0') + " 8 0x" + hex2(int(round % 16))
           + " 0x" + hex2(int(round / 200)) + " 0x00 0x40 0x7F 0x00 0x00 0x" + hex2(slot);
}

// Heap in use plus what the allocator and the list store mapped directly.
size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? size_t(fields.at(1).toULongLong()) * 4096 : 0;
}

struct Window
{
    Window()
    {
        QDir(dir.path()).mkpath(QStringLiteral("templates"));
        QDir(dir.path()).mkpath(QStringLiteral("settings"));
        QDir(dir.path()).mkpath(QStringLiteral("ids"));
        QDir(dir.path()).mkpath(QStringLiteral("notes"));
        QFile::copy(defaultProgramFolder() + QStringLiteral("templates/empty.vmf"),
                    dir.path() + QStringLiteral("/templates/empty.vmf"));
        QFile settings(dir.path() + QStringLiteral("/settings/comport.set"));
        settings.open(QIODevice::WriteOnly);
        settings.close();
        form = std::make_unique<TForm1>(dir.path() + QLatin1Char('/'), &dialogs);
        form->show();
        control<QPushButton>(*form, "listen")->setChecked(true);
        control<QPushButton>(*form, "valuemonitoron")->setChecked(true);
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    BenchDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

// Runs lines [from, to) through the handler, with the event loop given a
// turn every 1000 lines, as between batches of the port.
double run(TForm1& form, const std::function<QByteArray(qint64)>& line, qint64 from, qint64 to)
{
    QElapsedTimer clock;
    clock.start();
    Reception* reception = control<Reception>(form, "reception");
    for (qint64 i = from; i < to; ++i) {
        reception->SerialRxData(ReceivedLine{line(i), linetime::Stamp::now()});
        if (i % 1000 == 999)
            QApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / double(to - from);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 total = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;

    if (qEnvironmentVariableIsSet("BENCH_MESSAGES_ALONE")) {
        // The message list alone: new lines are not added to the filters. In
        // a run of its own, as memory given back by one window would be
        // reused by the next.
        Window w;
        TForm1& form = *w.form;
        control<QAbstractButton>(form, "checkaddtofilter")->setChecked(false);
        const size_t before = residentBytes();
        run(form, newLine, 0, total);
        std::printf("message list alone: %d entries, filter list %d, resident memory growth %.0f bytes per entry\n",
                    listModel(form, "prmsgs")->count(), listModel(form, "filters")->count(),
                    double(residentBytes() - before) / double(listModel(form, "prmsgs")->count()));
        return 0;
    }
    {
        Window w;
        TForm1& form = *w.form;
        std::printf("every line new (message list and filter list grow by one per line)\n");
        const size_t before = residentBytes();
        qint64 done = 0;
        for (qint64 mark : {qint64(1000), qint64(10000), qint64(100000), total}) {
            if (mark > total)
                break;
            // Cost per line over the last twentieth before this size (at least
            // 1000 lines), so the lists' occasional regrowth is averaged in
            // rather than landing in one short window.
            const qint64 from = qMax(done, mark - qMax<qint64>(1000, mark / 20));
            run(form, newLine, done, from);
            const double ns = run(form, newLine, from, mark);
            done = mark;
            std::printf("  at %8lld entries: %7.0f ns/line (%9.0f lines/s)\n", static_cast<long long>(mark), ns,
                        1e9 / ns);
        }
        const double perEntry = double(residentBytes() - before) / double(listModel(form, "prmsgs")->count());
        std::printf("  message list %d, filter list %d, ID list %d, grid rows %d\n", listModel(form, "prmsgs")->count(),
                    listModel(form, "filters")->count(), listModel(form, "idlist")->count(), gridModel(form)->gridRowCount() - 1);
        std::printf("  resident memory growth per line (message list and filter list entries, the text "
                    "of each held twice): %.0f bytes\n",
                    perEntry);
    }
    {
        Window w;
        TForm1& form = *w.form;
        const qint64 lines = qMin<qint64>(total, 1000000);
        const double ns = run(form, busLine, 0, lines);
        std::printf("realistic bus (60 identifiers, counters): %.0f ns/line (%.0f lines/s) over %lld lines\n", ns,
                    1e9 / ns, static_cast<long long>(lines));
        std::printf("  message list %d, filter list %d, grid rows %d\n", listModel(form, "prmsgs")->count(),
                    listModel(form, "filters")->count(), gridModel(form)->gridRowCount() - 1);
    }
    {
        // A long run of new lines with the lists cleared every 100,000 lines,
        // as a user would: what stays resident after each clear must not grow.
        Window w;
        TForm1& form = *w.form;
        const qint64 lines = argc > 2 ? QByteArray(argv[2]).toLongLong() : 0;
        if (lines > 0)
            std::printf("long run, lists cleared every 100,000 lines: resident memory after each clear\n");
        for (qint64 done = 0; done < lines; done += 100000) {
            run(form, newLine, done, done + 100000);
            control<QAction>(form, "clearallprt")->trigger();
            control<QAction>(form, "clearallfilters")->trigger();
            QApplication::processEvents();
            if ((done / 100000) % 5 == 0 || done + 100000 >= lines)
                std::printf("  after %8lld lines: %6.1f MB\n", static_cast<long long>(done + 100000),
                            double(residentBytes()) / 1e6);
        }
    }
    return 0;
}
