// The main window's job operations over the real nesting controller and parts library, with the
// data folder in a temporary folder: what reaches the job catalogue on disk.
#include "applicationStartup.h"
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

// Drives the QML main window with the real controller and importer behind it, and compares the
// JSON files its job operations leave in a temporary data folder. A test may first lay out files
// there; it then calls start(), which builds the back end, hands it to a QML engine and creates
// the window. After that it calls window functions by name, runs the event loop until the work has
// ended, and looks at window properties, controller state and files read afresh from disk.
// Whatever start-up is to find must be written before start().
class ShellJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // This has to be set before start() creates the controllers. The AppImage is named inside
        // the temporary folder, and dataFolder() expects the data in Varnisk-data beside it.
        qputenv("APPIMAGE", m_home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        // Test mode moves the writable standard paths to separate test locations, so the user's
        // own application data is not touched.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // setPath() affects just the QSettings objects created after it, so it comes before
        // start() as well. With INI as the default format, settings land in the temporary folder
        // on every platform.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_home.filePath(QStringLiteral("settings")));
        // Closing the window under test must not end the application's event loops.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void TearDown() override
    {
        // Users go before what they use: the window's bindings need the engine and its context,
        // the context holds plain pointers to the controller and importer, and the controller was
        // given the importer's pointer.
        m_window.reset();
        m_engine.reset();
        m_controller.reset();
        m_importer.reset();
    }

    // Builds the back end and the window; the data folder may be prepared before.
    void start()
    {
        m_importer = std::make_unique<PartImportController>();
        m_controller = std::make_unique<NestingController>();
        m_controller->setPartImportController(m_importer.get());
        m_engine = std::make_unique<QQmlEngine>();
        QQmlContext *context = m_engine->rootContext();
        // The context properties are in place before the component is created, so the names
        // partImporter, nester and demoJobCatalogue resolve when the page's bindings are first
        // evaluated.
        context->setContextProperty(QStringLiteral("partImporter"), m_importer.get());
        context->setContextProperty(QStringLiteral("nester"), m_controller.get());
        context->setContextProperty(QStringLiteral("demoJobCatalogue"),
                                    loadDemoCatalogue(QStringLiteral(":/data/demo-jobs.json")));
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/app/RootPage.qml")));
        // A root object that is not a QQuickWindow turns into null here, as does a failed
        // creation; the component's error text then goes into the failure message.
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
        // Text that does not parse gives a null document and so an empty array, the same answer as
        // for a missing file. An empty catalogue therefore does not tell these cases apart.
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    QJsonObject entryNamed(const QString &name) const
    {
        // The file is read again on each call, so the answer is the state on disk now. The first
        // entry of that name wins, and no match gives an empty object, which the tests rule out
        // before using the jobId.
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
        // No file yet and a job without parts both give an empty list. Tests use this as a wait
        // condition: a non-empty list means the parts file has been written.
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
        // The macro must expand to a string literal, since it is joined to "/parts/" at compile
        // time. The result is the text of a file URL, not a plain path.
        return QUrl::fromLocalFile(QStringLiteral(ORBELANT_TEST_DATA_DIR "/parts/") + fileName)
            .toString();
    }

    QVariant call(const char *method, const QVariant &argument = QVariant())
    {
        // Untyped functions declared in QML take and return QVariant, so both the argument and the
        // result are passed as that type. An invalid argument means the function is called with
        // none; a name or argument count that does not match fails the test.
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
        // Gives null when the property is missing or holds no object, so callers assert the
        // pointer before using it.
        return m_window->property(property).value<QObject *>();
    }

    // Waits for what must happen (a page's work, a save); the bound only ends a hang.
    static bool waitFor(const std::function<bool()> &done, int ms = kEventuallyMs)
    {
        QDeadlineTimer deadline(ms);
        // The condition is tested before the deadline, so something already true succeeds without
        // running any events.
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            // Timers and queued signals of this thread are delivered here, and without it the
            // awaited work could not go on. The 20 ms limit brings control back to the condition
            // and the deadline between rounds.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool busyDone()
    {
        // An empty busyText counts as idle, so this returns at once when the operation ended
        // within the call itself.
        return waitFor([this] { return m_window->property("busyText").toString().isEmpty(); });
    }

    // A saved job "Brackets" of one 10 × 10 part on a 1000 × 500 sheet, laid out on disk
    // before start-up, with a stored one-part layout when `status` is "nested".
    void writeSavedJob(const QString &jobId, const QString &status)
    {
        // mkpath() creates the missing parents too, so the data folder exists for jobs.json as
        // well.
        QDir().mkpath(jobsFolder());
        // Status, hasResult and the result file have to agree: "nested" gives a catalogue entry
        // with hasResult true and a stored layout, while another status gives false and no result
        // file.
        const bool nested = status == QLatin1String("nested");
        writeJson(dataFolder() + QStringLiteral("/jobs.json"),
                  QJsonDocument(QJsonArray{QJsonObject{{"jobId", jobId},
                                                       {"name", "Brackets"},
                                                       {"status", status},
                                                       {"hasResult", nested}}}));
        const QJsonObject sheet{{"name", "Sheet A"}, {"width", 1000}, {"height", 500},
                                {"quantity", 1}};
        // A polygon is a flat list of x and y in turn: 0,0, 10,0, 10,10, 0,10 are the four corners
        // of the 10 × 10 part.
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
        // The same square moved by 20 in x and y. Its sourceItemId 0 is the key "0" in copyPartIds
        // below, which leads to the partId in the parts file and, through partIdNames, to the name
        // P. Change these ids together.
        const QJsonObject group{{"name", "P"},
                                {"sourceItemId", 0},
                                {"contour", QJsonArray{20, 20, 30, 20, 30, 30, 20, 30}},
                                {"holes", QJsonArray{}}};
        writeJson(jobsFolder() + QLatin1Char('/') + jobId + QStringLiteral(".result.json"),
                  QJsonDocument(QJsonObject{
                      {"version", 1},
                      {"jobId", jobId},
                      {"summary", "Placed 1 / 1 parts across 1 sheet"},
                      {"sheets", QJsonArray{QJsonObject{{"name", "Sheet A"},
                                                        {"width", 1000},
                                                        {"height", 500},
                                                        {"margins", QJsonArray{0, 0, 0, 0}},
                                                        {"placedCopies", 1},
                                                        {"groups", QJsonArray{group}}}}},
                      {"copyPartIds", QJsonObject{{"0", "0123456789abcdef0123456789abcdef"}}},
                      {"partIdNames", QJsonObject{{"0123456789abcdef0123456789abcdef", "P"}}}}));
    }
    QString partsFile(const QString &jobId) const
    {
        return jobsFolder() + QLatin1Char('/') + jobId + QStringLiteral(".json");
    }
    static void writeJson(const QString &path, const QJsonDocument &document)
    {
        // The file is flushed and closed when this object goes out of scope, so the content is on
        // disk for start() to read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(document.toJson());
    }
    static QByteArray readBytes(const QString &path)
    {
        // A file that cannot be opened reads as empty bytes. A before-and-after comparison needs a
        // non-empty "before", or two failed reads would count as equal.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The page the router shows after going to `route`.
    QObject *pageAt(const QString &route)
    {
        // The item is read straight after the call, with no events run in between. Null means
        // there is no router or it shows no item, so callers assert the page.
        QMetaObject::invokeMethod(m_window.get(), "go", Q_ARG(QVariant, route));
        QObject *router = windowChild("pageRouter");
        return router ? router->property("item").value<QObject *>() : nullptr;
    }

    // Declared first and therefore destroyed last: the folder is removed after the objects that
    // may still have files in it.
    QTemporaryDir m_home;
    std::unique_ptr<PartImportController> m_importer;
    std::unique_ptr<NestingController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(ShellJobs, openingTheFirstDemoMakesItASavedDraft)
{
    start();
    // A demo is opened by its catalogue id through the same function as a saved job. What tells
    // the difference is the new entry on disk, whose jobId must also be the controller's current
    // job.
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

// A damaged catalogue found by the start-up read is told once, as a warning, when the window
// opens.
TEST_F(ShellJobs, aDamagedCatalogueIsToldOnceWhenTheWindowOpens)
{
    // Creates the data folder along with the jobs folder, before start-up reads the catalogue.
    QDir().mkpath(jobsFolder());
    QFile damaged(dataFolder() + QStringLiteral("/jobs.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The array and the object are opened but not closed, so the text cannot be parsed as JSON.
    damaged.write("[{\"jobId\"");
    damaged.close();
    start();
    // The log outlives the window, so only this test's lines are counted.
    QQmlExpression told(qmlContext(m_window.get()), m_window.get(),
                        QStringLiteral("ActivityLog.entries.filter(e => e.message.indexOf("
                                       "'saved-jobs catalogue') >= 0).map(e => e.severity)"));
    // The list holds one severity per matching log line, so this equality covers both the number
    // of messages, one, and their severity, 2.
    EXPECT_EQ(told.evaluate().toList(), QVariantList{QVariant(2)});
    // start() has already called showWorkspace once; a second call must not add another line.
    QMetaObject::invokeMethod(m_window.get(), "showWorkspace");
    EXPECT_EQ(told.evaluate().toList(), QVariantList{QVariant(2)});
}

TEST_F(ShellJobs, closingAfterAnImportLeavesANumberedDraft)
{
    start();
    ASSERT_EQ(m_importer->importFile(sample(QStringLiteral("4x l_bracket.dxf"))), 1);
    // Nothing waits for events after this, so the catalogue entry and the parts file must be on
    // disk by the time close() returns.
    m_window->close();
    const QJsonObject entry = entryNamed(QStringLiteral("Nest Job 1"));
    ASSERT_FALSE(entry.isEmpty()) << QJsonDocument(catalogue()).toJson().toStdString();
    EXPECT_EQ(catalogue().size(), 1);
    // The part is named after the file without its extension; the leading "4x" stays in the name.
    EXPECT_EQ(storedPartNames(entry.value(QStringLiteral("jobId")).toString()),
              QStringList{QStringLiteral("4x l_bracket")});
}

// Nothing that could not be saved is cleared away.
TEST_F(ShellJobs, newJobKeepsTheLibraryWhenTheDraftCannotBeWritten)
{
    // A file where the jobs folder should be: no job file can be written.
    QDir().mkpath(dataFolder());
    // Made before start(), so the jobs folder's path is already taken by a plain file when the
    // application first tries to save.
    QFile blocker(jobsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start();
    ASSERT_EQ(m_importer->importFile(sample(QStringLiteral("4x l_bracket.dxf"))), 1);
    call("newJob");
    QObject *question = windowChild("overwriteDialog");
    ASSERT_TRUE(question);
    ASSERT_TRUE(question->property("visible").toBool());
    // Answers the question as a user who agrees would. That lets newJob go on to the save that
    // fails, which is the point where the library could be lost.
    QMetaObject::invokeMethod(question, "accept");
    busyDone();
    // The imported part is still there, no job was adopted, the window stays on the home page and
    // the catalogue has no entry for the draft that failed.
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
    // demoParts is the baseline for the later comparisons, so the demo's own parts file has to be
    // written before it is read.
    waitFor([&] { return !storedPartNames(original).isEmpty(); });
    const QStringList demoParts = storedPartNames(original);
    const int added = m_importer->importFile(sample(QStringLiteral("4x l_bracket.dxf")));
    ASSERT_EQ(added, 1);
    QObject *question = windowChild("forkDialog");
    ASSERT_TRUE(question);
    // The question is not expected straight after the import, so events run until it shows.
    // Closing before that would not exercise the case with the question open.
    waitFor([&] { return question->property("visible").toBool(); });
    EXPECT_EQ(m_window->property("forkJobName").toString(), QStringLiteral("Demo 1"));
    m_window->close();
    const QJsonObject edited = entryNamed(QStringLiteral("Demo 1 Edited"));
    ASSERT_FALSE(edited.isEmpty()) << QJsonDocument(catalogue()).toJson().toStdString();
    const QString editedId = edited.value(QStringLiteral("jobId")).toString();
    // The new job must hold the demo's parts plus the one import. The entry is found by name
    // first, because its jobId gives the path of the parts file.
    waitFor([&] { return storedPartNames(editedId).size() == demoParts.size() + 1; });
    EXPECT_TRUE(storedPartNames(editedId).contains(QStringLiteral("4x l_bracket")));
    EXPECT_EQ(storedPartNames(original), demoParts);
    EXPECT_FALSE(question->property("visible").toBool());
}

// Regression: with a nested job open, opening a demo kept that job's layout on Nesting, Review
// and Report, and Export DXF wrote it under the demo's name.
TEST_F(ShellJobs, openingADemoShowsNoLayoutOfTheJobLeft)
{
    const QString brackets = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
    // Written before start() so that the job is in the catalogue when the application reads it.
    writeSavedJob(brackets, QStringLiteral("nested"));
    start();
    call("openJob", brackets);
    busyDone();
    // Shows that the stored layout was really loaded. Without this, the empty results expected
    // after opening the demo would prove nothing.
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
        // On the nest page hasResult belongs to a child object named resultPanel; review and
        // report carry it on the page itself. A null resultHolder selects the second case, and
        // just those two pages are asked for their emptyState.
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
    // Without a result the export has to refuse, and it must not leave a file behind either.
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
    // Taken after the job is open, so anything that opening it wrote is part of the baseline.
    const QByteArray before = readBytes(partsFile(brackets));
    ASSERT_FALSE(before.isEmpty());

    // A plain file where the jobs folder was: no new job can be written.
    const QString kept = dataFolder() + QStringLiteral("/jobs.kept");
    // Renaming keeps the job's files whole, so they can be put back later and compared byte for
    // byte.
    ASSERT_TRUE(QDir().rename(jobsFolder(), kept));
    QFile blocker(jobsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList errors;
    QObject::connect(m_controller.get(), &NestingController::errorReported, m_controller.get(),
                     [&errors](const QString &message) { errors.append(message); });
    call("openJob", QStringLiteral("demo-01"));
    busyDone();
    // Makes sure the demo's save did fail; had it succeeded, the checks that follow would not
    // cover this case.
    EXPECT_TRUE(std::any_of(errors.cbegin(), errors.cend(), [](const QString &message) {
        return message.startsWith(QStringLiteral("Could not save job geometry"));
    })) << errors.join(QLatin1Char('\n')).toStdString();

    // The folder is writable again; a user asked whether the new parts belong to the job
    // would say yes.
    ASSERT_TRUE(QFile::remove(jobsFolder()));
    // The plain file had to go first, because rename() does not replace an existing target.
    ASSERT_TRUE(QDir().rename(kept, jobsFolder()));
    QObject *question = windowChild("forkDialog");
    ASSERT_TRUE(question);
    // Any of three outcomes ends the wait: the question appears, a save succeeds or a save fails.
    // Waiting for the question alone would run to the time limit when it rightly stays away.
    waitFor([&] {
        return question->property("visible").toBool()
            || m_controller->saveState() == QLatin1String("saved")
            || m_controller->saveState() == QLatin1String("failed");
    });
    const bool asked = question->property("visible").toBool();
    EXPECT_FALSE(asked);
    // If the question did appear, it is answered with yes and saved, so the comparison below also
    // shows whether the open job's parts get overwritten.
    if (asked) {
        QMetaObject::invokeMethod(m_controller.get(), "keepEditingCurrentJob");
        m_controller->saveNow();
        waitFor([&] { return m_controller->saveState() == QLatin1String("saved"); });
    }
    EXPECT_NE(m_controller->currentJobId(), brackets);
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not both files'
    // bytes.
    EXPECT_TRUE(readBytes(partsFile(brackets)) == before) << "the open job's parts were rewritten";
}

} // namespace
