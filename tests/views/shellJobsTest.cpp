// The main window's job operations over the real nesting controller and parts library, with the
// data folder in a temporary folder: what reaches the job catalogue on disk.
#include "applicationStartup.h"
#include "jobStoreFixture.h"
#include "testClocks.h"
#include "nestingController.h"
#include "partImportController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class ShellJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        keepUserFoldersIn(m_home);
        // Closing the window under test must not end the application's event loops.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void TearDown() override
    {
        m_window.reset();
        m_engine.reset();
        m_controller.reset();
        m_importer.reset();
    }

    // Builds the back end and the window; the data folder may be prepared before. `built` is
    // the program's build date the window is given, when valid.
    void start(const QDateTime &built = QDateTime())
    {
        m_importer = std::make_unique<PartImportController>();
        m_controller = std::make_unique<NestingController>();
        m_controller->setPartImportController(m_importer.get());
        m_engine = std::make_unique<QQmlEngine>();
        QQmlContext *context = m_engine->rootContext();
        context->setContextProperty(QStringLiteral("partImporter"), m_importer.get());
        context->setContextProperty(QStringLiteral("nester"), m_controller.get());
        context->setContextProperty(QStringLiteral("demoJobCatalogue"),
                                    loadDemoCatalogue(QStringLiteral(":/data/demo-jobs.json")));
        if (built.isValid())
            context->setContextProperty(QStringLiteral("appBuildDate"), built);
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/app/RootPage.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        QMetaObject::invokeMethod(m_window.get(), "showWorkspace");
    }

    QString dataFolder() const { return m_home.filePath(QStringLiteral("Varnisk-data")); }
    QString jobsFolder() const { return dataFolder() + QStringLiteral("/jobs"); }

    // The catalogue entries on disk.
    QJsonArray catalogue() const
    {
        QFile file(dataFolder() + QStringLiteral("/jobs.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    QJsonObject entryNamed(const QString &name) const
    {
        for (const QJsonValue &value : catalogue()) {
            if (value.toObject().value(QStringLiteral("name")).toString() == name)
                return value.toObject();
        }
        return {};
    }
    // The part names in a job's parts file.
    QStringList storedPartNames(const QString &jobId) const
    {
        QFile file(jobsFolder() + QLatin1Char('/') + jobId + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList names;
        const QJsonArray parts =
            QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("parts")).toArray();
        for (const QJsonValue &part : parts)
            names.append(part.toObject().value(QStringLiteral("name")).toString());
        return names;
    }

    static QString sample(const QString &fileName)
    {
        return QUrl::fromLocalFile(QStringLiteral(ORBELANT_TEST_DATA_DIR "/parts/") + fileName)
            .toString();
    }

    QVariant call(const char *method, const QVariant &argument = QVariant())
    {
        QVariant result;
        const bool ok =
            argument.isValid()
                ? QMetaObject::invokeMethod(m_window.get(), method, Q_RETURN_ARG(QVariant, result),
                                            Q_ARG(QVariant, argument))
                : QMetaObject::invokeMethod(m_window.get(), method, Q_RETURN_ARG(QVariant, result));
        EXPECT_TRUE(ok) << method;
        return result;
    }
    QObject *windowChild(const char *property) const
    {
        return m_window->property(property).value<QObject *>();
    }

    // Waits for what must happen (a page's work, a save); the bound only ends a hang.
    static bool waitFor(const std::function<bool()> &done, int ms = kEventuallyMs)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool busyDone()
    {
        return waitFor([this] { return m_window->property("busyText").toString().isEmpty(); });
    }

    // A saved job "Brackets" of one 10 × 10 part on a 1000 × 500 sheet, laid out on disk
    // before start-up, with a stored one-part layout when `status` is "nested".
    void writeSavedJob(const QString &jobId, const QString &status)
    {
        QDir().mkpath(jobsFolder());
        const bool nested = status == QLatin1String("nested");
        writeJson(dataFolder() + QStringLiteral("/jobs.json"),
                  QJsonDocument(QJsonArray{QJsonObject{{"jobId", jobId},
                                                       {"name", "Brackets"},
                                                       {"status", status},
                                                       {"hasResult", nested}}}));
        const QJsonObject sheet{{"name", "Sheet A"}, {"width", 1000}, {"height", 500},
                                {"quantity", 1}};
        writeJson(partsFile(jobId),
                  QJsonDocument(QJsonObject{
                      {"parts", QJsonArray{QJsonObject{
                                    {"partId", "0123456789abcdef0123456789abcdef"},
                                    {"name", "P"},
                                    {"qty", 1},
                                    {"polygons", QJsonArray{QJsonArray{0, 0, 10, 0, 10, 10, 0, 10}}}}}},
                      {"sheets", QJsonArray{sheet}}}));
        if (!nested)
            return;
        writeOnePartLayout(jobId, QJsonObject{{"name", "Sheet A"},
                                              {"width", 1000},
                                              {"height", 500},
                                              {"margins", QJsonArray{0, 0, 0, 0}}});
    }
    // A saved job `name` nested on "MS Standard", 2500 × 1250 mm of 2 mm mild steel, with
    // part gap `spacing` and edge margins of 5 mm, its layout stored with what it was nested
    // with, added to the catalogue on disk. Its sheet was taken from the preset `presetId` (the
    // seeded preset in use is "MS-STD"), or is the job's own when that is empty.
    void writeNestedJob(const QString &jobId, const QString &presetId, double spacing,
                        const QString &name = QStringLiteral("Brackets"))
    {
        QDir().mkpath(jobsFolder());
        QJsonArray entries = catalogue();
        entries.append(QJsonObject{
            {"jobId", jobId}, {"name", name}, {"status", "nested"}, {"hasResult", true}});
        writeJson(dataFolder() + QStringLiteral("/jobs.json"), QJsonDocument(entries));
        QJsonObject sheet{{"name", "MS Standard"}, {"width", 2500},       {"height", 1250},
                          {"thickness", 2},        {"material", "Mild Steel"},
                          {"quantity", 1},         {"autoQuantity", true}, {"enabled", false},
                          {"isDefault", true}};
        if (!presetId.isEmpty())
            sheet.insert("presetId", presetId);
        const QString partId = QStringLiteral("0123456789abcdef0123456789abcdef");
        writeJson(partsFile(jobId),
                  QJsonDocument(QJsonObject{
                      {"parts", QJsonArray{QJsonObject{
                                    {"partId", partId},
                                    {"name", "P"},
                                    {"qty", 1},
                                    {"material", "Mild Steel"},
                                    {"thickness", 2},
                                    {"polygons", QJsonArray{QJsonArray{0, 0, 10, 0, 10, 10, 0, 10}}}}}},
                      {"sheets", QJsonArray{sheet}},
                      {"spacing", spacing},
                      {"machineQty", 1}}));
        writeOnePartLayout(jobId,
                           QJsonObject{{"name", "MS Standard"},
                                       {"width", 2500},
                                       {"height", 1250},
                                       {"material", "Mild Steel"},
                                       {"thickness", 2},
                                       {"margins", QJsonArray{5, 5, 5, 5}}},
                           QJsonObject{{"nestedSheets", QJsonArray{sheet}},
                                       {"nestedSpacing", spacing},
                                       {"nestedMargins", QJsonArray{5, 5, 5, 5}}});
    }
    // Stores the one-part layout of job `jobId`: copy 0 of the part "P" of the parts files
    // written here, a 10 × 10 square at (20, 20) of `sheet` (a result sheet without its copies);
    // `basis` adds what the layout was nested with.
    void writeOnePartLayout(const QString &jobId, QJsonObject sheet,
                            const QJsonObject &basis = QJsonObject())
    {
        const QString partId = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QJsonObject group{{"name", "P"},
                                {"sourceItemId", 0},
                                {"contour", QJsonArray{20, 20, 30, 20, 30, 30, 20, 30}},
                                {"holes", QJsonArray{}}};
        sheet.insert("placedCopies", 1);
        sheet.insert("groups", QJsonArray{group});
        QJsonObject layout{{"version", 1},
                           {"jobId", jobId},
                           {"summary", "Placed 1 / 1 parts across 1 sheet"},
                           {"sheets", QJsonArray{sheet}},
                           {"copyPartIds", QJsonObject{{"0", partId}}},
                           {"partIdNames", QJsonObject{{partId, "P"}}}};
        for (auto it = basis.constBegin(); it != basis.constEnd(); ++it)
            layout.insert(it.key(), it.value());
        writeJson(jobsFolder() + QLatin1Char('/') + jobId + QStringLiteral(".result.json"),
                  QJsonDocument(layout));
    }
    // Evaluates a script in the window's context.
    QVariant evaluate(const QString &script)
    {
        QQmlExpression expression(qmlContext(m_window.get()), m_window.get(), script);
        const QVariant value = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        return value;
    }
    // Saves the preset in use with `changes` (a script object literal), as its form does.
    void editPresetInUse(const QString &changes)
    {
        evaluate(QStringLiteral("MockBackend.savePreset(MockBackend.copyPreset("
                                "MockBackend.defaultPresetOrFirst(), %1))")
                     .arg(changes));
    }
    // Whether the report page's export asks first, as it does for a nest out of date.
    bool exportAsks()
    {
        QObject *report = pageAt(QStringLiteral("report"));
        QObject *actions = report ? report->findChild<QObject *>(QStringLiteral("nestActions"))
                                  : nullptr;
        if (!actions)
            return false;
        QMetaObject::invokeMethod(actions, "exportDxf");
        QObject *question = actions->findChild<QObject *>(QStringLiteral("outOfDateExportDialog"));
        const bool asks = question && question->property("visible").toBool();
        if (question)
            QMetaObject::invokeMethod(question, "close");
        return asks;
    }
    // Presses Start on the Nesting page and waits until the run has ended.
    bool nestAgain()
    {
        QObject *nest = pageAt(QStringLiteral("nest"));
        if (!nest)
            return false;
        QMetaObject::invokeMethod(nest, "startNest");
        if (!m_controller->isRunning())
            return false;
        return waitFor(
            [this] {
                return !m_controller->isRunning() && !m_controller->isConsolidating()
                    && !m_controller->isCanceling();
            },
            120000);
    }
    // A text of the Nesting page's panels.
    QString nestingText(const char *panel, const char *item, const char *property = "text")
    {
        QObject *nest = pageAt(QStringLiteral("nest"));
        QObject *holder = nest ? nest->findChild<QObject *>(QLatin1String(panel)) : nullptr;
        QObject *child = holder ? holder->findChild<QObject *>(QLatin1String(item)) : nullptr;
        return child ? child->property(property).toString() : QString();
    }

    // What the Nesting page's job panel states: "gap" (its part gap row) or "margin" (its edge
    // margin row).
    QString jobPanelValue(const QString &key)
    {
        QObject *nest = pageAt(QStringLiteral("nest"));
        QObject *panel = nest ? nest->findChild<QObject *>(QStringLiteral("jobPanel")) : nullptr;
        if (!panel)
            return QString();
        if (key == QLatin1String("gap"))
            return QStringLiteral("%1 mm").arg(panel->property("partGap").toDouble(), 0, 'f', 2);
        return panel->property("edgeMarginText").toString();
    }

    // The items of the visual tree under `root` with that object name (delegates a Repeater
    // made are no QObject children of their page).
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const char *name)
    {
        QList<QQuickItem *> found;
        if (!root)
            return found;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == QLatin1String(name))
                found.append(child);
            found.append(itemsNamed(child, name));
        }
        return found;
    }

    QString partsFile(const QString &jobId) const
    {
        return jobsFolder() + QLatin1Char('/') + jobId + QStringLiteral(".json");
    }
    static void writeJson(const QString &path, const QJsonDocument &document)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(document.toJson());
    }
    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The page the router shows after going to `route`.
    QObject *pageAt(const QString &route)
    {
        QMetaObject::invokeMethod(m_window.get(), "go", Q_ARG(QVariant, route));
        QObject *router = windowChild("pageRouter");
        return router ? router->property("item").value<QObject *>() : nullptr;
    }

    QTemporaryDir m_home;
    std::unique_ptr<PartImportController> m_importer;
    std::unique_ptr<NestingController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(ShellJobs, openingTheFirstDemoMakesItASavedDraft)
{
    start();
    call("openJob", QStringLiteral("demo-01"));
    busyDone();
    EXPECT_EQ(m_window->property("currentPage").toString(), QStringLiteral("parts"));
    const QJsonObject entry = entryNamed(QStringLiteral("Demo 1"));
    ASSERT_FALSE(entry.isEmpty()) << QJsonDocument(catalogue()).toJson().toStdString();
    EXPECT_EQ(entry.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
    EXPECT_EQ(m_controller->currentJobId(), entry.value(QStringLiteral("jobId")).toString());
    EXPECT_GT(m_importer->count(), 0);
    const QString jobId = entry.value(QStringLiteral("jobId")).toString();
    waitFor([&] { return !storedPartNames(jobId).isEmpty(); });
}

// Regression: opening a demo made a job of it that lost the demo badge, took today's date and
// was given the default preset's stock instead of the demo's own sheets.
TEST_F(ShellJobs, openingADemoKeepsItsBadgeItsDateAndItsOwnStock)
{
    const QDateTime built(QDate(2026, 9, 29), QTime(12, 0), Qt::UTC);
    start(built);
    call("openJob", QStringLiteral("demo-01"));
    ASSERT_TRUE(busyDone());
    const QJsonObject entry = entryNamed(QStringLiteral("Demo 1"));
    ASSERT_FALSE(entry.isEmpty());
    const QString jobId = entry.value(QStringLiteral("jobId")).toString();
    // Long enough for any save that opening armed to have been written.
    waitFor([] { return false; }, 1500);

    const QJsonObject now = entryNamed(QStringLiteral("Demo 1"));
    EXPECT_TRUE(now.value(QStringLiteral("demo")).toBool());
    EXPECT_EQ(QDateTime::fromString(now.value(QStringLiteral("modifiedAt")).toString(),
                                    Qt::ISODate),
              built);
    EXPECT_EQ(now.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));

    // The demo's sheets and spacing, as its catalogue entry gives them.
    const QVariantMap demo =
        loadDemoCatalogue(QStringLiteral(":/data/demo-jobs.json")).first().toMap();
    QFile file(partsFile(jobId));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject job = QJsonDocument::fromJson(file.readAll()).object();
    // On screen every row of the demo; in the file those that job files keep.
    const QVariantList demoSheets = demo.value(QStringLiteral("sheets")).toList();
    const QVariantList shown = m_controller->sheets();
    QVariantList kept;
    for (const QVariant &row : demoSheets) {
        const QVariantMap map = row.toMap();
        StockSheet sheet;
        sheet.name = map.value(QStringLiteral("name")).toString();
        sheet.width = map.value(QStringLiteral("width")).toDouble();
        sheet.height = map.value(QStringLiteral("height")).toDouble();
        sheet.isDefault = map.value(QStringLiteral("isDefault")).toBool();
        sheet.enabled = map.value(QStringLiteral("enabled")).toBool();
        if (!isLegacyPlaceholderSheet(sheet))
            kept.append(map);
    }
    QVariantList stored;
    for (const QJsonValue &sheet : job.value(QStringLiteral("sheets")).toArray())
        stored.append(sheet.toObject().toVariantMap());
    for (const auto &[rows, expectedRows] :
         {std::pair{shown, demoSheets}, std::pair{stored, kept}}) {
        ASSERT_EQ(rows.size(), expectedRows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariantMap sheet = rows.at(i).toMap();
            const QVariantMap expected = expectedRows.at(i).toMap();
            for (const char *key :
                 {"name", "width", "height", "material", "thickness", "isDefault"}) {
                EXPECT_EQ(sheet.value(QLatin1String(key)).toDouble(),
                          expected.value(QLatin1String(key)).toDouble())
                    << i << " " << key;
                EXPECT_EQ(sheet.value(QLatin1String(key)).toString(),
                          expected.value(QLatin1String(key)).toString())
                    << i << " " << key;
            }
        }
    }
    EXPECT_EQ(job.value(QStringLiteral("spacing")).toDouble(),
              demo.value(QStringLiteral("spacing")).toDouble());
    for (const QJsonValue &part : job.value(QStringLiteral("parts")).toArray())
        EXPECT_EQ(part.toObject().value(QStringLiteral("material")).toString(), QString());
    // A parts file rebuilt into a catalogue keeps the mark.
    EXPECT_TRUE(job.value(QStringLiteral("demo")).toBool());
}

// A damaged catalogue found by the start-up read is told once, as a warning, when the window
// opens.
TEST_F(ShellJobs, aDamagedCatalogueIsToldOnceWhenTheWindowOpens)
{
    QDir().mkpath(jobsFolder());
    QFile damaged(dataFolder() + QStringLiteral("/jobs.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("[{\"jobId\"");
    damaged.close();
    start();
    // The log outlives the window, so only this test's lines are counted.
    QQmlExpression told(qmlContext(m_window.get()), m_window.get(),
                        QStringLiteral("ActivityLog.entries.filter(e => e.message.indexOf("
                                       "'saved-jobs catalogue') >= 0).map(e => e.severity)"));
    EXPECT_EQ(told.evaluate().toList(), QVariantList{QVariant(2)});
    QMetaObject::invokeMethod(m_window.get(), "showWorkspace");
    EXPECT_EQ(told.evaluate().toList(), QVariantList{QVariant(2)});
}

TEST_F(ShellJobs, closingAfterAnImportLeavesANumberedDraft)
{
    start();
    ASSERT_EQ(m_importer->importFile(sample(QStringLiteral("4x l_bracket.dxf"))), 1);
    m_window->close();
    const QJsonObject entry = entryNamed(QStringLiteral("Nest Job 1"));
    ASSERT_FALSE(entry.isEmpty()) << QJsonDocument(catalogue()).toJson().toStdString();
    EXPECT_EQ(catalogue().size(), 1);
    EXPECT_EQ(storedPartNames(entry.value(QStringLiteral("jobId")).toString()),
              QStringList{QStringLiteral("4x l_bracket")});
}

// Nothing that could not be saved is cleared away.
TEST_F(ShellJobs, newJobKeepsTheLibraryWhenTheDraftCannotBeWritten)
{
    // A file where the jobs folder should be: no job file can be written.
    QDir().mkpath(dataFolder());
    QFile blocker(jobsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start();
    ASSERT_EQ(m_importer->importFile(sample(QStringLiteral("4x l_bracket.dxf"))), 1);
    call("newJob");
    QObject *question = windowChild("overwriteDialog");
    ASSERT_TRUE(question);
    ASSERT_TRUE(question->property("visible").toBool());
    QMetaObject::invokeMethod(question, "accept");
    busyDone();
    EXPECT_EQ(m_importer->count(), 1);
    EXPECT_TRUE(m_controller->currentJobId().isEmpty());
    EXPECT_EQ(m_window->property("currentPage").toString(), QStringLiteral("home"));
    EXPECT_TRUE(catalogue().isEmpty());
}

// The fork question holds the open job's saves; closing answers it with a new job, so the
// added part is kept and the original job stays as it was.
TEST_F(ShellJobs, closingWithTheForkQuestionOpenKeepsTheAddedPartsInANewJob)
{
    start();
    call("openJob", QStringLiteral("demo-01"));
    busyDone();
    const QString original =
        entryNamed(QStringLiteral("Demo 1")).value(QStringLiteral("jobId")).toString();
    ASSERT_FALSE(original.isEmpty());
    waitFor([&] { return !storedPartNames(original).isEmpty(); });
    const QStringList demoParts = storedPartNames(original);
    const int added = m_importer->importFile(sample(QStringLiteral("4x l_bracket.dxf")));
    ASSERT_EQ(added, 1);
    QObject *question = windowChild("forkDialog");
    ASSERT_TRUE(question);
    waitFor([&] { return question->property("visible").toBool(); });
    EXPECT_EQ(m_window->property("forkJobName").toString(), QStringLiteral("Demo 1"));
    m_window->close();
    const QJsonObject edited = entryNamed(QStringLiteral("Demo 1 Edited"));
    ASSERT_FALSE(edited.isEmpty()) << QJsonDocument(catalogue()).toJson().toStdString();
    const QString editedId = edited.value(QStringLiteral("jobId")).toString();
    waitFor([&] { return storedPartNames(editedId).size() == demoParts.size() + 1; });
    EXPECT_TRUE(storedPartNames(editedId).contains(QStringLiteral("4x l_bracket")));
    EXPECT_EQ(storedPartNames(original), demoParts);
    EXPECT_FALSE(question->property("visible").toBool());
}

// Regression: deleting the open job left its parts in the Parts Library, and closing the window
// then adopted them as a new draft, so the deleted job came back as "Nest Job 1".
TEST_F(ShellJobs, aDeletedOpenJobStaysDeletedWhenTheWindowCloses)
{
    const QString brackets = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
    writeSavedJob(brackets, QStringLiteral("nested"));
    start();
    call("openJob", brackets);
    ASSERT_TRUE(busyDone());
    ASSERT_EQ(m_importer->count(), 1);
    ASSERT_EQ(m_controller->resultSheets().size(), 1);

    QMetaObject::invokeMethod(m_window.get(), "jobAction", Q_ARG(QVariant, brackets),
                              Q_ARG(QVariant, QStringLiteral("delete")));
    QObject *question = windowChild("deleteDialog");
    ASSERT_TRUE(question);
    ASSERT_TRUE(question->property("visible").toBool());
    QMetaObject::invokeMethod(question, "confirmed");
    ASSERT_TRUE(catalogue().isEmpty());

    // No page shows the job's parts or its layout.
    EXPECT_EQ(m_importer->count(), 0);
    EXPECT_TRUE(m_controller->partEntries().isEmpty());
    EXPECT_TRUE(m_controller->resultSheets().isEmpty());
    QObject *nest = pageAt(QStringLiteral("nest"));
    ASSERT_TRUE(nest);
    EXPECT_EQ(nest->property("importedPartCount").toInt(), 0);

    m_window->close();
    EXPECT_TRUE(catalogue().isEmpty()) << QJsonDocument(catalogue()).toJson().toStdString();
    EXPECT_TRUE(QDir(jobsFolder()).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty());
    EXPECT_EQ(m_importer->count(), 0);
}

// Regression: the page a job opens on was chosen from its status before the open, so a nested
// job whose stored layout was set aside as damaged while it opened landed on an empty Review.
TEST_F(ShellJobs, aJobWhoseLayoutIsSetAsideOpensWhereADraftOpens)
{
    const QString brackets = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
    writeSavedJob(brackets, QStringLiteral("nested"));
    QFile result(jobsFolder() + QLatin1Char('/') + brackets + QStringLiteral(".result.json"));
    ASSERT_TRUE(result.open(QIODevice::WriteOnly | QIODevice::Truncate));
    result.write("{\"version\": 1, \"sheets\": [");
    result.close();
    start();
    call("openJob", brackets);
    ASSERT_TRUE(busyDone());
    EXPECT_EQ(m_controller->currentJobId(), brackets);
    EXPECT_TRUE(m_controller->resultSheets().isEmpty());
    EXPECT_EQ(entryNamed(QStringLiteral("Brackets")).value(QStringLiteral("status")).toString(),
              QStringLiteral("draft"));
    EXPECT_EQ(m_window->property("currentPage").toString(), QStringLiteral("parts"));
}

const QString kBrackets = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");

const QString kCovers = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000b");

// Regression: a gap or size edit of the preset in use made while its job was closed reached the
// job only in part: the job opened "Nest complete" and Nest Again nested at the old gap or on
// the old size, while the job list kept "nested" for every closed job until each was opened.
// A closed job takes the same values as an open one: its entry reads out of date at once, it
// opens out of date with the new values shown, and Nest Again nests with them.
TEST_F(ShellJobs, aPresetEditWithItsJobClosedReachesTheJobAndTheJobList)
{
    const struct {
        const char *name;
        const char *changes;
        double width;
        double height;
        double spacing;
        double top;
    } cases[] = {
        {"gap", "{ gap: 8 }", 2500, 1250, 8, 5},
        {"size and top margin",
         "{ length: 2000, width: 1000, margin: 12, margins: { top: 12, right: 5, bottom: 5, "
         "left: 5 } }",
         2000, 1000, 5, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        QDir(dataFolder()).removeRecursively();
        writeNestedJob(kBrackets, QStringLiteral("MS-STD"), 5.0);
        writeNestedJob(kCovers, QStringLiteral("MS-STD"), 5.0, QStringLiteral("Covers"));
        start();
        // Each job has been open once, so its entry knows what its nest took from the preset.
        call("openJob", kBrackets);
        ASSERT_TRUE(busyDone());
        call("openJob", kCovers);
        ASSERT_TRUE(busyDone());
        ASSERT_EQ(entryNamed(QStringLiteral("Brackets")).value("status").toString(), "nested");

        editPresetInUse(QLatin1String(c.changes));
        EXPECT_EQ(entryNamed(QStringLiteral("Brackets")).value("status").toString(), "draft");
        EXPECT_EQ(entryNamed(QStringLiteral("Covers")).value("status").toString(), "draft");

        call("openJob", kBrackets);
        ASSERT_TRUE(busyDone());
        EXPECT_TRUE(m_controller->resultOutOfDate());
        EXPECT_EQ(nestingText("resultPanel", "title"), QStringLiteral("Nest out of date"));
        EXPECT_EQ(jobPanelValue(QStringLiteral("gap")),
                  QStringLiteral("%1 mm").arg(c.spacing, 0, 'f', 2));
        EXPECT_EQ(m_controller->edgeMargins().value("top").toDouble(), c.top);
        EXPECT_TRUE(exportAsks());
        ASSERT_TRUE(nestAgain());
        ASSERT_FALSE(m_controller->nestResultSheets().isEmpty());
        EXPECT_EQ(m_controller->nestResultSheets().first().width, c.width);
        EXPECT_EQ(m_controller->nestResultSheets().first().height, c.height);
        EXPECT_EQ(m_controller->resultBasis().spacing, c.spacing);
        EXPECT_EQ(m_controller->resultBasis().margins.top(), c.top);
        EXPECT_FALSE(m_controller->resultOutOfDate());
        EXPECT_EQ(entryNamed(QStringLiteral("Brackets")).value("status").toString(), "nested");
    }
}

// An edit undone while its jobs are closed gives their nests back: the list reads "nested"
// again for a job whose nest matched, but not for one whose parts had changed since.
TEST_F(ShellJobs, aPresetEditUndoneWithItsJobsClosedGivesBackOnlyNestsThatMatched)
{
    writeNestedJob(kBrackets, QStringLiteral("MS-STD"), 5.0);
    writeNestedJob(kCovers, QStringLiteral("MS-STD"), 5.0, QStringLiteral("Covers"));
    start();
    call("openJob", kCovers);
    ASSERT_TRUE(busyDone());
    m_controller->setPartQuantity(0, 3);
    ASSERT_TRUE(m_controller->resultOutOfDate());
    call("openJob", kBrackets);
    ASSERT_TRUE(busyDone());
    ASSERT_EQ(entryNamed(QStringLiteral("Covers")).value("status").toString(), "draft");

    editPresetInUse(QStringLiteral("{ gap: 8 }"));
    ASSERT_EQ(entryNamed(QStringLiteral("Brackets")).value("status").toString(), "draft");
    pageAt(QStringLiteral("home"));
    call("openJob", kCovers);
    ASSERT_TRUE(busyDone());
    editPresetInUse(QStringLiteral("{ gap: 5 }"));
    EXPECT_EQ(entryNamed(QStringLiteral("Brackets")).value("status").toString(), "nested");
    EXPECT_EQ(entryNamed(QStringLiteral("Covers")).value("status").toString(), "draft");
}

// Regression: a size edit of the preset marked in use, with a job nested on it open, left the
// job's stock as it was: Review stayed OK, the Nesting page listed the old size and Nest Again
// nested on it under the preset's name. The job's sheet takes the edit, and every page reads
// its nest out of date.
TEST_F(ShellJobs, aSizeEditOfThePresetInUseReachesTheOpenJobsSheet)
{
    writeNestedJob(kBrackets, QStringLiteral("MS-STD"), 5.0);
    start();
    call("openJob", kBrackets);
    ASSERT_TRUE(busyDone());
    ASSERT_FALSE(m_controller->resultOutOfDate());
    ASSERT_FALSE(exportAsks());

    editPresetInUse(QStringLiteral("{ length: 3000, width: 1500 }"));
    const QVariantMap row = m_controller->sheets().first().toMap();
    EXPECT_EQ(row.value("width").toDouble(), 3000.0);
    EXPECT_EQ(row.value("height").toDouble(), 1500.0);
    EXPECT_TRUE(m_controller->resultOutOfDate());
    EXPECT_EQ(entryNamed(QStringLiteral("Brackets")).value(QStringLiteral("status")).toString(),
              QStringLiteral("draft"));
    EXPECT_EQ(nestingText("resultPanel", "title"), QStringLiteral("Nest out of date"));
    QObject *review = pageAt(QStringLiteral("review"));
    ASSERT_TRUE(review);
    EXPECT_TRUE(review->property("outOfDate").toBool());
    EXPECT_TRUE(exportAsks());

    ASSERT_TRUE(nestAgain());
    ASSERT_FALSE(m_controller->nestResultSheets().isEmpty());
    EXPECT_EQ(m_controller->nestResultSheets().first().width, 3000.0);
    EXPECT_EQ(m_controller->nestResultSheets().first().height, 1500.0);
    EXPECT_FALSE(m_controller->resultOutOfDate());
}

// A job whose sheet is its own (saved before its sheet was tied to a preset) is not rewritten
// by an edit of the preset in use, margins included; the pages say so, no preset reads IN USE
// for it, and its nest stays what it is.
TEST_F(ShellJobs, aJobWithASheetOfItsOwnSaysSoAndKeepsIt)
{
    writeNestedJob(kBrackets, QString(), 5.0);
    start();
    call("openJob", kBrackets);
    ASSERT_TRUE(busyDone());
    editPresetInUse(QStringLiteral("{ length: 3000, width: 1500, gap: 8, margin: 10 }"));
    const QVariantMap row = m_controller->sheets().first().toMap();
    EXPECT_EQ(row.value("width").toDouble(), 2500.0);
    EXPECT_EQ(m_controller->spacing(), 5.0);
    EXPECT_EQ(m_controller->edgeMargin(), 5.0);
    EXPECT_FALSE(m_controller->resultOutOfDate());
    EXPECT_FALSE(exportAsks());

    EXPECT_EQ(jobPanelValue(QStringLiteral("gap")), QStringLiteral("5.00 mm"));
    EXPECT_TRUE(nestingText("jobPanel", "ownSheetNote", "visible") == QLatin1String("true"));
    QObject *setup = pageAt(QStringLiteral("sheets"));
    QObject *note = setup ? setup->findChild<QObject *>(QStringLiteral("ownSheetNote")) : nullptr;
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->property("visible").toBool());
    const QList<QQuickItem *> pills = itemsNamed(qobject_cast<QQuickItem *>(setup), "inUsePill");
    ASSERT_EQ(pills.size(), 4);
    for (QQuickItem *pill : pills)
        EXPECT_FALSE(pill->isVisible());
    // A visit of the Nesting page gave the job the margins of the preset in use.
    EXPECT_EQ(m_controller->edgeMargin(), 5.0);
    EXPECT_FALSE(m_controller->resultOutOfDate());
}

// Regression: renaming a part of an exported job moved the edit into a new job "… Edited"
// without a word. The fork is told, naming the new job, and the title bar names the job now
// edited; the exported job keeps its status.
TEST_F(ShellJobs, anEditThatForksTheJobIsToldAndTheWindowNamesTheNewJob)
{
    writeNestedJob(kBrackets, QStringLiteral("MS-STD"), 5.0);
    QJsonArray entries = catalogue();
    QJsonObject exported = entries.first().toObject();
    exported.insert(QStringLiteral("status"), QStringLiteral("exported"));
    exported.insert(QStringLiteral("lastExportedAt"), QStringLiteral("2026-01-05T10:00:00Z"));
    entries[0] = exported;
    writeJson(dataFolder() + QStringLiteral("/jobs.json"), QJsonDocument(entries));
    start();
    call("openJob", kBrackets);
    ASSERT_TRUE(busyDone());
    QObject *label = m_window->findChild<QObject *>(QStringLiteral("currentJobLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Brackets"));
    ASSERT_EQ(m_importer->count(), 1);

    m_importer->setName(0, QStringLiteral("P renamed"));
    m_controller->saveNow();
    ASSERT_TRUE(waitFor(
        [this] { return m_controller->currentJobName() == QLatin1String("Brackets Edited"); }));
    const QVariantList told =
        evaluate(QStringLiteral("ActivityLog.entries.filter(e => e.message.indexOf("
                                "'“Brackets Edited”') >= 0).map(e => e.severity)"))
            .toList();
    EXPECT_EQ(told, QVariantList{QVariant(2)});
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Brackets Edited"));
    EXPECT_EQ(entryNamed(QStringLiteral("Brackets")).value(QStringLiteral("status")).toString(),
              QStringLiteral("exported"));
}

// Regression: after a margin or gap edit the Nesting page still read "Nest complete" in green
// beside the new values. It reads out of date in Review's words, and shows the values the next
// nest uses.
TEST_F(ShellJobs, aClearanceEditMakesTheNestingPageReadOutOfDate)
{
    const struct {
        const char *name;
        const char *changes;
        const char *row;
        const char *shown;
    } cases[] = {
        {"gap", "{ gap: 8 }", "gap", "8.00 mm"},
        {"margins", "{ margin: 10, margins: { top: 10, right: 10, bottom: 10, left: 10 } }",
         "margin", "10 mm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        writeNestedJob(kBrackets, QStringLiteral("MS-STD"), 5.0);
        start();
        call("openJob", kBrackets);
        ASSERT_TRUE(busyDone());
        ASSERT_EQ(nestingText("resultPanel", "title"), QStringLiteral("Nest complete"));

        editPresetInUse(QLatin1String(c.changes));
        EXPECT_TRUE(m_controller->resultOutOfDate());
        EXPECT_EQ(nestingText("resultPanel", "title"), QStringLiteral("Nest out of date"));
        EXPECT_TRUE(nestingText("resultPanel", "detail")
                        .startsWith(QStringLiteral("The parts, sheets, part spacing or edge "
                                                   "margins changed after this nest")));
        EXPECT_EQ(jobPanelValue(QLatin1String(c.row)), QLatin1String(c.shown));
        EXPECT_TRUE(exportAsks());
    }
}

// Regression: with a nested job open, opening a demo kept that job's layout on Nesting, Review
// and Report, and Export DXF wrote it under the demo's name.
TEST_F(ShellJobs, openingADemoShowsNoLayoutOfTheJobLeft)
{
    const QString brackets = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
    writeSavedJob(brackets, QStringLiteral("nested"));
    start();
    call("openJob", brackets);
    busyDone();
    ASSERT_EQ(m_controller->resultSheets().size(), 1);
    ASSERT_EQ(m_window->property("currentPage").toString(), QStringLiteral("review"));

    call("openJob", QStringLiteral("demo-01"));
    busyDone();
    ASSERT_EQ(m_controller->currentJobName(), QStringLiteral("Demo 1"));
    EXPECT_TRUE(m_controller->resultSheets().isEmpty());
    EXPECT_TRUE(m_controller->resultSummary().isEmpty());
    EXPECT_TRUE(m_controller->consolidationStatus().isEmpty());
    EXPECT_EQ(m_controller->runElapsedMs(), 0);
    // What each page draws its result from, and the empty state it shows without one.
    const struct {
        const char *route;
        const char *resultHolder;
    } pages[] = {{"nest", "resultPanel"}, {"review", nullptr}, {"report", nullptr}};
    for (const auto &p : pages) {
        QObject *page = pageAt(QString::fromLatin1(p.route));
        ASSERT_TRUE(page) << p.route;
        QObject *holder = p.resultHolder
            ? page->findChild<QObject *>(QString::fromLatin1(p.resultHolder))
            : page;
        ASSERT_TRUE(holder) << p.route;
        EXPECT_FALSE(holder->property("hasResult").toBool()) << p.route;
        if (!p.resultHolder) {
            QObject *empty = page->findChild<QObject *>(QStringLiteral("emptyState"));
            ASSERT_TRUE(empty) << p.route;
            EXPECT_TRUE(empty->property("visible").toBool()) << p.route;
        }
    }

    const QString dxf = m_home.filePath(QStringLiteral("demo.dxf"));
    EXPECT_FALSE(m_controller->exportDxf(dxf));
    EXPECT_FALSE(QFile::exists(dxf));
    // The job left keeps its layout and its status.
    EXPECT_EQ(entryNamed(QStringLiteral("Brackets")).value(QStringLiteral("status")).toString(),
              QStringLiteral("nested"));
    EXPECT_TRUE(QFile::exists(jobsFolder() + QLatin1Char('/') + brackets
                              + QStringLiteral(".result.json")));
}

// Regression: a demo that could not become a job left its parts in the job that was open, whose
// autosave then asked to keep them there and wrote them over that job's parts.
TEST_F(ShellJobs, aDemoThatCannotBeSavedLeavesTheOpenJobAlone)
{
    const QString brackets = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
    writeSavedJob(brackets, QStringLiteral("draft"));
    start();
    call("openJob", brackets);
    busyDone();
    ASSERT_EQ(m_controller->currentJobId(), brackets);
    const QByteArray before = readBytes(partsFile(brackets));
    ASSERT_FALSE(before.isEmpty());

    // A plain file where the jobs folder was: no new job can be written.
    const QString kept = dataFolder() + QStringLiteral("/jobs.kept");
    ASSERT_TRUE(QDir().rename(jobsFolder(), kept));
    QFile blocker(jobsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList errors;
    QObject::connect(m_controller.get(), &NestingController::errorReported, m_controller.get(),
                     [&errors](const QString &message) { errors.append(message); });
    call("openJob", QStringLiteral("demo-01"));
    busyDone();
    EXPECT_TRUE(std::any_of(errors.cbegin(), errors.cend(), [](const QString &message) {
        return message.startsWith(QStringLiteral("Could not save job geometry"));
    })) << errors.join(QLatin1Char('\n')).toStdString();

    // The folder is writable again; a user asked whether the new parts belong to the job
    // would say yes.
    ASSERT_TRUE(QFile::remove(jobsFolder()));
    ASSERT_TRUE(QDir().rename(kept, jobsFolder()));
    QObject *question = windowChild("forkDialog");
    ASSERT_TRUE(question);
    waitFor([&] {
        return question->property("visible").toBool()
            || m_controller->saveState() == QLatin1String("saved")
            || m_controller->saveState() == QLatin1String("failed");
    });
    const bool asked = question->property("visible").toBool();
    EXPECT_FALSE(asked);
    if (asked) {
        QMetaObject::invokeMethod(m_controller.get(), "keepEditingCurrentJob");
        m_controller->saveNow();
        waitFor([&] { return m_controller->saveState() == QLatin1String("saved"); });
    }
    EXPECT_NE(m_controller->currentJobId(), brackets);
    EXPECT_TRUE(readBytes(partsFile(brackets)) == before) << "the open job's parts were rewritten";
}

} // namespace
