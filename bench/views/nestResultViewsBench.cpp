// The result views under load, in a Qt Quick window: 5,000 parts (the mixed laser parts, holes
// included) on ten 3000 x 1500 mm sheets, published through a stand-in run of the real
// controller. Prints, for
//   (a) one read of `nester.resultSheets` into QML (and the controller's own list build),
//   (b) one repaint of the densest sheet at fit and at zoom 12 with part labels,
//   (c) ten thumbnails after one result change: a new layout, and a change that leaves the
//       geometry as it was,
//   (d) the sheets published one by one with ten thumbnails open: paints and time per step,
// the median of a few repeats in milliseconds, and the peak resident memory.
//   nestResultViewsBench [--repeats N]
#include "mixedParts.h"
#include "nestingController.h"
#include "nestingWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTransform>

#include "benchFigures.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using BenchFigures::median;
using BenchFigures::peakMegabytes;

namespace {

// `shared` stays undefined until handOver is switched on, so until then no canvas is given a list
// by the window. Each canvas counts its painted signals in `paints`; the C++ side polls these
// counters to learn that a view has finished, because a property change or signal only requests a
// paint.
const char *const kWindow = R"(
import QtQuick
import "qrc:/widgets"
Window {
    id: win
    width: 1700
    height: 1000
    visible: true
    // Hand-over mode: the window reads the list once per change and gives it to every canvas.
    property bool handOver: false
    property var shared: undefined
    onHandOverChanged: shared = handOver ? nester.resultSheets : undefined
    Connections {
        target: nester
        function onResultChanged() { if (win.handOver) win.shared = nester.resultSheets }
    }
    property alias large: large
    property alias thumbs: thumbs
    // The list as a canvas takes it: read once, then every ring of every part walked.
    function readOnce() {
        const sheets = nester.resultSheets
        let n = 0
        for (let s = 0; s < sheets.length; ++s) {
            const groups = sheets[s].groups
            for (let g = 0; g < groups.length; ++g) {
                n += groups[g].contour.length
                const holes = groups[g].holes
                for (let h = 0; h < holes.length; ++h)
                    n += holes[h].length
            }
        }
        return sheets.length
    }
    function thumb(i) { return thumbs.itemAt(i) }
    NestResultCanvas {
        id: large
        x: 0; y: 0; width: 1400; height: 720
        zoomable: true
        pageable: true
        showPartIds: true
        sheets: win.shared
        property int paints: 0
        onPainted: paints += 1
    }
    Repeater {
        id: thumbs
        model: 10
        NestResultCanvas {
            required property int index
            x: 10 + (index % 5) * 160; y: 740 + Math.floor(index / 5) * 100
            width: 150; height: 84
            compact: true
            sheetIndex: index
            sheets: win.shared
            property int paints: 0
            onPainted: paints += 1
        }
    }
}
)";

constexpr int kSheets = 10;
// Has to equal the 25 x 20 cells of the grid in layout(); more parts would run off the bottom of
// the sheet.
constexpr int kPartsPerSheet = 500;

// Ten sheets of 500 parts each, every part scaled into a 120 x 75 mm cell of a 25 x 20 grid.
// `shift` moves every part, so that a second result has other geometry.
QList<SheetNestResult> layout(const QList<PolygonNesting::PolygonGroup> &parts, double shift)
{
    // `parts` must hold at least kSheets * kPartsPerSheet entries, each with a contour of non-zero
    // width and height, since the box is divided by below.
    QList<SheetNestResult> sheets;
    for (int s = 0; s < kSheets; ++s) {
        SheetNestResult sheet;
        sheet.name = QStringLiteral("Sheet 1 (#%1)").arg(s + 1);
        sheet.width = 3000;
        sheet.height = 1500;
        for (int k = 0; k < kPartsPerSheet; ++k) {
            // Each sheet takes its own run of 500 parts: sheet 3, cell 10 is part 1510.
            const PolygonNesting::PolygonGroup &part = parts[s * kPartsPerSheet + k];
            const QRectF box = part.contour.boundingRect();
            // One factor for both axes keeps the shape. A box of 220 x 68 gives min(0.5, 1.0) =
            // 0.5 and becomes 110 x 34. Small parts are enlarged by the same rule, and every part
            // stays at least 10 mm narrower and 7 mm lower than its cell.
            const double scale = std::min(110.0 / box.width(), 68.0 / box.height());
            // The last cell, k = 499, is column 24, row 19, at x 2885 and y 1430. A full-size part
            // there ends at 2995 by 1498, and a shift of 2 takes it to 2997, still on the sheet.
            // Only x is shifted.
            const double x = 5 + (k % 25) * 120 + shift, y = 5 + (k / 25) * 75;
            // QTransform applies the last call first: the box corner moves to the origin, the part
            // is scaled there, and then it moves to its cell. In another order the scale would
            // also act on the cell position.
            QTransform t;
            t.translate(x, y);
            t.scale(scale, scale);
            t.translate(-box.left(), -box.top());
            PlacedGroup group;
            group.name = part.name;
            // Carried through from the source part, so a placed group can be traced back to it.
            // Holes go through the same transform as the contour and so stay in register with it.
            group.sourceItemId = part.id;
            group.contour = t.map(part.contour);
            for (const QPolygonF &hole : part.holes)
                group.holes.append(t.map(hole));
            sheet.groups.append(group);
        }
        rebuildFlatLists(sheet);
        sheets.append(sheet);
    }
    return sheets;
}

// How long the benchmark waits for a view to paint: 60 s.
constexpr qint64 kPaintWaitMs = 60000;

// Reads the QML counter by name; an object without a `paints` property would read as 0.
int paints(QObject *item)
{
    return item->property("paints").toInt();
}

// A nest run split in two, so that live results can be sent between start() and finish(), and
// repeatable on the same controller. The starter installed in the constructor captures `this`, so
// the object must stay in place for as long as the controller may start runs.
class StandInRun
{
public:
    explicit StandInRun(NestingController &controller) : m_controller(controller)
    {
        controller.setWorkerStarter([this](QThread &t, NestingWorker &w) {
            // Cut before the thread starts, so that no nesting is computed: the thread starts, but
            // the worker's run() is not called by it. What reaches the controller is what the
            // benchmark emits in the worker's name.
            QObject::disconnect(&t, &QThread::started, &w, &NestingWorker::run);
            thread = &t;
            worker = &w;
            t.start();
        });
    }

    void start()
    {
        m_controller.runNest();
        // Checked straight after runNest(), so the starter has to be called from within it.
        // Without a worker there would be nothing to emit from.
        if (!worker)
            qFatal("the stand-in nest run did not start");
    }

    // Reports all 5000 parts as requested and placed, then processes events until the QThread
    // object is destroyed, which clears the pointer. Returning earlier could let the next start()
    // meet a run that is still winding down. Needs a preceding start().
    void finish(const QList<SheetNestResult> &sheets)
    {
        emit worker->finished(sheets, kSheets * kPartsPerSheet, kSheets * kPartsPerSheet);
        while (thread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // QPointers turn null when their objects are destroyed. finish() uses this as its end
    // condition, and neither has to be reset by hand between runs.
    QPointer<QThread> thread;
    QPointer<NestingWorker> worker;

private:
    NestingController &m_controller;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const int repeats = BenchFigures::countOption(app.arguments(), QStringLiteral("--repeats"), 5);

    // Outlives the controller and the engine, as both are declared later; the directory is removed
    // at the very end.
    QTemporaryDir home;
    qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // Both formats are redirected before the controller is made, because setPath does not affect
    // QSettings objects that already exist. Settings changed below, such as the remnant size, are
    // thus kept apart from the user's own where the platform honours the path.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("settings"));

    NestingController controller;
    controller.seedDemoParts();
    controller.setSheetEnabled(0, true);
    const QList<PolygonNesting::PolygonGroup> parts = MixedParts::parts(kSheets * kPartsPerSheet, 4);
    const QList<SheetNestResult> first = layout(parts, 0.0);
    // Same parts and sheets with every x 2 mm further right, so going from one result to the other
    // changes the geometry and nothing else.
    const QList<SheetNestResult> second = layout(parts, 2.0);
    qsizetype points = 0;
    for (const SheetNestResult &sheet : first) {
        for (const PlacedGroup &g : sheet.groups) {
            points += g.contour.size();
            for (const QPolygonF &h : g.holes)
                points += h.size();
        }
    }
    std::printf("result: %d sheets, %d parts, %lld points\n", kSheets, kSheets * kPartsPerSheet,
                static_cast<long long>(points));

    QQmlEngine engine;
    // Set before create(), as the window's bindings and its Connections look up `nester` then.
    engine.rootContext()->setContextProperty(QStringLiteral("nester"), &controller);
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl(QStringLiteral("qrc:/bench/window.qml")));
    std::unique_ptr<QObject> window(component.create());
    if (!window)
        qFatal("%s", qPrintable(component.errorString()));
    auto *large = window->property("large").value<QObject *>();
    std::vector<QObject *> thumbs;
    for (int i = 0; i < kSheets; ++i) {
        QVariant item;
        // The delegates belong to the Repeater and are fetched one by one through the window's
        // thumb() function. Arguments and results of untyped QML functions travel as QVariant.
        QMetaObject::invokeMethod(window.get(), "thumb", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, i));
        thumbs.push_back(item.value<QObject *>());
    }
    // One total over the ten thumbnails; the waits and the paint counts below work with
    // differences of it.
    const auto allThumbPaints = [&] {
        int sum = 0;
        for (QObject *t : thumbs)
            sum += paints(t);
        return sum;
    };

    // Serves parts (d) and (c) on the shown controller; part (a) makes a second one for its own
    // bare controller.
    StandInRun run(controller);

    // (d) The sheets one by one, as a running nest publishes them.
    // The window's first frames before anything is measured.
    QElapsedTimer settle;
    settle.start();
    // Keeps processing events for half a second, so that the first paints are over before the
    // counters are read.
    BenchFigures::waitUntil([&] { return settle.elapsed() > 500; }, kPaintWaitMs);
    run.start();
    std::printf("\n(d) sheets published one by one, ten thumbnails and the large view open\n");
    std::printf("  step  ms      thumbnail paints  large-view paints\n");
    for (int k = 1; k <= kSheets; ++k) {
        const int thumbsBefore = allThumbPaints(), largeBefore = paints(large);
        // Thumbnail k - 1 shows the sheet that this step adds, so its next paint marks the step as
        // visible. At k = 3 the list holds sheets 0 to 2 and the wait is on thumbnail 2.
        const int newestBefore = paints(thumbs[k - 1]);
        QElapsedTimer timer;
        timer.start();
        // Emitted before finish(), while the worker still exists. The counters are read before
        // this line, so a paint that follows at once is counted too.
        emit run.worker->liveResult(first.mid(0, k));
        BenchFigures::waitUntil([&] { return paints(thumbs[k - 1]) > newestBefore; }, kPaintWaitMs);
        // Let any paint that should not happen show up.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The timer is read here, so the milliseconds include the extra event passes above as well
        // as the wait for the newest thumbnail.
        std::printf("  %4d  %6.1f  %16d  %17d\n", k, timer.nsecsElapsed() / 1e6,
                    allThumbPaints() - thumbsBefore, paints(large) - largeBefore);
    }
    // Ends the run that the live results belonged to, with the same layout, so parts (a) and (b)
    // work on a finished result.
    run.finish(first);
    BenchFigures::waitUntil([&] { return allThumbPaints() >= kSheets; }, kPaintWaitMs);

    // (a) One read of the list into QML, and the controller's list alone.
    std::vector<double> readQml, readCpp;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        // The QML read goes first and nothing changes the result before the C++ call, so the
        // second figure is that of a list which has just been asked for.
        QVariant n;
        QMetaObject::invokeMethod(window.get(), "readOnce", Q_RETURN_ARG(QVariant, n));
        readQml.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const QVariantList list = controller.resultSheets();
        readCpp.push_back(timer.nsecsElapsed() / 1e6);
        // Both sides must report ten sheets; otherwise an empty or partial list would pass as a
        // fast read.
        if (list.size() != kSheets || n.toInt() != kSheets)
            qFatal("unexpected result size");
    }
    // The controller's build of the list after a change, with no view listening.
    std::vector<double> build;
    {
        // This controller is not in any QML context, so no canvas reacts to its signals and the
        // figure is free of view work.
        NestingController bare;
        bare.seedDemoParts();
        bare.setSheetEnabled(0, true);
        StandInRun bareRun(bare);
        bareRun.start();
        bareRun.finish(first);
        for (int r = 0; r < repeats; ++r) {
            // A different value each time, 300, 301 and so on, so each timed read follows a
            // change. The setter runs before the timer starts; only the resultSheets() call is
            // measured.
            bare.setMinReusableRemnant(300 + r);
            QElapsedTimer timer;
            timer.start();
            const QVariantList list = bare.resultSheets();
            build.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("\n(a) one read of resultSheets into QML, every ring walked: %.1f ms; the "
                "controller's cached list: %.1f ms; its rebuild after a change: %.1f ms\n",
                median(readQml), median(readCpp), median(build));

    // (b) The densest sheet in the large view: fit and zoom 12, labels on.
    int densest = 0;
    // Density is the number of contour and hole points, not of parts, as each sheet has 500 of
    // those. The comparison is strict, so the first of equally dense sheets is taken.
    qsizetype most = 0;
    for (int s = 0; s < kSheets; ++s) {
        qsizetype count = 0;
        for (const PlacedGroup &g : first[s].groups) {
            count += g.contour.size();
            for (const QPolygonF &h : g.holes)
                count += h.size();
        }
        if (count > most) {
            most = count;
            densest = s;
        }
    }
    large->setProperty("sheetIndex", densest);
    BenchFigures::waitUntil([&] { return paints(large) > 0; }, kPaintWaitMs);
    // Calls a function of the large canvas and times it until its paint counter rises. An invalid
    // QVariant stands for a call without argument. The counter is read before the call, so a paint
    // made during the call also ends the wait.
    const auto timeRepaint = [&](const char *method, const QVariant &arg) {
        std::vector<double> times;
        for (int r = 0; r < repeats; ++r) {
            const int before = paints(large);
            QElapsedTimer timer;
            timer.start();
            if (arg.isValid())
                QMetaObject::invokeMethod(large, method, Q_ARG(QVariant, arg));
            else
                QMetaObject::invokeMethod(large, method);
            BenchFigures::waitUntil([&] { return paints(large) > before; }, kPaintWaitMs);
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        return median(times);
    };
    const double atFit = timeRepaint("resetView", QVariant());
    large->setProperty("zoomFactor", 12.0);
    BenchFigures::waitUntil([&] { return true; }, kPaintWaitMs);
    const double atTwelve = timeRepaint("fit", QVariant());
    large->setProperty("zoomFactor", 11.0);
    // The one case with an argument; the factor is about 0.87, so each repeat asks for one step
    // outwards.
    const double zoomStep = timeRepaint("zoomBy", QVariant(1.0 / 1.15));
    std::printf("\n(b) repaint of the densest sheet (%lld points), labels on: at fit %.1f ms, at "
                "zoom 12 %.1f ms, one zoom step %.1f ms (request to painted)\n",
                static_cast<long long>(most), atFit, atTwelve, zoomStep);

    // (c) Ten thumbnails after one result change, each canvas reading the list itself, then
    // with the window handing its one copy to all of them.
    for (const bool handOver : {false, true}) {
        // The first pass sets the value the window already has, so no change handler runs and
        // `shared` stays undefined. In the second pass the handler fills `shared`, and from then
        // on the window reads the list again at each result change.
        window->setProperty("handOver", handOver);
        BenchFigures::waitUntil([&] { return true; }, kPaintWaitMs);
        std::vector<double> newLayout, sameLayout;
        for (int r = 0; r < repeats; ++r) {
            // The run is started before the counter and the timer, so the figure covers the
            // delivery of the result and the paints that follow, not the start-up. It does include
            // finish()'s wait for the thread to go.
            run.start();
            const int before = allThumbPaints();
            QElapsedTimer timer;
            timer.start();
            // The two layouts alternate within a pass, so the geometry differs from one repeat to
            // the next; canvases may skip painting when it stays the same.
            run.finish(r % 2 == 0 ? second : first);
            // Ten more thumbnail paints than before the delivery, one for each thumbnail, end the
            // wait.
            BenchFigures::waitUntil([&] { return allThumbPaints() >= before + kSheets; },
                                    kPaintWaitMs);
            newLayout.push_back(timer.nsecsElapsed() / 1e6);

            // There is no paint to wait for here, so the total is noted first and compared after
            // five short event passes. If it has moved, the note below gives the number of
            // thumbnail repaints.
            const int settled = allThumbPaints();
            timer.restart();
            controller.setMinReusableRemnant(200 + r + 1);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            sameLayout.push_back(timer.nsecsElapsed() / 1e6);
            if (allThumbPaints() != settled)
                std::printf("  note: a change without new geometry repainted %d thumbnails\n",
                            allThumbPaints() - settled);
        }
        std::printf("\n(c) ten thumbnails and the large view after one result change, %s: new "
                    "layout %.1f ms to all painted; same geometry (a remnant setting) %.1f ms, "
                    "no paint\n", handOver ? "the host's one copy handed to every canvas"
                                            : "every canvas reading the list",
                    median(newLayout), median(sameLayout));
    }

    // Read last, so it is the peak over all four parts, with both layouts and the second
    // controller included.
    std::printf("\npeak resident memory: %.0f MB\n", peakMegabytes());
    return 0;
}
