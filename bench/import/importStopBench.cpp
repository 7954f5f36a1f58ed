// How soon Stop ends an import of a large drawing: the time from cancelImport to importFinished,
// on the GUI thread, with the cancel given after a few delays into the reading. Drawings: 5,000
// loose circles (5,000 parts), a plate with 160,000 round holes (one part) and a spline of very
// high degree.
//
//   importStopBench [--delays ms,ms,...] [--drawing circles|plate|spline|rings|all] [--file drawing.dxf]
//
// "rings" is 5,000 concentric circles 0.1 mm apart (one part, the rest traced again); --file
// stops the import of a drawing of one's own instead.
#include "importLimitDrawings.h"
#include "partImportController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

using namespace ImportLimitDrawings;

QByteArray looseCircles()
{
    QByteArray out;
    for (int i = 0; i < 5000; ++i)
        out += circle((i % 100) * 12.0, (i / 100) * 12.0, 5.0);
    return drawing(out);
}

QByteArray concentricRings()
{
    QByteArray out;
    for (int i = 1; i <= 5000; ++i)
        out += circle(0.0, 0.0, 0.1 * i);
    return drawing(out);
}

struct Stopped {
    qint64 readMs = -1;   // Until the cancel, or the whole import when it ended first.
    qint64 answerMs = -1; // From the cancel to importFinished; -1 when it ended first.
};

Stopped importAndStop(const QString &path, int delayMs)
{
    PartImportController library;
    QEventLoop loop;
    QElapsedTimer clock;
    Stopped out;
    qint64 cancelledAt = -1;
    QObject::connect(&library, &PartImportController::importFinished, &loop, [&] {
        if (cancelledAt >= 0)
            out.answerMs = clock.elapsed() - cancelledAt;
        else
            out.readMs = clock.elapsed();
        loop.quit();
    });
    QTimer::singleShot(delayMs, &loop, [&] {
        if (!library.importing())
            return;
        cancelledAt = clock.elapsed();
        out.readMs = cancelledAt;
        library.cancelImport();
    });
    clock.start();
    library.importFiles(QVariantList{QUrl::fromLocalFile(path)});
    loop.exec();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QList<int> delays{200, 1000, 3000};
    QString which = QStringLiteral("all");
    QString ownFile;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--delays")) {
            delays.clear();
            for (const QString &d : args[i + 1].split(QLatin1Char(',')))
                delays.append(d.toInt());
        } else if (args[i] == QLatin1String("--drawing")) {
            which = args[i + 1];
        } else if (args[i] == QLatin1String("--file")) {
            ownFile = args[i + 1];
        }
    }
    QTemporaryDir folder;
    const struct {
        const char *name;
        QByteArray (*make)();
    } drawings[] = {
        {"circles", looseCircles},
        {"plate", [] { return perforatedPlate(400, 400); }},
        {"spline", [] { return highDegreeSpline(2000); }},
        {"rings", concentricRings},
    };
    if (!ownFile.isEmpty()) {
        for (int delay : delays) {
            const Stopped s = importAndStop(ownFile, delay);
            std::printf("file     stop after %5d ms: %s %lld ms\n", delay,
                        s.answerMs < 0 ? "import ended first, after" : "finished after the stop",
                        static_cast<long long>(s.answerMs < 0 ? s.readMs : s.answerMs));
        }
        return 0;
    }
    for (const auto &d : drawings) {
        if (which != QLatin1String("all") && which != QLatin1String(d.name))
            continue;
        const QString path = folder.filePath(QString::fromLatin1(d.name) + QStringLiteral(".dxf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(d.make()) < 0)
            return 1;
        file.close();
        for (int delay : delays) {
            const Stopped s = importAndStop(path, delay);
            if (s.answerMs < 0)
                std::printf("%-8s stop after %5d ms: import ended first, after %lld ms\n", d.name, delay,
                            static_cast<long long>(s.readMs));
            else
                std::printf("%-8s stop after %5d ms: finished %lld ms after the stop\n", d.name, delay,
                            static_cast<long long>(s.answerMs));
            std::fflush(stdout);
        }
    }
    return 0;
}
