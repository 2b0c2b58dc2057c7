// What one repaint of each widget that changes on a busy bus costs, drawn
// as the window draws it (through the window's repaint machinery, offscreen):
// the activity mark, the tab captions, the status line, a list's scroll bar
// whose range grows, and a line edit (whose cursor blinks); "nothing" is the
// repaint machinery alone.
//
// Each repaint follows a pause, as on a busy bus (the program sleeps between
// reads), so caches are as cold as they are then; BENCH_WARM=1 spins
// through the pause instead, which tells how much of the cost is that.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_repaint [repaints per case] [case name prefix]
#include "benchdialogs.h"
#include "linelistmodel.h"
#include "tform1.h"
#include "tests/support/controls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int repaints = argc > 1 ? std::atoi(argv[1]) : 200;
    QTemporaryDir dir;
    for (const char* sub : {"templates", "settings", "ids", "notes"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    QFile::copy(QStringLiteral(ZELTOR_SOURCE_DIR "/data/templates/empty.vmf"),
                dir.filePath(QStringLiteral("templates/empty.vmf")));
    BenchDialogs dialogs;
    TForm1 form(dir.path() + QLatin1Char('/'), &dialogs);
    form.show();
    for (int i = 0; i < 30; ++i)
        listModel(form, "filters")->append(QStringLiteral("0x%1 8 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00").arg(i, 3, 16));
    QApplication::processEvents();

    const QStringList glyphs{"◐", "◓", "◑", "◒", "○"};
    int filterLine = 1000;
    struct Case
    {
        const char* name;
        std::function<void(int)> change;
        QWidget* widget;
    };
    QTabBar* tabs = control<QTabWidget>(form, "PageControl1")->tabBar();
    QLabel* mark = control<QLabel>(form, "Label5");
    QLabel* status = control<QLabel>(form, "Statusbar");
    LineListModel* filters = listModel(form, "filters");
    const QList<Case> cases{
        {"activity mark", [&](int i) { mark->setText(glyphs.at((i + 20) % glyphs.size())); }, mark},
        {"tab caption", [&](int i) { tabs->setTabText(1, QStringLiteral("Message List ") + glyphs.at((i + 20) % glyphs.size())); },
         tabs},
        {"status line", [&](int i) { status->setText(QStringLiteral("MSGs: %1 IDs: 12 Filters: %1").arg(i)); },
         status},
        {"scroll bar, growing range",
         [&](int) {
             filters->append(QStringLiteral("0x%1 8 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00").arg(filterLine++));
             QApplication::processEvents();
         },
         control<QAbstractItemView>(form, "filters")->verticalScrollBar()},
        {"line edit", [&](int) {}, control<QLineEdit>(form, "idmsg")},
        {"nothing", [&](int) {}, nullptr},
    };
    // The window spaces its repaints: each one here follows such a pause.
    const bool warm = qEnvironmentVariableIsSet("BENCH_WARM");
    auto pause = [warm] {
        if (!warm) {
            QThread::msleep(45);
            return;
        }
        QElapsedTimer spin;
        spin.start();
        while (spin.elapsed() < 45) {
        }
    };
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    for (const Case& c : cases) {
        if (!only.isEmpty() && !QByteArray(c.name).startsWith(only))
            continue;
        qint64 changing = 0;
        qint64 painting = 0;
        // The first rounds fill the pictures and caches.
        for (int i = -20; i < repaints; ++i) {
            QElapsedTimer clock;
            clock.start();
            c.change(i);
            if (c.widget)
                c.widget->update();
            const qint64 changed = clock.nsecsElapsed();
            pause();
            clock.start();
            QEvent request(QEvent::UpdateRequest);
            QApplication::sendEvent(&form, &request);
            if (i >= 0) {
                changing += changed;
                painting += clock.nsecsElapsed();
            }
        }
        std::printf("%-28s change %7.1f us   repaint %7.1f us\n", c.name, double(changing) / repaints / 1e3,
                    double(painting) / repaints / 1e3);
    }
    return 0;
}
