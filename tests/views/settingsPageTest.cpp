// The settings page over the real controller, settings store and updater: the remnant length
// typed on the page reaches the controller and the settings store and is back after a restart,
// while the in-memory settings are not; a check against an update service that cannot be
// reached ends in the updater's message with the button usable again.
#include "jobStoreFixture.h"

#include "appSettings.h"
#include "updateManager.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

namespace {

// Drives the settings page with synthetic mouse and key events and checks what reaches the
// controller, the settings store and the updater behind it. Each test builds the updater first and
// then opens the page, because the page's engine is handed plain pointers to the objects the
// fixture holds. Typed values go from a spin box into the page and are read back both as displayed
// text and from the objects. A restart is played by closing the page, replacing the controller and
// settings, and opening the page again.
class SettingsPageTest : public JobStoreTest
{
protected:
    void SetUp() override
    {
        JobStoreTest::SetUp();
        QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
        QCoreApplication::setApplicationName(QStringLiteral("Orbelant_V1"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        ASSERT_TRUE(cache.isValid());
        settings = std::make_unique<AppSettings>();
        start();
    }

    // The page goes first: its engine holds raw pointers to the updater, controller and settings,
    // which context properties do not own.
    void TearDown() override
    {
        closePage();
        updater.reset();
        controller.reset();
        settings.reset();
    }

    // An updater whose service lies on a loopback port that nothing listens on.
    void makeUnreachableUpdater()
    {
        // Listening without a port number makes the system pick a free one. Closing the probe then
        // leaves a port number that was valid a moment ago but has no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        UpdateManager::Config config;
        config.endpoint = QUrl(QStringLiteral("https://127.0.0.1:%1/latest-version").arg(port));
        // Kept below the 15 s that the update test waits for one signal, so a check that runs into
        // this limit still ends inside that wait.
        config.checkTimeout = std::chrono::milliseconds(10000);
        config.downloadFolder = cache.filePath(QStringLiteral("Orbelant-update"));
        config.quit = [] {};
        updater = std::make_unique<UpdateManager>(config);
    }

    // The page in a window of its own, in a QML engine publishing the objects as the program
    // does (the interface store comes up fresh in every engine).
    QQuickItem *openPage()
    {
        // The three names must be set before the component is created, since the page's bindings
        // are first evaluated during creation.
        engine = std::make_unique<QQmlEngine>();
        engine->rootContext()->setContextProperty(QStringLiteral("nester"), controller.get());
        engine->rootContext()->setContextProperty(QStringLiteral("appSettings"), settings.get());
        engine->rootContext()->setContextProperty(QStringLiteral("updater"), updater.get());
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport \"qrc:/pages\"\n"
                          "SettingsPage { width: 1200; height: 900 }",
                          QUrl(QStringLiteral("qrc:/settingsPageTest.qml")));
        page.reset(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(page) << component.errorString().toStdString();
        // A fatal assertion cannot be used in a function that returns a value, so failure is
        // reported above and passed on as null for the caller to assert.
        if (!page)
            return nullptr;
        window = std::make_unique<QQuickWindow>();
        window->resize(1200, 900);
        // Sets only the visual parent; the page stays owned by its own pointer and has to be
        // released separately from the window.
        page->setParentItem(window->contentItem());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return page.get();
    }

    void closePage()
    {
        page.reset();
        window.reset();
        engine.reset();
    }

    // Searches all descendants by object name. A missing page or item fails the test but still
    // returns null, so callers check before using it.
    QQuickItem *item(const char *name) const
    {
        auto *found = page ? page->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Scrolls `target` into view and returns its centre in window coordinates.
    QPoint reveal(QQuickItem *target) const
    {
        const QPointF inContent = target->mapToItem(page->property("contentItem").value<QQuickItem *>(),
                                                    QPointF(0, 0));
        // With content 1500 high in a page of 900, maxY is 600: an item at 650 scrolls to 550, one
        // at 40 to 0 and one at 900 to 600. Content shorter than the page makes maxY negative, and
        // the inner max keeps the clamp's upper bound from falling below 0.
        const double maxY = page->property("contentHeight").toDouble() - page->height();
        page->setProperty("contentY", std::clamp(inContent.y() - 100.0, 0.0, std::max(0.0, maxY)));
        QCoreApplication::processEvents();
        // Mapped after the scroll, since the item's window position depends on contentY.
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    // Clicks into a spin box's text, types over it and commits with Return.
    void typeInto(const char *box, const QString &text)
    {
        QQuickItem *spin = item(box);
        ASSERT_TRUE(spin);
        auto *input = spin->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(input);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, reveal(input));
        ASSERT_TRUE(input->hasActiveFocus()) << box;
        // Only Latin-1 characters can be sent this way; digits and the decimal point are enough
        // here.
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
        QTest::keyClick(window.get(), Qt::Key_Return);
    }

    QString shown(const char *box) const
    {
        QQuickItem *spin = item(box);
        return spin ? spin->property("displayText").toString() : QString();
    }

    // Members are destroyed in reverse order, so page, window and engine go before the objects
    // they use, as in closePage.
    QTemporaryDir cache;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<UpdateManager> updater;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;
};

TEST_F(SettingsPageTest, typedRemnantIsKeptAcrossARestartAndTheKerfIsNot)
{
    makeUnreachableUpdater();
    ASSERT_TRUE(openPage());
    ASSERT_EQ(shown("remnantBox"), QStringLiteral("200 mm"));

    typeInto("remnantBox", QStringLiteral("300"));
    EXPECT_EQ(controller->minReusableRemnant(), 300.0);
    EXPECT_EQ(settings->value(QStringLiteral("Nesting/minReusableRemnant"), {}).toDouble(), 300.0);
    EXPECT_EQ(shown("remnantBox"), QStringLiteral("300 mm"));
    typeInto("kerfWidthBox", QStringLiteral("0.3"));
    EXPECT_EQ(shown("kerfWidthBox"), QStringLiteral("0.30 mm"));

    closePage();
    controller.reset();
    settings.reset();
    settings = std::make_unique<AppSettings>();
    start();
    // The new controller starts at 200 although 300 was stored, so the 300 expected below can only
    // come from opening the page, which hands the stored value over.
    ASSERT_EQ(controller->minReusableRemnant(), 200.0);
    ASSERT_TRUE(openPage());
    EXPECT_EQ(shown("remnantBox"), QStringLiteral("300 mm"));
    EXPECT_EQ(controller->minReusableRemnant(), 300.0);
    EXPECT_EQ(shown("kerfWidthBox"), QStringLiteral("0.15 mm"));
}

TEST_F(SettingsPageTest, checkAgainstAnUnreachableServiceShowsTheMessage)
{
    makeUnreachableUpdater();
    ASSERT_TRUE(openPage());
    QQuickItem *button = item("checkButton");
    QQuickItem *versionRow = item("versionRow");
    ASSERT_TRUE(button && versionRow);
    // Looked up under the version row, not the whole page, so a description of the same name in
    // another row cannot be picked.
    auto *line = versionRow->findChild<QQuickItem *>(QStringLiteral("rowDescription"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Installed version."));
    ASSERT_TRUE(button->isEnabled());

    // Connected before the click so that no state change goes unrecorded.
    QSignalSpy changed(updater.get(), &UpdateManager::changed);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, reveal(button));
    ASSERT_EQ(updater->state(), QStringLiteral("checking"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->property("busy").toBool());
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Checking for updates…"));

    // A change signal need not mean the check is over, so the state is tested again after each
    // one. A wait that times out fails the test instead of looping on.
    while (updater->state() == QStringLiteral("checking"))
        ASSERT_TRUE(changed.wait(15000));
    EXPECT_EQ(updater->state(), QStringLiteral("error"));
    EXPECT_EQ(line->property("text").toString(),
              QStringLiteral("Could not reach the update server. Check the internet connection and "
                             "try again."));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->property("busy").toBool());
    EXPECT_FALSE(item("updateRow")->isVisible());
}

} // namespace
