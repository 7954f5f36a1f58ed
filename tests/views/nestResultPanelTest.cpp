// The result panel over the real nesting controller, whose run is driven by a stand-in worker:
// the panel's title follows the controller's own order of flags through a run, and the run is
// reported settled exactly once, and again after an optimise run.
#include "nestingControllerFixture.h"
#include "standInRun.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>

namespace {

const char *const kPanel = R"(
import QtQuick
import "qrc:/widgets"
NestResultPanel {
    width: 900
    height: 700
}
)";

class ResultPanelRunTest : public WithStandInRun<NestingControllerTest>
{
public:
    using NestingControllerTest::controller;

    void SetUp() override
    {
        NestingControllerTest::SetUp();
        installStandInWorker();
        controller->seedDemoParts();
        controller->setSheetEnabled(0, true);
        // Once per process, before the first engine loads the controls.
        static const bool styled = (QQuickStyle::setStyle(QStringLiteral("Basic")), true);
        Q_UNUSED(styled);
        engine = std::make_unique<QQmlEngine>();
        engine->rootContext()->setContextProperty(QStringLiteral("nester"), controller.get());
    }

    void TearDown() override
    {
        panel.reset();
        engine.reset();
        NestingControllerTest::TearDown();
    }

    void createPanel()
    {
        QQmlComponent component(engine.get());
        component.setData(kPanel, QUrl(QStringLiteral("qrc:/probe/panel.qml")));
        panel.reset(component.create());
        ASSERT_TRUE(panel) << component.errorString().toStdString();
        settles = std::make_unique<QSignalSpy>(panel.get(), SIGNAL(runSettled()));
    }

    QString text(const char *name) const
    {
        QObject *item = panel->findChild<QObject *>(QLatin1String(name));
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    QString title() const { return text("title"); }

    static QList<SheetNestResult> sheets(int count)
    {
        QList<SheetNestResult> list;
        for (int i = 0; i < count; ++i)
            list.append(looseSheet(QStringLiteral("Sheet 1"), 3000, 1500,
                                   {placedSquare("a", 2 * i, 10 + 40 * i, 10),
                                    placedSquare("b", 2 * i + 1, 10 + 40 * i, 60)}));
        return list;
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> panel;
    std::unique_ptr<QSignalSpy> settles;
};

} // namespace

TEST_F(ResultPanelRunTest, aRunGoesFromLiveSheetsThroughOptimisingToCompleteAndSettlesOnce)
{
    createPanel();
    EXPECT_EQ(title(), "No result yet");
    startRun();
    EXPECT_EQ(title(), "Nesting…");
    emit worker->progress(3, 2, 40);
    EXPECT_EQ(text("detail"), "Placed 2 of 40 parts");

    emit worker->liveResult(sheets(1));
    emit worker->liveResult(sheets(2));
    EXPECT_EQ(title(), "Nesting…");
    EXPECT_EQ(panel->property("sheetCount").toInt(), 2);
    EXPECT_TRUE(panel->findChild<QObject *>("chips")->property("visible").toBool());

    emit worker->preliminaryResult(sheets(2), 40, 4);
    EXPECT_EQ(title(), "Optimising…");
    EXPECT_EQ(text("noteText"), controller->consolidationStatus());
    EXPECT_EQ(settles->count(), 0);

    emit worker->finished(sheets(1), 40, 2);
    EXPECT_EQ(title(), "Nest complete");
    EXPECT_EQ(text("detail"), controller->resultSummary());
    EXPECT_EQ(settles->count(), 1);
    waitForThreadEnd();
    EXPECT_EQ(settles->count(), 1) << "the thread's end settles nothing more";
    EXPECT_EQ(panel->property("currentSheet").toInt(), 0) << "the result shrank to one sheet";

    // An optimise run from the finished nest settles again when it ends.
    controller->optimizeNest();
    ASSERT_TRUE(worker);
    EXPECT_EQ(title(), "Optimising…");
    EXPECT_EQ(settles->count(), 1);
    emit worker->finished(sheets(1), 40, 2);
    waitForThreadEnd();
    EXPECT_EQ(title(), "Nest complete");
    EXPECT_EQ(settles->count(), 2);
}

TEST_F(ResultPanelRunTest, aStopBeforeAnySheetLeavesNoResultAndNeverSettles)
{
    createPanel();
    startRun();
    controller->cancel();
    EXPECT_EQ(title(), "Stopping…");
    emit worker->finished({}, 40, 0);
    waitForThreadEnd();
    EXPECT_EQ(title(), "No result yet");
    EXPECT_EQ(text("detail"), "Press Start to nest the selected parts.");
    EXPECT_EQ(settles->count(), 0);
}

// Regression: the layout a Stop during placement kept was titled "Nest complete" beside the
// summary "Nest cancelled.".
TEST_F(ResultPanelRunTest, theLayoutAStopDuringPlacementKeptIsNotCalledComplete)
{
    createPanel();
    startRun();
    emit worker->liveResult(sheets(1));
    controller->cancel();
    EXPECT_EQ(title(), "Stopping…");
    emit worker->finished({}, 40, 0);
    waitForThreadEnd();
    EXPECT_EQ(panel->property("sheetCount").toInt(), 1);
    EXPECT_EQ(text("detail"), "Nest cancelled.");
    EXPECT_EQ(title(), "Partial nest");

    // The next run that ends normally is complete again.
    startRun();
    EXPECT_EQ(title(), "Nesting…");
    emit worker->finished(sheets(1), 40, 2);
    waitForThreadEnd();
    EXPECT_EQ(title(), "Nest complete");

    // A fill run stopped on that nest leaves the finished layout shown, still complete.
    NestingPartEntry tab;
    tab.name = QStringLiteral("Tab");
    tab.qty = 2;
    tab.valid = true;
    tab.polygons = {QPolygonF(QRectF(0, 0, 20, 20))};
    tab.bounds = QRectF(0, 0, 20, 20);
    controller->appendFillerEntries({tab});
    controller->runFillFreeSpace();
    ASSERT_TRUE(worker);
    controller->cancel();
    emit worker->finished({}, 2, 0);
    waitForThreadEnd();
    EXPECT_EQ(panel->property("sheetCount").toInt(), 1);
    EXPECT_EQ(title(), "Nest complete");
}

// Opening the page over a finished nest reports it settled once, as the panel comes up.
TEST_F(ResultPanelRunTest, aPanelCreatedOverASettledResultReportsItOnce)
{
    startRun();
    emit worker->finished(sheets(2), 40, 4);
    waitForThreadEnd();
    QQmlComponent component(engine.get());
    component.setData(QByteArray(kPanel).replace("height: 700", "height: 700\n"
                                                 "property int settles: 0\n"
                                                 "onRunSettled: settles += 1"),
                      QUrl(QStringLiteral("qrc:/probe/panel.qml")));
    panel.reset(component.create());
    ASSERT_TRUE(panel) << component.errorString().toStdString();
    EXPECT_EQ(panel->property("settles").toInt(), 1);
    EXPECT_EQ(title(), "Nest complete");
}
