// The regression mode's set-up, run in this process: what it imports, in which order, and how
// it configures the importer and the controller before the run starts.
#include "regressionMode.h"

#include "nestingController.h"
#include "nestingWorker.h"
#include "partImportController.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Calls runRegressionMode directly on a real importer and controller, then checks its exit code,
// what it wrote to standard error and the state it left in the two objects. The fixture gives each
// test a temporary folder, which also takes the user settings, and links the importer to the
// controller. A test copies samples there as needed and calls run(), which by default passes a
// sheet of 0 x 0. The watchdog test calls the mode itself, because it needs a run that is
// accepted.
const QString kSamples = QStringLiteral(ORBELANT_SOURCE_DIR "/samples");

class RegressionModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("APPIMAGE", m_home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
        // setPath reaches only QSettings objects created after it, so it has to stand ahead of the
        // code that reads or writes settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
        controller.setPartImportController(&importer);
        ASSERT_TRUE(QDir(m_home.path()).mkdir(QStringLiteral("drawings")));
    }

    // A drawing of the samples copied into the test folder under another name.
    void addDrawing(const QString &sample, const QString &name)
    {
        // QFile::copy does not overwrite, so a name can be used once per test. A failed assertion
        // leaves this helper alone; the test itself carries on.
        ASSERT_TRUE(QFile::copy(kSamples + QLatin1Char('/') + sample,
                                folder() + QLatin1Char('/') + name));
    }

    QString folder() const { return m_home.filePath(QStringLiteral("drawings")); }

    // Unless a test asks for a sheet, the sheet has no area, so the controller refuses the run
    // and the mode returns as soon as its set-up is done.
    int run(QStringList options)
    {
        if (!options.contains(QStringLiteral("--sheet")))
            options += {QStringLiteral("--sheet"), QStringLiteral("0"), QStringLiteral("0")};
        const QStringList arguments =
            QStringList{QStringLiteral("orbelant"), QStringLiteral("--regression-dxf"), folder()}
            + options;
        // The cast gives null unless the test program has created a QGuiApplication, and the next
        // line dereferences it.
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        return runRegressionMode(*app, arguments, folder(), importer, controller);
    }

    // Destruction runs in reverse order: the controller goes first, then the importer it was
    // given, then the folder with its files.
    QTemporaryDir m_home;
    PartImportController importer;
    NestingController controller;
};

} // namespace

TEST_F(RegressionModeTest, importsTheDrawingsInNameOrderAndSkipsOtherFiles)
{
    addDrawing(QStringLiteral("20x washer.dxf"), QStringLiteral("a.DXF"));
    addDrawing(QStringLiteral("16x clip.svg"), QStringLiteral("B.svg"));
    QFile notes(folder() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("cut with nitrogen\n");
    notes.close();

    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), RegressionNotStarted);
    const QStringList errorLines =
        QString::fromStdString(testing::internal::GetCapturedStderr()).split(QLatin1Char('\n'));
    EXPECT_TRUE(errorLines.contains(QStringLiteral("imported 2 part rows from 2 files; adopted 2")))
        << errorLines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(importer.count(), 2);
    // Upper case sorts before lower case, so B.svg becomes row 0 although a.DXF was added first;
    // ignoring case would swap them.
    EXPECT_EQ(importer.records().at(0).fileName, QStringLiteral("B.svg"));
    EXPECT_EQ(importer.records().at(1).fileName, QStringLiteral("a.DXF"));
    EXPECT_EQ(controller.partEntries().size(), 2);
}

// A drawing cut off after its rim once joined the run as a washer without its hole.
TEST_F(RegressionModeTest, aDamagedDrawingIsNotNested)
{
    addDrawing(QStringLiteral("20x washer.dxf"), QStringLiteral("a.dxf"));
    QFile whole(kSamples + QStringLiteral("/20x washer.dxf"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const qsizetype rim = bytes.indexOf("CIRCLE", bytes.indexOf("ENTITIES"));
    QFile cut(folder() + QStringLiteral("/b.dxf"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Searching from rim + 1 finds the second CIRCLE. Adding 7 keeps its six letters and one byte
    // more, so the file breaks off before the hole has a centre or radius.
    cut.write(bytes.left(bytes.indexOf("CIRCLE", rim + 1) + 7));
    cut.close();

    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), RegressionNotStarted);
    const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(errors.contains(QStringLiteral("imported 2 part rows from 2 files; adopted 1")))
        << errors.toStdString();
    ASSERT_EQ(importer.count(), 2);
    // b.dxf sorts second. Its row stays in the importer as failed, which is why 2 rows are
    // imported but 1 is adopted.
    EXPECT_EQ(importer.records().at(1).status, PartFailed);
    ASSERT_EQ(controller.partEntries().size(), 1);
    EXPECT_EQ(controller.partEntries().at(0).polygons.size(), 2);
}

TEST_F(RegressionModeTest, configuresOneSheetAndTheSettingsFromTheOptions)
{
    // A second, enabled sheet gives the set-up something to switch off; with one sheet the loop
    // below would check nothing.
    controller.addSheet();
    controller.setSheetEnabled(1, true);
    // --sheet comes last with a width alone, so the height falls back to 1500. This sheet has an
    // area; it is the empty folder that keeps the run from starting.
    run({QStringLiteral("--spacing"), QStringLiteral("2.5"), QStringLiteral("--margin"),
         QStringLiteral("4"), QStringLiteral("--sheet"), QStringLiteral("2500")});
    const QList<StockSheet> &sheets = controller.stockSheets();
    ASSERT_GE(sheets.size(), 2);
    EXPECT_EQ(sheets.at(0).width, 2500.0);
    EXPECT_EQ(sheets.at(0).height, 1500.0);
    EXPECT_TRUE(sheets.at(0).enabled);
    EXPECT_TRUE(sheets.at(0).isDefault);
    for (qsizetype row = 1; row < sheets.size(); ++row)
        EXPECT_FALSE(sheets.at(row).enabled) << row;
    EXPECT_EQ(controller.spacing(), 2.5);
    EXPECT_EQ(controller.edgeMargin(), 4.0);
}

TEST_F(RegressionModeTest, machineQuantityScalesTheImportedQuantities)
{
    addDrawing(QStringLiteral("20x washer.dxf"), QStringLiteral("20x washer.dxf"));
    struct Case {
        const char *value;
        int machineQuantity;
        int washers;
    };
    // 0.9 and 1 yield no quantity to apply, so the importer's own 1 stands and 20 washers remain.
    // 2.7 is cut to 2, giving 20 x 2 = 40. With 2.7 last, neither of the other cases can find a 2
    // still set.
    for (const Case c : {Case{"0.9", 1, 20}, Case{"1", 1, 20}, Case{"2.7", 2, 40}}) {
        SCOPED_TRACE(c.value);
        importer.clear();
        run({QStringLiteral("--machine-qty"), QString::fromLatin1(c.value)});
        EXPECT_EQ(importer.machineQuantity(), c.machineQuantity);
        ASSERT_EQ(controller.partEntries().size(), 1);
        EXPECT_EQ(controller.partEntries().at(0).qty, c.washers);
    }
}

// Regression: 20 washers at machine quantity 600 ask for 12,000, of which the job holds 9,999;
// the mode printed "Placed 9999 / 9999" and never a word of the 2,001 left out.
TEST_F(RegressionModeTest, aMachineQuantityBeyondWhatAJobHoldsIsToldOnStandardError)
{
    addDrawing(QStringLiteral("20x washer.dxf"), QStringLiteral("20x washer.dxf"));
    testing::internal::CaptureStderr();
    run({QStringLiteral("--machine-qty"), QStringLiteral("600")});
    const QStringList errorLines =
        QString::fromStdString(testing::internal::GetCapturedStderr()).split(QLatin1Char('\n'));
    EXPECT_TRUE(errorLines.contains(QStringLiteral(
        "quantities cut: 12000 copies asked, 9999 nested at most; a job holds 1 to 9999 of a part")))
        << errorLines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(controller.partEntries().size(), 1);
    EXPECT_EQ(controller.partEntries().at(0).qty, 9999);
    EXPECT_EQ(controller.quantityCut(), 2001);
}

// A run that never delivers its result ends the mode through the watchdog.
TEST_F(RegressionModeTest, aRunThatNeverEndsIsStoppedByTheWatchdog)
{
    addDrawing(QStringLiteral("20x washer.dxf"), QStringLiteral("20x washer.dxf"));
    // The run's thread is prepared but never started, so no result ever comes.
    controller.setWorkerStarter([](QThread &, NestingWorker &) {});
    // Without --sheet the default 3000 x 1500 applies and the run is accepted; run() would add the
    // 0 x 0 sheet and the watchdog would never come into play.
    const QStringList arguments{QStringLiteral("orbelant"), QStringLiteral("--regression-dxf"),
                                folder()};
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(runRegressionMode(*app, arguments, folder(), importer, controller, 300),
              RegressionTimedOut);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(errors.endsWith(QStringLiteral("Regression nest timed out\n")))
        << errors.toStdString();
    // Timing out ends the mode but not the run: the controller still counts as running when the
    // fixture destroys it.
    EXPECT_TRUE(controller.isRunning());
}
