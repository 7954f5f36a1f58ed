// The theme singletons as the program creates them: one fresh QML engine per case, so the
// theme's restore of the stored dark mode runs at creation over a settings file written by
// hand, and the context properties it reads can be left out.
#include "appSettings.h"
#include "messageCapture.h"
#include "programSettings.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

namespace {

// Reads what the tests need of the theme folder's singletons.
const char *const kProbe = R"(
import QtQuick
import "qrc:/theme"
QtObject {
    readonly property color window: Theme.window
    readonly property bool dark: Theme.darkMode
    readonly property string fontUi: Theme.fontUi
    readonly property string fontDisplay: Theme.fontDisplay
    readonly property string fontMono: Theme.fontMono
    readonly property string fontBrand: Theme.fontBrand
    readonly property var demoJobs: DemoJobs.jobs
    readonly property bool colorPartsByProfile: MockBackend.colorPartsByProfile
    readonly property string lastAction: MockBackend.lastAction
    function setDark(on) { Theme.darkMode = on }
}
)";

// Gives each test its own settings folder and at most one live engine with its probe object. A
// test first writes the settings file if it needs one, then calls load(), reads or switches the
// theme through the probe's properties, and calls unload() before loading again or checking what
// was left on disk.
class ThemeEngineTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so no test goes on without its
    // temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        keepProgramSettingsIn(m_home.path());
    }

    // writeConf() and readConf() share this path. It has to match where the program's settings end
    // up under the temporary folder, or the stored modes would not reach the theme.
    QString confPath() const { return m_home.path() + QStringLiteral("/Quillon/Orbelant_V1.conf"); }

    // Call it before the AppSettings object and the engine exist, since the theme reads the stored
    // mode at creation. The file closes when the function returns, so the bytes are on disk by
    // then.
    void writeConf(const QByteArray &text)
    {
        ASSERT_TRUE(QDir().mkpath(m_home.path() + QStringLiteral("/Quillon")));
        QFile file(confPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A file that cannot be opened gives nullopt, which differs from an empty file. The result can
    // therefore be compared directly with RestoreCase::conf.
    std::optional<QByteArray> readConf() const
    {
        QFile file(confPath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // Creates the probe in a new engine; `settings` and `properties` become context properties.
    QObject *load(AppSettings *settings, const QVariantMap &properties = {})
    {
        // Replacing the engine destroys the previous one, so a second load() needs an unload()
        // first; otherwise the old probe would outlive its engine.
        m_engine = std::make_unique<QQmlEngine>();
        // Context properties are set before the component is created because the theme reads them
        // while it is being created. With a null pointer the name stays undefined in QML instead
        // of being null.
        if (settings)
            m_engine->rootContext()->setContextProperty(QStringLiteral("appSettings"), settings);
        for (auto it = properties.begin(); it != properties.end(); ++it)
            m_engine->rootContext()->setContextProperty(it.key(), it.value());
        QQmlComponent component(m_engine.get());
        component.setData(kProbe, QUrl(QStringLiteral("qrc:/themeProbe.qml")));
        m_probe.reset(component.create());
        // ASSERT_NE cannot be used in a function that returns a value, so a failed load returns
        // null and each test asserts on it. The fixture keeps ownership; the pointer is valid
        // until unload() or the next load().
        EXPECT_NE(m_probe, nullptr) << qPrintable(component.errorString());
        return m_probe.get();
    }

    // The probe goes before the engine that created it. Calling this twice does no harm, so
    // TearDown() can follow a test that has already unloaded.
    void unload()
    {
        m_probe.reset();
        m_engine.reset();
    }

    void TearDown() override { unload(); }

    static QString colorName(QObject *probe)
    {
        // HexRgb leaves out the alpha and QColor writes lower-case digits, so "#f7fbff" becomes
        // "#F7FBFF" to match the expected strings.
        return probe->property("window").value<QColor>().name(QColor::HexRgb).toUpper();
    }

    // Members are destroyed in reverse order: probe, engine, then the folder, which has to outlast
    // anything that may still write into it.
    QTemporaryDir m_home;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_probe;
};

// conf is both the file content before the load and the content expected afterwards; nullopt means
// no file before and none created. dark is the mode the theme should start in.
struct RestoreCase {
    const char *name;
    std::optional<QByteArray> conf;
    bool dark;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const RestoreCase &c, std::ostream *os)
{
    *os << c.name;
}

class ThemeRestoreTest : public ThemeEngineTest, public ::testing::WithParamInterface<RestoreCase>
{
};

} // namespace

// The stored value decides the palette at creation, and the restore itself writes nothing back.
TEST_P(ThemeRestoreTest, restoresTheStoredModeAtCreationWithoutWriting)
{
    const RestoreCase &c = GetParam();
    if (c.conf)
        writeConf(*c.conf);
    {
        AppSettings settings;
        // The spy is connected before load(), so a write made by the restore during creation would
        // be counted.
        QSignalSpy changed(&settings, &AppSettings::changed);
        QObject *probe = load(&settings);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->property("dark").toBool(), c.dark);
        EXPECT_EQ(colorName(probe), c.dark ? QStringLiteral("#101827") : QStringLiteral("#F7FBFF"));
        EXPECT_EQ(changed.count(), 0);
        // Unloads while settings still exists, so the engine never holds a context property whose
        // object is gone.
        unload();
    }
    // The bridge is gone, so anything it held has been written out by now.
    EXPECT_EQ(readConf(), c.conf);
}

// Only the exact text "true" starts dark; "True", "1", an empty value and a missing file all start
// light. The last argument turns each case name into the test name's suffix, such as "/textOne",
// so names must be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, ThemeRestoreTest,
    ::testing::Values(RestoreCase{"textTrue", QByteArray("[Appearance]\ndarkMode=true\n"), true},
                      RestoreCase{"textTrueCapital", QByteArray("[Appearance]\ndarkMode=True\n"),
                                  false},
                      RestoreCase{"textOne", QByteArray("[Appearance]\ndarkMode=1\n"), false},
                      RestoreCase{"empty", QByteArray("[Appearance]\ndarkMode=\n"), false},
                      RestoreCase{"textFalse", QByteArray("[Appearance]\ndarkMode=false\n"), false},
                      RestoreCase{"nothingStored", std::nullopt, false}),
    [](const ::testing::TestParamInfo<RestoreCase> &info) { return std::string(info.param.name); });

TEST_F(ThemeEngineTest, everySwitchAfterTheRestoreIsSavedAtOnce)
{
    AppSettings settings;
    QObject *probe = load(&settings);
    ASSERT_NE(probe, nullptr);
    // Connected after load(), so the counts below cover only the two switches: 1 after turning
    // dark on, 2 after turning it off.
    QSignalSpy changed(&settings, &AppSettings::changed);
    // Parameters of an untyped QML function are passed as QVariant, so the argument has to be a
    // QVariant for the call to find setDark. The call runs directly, and its effects can be
    // checked on the next line.
    QMetaObject::invokeMethod(probe, "setDark", Q_ARG(QVariant, true));
    EXPECT_EQ(colorName(probe), QStringLiteral("#101827"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(settings.value(QStringLiteral("Appearance/darkMode")), QVariant(true));
    QMetaObject::invokeMethod(probe, "setDark", Q_ARG(QVariant, false));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("Appearance/darkMode")), QVariant(false));
}

TEST_F(ThemeEngineTest, withoutSettingsTheSwitchWorksAndNothingIsStored)
{
    // Starts before load() so that warnings raised while the theme is created are captured too.
    MessageCapture capture;
    QObject *probe = load(nullptr);
    ASSERT_NE(probe, nullptr);
    EXPECT_FALSE(probe->property("dark").toBool());
    QMetaObject::invokeMethod(probe, "setDark", Q_ARG(QVariant, true));
    EXPECT_TRUE(probe->property("dark").toBool());
    EXPECT_EQ(colorName(probe), QStringLiteral("#101827"));
    unload();
    // QSettings may delay its writes; syncing first means a missing file shows that nothing was
    // stored, not that a write is still pending.
    QSettings().sync();
    EXPECT_EQ(readConf(), std::nullopt);
    // Not a single "ReferenceError: appSettings is not defined" or similar on the way.
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty()) << qPrintable(capture.lines().join('\n'));
}

// The fallback depends on whether a name is published, not on its value: an empty appFontUi stays
// empty. The brand font falls back to the display font, so publishing only "Display Face" changes
// both, while with neither published both are "Montserrat".
TEST_F(ThemeEngineTest, fontFamiliesFallBackOnlyWhenNotPublished)
{
    struct Case {
        QVariantMap published;
        QStringList expected; // ui, display, mono, brand
    };
    const Case cases[] = {
        {{}, {"Inter", "Montserrat", "monospace", "Montserrat"}},
        {{{"appFontDisplay", "Display Face"}}, {"Inter", "Display Face", "monospace", "Display Face"}},
        {{{"appFontUi", ""}, {"appFontBrand", "Brand Face"}}, {"", "Montserrat", "monospace", "Brand Face"}},
        {{{"appFontUi", "Inter 18pt"}, {"appFontDisplay", "D"}, {"appFontMono", "M"}, {"appFontBrand", "B"}},
         {"Inter 18pt", "D", "M", "B"}},
    };
    for (const Case &c : cases) {
        // Every row gets a new engine, so fonts published for one row cannot reach the next.
        QObject *probe = load(nullptr, c.published);
        ASSERT_NE(probe, nullptr);
        const QStringList actual{probe->property("fontUi").toString(),
                                 probe->property("fontDisplay").toString(),
                                 probe->property("fontMono").toString(),
                                 probe->property("fontBrand").toString()};
        EXPECT_EQ(actual, c.expected) << qPrintable(QStringList(c.published.keys()).join(','));
        unload();
    }
}

// The store and the demo jobs answer what the theme and the shell read at start-up (the
// store's preset behaviour has its own tests).
TEST_F(ThemeEngineTest, placeholderStoresAnswerWhatTheShellReads)
{
    QVariantMap job;
    job.insert(QStringLiteral("name"), QStringLiteral("Demo bracket set"));
    QObject *probe = load(nullptr, {{QStringLiteral("demoJobCatalogue"), QVariantList{job}}});
    ASSERT_NE(probe, nullptr);
    const QVariantList jobs = probe->property("demoJobs").toList();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.at(0).toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("Demo bracket set"));
    EXPECT_TRUE(probe->property("colorPartsByProfile").toBool());
    EXPECT_EQ(probe->property("lastAction").toString(), QStringLiteral("Ready"));
    unload();

    // A second engine without demoJobCatalogue: the job list then reads as empty and the probe
    // still loads.
    probe = load(nullptr);
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->property("demoJobs").toList().isEmpty());
}
