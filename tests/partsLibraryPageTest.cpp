// The parts library page over the real part importer, nesting controller and interface store:
// an accepted choice of files hands the default sheet's stock and the files to the importer,
// the page lands on the first new row, the deferred stock fill ends its own chain, and a rename
// in the detail pane reaches the open job.
#include "nestingControllerFixture.h"
#include "partImportController.h"
#include "appSettings.h"
#include "messageCapture.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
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
