// Cost of importing a folder of drawings the way the parts library reads a chosen set of files:
// every DXF and SVG file of the folder through importOneFile, one after the other on the calling
// thread. Prints the rows made and the median wall and thread CPU time of the repeats; the CPU
// time is the figure to compare on a shared machine.
//
//   folderImportBench <folder> [--repeat N]      (default 5 repeats)
//   e.g. a folder of 200 files: samples/makeSamples.py --copies N, several counts into one folder
#include "benchFigures.h"
#include "partImportController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Text outlines need the font database of a GUI application.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: folderImportBench <folder> [--repeat N]\n");
        return 2;
    }
    const QDir folder(args.at(1));
    const QStringList files = folder.entryList({QStringLiteral("*.dxf"), QStringLiteral("*.svg")}, QDir::Files,
                                               QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no drawings in %s\n", qPrintable(folder.path()));
        return 2;
    }
    const int repeats = BenchFigures::countOption(args, QStringLiteral("--repeat"), 5);
    std::vector<double> wall, cpu;
    qsizetype rows = 0, failed = 0;
    for (int r = 0; r < repeats; ++r) {
        rows = failed = 0;
        QElapsedTimer clock;
        const double cpuStart = threadCpuMs();
        clock.start();
        for (const QString &file : files) {
            const FileImportResult result = importOneFile(nullptr, folder.filePath(file));
            rows += result.fileParts.size();
            failed += result.failed ? 1 : 0;
        }
        wall.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::printf("%lld files, %lld rows, %lld failed; median of %d: wall %.1f ms, cpu %.1f ms\n",
                static_cast<long long>(files.size()), static_cast<long long>(rows), static_cast<long long>(failed),
                repeats, BenchFigures::median(wall), BenchFigures::median(cpu));
    return 0;
}
