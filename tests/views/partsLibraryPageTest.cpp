// The parts library page over the real part importer, nesting controller and interface store:
// an accepted choice of files hands the default sheet's stock and the files to the importer,
// the page lands on the first new row, the deferred stock fill ends its own chain, a rename
// in the detail pane reaches the open job, and the footer's machine quantity rescales the rows
// and follows the library when it is emptied, cleared or restored.
#include "nestingControllerFixture.h"
#include "partImportController.h"
#include "appSettings.h"
#include "messageCapture.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// The page in a window of its own, with a way to reach the interface store from the test.
const char *const kHost = R"(
import QtQuick
import "qrc:/theme"
import "qrc:/pages"
Window {
    width: 1400
    height: 900
    visible: true
    property alias page: page
    function setPresets(list) { MockBackend.sheetPresets = list }
    function lastAction() { return MockBackend.lastAction }
    function find(name) { return findIn(page, name) }
    function findIn(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findIn(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    PartsLibraryPage { id: page; anchors.fill: parent }
}
)";

QVariantMap preset(const QString &material, const QString &thickness)
{
    return {{QStringLiteral("presetId"), QStringLiteral("P1")},
            {QStringLiteral("name"), QStringLiteral("Stock")},
            {QStringLiteral("material"), material},
            {QStringLiteral("materialShort"), material},
            {QStringLiteral("length"), 2500},
            {QStringLiteral("width"), 1250},
            {QStringLiteral("thickness"), thickness},
            {QStringLiteral("margin"), 5},
            {QStringLiteral("gap"), 5},
            {QStringLiteral("isDefault"), true}};
}

class PartsLibraryPageTest : public NestingControllerTest
{
protected:
    void SetUp() override
    {
        NestingControllerTest::SetUp();
        static const bool styled = (QQuickStyle::setStyle(QStringLiteral("Basic")), true);
        Q_UNUSED(styled);
        importer = std::make_unique<PartImportController>();
        controller->setPartImportController(importer.get());
        settings = std::make_unique<AppSettings>();
        engine = std::make_unique<QQmlEngine>();
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("partImporter"), importer.get());
        context->setContextProperty(QStringLiteral("nester"), controller.get());
        context->setContextProperty(QStringLiteral("appSettings"), settings.get());
    }

    void TearDown() override
    {
        host.reset();
        engine.reset();
        controller.reset();
        settings.reset();
        importer.reset();
        NestingControllerTest::TearDown();
    }

    void createPage(const QVariantList &presets)
    {
        QQmlComponent component(engine.get());
        component.setData(kHost, QUrl(QStringLiteral("qrc:/probe/partsLibraryHost.qml")));
        host.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(host) << component.errorString().toStdString();
        QMetaObject::invokeMethod(host.get(), "setPresets", Q_ARG(QVariant, presets));
        page = host->property("page").value<QObject *>();
        ASSERT_TRUE(page);
    }

    QObject *find(const char *name) const
    {
        QVariant found;
        QMetaObject::invokeMethod(host.get(), "find", Q_RETURN_ARG(QVariant, found),
                                  Q_ARG(QVariant, QString::fromLatin1(name)));
        return found.value<QObject *>();
    }

    QString lastAction() const
    {
        QVariant text;
        QMetaObject::invokeMethod(host.get(), "lastAction", Q_RETURN_ARG(QVariant, text));
        return text.toString();
    }

    // What the chooser hands over on acceptance: file URLs and their folder.
    bool chooseAndWait(const QStringList &paths)
    {
        QVariantList urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath());
        QSignalSpy finished(importer.get(), &PartImportController::importFinished);
        QMetaObject::invokeMethod(page, "importChosen", Q_ARG(QVariant, urls),
                                  Q_ARG(QVariant, QVariant::fromValue(folder)));
        return finished.wait(20000);
    }

    // Fills the library directly, as an earlier import would have.
    void seedLibrary(const QStringList &paths)
    {
        QSignalSpy finished(importer.get(), &PartImportController::importFinished);
        QStringList urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path).toString());
        ASSERT_GT(importer->importFiles(urls), 0);
        ASSERT_TRUE(finished.wait(20000));
        // Lets the page's deferred stock fill run.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    int currentRow() const { return find("partList")->property("currentRow").toInt(); }

    QString textOf(const char *name) const { return find(name)->property("text").toString(); }

    QPoint centreOf(const char *name) const
    {
        auto *target = qobject_cast<QQuickItem *>(find(name));
        if (!target)
            return {};
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    void click(const char *name)
    {
        QTest::mouseClick(host.get(), Qt::LeftButton, {}, centreOf(name));
    }

    // Types over the machine quantity and commits with Enter, as the user does.
    void typeMachineQuantity(const QString &text)
    {
        click("qtyInput");
        // The whole text is selected once the click that gave the focus has been handled.
        QCoreApplication::processEvents();
        ASSERT_TRUE(qobject_cast<QQuickItem *>(find("qtyInput"))->hasActiveFocus());
        for (const QChar c : text)
            QTest::keyClick(host.get(), c.toLatin1());
        QTest::keyClick(host.get(), Qt::Key_Return);
    }

    QVariantMap row(int index) const { return importer->parts().value(index).toMap(); }

    static QString sample(const char *name)
    {
        return QStringLiteral(ORBELANT_SOURCE_DIR "/samples/") + QString::fromUtf8(name);
    }

    static QString drawing(const char *name)
    {
        return QStringLiteral(ORBELANT_TEST_DATA_DIR "/parts/") + QString::fromUtf8(name);
    }

    QString missing(const char *name) const { return m_home.filePath(QString::fromUtf8(name)); }

    std::unique_ptr<PartImportController> importer;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> host;
    QObject *page = nullptr;
};

TEST_F(PartsLibraryPageTest, importAppendsWithTheSheetStockAndLandsOnTheFirstNewRow)
{
    createPage({preset(QStringLiteral("Aluminium"), QStringLiteral("1.5"))});
    seedLibrary({sample("12x bracket.dxf"), sample("20x washer.dxf"), sample("4 - flange.dxf"),
                 sample("8x gusset.dxf"), sample("16x clip.svg")});
    ASSERT_EQ(importer->count(), 5);

    QSignalSpy changed(importer.get(), &PartImportController::partsChanged);
    ASSERT_TRUE(chooseAndWait({drawing("flange_dn50.dxf"), missing("gone.dxf"),
                               drawing("2x gusset.svg")}));
    ASSERT_EQ(importer->count(), 8);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The importer gave the new rows the stock itself: the page's fill had nothing left to do
    // and the library was announced once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(currentRow(), 5);
    EXPECT_EQ(lastAction(), QStringLiteral("Imported 3 part(s)"));
    EXPECT_EQ(row(6).value(QStringLiteral("partStatus")).toString(), QStringLiteral("failed"));
    for (int i : {5, 7}) {
        EXPECT_EQ(row(i).value(QStringLiteral("material")).toString(), QStringLiteral("Aluminium"));
        EXPECT_EQ(row(i).value(QStringLiteral("thickness")).toString(), QStringLiteral("1.5 mm"));
    }
    EXPECT_EQ(page->property("lastFolder").toUrl(),
              QUrl::fromLocalFile(QStringLiteral(ORBELANT_TEST_DATA_DIR "/parts")));
}

TEST_F(PartsLibraryPageTest, firstImportIntoAnEmptyLibraryShowsTheList)
{
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});
    EXPECT_TRUE(find("emptyLibrary")->property("visible").toBool());
    EXPECT_FALSE(find("addPartsButton")->property("visible").toBool());
    find("partList")->setProperty("currentRow", 3);

    ASSERT_TRUE(chooseAndWait({drawing("flange_dn50.dxf")}));
    EXPECT_EQ(currentRow(), 0);
    EXPECT_FALSE(find("emptyLibrary")->property("visible").toBool());
    EXPECT_TRUE(find("addPartsButton")->property("visible").toBool());
    EXPECT_EQ(page->property("selectedPart").toMap().value(QStringLiteral("fileName")).toString(),
              QStringLiteral("flange_dn50.dxf"));
}

TEST_F(PartsLibraryPageTest, everyFileUnreadableStillLandsOnTheFirstFailedRow)
{
    createPage({});
    ASSERT_TRUE(chooseAndWait({missing("a.dxf"), missing("b.dxf")}));
    ASSERT_EQ(importer->count(), 2);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(row(0).value(QStringLiteral("partStatus")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(lastAction(), QStringLiteral("Imported 2 part(s)"));
}

// A preset whose thickness is not a number still gives its material; without a preset the
// rows stay blank, and the page's later fill finds nothing to give them either.
TEST_F(PartsLibraryPageTest, importStockFromPresetsThatGiveLittle)
{
    const struct {
        const char *tag;
        QVariantList presets;
        QString material;
        QString thickness;
    } cases[] = {
        {"thickness not a number", {preset(QStringLiteral("Brass"), QStringLiteral("abc"))},
         QStringLiteral("Brass"), QString()},
        {"no preset", {}, QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        importer->clear();
        host.reset();
        createPage(c.presets);
        ASSERT_TRUE(chooseAndWait({drawing("flange_dn50.dxf")}));
        QCoreApplication::processEvents();
        EXPECT_EQ(row(0).value(QStringLiteral("material")).toString(), c.material);
        EXPECT_EQ(row(0).value(QStringLiteral("thickness")).toString(), c.thickness);
    }
}

// A name with a quantity prefix and URL-special characters, in a folder with a space and a
// non-ASCII letter, reaches the importer as the file it is.
TEST_F(PartsLibraryPageTest, awkwardFileAndFolderNamesImportAsOneRow)
{
    const QString folder = m_home.filePath(QStringLiteral("shop drawings ø"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/2x Plate #1 50%.dxf");
    ASSERT_TRUE(QFile::copy(drawing("flange_dn50.dxf"), file));
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});

    ASSERT_TRUE(chooseAndWait({file}));
    ASSERT_EQ(importer->count(), 1);
    EXPECT_EQ(row(0).value(QStringLiteral("partStatus")).toString(), QStringLiteral("loaded"));
    EXPECT_EQ(row(0).value(QStringLiteral("fileName")).toString(),
              QStringLiteral("2x Plate #1 50%.dxf"));
    EXPECT_EQ(row(0).value(QStringLiteral("qty")).toInt(), 2);
}

// Two announcements in one handler give one fill; once nothing is blank the fill is silent,
// so the chain ends.
TEST_F(PartsLibraryPageTest, deferredStockFillRunsOnceAndEndsTheChain)
{
    createPage({});
    seedLibrary({sample("12x bracket.dxf"), sample("20x washer.dxf")});
    // Imported without a preset: both rows are blank, and the fills so far found nothing to give.
    ASSERT_TRUE(row(1).value(QStringLiteral("material")).toString().isEmpty());
    QMetaObject::invokeMethod(host.get(), "setPresets",
                              Q_ARG(QVariant, QVariantList{preset(QStringLiteral("Mild Steel"),
                                                                  QStringLiteral("2"))}));

    QSignalSpy changed(importer.get(), &PartImportController::partsChanged);
    importer->setQuantity(0, 3);
    importer->setQuantity(0, 4);
    ASSERT_EQ(changed.count(), 2);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 3) << "one fill for both announcements";
    EXPECT_EQ(row(1).value(QStringLiteral("material")).toString(), QStringLiteral("Mild Steel"));
    EXPECT_EQ(row(1).value(QStringLiteral("thickness")).toString(), QStringLiteral("2 mm"));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 3) << "the fill's own announcement finds nothing blank";
}

TEST_F(PartsLibraryPageTest, renameInThePaneReachesTheOpenJob)
{
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});
    seedLibrary({sample("12x bracket.dxf"), sample("20x washer.dxf")});
    ASSERT_EQ(controller->adoptImportedParts(), 2);
    ASSERT_FALSE(controller->ensureJobForLoadedParts().isEmpty());
    // The new job settles first (its autosave), so that "dirty" below comes from the rename.
    QSignalSpy saves(controller.get(), &NestingController::saveStateChanged);
    for (int i = 0; i < 20 && controller->saveState() != QStringLiteral("saved"); ++i)
        saves.wait(500);
    ASSERT_EQ(controller->saveState(), QStringLiteral("saved"));

    find("partList")->setProperty("currentRow", 1);
    QObject *pane = find("detailPane");
    ASSERT_TRUE(pane);
    QMetaObject::invokeMethod(pane, "nameEdited", Q_ARG(QString, QStringLiteral("Washer, zinc")));

    EXPECT_EQ(row(1).value(QStringLiteral("name")).toString(), QStringLiteral("Washer, zinc"));
    EXPECT_TRUE(partNames().contains(QStringLiteral("Washer, zinc"))) << partNames().join(u',').toStdString();
    EXPECT_EQ(controller->saveState(), QStringLiteral("dirty"));
}

// The footer's steps and typed values go through the importer, which keeps each row's base
// quantity: 3 → 1 → 3 gives the row back its 7 rather than compounding the rounding.
TEST_F(PartsLibraryPageTest, machineQuantityRescalesTheRows)
{
    struct Step {
        const char *typed; // nullptr: a click on "+"
        int rowQty;
    };
    const struct {
        const char *tag;
        int start;
        int rowQty;
        QList<Step> steps;
    } cases[] = {
        {"1, a row of 5, + +", 1, 5, {{nullptr, 10}, {nullptr, 15}}},
        {"2, a fresh row of 5, +", 2, 5, {{nullptr, 8}}},
        {"3, a row of 7, to 1 and back", 3, 7, {{"1", 2}, {"3", 7}}},
    };
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    seedLibrary({sample("12x bracket.dxf")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        importer->setMachineQuantity(c.start);
        importer->setQuantity(0, c.rowQty);
        for (const Step &step : c.steps) {
            if (step.typed)
                typeMachineQuantity(QString::fromLatin1(step.typed));
            else
                click("incButton");
            EXPECT_EQ(row(0).value(QStringLiteral("qty")).toInt(), step.rowQty);
        }
        EXPECT_EQ(textOf("qtyInput"), QString::number(importer->machineQuantity()));
        EXPECT_EQ(textOf("totalQuantityText"), QStringLiteral("= %1 parts").arg(c.steps.last().rowQty));
    }
}

TEST_F(PartsLibraryPageTest, typedZeroAppliesTheSmallestValue)
{
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    seedLibrary({sample("12x bracket.dxf")});
    for (int start : {1, 4}) {
        SCOPED_TRACE(start);
        importer->setMachineQuantity(start);
        click("qtyInput");
        QCoreApplication::processEvents();
        QTest::keyClick(host.get(), '0');
        click("searchField");
        EXPECT_FALSE(qobject_cast<QQuickItem *>(find("qtyInput"))->hasActiveFocus());
        EXPECT_EQ(importer->machineQuantity(), 1);
        EXPECT_EQ(textOf("qtyInput"), QStringLiteral("1"));
        EXPECT_EQ(row(0).value(QStringLiteral("qty")).toInt(), 12);
    }
}

// A typed value above the range could not be typed at all, and set otherwise it became 9999
// without a word. Now it is applied as 9999 and told once, also at 9999 already; 0 becomes 1
// without a notice, and a step at the limit tells nothing. The 12 brackets at 9999 ask more
// than a part holds, which is told once, when the quantity changes.
TEST_F(PartsLibraryPageTest, aTypedMachineQuantityAboveTheRangeIsToldOnce)
{
    const QString told = QStringLiteral("Machine quantity set to 9999 (asked: 100000; 1 to 9999)");
    const QString cut = QStringLiteral("Quantity set to 9999 for 1 part at machine quantity 9999 "
                                       "(asked: 119988; a part holds 1 to 9999)");
    const struct {
        const char *typed;
        int start;
        int applied;
        QStringList notices;
    } cases[] = {
        {"100000", 1, 9999, {told, cut}},
        {"100000", 9999, 9999, {told}},
        {"0", 4, 1, {}},
        {"12", 1, 12, {}},
    };
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    seedLibrary({sample("12x bracket.dxf")});
    QSignalSpy notices(importer.get(), &PartImportController::noticeReported);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        importer->setMachineQuantity(c.start);
        notices.clear();
        typeMachineQuantity(QString::fromLatin1(c.typed));
        // Enter lets go of the field where the value is one to apply; the loss of focus
        // commits again and must not tell again.
        click("searchField");
        EXPECT_EQ(importer->machineQuantity(), c.applied);
        EXPECT_EQ(textOf("qtyInput"), QString::number(c.applied));
        QStringList toldNow;
        for (const QList<QVariant> &notice : std::as_const(notices))
            toldNow.append(notice.first().toString());
        EXPECT_EQ(toldNow, c.notices);
    }

    importer->setMachineQuantity(9999);
    notices.clear();
    click("qtyInput");
    QCoreApplication::processEvents();
    QTest::keyClick(host.get(), Qt::Key_Up);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(textOf("qtyInput"), QStringLiteral("9999"));
}

// The machine quantity belongs to the library, not to its rows: removing them keeps it, a new
// library starts at 1 and an opened job brings its own without touching the stored rows.
TEST_F(PartsLibraryPageTest, fieldFollowsTheLibrarysMachineQuantity)
{
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});
    seedLibrary({sample("12x bracket.dxf"), sample("20x washer.dxf")});
    QObject *field = find("machineQtyField");

    importer->setMachineQuantity(4);
    importer->removePart(1);
    importer->removePart(0);
    EXPECT_FALSE(field->property("enabled").toBool());
    EXPECT_EQ(textOf("qtyInput"), QStringLiteral("4"));

    seedLibrary({sample("12x bracket.dxf")});
    importer->setMachineQuantity(5);
    importer->clear();
    EXPECT_EQ(textOf("qtyInput"), QStringLiteral("1"));

    const QVariantList stored{QVariantMap{
        {QStringLiteral("name"), QStringLiteral("Plate")},
        {QStringLiteral("qty"), 7},
        {QStringLiteral("polygons"), QVariantList{QVariantList{0, 0, 50, 0, 50, 30, 0, 30}}}}};
    ASSERT_EQ(importer->restoreParts(stored, 3), 1);
    EXPECT_EQ(textOf("qtyInput"), QStringLiteral("3"));
    EXPECT_TRUE(field->property("enabled").toBool());
    EXPECT_EQ(row(0).value(QStringLiteral("qty")).toInt(), 7);
}

// "= %1 parts" counts the ticked rows that did not fail, each at least once, with the machine
// quantity already in them; a ticked failed row counts in the selection line only.
TEST_F(PartsLibraryPageTest, footerCountsTheTickedUsableParts)
{
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});
    seedLibrary({sample("12x bracket.dxf"), sample("20x washer.dxf"), sample("4 - flange.dxf"),
                 missing("gone.dxf")});
    ASSERT_EQ(importer->count(), 4);
    importer->setSelected(1, false);
    importer->setSelected(3, true);
    importer->setMachineQuantity(2);
    EXPECT_EQ(importer->totalQuantity(), 2 * 12 + 2 * 4);
    EXPECT_EQ(textOf("totalQuantityText"), QStringLiteral("= 32 parts"));
    EXPECT_EQ(textOf("selectionSummary"), QStringLiteral("3 of 4 parts selected"));
}

// A program without the importer (the smoke run of an incomplete start-up) still gets the whole
// frame with the empty library, and the page says nothing on the console.
TEST_F(PartsLibraryPageTest, withoutTheImporterThePageShowsTheEmptyLibrary)
{
    engine->rootContext()->setContextProperty(QStringLiteral("partImporter"), nullptr);
    MessageCapture capture;
    createPage({preset(QStringLiteral("Mild Steel"), QStringLiteral("2"))});
    QCoreApplication::processEvents();
    EXPECT_TRUE(find("emptyLibrary")->property("visible").toBool());
    EXPECT_FALSE(find("collectionScroll")->property("visible").toBool());
    EXPECT_FALSE(find("nextButton")->property("enabled").toBool());
    QMetaObject::invokeMethod(page, "importChosen",
                              Q_ARG(QVariant, QVariantList{QUrl::fromLocalFile(drawing("flange_dn50.dxf"))}),
                              Q_ARG(QVariant, QVariant::fromValue(QUrl())));
    QCoreApplication::processEvents();
    const QStringList complaints = capture.lines(QtWarningMsg) + capture.lines(QtCriticalMsg);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join(u'\n').toStdString();
}

} // namespace
