// The main window's job operations over the real nesting controller and parts library, with the
// data folder in a temporary folder: what reaches the job catalogue on disk.
#include "applicationStartup.h"
#include "nestingController.h"
#include "partImportController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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

#include <functional>
#include <memory>

namespace {

class ShellJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("APPIMAGE", m_home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_home.filePath(QStringLiteral("settings")));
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

    // Builds the back end and the window; the data folder may be prepared before.
    void start()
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

    // Runs events until `done` holds; false after `ms`.
    static bool waitFor(const std::function<bool()> &done, int ms = 5000)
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
    ASSERT_TRUE(busyDone());
    EXPECT_EQ(m_window->property("currentPage").toString(), QStringLiteral("parts"));
    const QJsonObject entry = entryNamed(QStringLiteral("Demo 1"));
    ASSERT_FALSE(entry.isEmpty()) << QJsonDocument(catalogue()).toJson().toStdString();
    EXPECT_EQ(entry.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
    EXPECT_EQ(m_controller->currentJobId(), entry.value(QStringLiteral("jobId")).toString());
    EXPECT_GT(m_importer->count(), 0);
    const QString jobId = entry.value(QStringLiteral("jobId")).toString();
    EXPECT_TRUE(waitFor([&] { return !storedPartNames(jobId).isEmpty(); }));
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
    ASSERT_TRUE(busyDone());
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
    ASSERT_TRUE(busyDone());
    const QString original =
        entryNamed(QStringLiteral("Demo 1")).value(QStringLiteral("jobId")).toString();
    ASSERT_FALSE(original.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !storedPartNames(original).isEmpty(); }));
    const QStringList demoParts = storedPartNames(original);
    const int added = m_importer->importFile(sample(QStringLiteral("4x l_bracket.dxf")));
    ASSERT_EQ(added, 1);
    QObject *question = windowChild("forkDialog");
    ASSERT_TRUE(question);
    ASSERT_TRUE(waitFor([&] { return question->property("visible").toBool(); }));
    EXPECT_EQ(m_window->property("forkJobName").toString(), QStringLiteral("Demo 1"));
    m_window->close();
    const QJsonObject edited = entryNamed(QStringLiteral("Demo 1 Edited"));
    ASSERT_FALSE(edited.isEmpty()) << QJsonDocument(catalogue()).toJson().toStdString();
    const QString editedId = edited.value(QStringLiteral("jobId")).toString();
    EXPECT_TRUE(waitFor([&] { return storedPartNames(editedId).size() == demoParts.size() + 1; }));
    EXPECT_TRUE(storedPartNames(editedId).contains(QStringLiteral("4x l_bracket")));
    EXPECT_EQ(storedPartNames(original), demoParts);
    EXPECT_FALSE(question->property("visible").toBool());
}

} // namespace
