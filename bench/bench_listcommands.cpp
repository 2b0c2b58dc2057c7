// Prints how long the window's load and save commands take for a
// 1,000,000-line file, for each of the four lists, from the menu item to the
// list shown (load) or the file closed (save).
// Usage: QT_QPA_PLATFORM=offscreen bench_listcommands [lines]

#include "benchdialogs.h"
#include "linelistmodel.h"
#include "tform1.h"
#include "tests/support/controls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A file that cannot be opened reads as empty, so the comparison in main reports it as different
// from any non-empty input.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the run then uses an empty file.
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("templates"));
    QFile::copy(QStringLiteral(ZELTOR_SOURCE_DIR "/data/templates/empty.vmf"),
                dir.filePath(QStringLiteral("templates/empty.vmf")));
    QDir(dir.path()).mkpath(QStringLiteral("settings"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The folder is filled before the form is constructed on it.
    QFile(dir.filePath(QStringLiteral("settings/comport.set"))).open(QIODevice::WriteOnly);

    QByteArray file;
    // 47 characters plus CR LF make 49 bytes per line.
    file.reserve(qsizetype(lines) * 49);
    for (int i = 0; i < lines; ++i) {
        // 47 characters per line, each line different.
        file += QStringLiteral("0x%1 8 0x02 0x10 0x03 0x00 0x00 0x00 note").arg(i, 8, 16, QLatin1Char('0')).toLatin1();
        file += "\r\n";
    }
    const QString input = dir.filePath(QStringLiteral("input.mml"));
    {
        // The inner scope closes the file, which flushes it before the first load reads it.
        QFile f(input);
        f.open(QIODevice::WriteOnly);
        f.write(file);
    }

    // Declared before the form, which holds a pointer to it, so that it is destroyed after the
    // form.
    BenchDialogs dialogs;
    TForm1 form(dir.path() + QLatin1Char('/'), &dialogs);
    form.show();
    app.processEvents();

    std::printf("%d lines of 47 characters, %lld bytes\n", lines, static_cast<long long>(file.size()));
    const struct
    {
        const char* name;
        QAction* load;
        QAction* save;
    } lists[] = {{"ID list", control<QAction>(form, "loadids"), control<QAction>(form, "saveids")},
                 {"filter list", control<QAction>(form, "loadfilters"), control<QAction>(form, "savefilters")},
                 {"message list", control<QAction>(form, "loadfromfile"), control<QAction>(form, "savelist")},
                 {"run list", control<QAction>(form, "loadfromfile1"), control<QAction>(form, "savelist1")}};
    int status = 0;
    for (const auto& list : lists) {
        QElapsedTimer timer;
        // filePath must be set before each trigger: the input for the load, then the output for
        // the save.
        dialogs.filePath = input;
        timer.start();
        list.load->trigger();
        app.processEvents();  // the list painted with its new rows
        const qint64 loadMs = timer.elapsed();

        const QString output = dir.filePath(QStringLiteral("output.mml"));
        dialogs.filePath = output;
        timer.restart();
        list.save->trigger();
        const qint64 saveMs = timer.elapsed();

        // Compared byte for byte outside the timing, so line ends, order and case must all
        // survive. It has to happen before the next list saves to the same output path.
        const bool same = readAll(output) == file;
        std::printf("%-12s load %5lld ms, save %5lld ms%s\n", list.name, static_cast<long long>(loadMs),
                    static_cast<long long>(saveMs), same ? "" : "  (saved file differs!)");
        // The counters are not reset between lists, so one error or message makes the exit status
        // 1. The loop still goes on, so every list gets its figures.
        if (!same || dialogs.errors > 0 || dialogs.messages > 0)
            status = 1;
    }
    return status;
}
