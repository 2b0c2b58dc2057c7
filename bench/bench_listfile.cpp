// Prints how long loading and saving a 1,000,000-line list file takes.
// Usage: bench_listfile [folder for the temporary file]

#include "listfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Lines = 1000000;

    QStringList lines;
    lines.reserve(Lines);
    for (int i = 0; i < Lines; ++i) {
        // 47 characters per line, each line different.
        lines.append(QStringLiteral("0x%1 8 0x02 0x10 0x03 0x00 0x00 0x00 note").arg(i, 8, 16, QLatin1Char('0')));
    }
    // The summary prints 47 as fixed text, so a change to the format above has to stop here
    // instead of giving a false label.
    if (lines.first().size() != 47) {
        std::fprintf(stderr, "line length is %d, not 47\n", int(lines.first().size()));
        return 1;
    }

    // QTemporaryDir replaces the XXXXXX with a unique ending and removes the folder when dir is
    // destroyed, on the early returns too.
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/bench_listfile-XXXXXX"
                               : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath("bench.ids");

    QElapsedTimer timer;
    timer.start();
    saveListFile(path, lines, TextEncoding::Plain);
    const qint64 saveMs = timer.elapsed();

    timer.restart();
    // This reads the file written a moment ago, so the system may serve it from its cache and not
    // from the disk.
    const ListFileData loaded = loadListFile(path);
    const qint64 loadMs = timer.elapsed();

    // Checked after both times are taken. If a line is lost, added or changed, no times are
    // printed and the exit status is 1.
    if (loaded.lines != lines) {
        std::fprintf(stderr, "round trip differs\n");
        return 1;
    }
    std::printf("%d lines of 47 characters, %lld bytes\n", Lines,
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("save: %lld ms\n", static_cast<long long>(saveMs));
    std::printf("load: %lld ms\n", static_cast<long long>(loadMs));
    return 0;
}
