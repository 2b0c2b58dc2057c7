// One very long frame line through the real window: the virtual adapter sends
// "0x7FF 8 " and N bytes and CR LF over a pseudo-terminal to the window
// (offscreen, in this process), connected with the message list's "Listen"
// pressed and the initial settings. Per size it prints how long the line took
// to arrive in the lists, the worst of a few full repaints of each list and
// of the switches to and from the message list page (each switch with the
// whole window's repaint), a click on the line (which puts it into the
// composer) and the worst event after it (its repaint), and the peak memory while handling it, over the memory before
// and as a multiple of N.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_longline [MB ...]   (default: 1 50)
//
// BENCH_TIMES=<n> repaints each list n times and switches pages 2n times (default 3).
#include "benchdialogs.h"
#include "dropdowncombobox.h"
#include "linelistmodel.h"
#include "tform1.h"
#include "virtualadapter.h"
#include "tests/support/controls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The longest time the event loop spent on one event (the window frozen).
class TimingApp : public QApplication
{
public:
    using QApplication::QApplication;
    qint64 worstNs = 0;
    QByteArray worstWhat;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, event);
        if (clock.nsecsElapsed() > worstNs) {
            worstNs = clock.nsecsElapsed();
            worstWhat = QByteArray(receiver->metaObject()->className()) + '/' + receiver->objectName().toLatin1() + ' ' +
                        QByteArray::number(int(event->type()));
        }
        --m_depth;
        return result;
    }

private:
    int m_depth = 0;
};

TimingApp* timingApp()
{
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

// A field of /proc/self/status in kB.
qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak (VmHWM) over from the memory in use now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

bool runUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The worst of `times` runs of `step`, in ms.
double worstMs(int times, const std::function<void()>& step)
{
    qint64 worst = 0;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        step();
        worst = std::max(worst, clock.nsecsElapsed());
    }
    return double(worst) / 1e6;
}

bool measure(qsizetype bytes)
{
    QTemporaryDir dir;
    for (const char* sub : {"templates", "settings", "ids", "notes"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    QFile(dir.filePath(QStringLiteral("settings/comport.set"))).open(QIODevice::WriteOnly);
    QFile::copy(QStringLiteral(ZELTOR_SOURCE_DIR "/data/templates/empty.vmf"),
                dir.filePath(QStringLiteral("templates/empty.vmf")));
    VirtualAdapter adapter;
    adapter.setLinkPath(dir.filePath(QStringLiteral("adapter")));
    if (!adapter.start()) {
        std::fprintf(stderr, "adapter: %s\n", qPrintable(adapter.errorString()));
        return false;
    }
    BenchDialogs dialogs;
    TForm1 form(dir.path() + QLatin1Char('/'), &dialogs);
    control<DropDownComboBox>(form, "COMPORTS")->setEditText(adapter.linkPath());
    form.show();
    control<QPushButton>(form, "connect")->click();
    if (!runUntil([&] { return dialogs.messages > 0; }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return false;
    }
    control<QPushButton>(form, "listen")->setChecked(true);
    runUntil([] { return false; }, 300);

    // Printable bytes, none of them a line end.
    QByteArray line = "0x7FF 8 ";
    line.reserve(line.size() + bytes + 2);
    for (qsizetype i = 0; i < bytes; ++i)
        line.append(char(0x20 + i % 95));
    adapter.sendRaw(line + "\r\n");
    const qsizetype lineSize = line.size();
    line = QByteArray();

    LineListModel* messages = listModel(form, "prmsgs");
    auto* prmsgs = control<QAbstractItemView>(form, "prmsgs");
    auto* filters = control<QAbstractItemView>(form, "filters");
    auto* idlist = control<QAbstractItemView>(form, "idlist");
    QWidget* messagePage = control<QWidget>(form, "messagelisttab");
    const qint64 rssBeforeKb = statusKb("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    if (!runUntil([&] { return messages->count() == 1; }, 600000)) {
        std::fprintf(stderr, "the line did not arrive\n");
        return false;
    }
    const double arriveMs = double(clock.nsecsElapsed()) / 1e6;
    runUntil([] { return false; }, 300);
    const bool verbatim = messages->text(0).size() == lineSize && listModel(form, "filters")->text(0).size() == lineSize;

    QTabWidget* pages = control<QTabWidget>(form, "PageControl1");
    QWidget* firstPage = pages->widget(0);
    pages->setCurrentWidget(messagePage);
    QApplication::processEvents();
    const int times = qEnvironmentVariableIntValue("BENCH_TIMES") > 0 ? qEnvironmentVariableIntValue("BENCH_TIMES") : 3;
    const double prmsgsMs = worstMs(times, [&] { prmsgs->viewport()->repaint(); });
    const double filtersMs = worstMs(times, [&] { filters->viewport()->repaint(); });
    const double idlistMs = worstMs(times, [&] { idlist->viewport()->repaint(); });
    // A switch, then the window's own repaints as they come: the worst time
    // the window did not answer, in the switch or in one event after it.
    double switchMs = 0;
    for (int i = 0; i < 2 * times; ++i) {
        runUntil([] { return false; }, 100);
        timingApp()->worstNs = 0;
        const double ms = worstMs(1, [&] {
            pages->setCurrentWidget(pages->currentWidget() == firstPage ? messagePage : firstPage);
        });
        runUntil([] { return false; }, 300);
        switchMs = std::max({switchMs, ms, double(timingApp()->worstNs) / 1e6});
    }

    pages->setCurrentWidget(messagePage);
    QApplication::processEvents();
    runUntil([] { return false; }, 100);
    timingApp()->worstNs = 0;
    clock.start();
    QTest::mouseClick(prmsgs->viewport(), Qt::LeftButton, {}, prmsgs->visualRect(messages->index(0)).center());
    const double clickMs = std::max(double(clock.nsecsElapsed()), double(timingApp()->worstNs)) / 1e6;
    runUntil([] { return false; }, 300);
    const double afterClickMs = double(timingApp()->worstNs) / 1e6;
    if (qEnvironmentVariableIsSet("BENCH_WHAT"))
        std::printf("worst after the click: %s\n", timingApp()->worstWhat.constData());
    const qsizetype commandSize = control<QLineEdit>(form, "newcommand")->text().size();

    const qint64 peakKb = statusKb("VmHWM:") - rssBeforeKb;
    std::printf("%9lld bytes: arrive %9.1f ms  repaint prmsgs %8.1f  filters %8.1f  idlist %6.1f  tab switch %8.1f  "
                "click %8.1f ms, then %8.1f ms  newcommand %lld chars  peak +%lld MB (%.1f x N)%s\n",
                (long long)lineSize, arriveMs, prmsgsMs, filtersMs, idlistMs, switchMs, clickMs, afterClickMs,
                (long long)commandSize, (long long)(peakKb / 1024), double(peakKb) * 1024 / double(lineSize),
                verbatim ? "" : "  LINE NOT KEPT WHOLE");
    std::fflush(stdout);
    return dialogs.errors == 0;
}

} // namespace

int main(int argc, char** argv)
{
    TimingApp app(argc, argv);
    QList<qsizetype> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << qsizetype(std::atof(argv[i]) * 1e6);
    if (sizes.isEmpty())
        sizes = {1000000, 50000000};
    bool ok = true;
    for (qsizetype size : sizes)
        ok = measure(size) && ok;
    return ok ? 0 : 1;
}
