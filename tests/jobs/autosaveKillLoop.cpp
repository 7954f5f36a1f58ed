// A program for the autosave crash test: it opens a large job in the data folder its
// environment names and autosaves it over and over, until it is killed. It prints "ready"
// once the job exists and "saved N" after each completed write.
#include "nestingController.h"
#include "partImportController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPolygonF>
#include <QtMath>

#include <cstdio>

namespace {

// A part with a 240-point round outline and a square hole, named by its row.
QVariantMap roundPart(int row)
{
    QVariantList contour;
    for (int i = 0; i < 240; ++i) {
        const double angle = 2.0 * M_PI * i / 240.0;
        contour << 50.0 + 50.0 * std::cos(angle) << 50.0 + 50.0 * std::sin(angle);
    }
    const QVariantList hole{40, 40, 60, 40, 60, 60, 40, 60};
    return {{"name", QStringLiteral("Disc %1").arg(row)},
            {"qty", 2},
            {"checked", true},
            {"valid", true},
            {"polygons", QVariantList{contour, hole}}};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int partCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1500;

    PartImportController library;
    NestingController controller;
    controller.setPartImportController(&library);
    QVariantList parts;
    for (int row = 0; row < partCount; ++row)
        parts.append(roundPart(row));
    library.restoreParts(parts, 1);
    controller.adoptImportedParts();
    if (controller.adoptJobNamed(QStringLiteral("Big job")).isEmpty())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    for (int round = 1;; ++round) {
        controller.setPartMaterial(0, QStringLiteral("M%1").arg(round));
        controller.saveNow();
        while (controller.saveState() == QLatin1String("saving"))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (controller.saveState() != QLatin1String("saved"))
            return 2;
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
}
