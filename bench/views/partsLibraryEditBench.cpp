// The cost of one edit with a large drawing in the parts library, in a Qt Quick window over the
// real importer and nesting controller: the Parts Library page or the Nesting page open, and a
// drawing of 5,000 circles (5,000 parts) or a plate with 5,000 round holes (one part) in the
// library. Each edit is timed from the call to the first frame drawn after it: the import of
// the drawing itself (read on the GUI thread here; in the window only the adding of its rows
// is), a part's quantity, and the machine quantity. Prints the median of a few repeats in milliseconds and
// the peak resident memory.
//   partsLibraryEditBench [--repeats N] [--page parts|nest|both] [--drawing circles|plate|both]
#include "nestingController.h"
#include "partImportController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "benchFigures.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using BenchFigures::median;
using BenchFigures::peakMegabytes;

namespace {

const char *const kWindow = R"(
import QtQuick
import "qrc:/pages"
Window {
    width: 1280
    height: 800
    visible: true
    property string page: "parts"
    Loader {
        anchors.fill: parent
        sourceComponent: parent.page === "nest" ? nestPage : partsPage
    }
    Component { id: partsPage; PartsLibraryPage {} }
    Component { id: nestPage; NestingPage {} }
}
)";

QByteArray number(double v) { return QByteArray::number(v, 'g', 12); }

QByteArray circle(double x, double y, double r)
{
    return "0\nCIRCLE\n8\n0\n10\n" + number(x) + "\n20\n" + number(y) + "\n40\n" + number(r) + "\n";
}

QByteArray drawing(const QByteArray &entities)
{
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// 100 × 50 circles of 10 mm on a 12 mm pitch, each a part of its own.
QByteArray looseCircles()
{
    QByteArray e;
    for (int i = 0; i < 5000; ++i)
        e += circle((i % 100) * 12.0, (i / 100) * 12.0, 5.0);
    return drawing(e);
}

// 1,210 × 610 mm with 100 × 50 holes of 8 mm on a 12 mm pitch.
QByteArray perforatedPlate()
{
    QByteArray e = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n1210\n20\n0\n10\n1210\n20\n610\n"
                   "10\n0\n20\n610\n";
    for (int i = 0; i < 5000; ++i)
        e += circle(10 + (i % 100) * 12.0, 10 + (i / 100) * 12.0, 4.0);
    return drawing(e);
}

// Milliseconds from `edit` to the first frame drawn after it.
double timeToFrame(QQuickWindow *window, const std::function<void()> &edit)
{
    int frames = 0;
    const QMetaObject::Connection c =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
    QElapsedTimer timer;
    timer.start();
    edit();
    window->requestUpdate();
    if (!BenchFigures::waitUntil([&] { return frames > 0; }, 10 * 60 * 1000))
        qFatal("no frame was drawn after the edit");
    QObject::disconnect(c);
    return timer.nsecsElapsed() / 1e6;
}

void settle(QQuickWindow *window)
{
    for (int i = 0; i < 3; ++i)
        timeToFrame(window, [] {});
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList args = app.arguments();
    const int repeats = BenchFigures::countOption(args, QStringLiteral("--repeats"), 3);
    const auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const QString pageOption = option(QStringLiteral("--page"), QStringLiteral("both"));
    const QString drawingOption = option(QStringLiteral("--drawing"), QStringLiteral("both"));

    QTemporaryDir home;
    qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("settings"));

    struct Drawing {
        const char *name;
        QByteArray text;
    };
    std::vector<Drawing> drawings;
    if (drawingOption != QLatin1String("plate"))
        drawings.push_back({"circles", looseCircles()});
    if (drawingOption != QLatin1String("circles"))
        drawings.push_back({"plate", perforatedPlate()});
    QStringList pages;
    if (pageOption != QLatin1String("nest"))
        pages << QStringLiteral("parts");
    if (pageOption != QLatin1String("parts"))
        pages << QStringLiteral("nest");

    std::printf("drawing  page   rows  import ms  quantity edit ms  machine quantity edit ms\n");
    for (const Drawing &d : drawings) {
        const QString path = home.filePath(QString::fromLatin1(d.name) + QStringLiteral(".dxf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(d.text) != d.text.size())
            qFatal("could not write the drawing");
        file.close();
        for (const QString &page : pages) {
            PartImportController importer;
            NestingController controller;
            QQmlEngine engine;
            engine.rootContext()->setContextProperty(QStringLiteral("partImporter"), &importer);
            engine.rootContext()->setContextProperty(QStringLiteral("nester"), &controller);
            QQmlComponent component(&engine);
            component.setData(kWindow, QUrl(QStringLiteral("qrc:/bench/window.qml")));
            std::unique_ptr<QObject> root(component.create());
            auto *window = qobject_cast<QQuickWindow *>(root.get());
            if (!window)
                qFatal("%s", qPrintable(component.errorString()));
            window->setProperty("page", page);
            settle(window);

            controller.setPartImportController(&importer);
            const double added = timeToFrame(window, [&] {
                importer.importFile(path);
                controller.adoptImportedParts();
            });
            settle(window);

            std::vector<double> qty, machine;
            for (int r = 0; r < repeats; ++r) {
                qty.push_back(timeToFrame(window, [&] { importer.setQuantity(0, 2 + r); }));
                machine.push_back(timeToFrame(window, [&] { importer.setMachineQuantity(2 + r); }));
            }
            std::printf("%-8s %-5s %5d  %9.1f  %16.1f  %24.1f\n", d.name, qPrintable(page),
                        importer.count(), added, median(qty), median(machine));
            std::fflush(stdout);
        }
    }
    std::printf("peak memory: %.0f MB\n", peakMegabytes());
    return 0;
}
