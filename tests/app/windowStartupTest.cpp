// The window start-up: splash steps, hand-over, failures of the main window, the published
// values, and the lock that keeps a second process off the data folder.
#include "applicationStartup.h"
#include "regressionProgram.h"
#include "windowHelper.h"

#include "addressSpaceLimit.h"
#include "testClocks.h"
#include "fileSizeLimit.h"
#include "messageCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const QString kFixtures = QStringLiteral(ORBELANT_TEST_DATA_DIR "/startup/");

QUrl fixture(const char *name)
{
    return QUrl::fromLocalFile(kFixtures + QLatin1String(name));
}

// Runs the start-up in this process with the data folder inside a temporary folder.
struct StartupRun {
    int exitCode = 0;
    QStringList lines;
    qint64 elapsedMs = 0;
};

StartupRun runStartupWith(const StartupOptions &options, QStringList arguments)
{
    QTemporaryDir home;
    qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toUtf8());
    arguments.prepend(QStringLiteral("orbelant"));
    MessageCapture capture;
    QElapsedTimer clock;
    clock.start();
    StartupRun run;
    run.exitCode = runStartup(*qApp, arguments, options);
    run.elapsedMs = clock.elapsed();
    run.lines = capture.lines();
    return run;
}

StartupOptions recordingOptions()
{
    StartupOptions options;
    options.fonts.ui = QStringLiteral("UiFamily");
    options.splashUrl = fixture("RecordingSplash.qml");
    options.mainUrl = fixture("RecordingMain.qml");
    options.demoCataloguePath = kFixtures + QStringLiteral("demoCatalogue.json");
    // An endpoint nobody answers on; the updater is never started before its first delay ends.
    options.updaterConfig = [] {
        UpdateManager::Config config = UpdateManager::defaultConfig();
        config.firstCheckDelay = std::chrono::hours(1);
        return config;
    };
    return options;
}

QStringList matching(const QStringList &lines, const QString &pattern)
{
    const QRegularExpression re(pattern);
    QStringList out;
    for (const QString &line : lines) {
        if (re.match(line).hasMatch())
            out.append(line);
    }
    return out;
}

QStringList stepTexts(const QStringList &lines)
{
    QStringList steps;
    for (QString line : matching(lines, QStringLiteral("^step "))) {
        line.truncate(line.indexOf(QStringLiteral(" @")));
        steps.append(line);
    }
    return steps;
}

const QStringList kSteps = {
    QStringLiteral("step 0.08 Starting Orbelant"),
    QStringLiteral("step 0.12 Preparing part import"),
    QStringLiteral("step 0.22 Loading preferences"),
    QStringLiteral("step 0.45 Starting nesting engine"),
    QStringLiteral("step 0.58 Loading job catalogue"),
    QStringLiteral("step 0.7 Building workspace"),
    QStringLiteral("step 0.96 Opening workspace"),
};

} // namespace

// Whether the splash says it is done or the fallback runs out first, the main window is shown
// exactly once, after every step and after the splash learnt the main window is ready.
TEST(WindowStartup, stepsInOrderThenOneHandOver)
{
    struct Case {
        const char *name;
        const char *splash;
    };
    const Case cases[] = {
        {"the poll sees done", "RecordingSplash.qml"},
        {"the fallback runs out", "NeverDoneSplash.qml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartupOptions options = recordingOptions();
        options.splashUrl = fixture(c.splash);
        options.handOverFallbackMs = 400;
        const StartupRun run = runStartupWith(options, {});
        EXPECT_EQ(run.exitCode, 7) << run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(stepTexts(run.lines), kSteps);
        const QStringList order =
            matching(run.lines, QStringLiteral("^(splash created|step 0.96|mainReady|showWorkspace)"));
        ASSERT_EQ(order.size(), 4) << order.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(order[0], QStringLiteral("splash created font UiFamily"));
        EXPECT_TRUE(order[1].startsWith(QStringLiteral("step 0.96")));
        // Progress 1 is written before mainReady.
        EXPECT_EQ(order[2], QStringLiteral("mainReady progress 1"));
        // Hidden until then; the catalogue and the build date were published before loading.
        EXPECT_EQ(order[3], QStringLiteral("showWorkspace visible false catalogue 2 built true"));
    }
}

// A splash that never presents a frame holds each step for at most about a quarter second.
TEST(WindowStartup, splashThatNeverDrawsDelaysEachStepBoundedly)
{
    StartupOptions options = recordingOptions();
    options.splashUrl = fixture("HiddenSplash.qml");
    // The splash never closes by a frame either; the fallback hands over.
    options.handOverFallbackMs = 300;
    const StartupRun run = runStartupWith(options, {});
    EXPECT_EQ(run.exitCode, 7);
    const QStringList steps = matching(run.lines, QStringLiteral("^step "));
    ASSERT_EQ(steps.size(), kSteps.size());
    QList<qint64> at;
    for (const QString &line : steps)
        at.append(line.section(QLatin1Char('@'), 1).toLongLong());
    // Steps without work behind them (the first one) wait the whole bound, never much more.
    const qint64 firstWait = at[1] - at[0];
    EXPECT_GE(firstWait, 240);
    EXPECT_LE(firstWait, 400);
}

// The main window is shown but never draws: the backstop still closes the splash, and with it
// the last visible window, so the program ends normally.
TEST(WindowStartup, backstopClosesTheSplash)
{
    StartupOptions options = recordingOptions();
    options.splashBackstopMs = 150;
    options.mainUrl = fixture("HiddenMain.qml");
    const StartupRun run = runStartupWith(options, {});
    EXPECT_TRUE(run.lines.contains(QStringLiteral("splash hidden")));
    EXPECT_EQ(run.exitCode, 0);
}

// No splash window (the file does not load, or the regression switch ends the arguments): no
// step waits and the main window is shown as soon as it is built.
TEST(WindowStartup, withoutSplashTheWorkspaceOpensAtOnce)
{
    struct Case {
        const char *name;
        QUrl splash;
        QStringList arguments;
    };
    const Case cases[] = {
        {"broken splash file", fixture("Broken.qml"), {}},
        {"regression switch last", fixture("RecordingSplash.qml"), {QStringLiteral("--regression-dxf")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartupOptions options = recordingOptions();
        options.splashUrl = c.splash;
        // A hand-over that waited for the splash's fallback or its backstop would take minutes;
        // building the workspace takes a second or two, and well under the bound below on a
        // machine loaded with four times as many busy processes as it has cores.
        options.handOverFallbackMs = 120000;
        options.splashBackstopMs = 120000;
        const StartupRun run = runStartupWith(options, c.arguments);
        EXPECT_EQ(run.exitCode, 7);
        EXPECT_TRUE(matching(run.lines, QStringLiteral("^(splash created|step )")).isEmpty());
        EXPECT_EQ(matching(run.lines, QStringLiteral("^showWorkspace")).size(), 1);
        EXPECT_LT(run.elapsedMs, 60000);
    }
}

// A main window that does not load ends the program with -1, with or without a splash.
TEST(WindowStartup, brokenMainWindowGivesMinusOne)
{
    for (const bool withSplash : {true, false}) {
        SCOPED_TRACE(withSplash ? "with splash" : "without splash");
        StartupOptions options = recordingOptions();
        options.mainUrl = fixture("Broken.qml");
        if (!withSplash)
            options.splashUrl = fixture("Broken.qml");
        const StartupRun run = runStartupWith(options, {});
        EXPECT_EQ(run.exitCode, -1);
        if (withSplash)
            EXPECT_TRUE(run.lines.contains(QStringLiteral("splash hidden")));
    }
}

// With the tour switch the updater is created but never checks; without it, it does.
TEST(WindowStartup, pageTourSwitchKeepsTheUpdaterQuiet)
{
    for (const bool tour : {true, false}) {
        SCOPED_TRACE(tour ? "--smoke-pages" : "ordinary start");
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (server.hasPendingConnections())
                delete server.nextPendingConnection();
            ++connections;
        });
        StartupOptions options = recordingOptions();
        options.updaterConfig = [&server] {
            UpdateManager::Config config = UpdateManager::defaultConfig();
            config.endpoint = QUrl(QStringLiteral("https://127.0.0.1:%1/orbelant/api/v1/latest-version")
                                       .arg(server.serverPort()));
            config.firstCheckDelay = std::chrono::milliseconds(0);
            return config;
        };
        QStringList arguments;
        if (tour)
            arguments.append(QStringLiteral("--smoke-pages"));
        const StartupRun run = runStartupWith(options, arguments);
        EXPECT_EQ(run.exitCode, 7);
        if (tour)
            EXPECT_EQ(connections, 0);
        else
            EXPECT_GT(connections, 0);
    }
}

// The real program's page tour runs after the hand-over and ends the program normally, with
// no script error on the way.
TEST(WindowStartup, pageTourOfTheProgramEndsCleanly)
{
    QTemporaryDir home;
    QElapsedTimer clock;
    clock.start();
    const ProgramRun run = runProgram(home, {QStringLiteral("--smoke-pages")});
    EXPECT_EQ(run.exitCode, 0);
    // The splash fills over 4 s at least, then the tour needs ten 180 ms ticks.
    EXPECT_GE(clock.elapsed(), 4400 + 1800);
    const QString all = run.errorLines.join(QLatin1Char('\n'));
    for (const char *bad : {"ReferenceError", "TypeError", "is not defined", "Unknown route:"})
        EXPECT_FALSE(all.contains(QLatin1String(bad))) << bad << "\n" << all.toStdString();
    // Of the faces the program carries only the wordmark's is missing (it has no free source)
    // and falls back; every other face loads from the resources without a word.
    QStringList fontLines;
    for (const QString &line : run.errorLines) {
        if (line.contains(QLatin1String("font"), Qt::CaseInsensitive))
            fontLines.append(line);
    }
    EXPECT_EQ(fontLines,
              (QStringList{QStringLiteral("Failed to load font: :/fonts/DexterC-Regular.ttf"),
                           QStringLiteral("No font loaded for Montserrat; falling back to \"Montserrat\"")}))
        << all.toStdString();
}

TEST(DemoCatalogue, readsTheArrayOrWarnsAndGivesNothing)
{
    MessageCapture capture;
    const QVariantList demos = loadDemoCatalogue(kFixtures + QStringLiteral("demoCatalogue.json"));
    ASSERT_EQ(demos.size(), 2);
    EXPECT_EQ(demos[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Demo 1"));
    EXPECT_EQ(demos[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Demo 2"));
    const QVariantList parts = demos[0].toMap().value(QStringLiteral("parts")).toList();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toMap().value(QStringLiteral("polygons")).toList().first().toList().size(), 4);
    EXPECT_TRUE(capture.lines().isEmpty());

    struct Case {
        const char *file;
        QString warningStart;
    };
    const Case cases[] = {
        {"demoBroken.json", QStringLiteral("Demo catalogue is not valid JSON: ")},
        {"demoObject.json", QStringLiteral("Demo catalogue must be a JSON array")},
        {"absent.json", QStringLiteral("Could not open demo catalogue: ") + kFixtures + "absent.json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        capture.clear();
        EXPECT_TRUE(loadDemoCatalogue(kFixtures + QLatin1String(c.file)).isEmpty());
        const QStringList warnings = capture.lines(QtWarningMsg);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(c.warningStart)) << warnings[0].toStdString();
    }
}

TEST(DemoCatalogue, shippedResourceIsAnArray)
{
    MessageCapture capture;
    loadDemoCatalogue(QStringLiteral(":/data/demo-jobs.json"));
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty());
}

TEST(BuildDate, compilerDateTextParses)
{
    EXPECT_EQ(parseBuildDate(QStringLiteral("Mar  5 2024")), QDate(2024, 3, 5));
    EXPECT_EQ(parseBuildDate(QStringLiteral("Dec 15 2026")), QDate(2026, 12, 15));
    EXPECT_FALSE(parseBuildDate(QStringLiteral("15.12.2026")).isValid());
    EXPECT_TRUE(applicationBuildDate().isValid());
}

TEST(WindowHelper, nullWindowGivesThePrimaryScreensUsableArea)
{
    WindowHelper helper;
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(helper.availableGeometry(nullptr),
              QGuiApplication::primaryScreen()->availableGeometry());
    QQuickWindow window;
    EXPECT_EQ(helper.availableGeometry(&window), window.screen()->availableGeometry());
}

// A second process on the same data folder stops before any window; a lock left by a process
// that is gone does not.
TEST(InstanceLock, secondStartOnTheSameDataFolderStops)
{
    QTemporaryDir home;
    const QString dataFolder = home.filePath(QStringLiteral("Varnisk-data"));
    const std::unique_ptr<QLockFile> held = acquireInstanceLock(dataFolder);
    ASSERT_TRUE(held && held->isLocked());
    const QString expected = QStringLiteral("Orbelant is already running with the data folder %1.")
                                 .arg(dataFolder);

    const ProgramRun window = runProgram(home, {QStringLiteral("--smoke-pages")});
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_TRUE(window.errorLines.contains(expected)) << window.errorLines.join('\n').toStdString();

    const ProgramRun regression =
        runProgram(home, {QStringLiteral("--regression-dxf"), home.path()});
    EXPECT_EQ(regression.exitCode, 3);
    EXPECT_TRUE(regression.errorLines.contains(expected));
    EXPECT_TRUE(regression.out.isEmpty());
}

TEST(InstanceLock, runningWindowKeepsOthersOutUntilKilled)
{
    QTemporaryDir home;
    const QString lockPath = home.filePath(QStringLiteral("Varnisk-data/orbelant.lock"));
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("APPIMAGE"), home.filePath(QStringLiteral("Orbelant.AppImage")));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(ORBELANT_PROGRAM), {QStringLiteral("--smoke-pages")});
    ASSERT_TRUE(first.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(lockPath) && waited.elapsed() < kEventuallyMs)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(lockPath));

    EXPECT_EQ(runProgram(home, {QStringLiteral("--smoke-pages")}).exitCode, 1);

    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished();
    const ProgramRun next = runProgram(home, {QStringLiteral("--smoke-pages")});
    EXPECT_EQ(next.exitCode, 0) << next.errorLines.join('\n').toStdString();
}

// The text of a lock whose owner, a process of this host, has ended; empty when no process
// could be run.
QByteArray lockOfAProcessThatIsGone()
{
    QProcess finished;
    finished.start(QStringLiteral("true"));
    if (!finished.waitForFinished())
        return {};
    return QByteArray::number(finished.processId()) + "\norbelant\n"
           + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Regression: a lock file left empty by a kill between creating and writing it, or holding
// no owner that can be read, kept every later start out with "already running".
TEST(InstanceLock, aLockWithoutALivingOwnerIsTakenOver)
{
    const QByteArray deadOwner = lockOfAProcessThatIsGone();
    ASSERT_FALSE(deadOwner.isEmpty());
    struct Case {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {{"empty", {}},
                          {"no owner in it", "not a lock\n"},
                          {"owner process gone", deadOwner}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString dataFolder = home.filePath(QStringLiteral("Varnisk-data"));
        QDir().mkpath(dataFolder);
        QFile file(dataFolder + QStringLiteral("/orbelant.lock"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();

        QString error;
        const std::unique_ptr<QLockFile> lock = acquireInstanceLock(dataFolder, &error);
        ASSERT_TRUE(lock && lock->isLocked()) << error.toStdString();
        qint64 owner = 0;
        QString host;
        QString application;
        ASSERT_TRUE(lock->getLockInfo(&owner, &host, &application));
        EXPECT_EQ(owner, QCoreApplication::applicationPid());
    }

    // And the program itself starts over the empty lock.
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("Varnisk-data")));
    QFile empty(home.filePath(QStringLiteral("Varnisk-data/orbelant.lock")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const ProgramRun run = runProgram(home, {QStringLiteral("--smoke-pages")});
    EXPECT_EQ(run.exitCode, 0) << run.errorLines.join('\n').toStdString();
}

// Regression: a lock that could not be written (a full disk) let the start go on without one,
// so a second start on the same data folder ran beside the first.
TEST(InstanceLock, noStartWithoutALock)
{
    QTemporaryDir home;
    const QString dataFolder = home.filePath(QStringLiteral("Varnisk-data"));
    QDir().mkpath(dataFolder);
    {
        FileSizeLimit full(0);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            QString error;
            EXPECT_EQ(acquireInstanceLock(dataFolder, &error), nullptr);
            EXPECT_FALSE(error.isEmpty());
        }
    }

    ProgramRun run;
    {
        // The limit passes on to the program started under it.
        FileSizeLimit full(0);
        run = runProgram(home, {QStringLiteral("--smoke-pages")});
    }
    EXPECT_EQ(run.exitCode, kAlreadyRunningExitCode);
    const QString expected =
        QStringLiteral("Could not write the instance lock %1/orbelant.lock (the disk is full) — "
                       "Orbelant does not start without it, so that no two windows share one "
                       "data folder.")
            .arg(dataFolder);
    EXPECT_TRUE(run.errorLines.contains(expected)) << run.errorLines.join('\n').toStdString();
}

// Regression: a window start that was refused ended after a tenth of a second with the reason
// only on standard error, which nobody sees when the program is started from the desktop.
TEST(InstanceLock, refusedWindowStartShowsWhyInAWindow)
{
    QTemporaryDir home;
    qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toUtf8());
    const QString dataFolder = home.filePath(QStringLiteral("Varnisk-data"));
    const std::unique_ptr<QLockFile> held = acquireInstanceLock(dataFolder);
    ASSERT_TRUE(held && held->isLocked());
    StartupOptions options = recordingOptions();
    options.refusedStartUrl = fixture("RecordingRefusal.qml");
    MessageCapture capture;
    EXPECT_EQ(runStartup(*qApp, {QStringLiteral("orbelant")}, options), kAlreadyRunningExitCode);
    const QString expected = QStringLiteral("refused Orbelant is already running with the data "
                                            "folder %1.")
                                 .arg(dataFolder);
    EXPECT_TRUE(capture.lines().contains(expected)) << capture.lines().join('\n').toStdString();
}

// Regression: with the disk full, a lock left by a process that is gone could not be taken
// over, and the start said another instance was running; a folder named like the lock said so
// for ever; a named pipe under the lock's name hung the start, and a link to /dev/zero made it
// read without end.
TEST(InstanceLock, aLockThatCannotBeTakenOverSaysWhy)
{
    const QByteArray deadOwner = lockOfAProcessThatIsGone();
    ASSERT_FALSE(deadOwner.isEmpty());
    // A lost bound on reading the lock makes an allocation fail here, not the machine.
    const AddressSpaceLimit limit = AddressSpaceLimit::above(std::size_t(1) << 30);
    enum class Lock { DeadOwner, Folder, NamedPipe, EndlessDevice };
    struct Case {
        const char *name;
        Lock lock;
        bool diskFull;
        QString expected;
    };
    const Case cases[] = {
        {"owner gone, disk full", Lock::DeadOwner, true,
         QStringLiteral("Could not write the instance lock %1 (the disk is full) — Orbelant does "
                        "not start without it, so that no two windows share one data folder.")},
        {"a folder of that name", Lock::Folder, false,
         QStringLiteral("The instance lock %1 is a folder — move or rename it, then start "
                        "Orbelant again.")},
        {"a named pipe of that name", Lock::NamedPipe, false,
         QStringLiteral("The instance lock %1 is no lock file (it is a named pipe, not a file) — "
                        "move or remove it, then start Orbelant again.")},
        {"a link to /dev/zero of that name", Lock::EndlessDevice, false,
         QStringLiteral("The instance lock %1 is no lock file (it is a device, not a file) — move "
                        "or remove it, then start Orbelant again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString dataFolder = home.filePath(QStringLiteral("Varnisk-data"));
        const QString lockPath = dataFolder + QStringLiteral("/orbelant.lock");
        QDir().mkpath(dataFolder);
        const QByteArray lockName = QFile::encodeName(lockPath);
        switch (c.lock) {
        case Lock::Folder:
            ASSERT_TRUE(QDir().mkpath(lockPath));
            break;
        case Lock::NamedPipe:
            ASSERT_EQ(::mkfifo(lockName.constData(), 0600), 0);
            break;
        case Lock::EndlessDevice:
            ASSERT_EQ(::symlink("/dev/zero", lockName.constData()), 0);
            break;
        case Lock::DeadOwner: {
            QFile file(lockPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(deadOwner);
            break;
        }
        }
        ProgramRun run;
        {
            std::unique_ptr<FileSizeLimit> full;
            if (c.diskFull)
                full = std::make_unique<FileSizeLimit>(0);
            QString error;
            EXPECT_EQ(acquireInstanceLock(dataFolder, &error), nullptr);
            EXPECT_FALSE(error.isEmpty());
            run = runProgram(home, {QStringLiteral("--smoke-pages")});
        }
        EXPECT_EQ(run.exitCode, kAlreadyRunningExitCode);
        EXPECT_TRUE(run.errorLines.contains(c.expected.arg(lockPath)))
            << run.errorLines.join('\n').toStdString();
        // Once the disk has room again the lock is taken over.
        if (c.diskFull) {
            QString error;
            const std::unique_ptr<QLockFile> lock = acquireInstanceLock(dataFolder, &error);
            EXPECT_TRUE(lock && lock->isLocked()) << error.toStdString();
        }
    }
}
