// The settings bridge: writes only on change, removal of present keys, reads with fallbacks.
#include "appSettings.h"

#include "programSettings.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Each test gets a store in its own temporary directory, so a key written by one test is absent in
// the next.
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // Comes before the first bridge is built, so that the bridge finds the settings location
        // already set.
        keepProgramSettingsIn(m_home.path());
        reopen();
    }

    // Destroying the bridge writes its changes out.
    void reopen()
    {
        // The old bridge must go first: make_unique alone would build the new one while the old
        // still held unwritten changes.
        settings.reset();
        settings = std::make_unique<AppSettings>();
    }

    // Declared before the bridge and so destroyed after it: the directory still exists when the
    // bridge writes its last changes.
    QTemporaryDir m_home;
    std::unique_ptr<AppSettings> settings;
};

TEST_F(AppSettingsTest, writesAndSignalsOnlyWhenTheValueChanges)
{
    QSignalSpy changed(settings.get(), &AppSettings::changed);
    settings->setValue(QStringLiteral("ui/sidebarWidth"), 240);
    settings->setValue(QStringLiteral("ui/sidebarWidth"), 240);
    // Numbers compare by value across numeric types.
    settings->setValue(QStringLiteral("ui/sidebarWidth"), 240.0);
    // Three writes give one signal: absent to 240 is a change, 240 to 240 and 240 to 240.0 are
    // not.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("ui/sidebarWidth"));
    settings->setValue(QStringLiteral("ui/sidebarWidth"), 260);
    EXPECT_EQ(changed.count(), 2);
    reopen();
    // Read through a new bridge, so 260 has to come from the store.
    EXPECT_EQ(settings->value(QStringLiteral("ui/sidebarWidth")).toInt(), 260);
}

TEST_F(AppSettingsTest, booleanIsWrittenAgainOverItsStoredText)
{
    // What a text-based or registry store hands back for a boolean written earlier.
    settings->setValue(QStringLiteral("Appearance/darkMode"), QStringLiteral("true"));
    // Attached after the text is written, so the count starts at zero for the boolean.
    QSignalSpy changed(settings.get(), &AppSettings::changed);
    settings->setValue(QStringLiteral("Appearance/darkMode"), true);
    EXPECT_EQ(changed.count(), 1);
    // The type is checked because toBool() would also give true for the text "true".
    EXPECT_EQ(settings->value(QStringLiteral("Appearance/darkMode")).typeId(), QMetaType::Bool);
    settings->setValue(QStringLiteral("Appearance/darkMode"), true);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppSettingsTest, removeSignalsOnlyForAPresentKey)
{
    settings->setValue(QStringLiteral("SheetPresets/defaultPresetId"), QStringLiteral("p1"));
    QSignalSpy changed(settings.get(), &AppSettings::changed);
    settings->remove(QStringLiteral("SheetPresets/absent"));
    // A group name holds no value of its own.
    settings->remove(QStringLiteral("SheetPresets"));
    EXPECT_EQ(changed.count(), 0);
    settings->remove(QStringLiteral("SheetPresets/defaultPresetId"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("SheetPresets/defaultPresetId"));
    reopen();
    EXPECT_FALSE(settings->value(QStringLiteral("SheetPresets/defaultPresetId")).isValid());
}

TEST_F(AppSettingsTest, absentKeyReadsAsFallbackOrUndefinedInScript)
{
    // The fallback is only returned, not stored: the next read, without one, is still invalid.
    EXPECT_EQ(settings->value(QStringLiteral("Materials/densities"), QStringLiteral("")),
              QVariant(QStringLiteral("")));
    EXPECT_FALSE(settings->value(QStringLiteral("Materials/densities")).isValid());

    QJSEngine engine;
    // The bridge has no parent, so newQObject would otherwise let the engine's garbage collector
    // delete what the unique_ptr owns.
    QJSEngine::setObjectOwnership(settings.get(), QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("appSettings"),
                                      engine.newQObject(settings.get()));
    const QJSValue result = engine.evaluate(QStringLiteral(
        "[appSettings.value('Materials/densities') === undefined,"
        " appSettings.value('Materials/densities', 'none')]"));
    ASSERT_FALSE(result.isError()) << result.toString().toStdString();
    EXPECT_TRUE(result.property(0).toBool());
    EXPECT_EQ(result.property(1).toString(), QStringLiteral("none"));
}
