// The interface store over the real nesting controller and settings store: the default preset
// on sheet row 0, an open saved job left alone (also by a visit of the Nesting page), and the
// weight settings kept across a restart.
#include "jobStoreFixture.h"

#include "appSettings.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

class InterfaceStoreTest : public JobStoreTest
{
protected:
    void SetUp() override
    {
        JobStoreTest::SetUp();
        QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
        QCoreApplication::setApplicationName(QStringLiteral("Orbelant_V1"));
        settings = std::make_unique<AppSettings>();
        start();
    }

    void TearDown() override
    {
        closeEngine();
        controller.reset();
        settings.reset();
    }

    // A QML engine publishing the controller and the settings store as the program does, and
    // the store singleton as it comes up in it.
    QObject *openStore()
    {
        engine = std::make_unique<QQmlEngine>();
        engine->rootContext()->setContextProperty(QStringLiteral("nester"), controller.get());
        engine->rootContext()->setContextProperty(QStringLiteral("appSettings"), settings.get());
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport \"qrc:/theme\"\n"
                          "QtObject { readonly property QtObject store: MockBackend }",
                          QUrl(QStringLiteral("qrc:/interfaceStoreTest.qml")));
        holder.reset(component.create());
        EXPECT_TRUE(holder) << component.errorString().toStdString();
        return holder ? holder->property("store").value<QObject *>() : nullptr;
    }

    // The Nesting page as the router creates it, in the engine of `openStore`.
    std::unique_ptr<QObject> openNestingPage()
    {
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport \"qrc:/pages\"\nNestingPage { width: 1600; height: 900 }",
                          QUrl(QStringLiteral("qrc:/nestingPageVisit.qml")));
        std::unique_ptr<QObject> page(component.create());
        EXPECT_TRUE(page) << component.errorString().toStdString();
        return page;
    }

    void closeEngine()
    {
        page.reset();
        holder.reset();
        engine.reset();
    }

    static QVariant call(QObject *store, const char *function, const QVariant &a = {},
                         const QVariant &b = {})
    {
        QVariant result;
        bool invoked = false;
        if (!a.isValid())
            invoked = QMetaObject::invokeMethod(store, function, Q_RETURN_ARG(QVariant, result));
        else if (!b.isValid())
            invoked = QMetaObject::invokeMethod(store, function, Q_RETURN_ARG(QVariant, result),
                                                Q_ARG(QVariant, a));
        else
            invoked = QMetaObject::invokeMethod(store, function, Q_RETURN_ARG(QVariant, result),
                                                Q_ARG(QVariant, a), Q_ARG(QVariant, b));
        EXPECT_TRUE(invoked) << function;
        return result;
    }

    QVariant engineArg() const { return QVariant::fromValue<QObject *>(controller.get()); }

    // A saved job that is current, written and settled.
    QString openSavedJob()
    {
        controller->addBlankPart();
        const QString id = controller->adoptJobNamed(QStringLiteral("Bracket run"));
        controller->saveNow();
        EXPECT_TRUE(waitForState("saved"));
        return id;
    }

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> holder;
    std::unique_ptr<QObject> page;
};

TEST_F(InterfaceStoreTest, defaultPresetLandsOnSheetRowZeroAndASecondApplyChangesNothing)
{
    openSavedJob();
    QObject *store = openStore();
    ASSERT_TRUE(store);

    EXPECT_TRUE(call(store, "applyDefaultPresetTo", engineArg()).toBool());
    ASSERT_FALSE(controller->stockSheets().isEmpty());
    const StockSheet &sheet = controller->stockSheets().first();
    EXPECT_EQ(sheet.name, QStringLiteral("MS Standard"));
    EXPECT_EQ(sheet.width, 2500.0);
    EXPECT_EQ(sheet.height, 1250.0);
    EXPECT_EQ(sheet.material, QStringLiteral("Mild Steel"));
    EXPECT_EQ(sheet.thickness, 2.0);
    EXPECT_TRUE(sheet.enabled);
    for (qsizetype row = 1; row < controller->stockSheets().size(); ++row)
        EXPECT_FALSE(controller->stockSheets().at(row).enabled) << row;
    EXPECT_EQ(controller->spacing(), 5.0);
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));

    // Every setter sees its value unchanged, so no autosave is armed (that would mark the job
    // dirty at once).
    QSignalSpy saveStates(controller.get(), &NestingController::saveStateChanged);
    QSignalSpy sheets(controller.get(), &NestingController::sheetsChanged);
    QSignalSpy parts(controller.get(), &NestingController::partsChanged);
    EXPECT_TRUE(call(store, "applyDefaultPresetTo", engineArg()).toBool());
    EXPECT_EQ(saveStates.count(), 0);
    EXPECT_EQ(sheets.count(), 0);
    EXPECT_EQ(parts.count(), 0);
    EXPECT_EQ(controller->saveState(), QStringLiteral("saved"));
}

TEST_F(InterfaceStoreTest, openSavedJobKeepsItsStockWhenApplyingToUnownedJobs)
{
    const QString id = openSavedJob();
    const QJsonObject before = NestingController::sheetToJson(controller->stockSheets().first());
    const int sheetCount = controller->stockSheets().size();
    const double spacing = controller->spacing();
    const QByteArray partsBytes = readBytes(partsFile(id));
    const QByteArray catalogueBytes = readBytes(catalogue());
    ASSERT_FALSE(partsBytes.isEmpty());
    ASSERT_NE(before["name"].toString(), QStringLiteral("MS Standard"));
    QObject *store = openStore();
    ASSERT_TRUE(store);

    QSignalSpy saveStates(controller.get(), &NestingController::saveStateChanged);
    QSignalSpy sheets(controller.get(), &NestingController::sheetsChanged);
    EXPECT_FALSE(call(store, "applyDefaultPresetToUnownedJob", engineArg()).toBool());
    call(store, "fillLibraryStock");

    EXPECT_EQ(sheets.count(), 0);
    EXPECT_EQ(saveStates.count(), 0);
    EXPECT_EQ(controller->saveState(), QStringLiteral("saved"));
    ASSERT_EQ(controller->stockSheets().size(), sheetCount);
    EXPECT_EQ(NestingController::sheetToJson(controller->stockSheets().first()), before);
    EXPECT_EQ(controller->spacing(), spacing);
    EXPECT_EQ(readBytes(partsFile(id)), partsBytes);
    EXPECT_EQ(readBytes(catalogue()), catalogueBytes);
}

// Visiting the Nesting page puts the default preset on work without a job, and leaves the stock,
// spacing and files of an open job that keeps its own as they were: a visit must not rewrite a
// saved job.
TEST_F(InterfaceStoreTest, nestingPageVisitAppliesThePresetOnlyToWorkWithoutAJob)
{
    ASSERT_TRUE(openStore());
    controller->setSpacing(9.0);
    page = openNestingPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(controller->stockSheets().first().name, QStringLiteral("MS Standard"));
    EXPECT_EQ(controller->spacing(), 5.0);
    page.reset();
    closeEngine();

    const QString id = openSavedJob();
    controller->setSheetPresetId(0, QString());
    controller->setSpacing(7.0);
    controller->setSheetName(0, QStringLiteral("Job stock"));
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    const QJsonObject before = NestingController::sheetToJson(controller->stockSheets().first());
    const QByteArray partsBytes = readBytes(partsFile(id));

    ASSERT_TRUE(openStore());
    QSignalSpy saveStates(controller.get(), &NestingController::saveStateChanged);
    page = openNestingPage();
    ASSERT_TRUE(page);
    QSignalSpy settle(controller.get(), &NestingController::saveStateChanged);
    settle.wait(1500); // past the autosave delay
    EXPECT_EQ(NestingController::sheetToJson(controller->stockSheets().first()), before);
    EXPECT_EQ(controller->spacing(), 7.0);
    EXPECT_EQ(saveStates.count(), 0);
    EXPECT_EQ(controller->saveState(), QStringLiteral("saved"));
    EXPECT_EQ(readBytes(partsFile(id)), partsBytes);
}

TEST_F(InterfaceStoreTest, densityAndRemnantOutliveTheControllerAndTheEngine)
{
    QObject *store = openStore();
    ASSERT_TRUE(store);
    call(store, "setDensity", QStringLiteral("Mild Steel"), 8.05);
    call(store, "setMinReusableRemnant", 350);
    EXPECT_DOUBLE_EQ(controller->materialDensity(QStringLiteral("mild steel")), 8.05);
    EXPECT_EQ(controller->minReusableRemnant(), 350.0);

    closeEngine();
    controller.reset();
    settings.reset();
    settings = std::make_unique<AppSettings>();
    start();
    // A new controller starts from its own table and remnant; the store brings the user's back.
    ASSERT_DOUBLE_EQ(controller->materialDensity(QStringLiteral("Mild Steel")), 7.85);
    ASSERT_EQ(controller->minReusableRemnant(), 200.0);
    ASSERT_TRUE(openStore());
    EXPECT_DOUBLE_EQ(controller->materialDensity(QStringLiteral("Mild Steel")), 8.05);
    EXPECT_EQ(controller->minReusableRemnant(), 350.0);
}

} // namespace
