// Start-up: the identity that the settings store depends on, and font family resolution.
#include "applicationStartup.h"

#include "messageCapture.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

TEST(ApplicationIdentity, settingsStoreLivesUnderTheOrganisationAndApplication)
{
    applyApplicationIdentity();
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Quillon"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Orbelant_V1"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.0"));
    const QSettings store;
    EXPECT_EQ(store.organizationName(), QStringLiteral("Quillon"));
    EXPECT_EQ(store.applicationName(), QStringLiteral("Orbelant_V1"));
}

TEST(LoadFontFamily, laterFileGivesTheFamilyWhenTheFirstFails)
{
    MessageCapture capture;
    const QString family = loadFontFamily(
        {QStringLiteral(":/fonts/absent.ttf"), QStringLiteral(":/fonts/Inter-Regular.ttf"),
         QStringLiteral(":/fonts/Inter-Bold.ttf")},
        QStringLiteral("Fallback"));
    // The family is the one the registered file reports, whatever its file is called.
    EXPECT_TRUE(family.startsWith(QStringLiteral("Inter"))) << family.toStdString();
    EXPECT_EQ(capture.lines(QtWarningMsg),
              QStringList{QStringLiteral("Failed to load font: :/fonts/absent.ttf")});
}

TEST(LoadFontFamily, fallsBackWithOneWarningPerFileAndOneForTheFamily)
{
    struct Case {
        const char *name;
        QStringList paths;
    };
    const Case cases[] = {
        {"no files", {}},
        {"all missing", {QStringLiteral(":/fonts/a.ttf"), QStringLiteral("/no/such/b.ttf")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture capture;
        EXPECT_EQ(loadFontFamily(c.paths, QStringLiteral("Inter")), QStringLiteral("Inter"));
        QStringList expected;
        for (const QString &path : c.paths)
            expected.append(QStringLiteral("Failed to load font: ") + path);
        expected.append(QStringLiteral("No font loaded for Inter; falling back to \"Inter\""));
        EXPECT_EQ(capture.lines(QtWarningMsg), expected);
    }
}

TEST(LoadFontFamily, bundledUiFamilyIsRegistered)
{
    MessageCapture capture;
    const AppFontFamilies families = loadAppFontFamilies();
    EXPECT_TRUE(families.ui.startsWith(QStringLiteral("Inter"))) << families.ui.toStdString();
    EXPECT_TRUE(capture.linesStartingWith(QStringLiteral("Failed to load font: :/fonts/Inter"))
                    .isEmpty());
    // Families without installed faces still publish a usable name.
    EXPECT_FALSE(families.display.isEmpty());
    EXPECT_FALSE(families.mono.isEmpty());
    EXPECT_FALSE(families.brand.isEmpty());
}

// The bundled display and mono faces register under the family names the interface is given;
// only the wordmark face, which has no free source, is missing and falls back to the display
// face, so its two lines are the only ones a start writes about fonts.
TEST(LoadFontFamily, bundledFacesPublishTheirFamiliesAndOnlyTheBrandFallsBack)
{
    MessageCapture capture;
    const AppFontFamilies families = loadAppFontFamilies();
    EXPECT_EQ(families.display, QStringLiteral("Montserrat"));
    EXPECT_EQ(families.mono, QStringLiteral("IBM Plex Mono"));
    EXPECT_EQ(families.brand, QStringLiteral("Montserrat"));
    EXPECT_EQ(capture.lines(QtWarningMsg),
              (QStringList{QStringLiteral("Failed to load font: :/fonts/DexterC-Regular.ttf"),
                           QStringLiteral("No font loaded for Montserrat; falling back to \"Montserrat\"")}));
}
