// Start-up sequence and shut-down order of the program's back end.
#include "applicationStartup.h"

#include "appSettings.h"
#include "boundedFileRead.h"
#include "dataFolder.h"
#include "nestingController.h"
#include "partImportController.h"
#include "processEnd.h"
#include "quitSignals.h"
#include "regressionMode.h"
#include "updateManager.h"
#include "windowHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QSysInfo>
#include <QTextStream>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <optional>

// Start-up timings (first splash frame, main window built, its first frame), off by default:
// QT_LOGGING_RULES="orbelant.startup.debug=true".
Q_LOGGING_CATEGORY(lcStartup, "orbelant.startup", QtWarningMsg)

void applyApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Orbelant_V1"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orbelant V1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quillon.example"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/brand/app-icon.png")));
}

QString loadFontFamily(const QStringList &resourcePaths, const QString &fallbackFamily)
{
    QString family;
    for (const QString &path : resourcePaths) {
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            qWarning("Failed to load font: %s", qUtf8Printable(path));
            continue;
        }
        // Every file is registered so that all weights and italics are real faces, but the
        // family is the one the first usable file reports; a static cut may register under a
        // longer name than its file suggests.
        if (family.isEmpty()) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.constFirst();
        }
    }
    if (!family.isEmpty())
        return family;
    qWarning("No font loaded for %s; falling back to \"%s\"", qUtf8Printable(fallbackFamily),
             qUtf8Printable(fallbackFamily));
    return fallbackFamily;
}

AppFontFamilies loadAppFontFamilies()
{
    auto fonts = [](std::initializer_list<const char *> names) {
        QStringList paths;
        for (const char *name : names)
            paths.append(QStringLiteral(":/fonts/") + QLatin1String(name));
        return paths;
    };
    AppFontFamilies families;
    families.ui = loadFontFamily(fonts({"Inter-Regular.ttf", "Inter-Medium.ttf",
                                        "Inter-SemiBold.ttf", "Inter-Bold.ttf",
                                        "Inter-Italic.ttf", "Inter-SemiBoldItalic.ttf",
                                        "Inter-BoldItalic.ttf"}),
                                 QStringLiteral("Inter"));
    families.display = loadFontFamily(fonts({"Montserrat-Regular.ttf", "Montserrat-SemiBold.ttf",
                                             "Montserrat-Bold.ttf"}),
                                      QStringLiteral("Montserrat"));
    families.mono = loadFontFamily(fonts({"IBMPlexMono-Medium.ttf", "IBMPlexMono-SemiBold.ttf"}),
                                   QStringLiteral("monospace"));
    families.brand = loadFontFamily(fonts({"DexterC-Regular.ttf"}), QStringLiteral("Montserrat"));
    return families;
}

QVariantList loadDemoCatalogue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Could not open demo catalogue: %s", qUtf8Printable(path));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("Demo catalogue is not valid JSON: %s", qUtf8Printable(error.errorString()));
        return {};
    }
    if (!document.isArray()) {
        qWarning("Demo catalogue must be a JSON array");
        return {};
    }
    return document.array().toVariantList();
}

QDate parseBuildDate(const QString &text)
{
    return QLocale::c().toDate(text.simplified(), QStringLiteral("MMM d yyyy"));
}

QDate applicationBuildDate()
{
    return parseBuildDate(QString::fromLatin1(__DATE__));
}

namespace {

// One start-up step on the splash: the new progress and text, then a short wait so that the
// splash can present them before the next, possibly blocking, piece of work.
void showSplashStep(QQuickWindow *splash, double progress, const char *status)
{
    if (!splash)
        return;
    splash->setProperty("progress", progress);
    splash->setProperty("status", QCoreApplication::translate("QObject", status));
    bool swapped = false;
    const QMetaObject::Connection connection =
        QObject::connect(splash, &QQuickWindow::frameSwapped, splash, [&swapped] { swapped = true; });
    QElapsedTimer waited;
    waited.start();
    while (!swapped && waited.elapsed() <= 249)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
    QObject::disconnect(connection);
}

QQuickWindow *firstRootWindow(QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
}

// Shows the main window and closes the splash once the main window has presented a frame, or
// after the backstop when it never does.
void handOverToWorkspace(QQuickWindow *splash, QQuickWindow *mainWindow, int backstopMs,
                         const QElapsedTimer &clock)
{
    QObject::connect(
        mainWindow, &QQuickWindow::frameSwapped, splash,
        [splash, &clock] {
            qCDebug(lcStartup, "main window first frame at %lld ms", clock.elapsed());
            splash->close();
        },
        Qt::SingleShotConnection);
    QMetaObject::invokeMethod(mainWindow, "showWorkspace");
    mainWindow->raise();
    mainWindow->requestActivate();
    QTimer::singleShot(backstopMs, splash, [splash] { splash->close(); });
}

// Waits for the splash to report it is done (or for the fallback), then hands over once.
void setUpHandOver(QQuickWindow *splash, QQuickWindow *mainWindow, const StartupOptions &options,
                   const QElapsedTimer &clock)
{
    QObject::connect(splash, &QWindow::visibleChanged, splash, [splash](bool visible) {
        if (!visible)
            splash->deleteLater();
    });
    const QPointer<QQuickWindow> target(mainWindow);
    const int backstopMs = options.splashBackstopMs;
    auto finish = [splash, target, backstopMs, &clock] {
        if (!target)
            splash->close();
        else
            handOverToWorkspace(splash, target, backstopMs, clock);
    };
    auto *poll = new QTimer(splash);
    poll->setInterval(30);
    QObject::connect(poll, &QTimer::timeout, splash, [splash, poll, finish] {
        if (!splash->property("done").toBool())
            return;
        poll->stop();
        finish();
    });
    poll->start();
    QTimer::singleShot(options.handOverFallbackMs, splash, [poll, finish] {
        if (!poll->isActive())
            return;
        poll->stop();
        finish();
    });
}

// Shows `message` in a window of its own and waits until the user closes it. The window needs
// nothing of the interface, which does not exist yet.
void showRefusedStart(const QUrl &url, const QString &message)
{
    QQmlApplicationEngine engine;
    const QSettings settings;
    engine.setInitialProperties(
        {{QStringLiteral("message"), message},
         {QStringLiteral("dark"), settings.value(QStringLiteral("Appearance/darkMode")).toBool()}});
    engine.load(url);
    QQuickWindow *window = firstRootWindow(engine);
    if (!window)
        return;
    QEventLoop loop;
    QObject::connect(window, &QWindow::visibleChanged, &loop, [window, &loop] {
        if (!window->isVisible())
            loop.quit();
    });
    if (window->isVisible())
        loop.exec();
}

} // namespace

int runStartup(QGuiApplication &app, const QStringList &arguments, const StartupOptions &options)
{
    QElapsedTimer clock;
    clock.start();
    const bool regressionSwitch = arguments.contains(QStringLiteral("--regression-dxf"));
    const std::optional<QString> regressionFolder = regressionFolderArgument(arguments);

    // Two processes on one data folder would overwrite each other's catalogue and mark each
    // other's running jobs interrupted, so the folder is locked before anything reads it.
    const QString dataFolder = resolveDataFolder();
    QString lockError;
    std::unique_ptr<QLockFile> lockFile = acquireInstanceLock(dataFolder, &lockError);
    if (!lockFile) {
        const QString lockPath = QDir::toNativeSeparators(instanceLockPath(dataFolder));
        QString message;
        if (lockError.isEmpty())
            message = QCoreApplication::translate(
                          "QObject", "Orbelant is already running with the data folder %1.")
                          .arg(QDir::toNativeSeparators(dataFolder));
        else if (QFileInfo(lockPath).isDir())
            message = QCoreApplication::translate(
                          "QObject", "The instance lock %1 is a folder — move or rename it, "
                                     "then start Orbelant again.")
                          .arg(lockPath);
        else if (!notARegularFile(lockPath).isEmpty())
            message = QCoreApplication::translate(
                          "QObject", "The instance lock %1 is no lock file (%2) — move or "
                                     "remove it, then start Orbelant again.")
                          .arg(lockPath, lockError);
        else
            message = QCoreApplication::translate(
                          "QObject", "Could not write the instance lock %1 (%2) — Orbelant does "
                                     "not start without it, so that no two windows share one "
                                     "data folder.")
                          .arg(lockPath, lockError);
        QTextStream(stderr) << message << Qt::endl;
        if (!lockError.isEmpty())
            qWarning("Could not write the instance lock %s: %s", qUtf8Printable(lockPath),
                     qUtf8Printable(lockError));
        if (regressionFolder)
            return kAlreadyRunningRegressionExitCode;
        // A start from the desktop has no terminal to read: the window says it too. The page
        // tour runs unattended and has nobody to close it.
        if (!arguments.contains(QStringLiteral("--smoke-pages")))
            showRefusedStart(options.refusedStartUrl, message);
        return kAlreadyRunningExitCode;
    }

    // Held until everything below is gone, and confirmed before every catalogue write.
    InstanceLock instanceLock(std::move(lockFile), instanceLockPath(dataFolder));

    // A kill, a logout or a shutdown ends the program the way closing its window does: the
    // window's closing handlers run, and the shut-down below writes what a close writes. The
    // exit code is decided once the event loop has ended, whatever ended it.
    QPointer<QQuickWindow> mainWindow;
    QuitSignals quitSignals([&mainWindow](int) {
        if (mainWindow)
            mainWindow->close();
        QCoreApplication::exit(0);
    });

    // Each object is a local without a parent, declared in the order of creation, so they are
    // destroyed in reverse: the interface first, while every back-end object still exists; the
    // controller still finds the settings and the importer alive while it writes its last
    // autosave and stops its worker. The splash engine exists in every mode.
    QQmlApplicationEngine splashEngine;
    std::optional<PartImportController> importer;
    std::optional<AppSettings> settings;
    std::optional<NestingController> controller;
    std::optional<UpdateManager> updater;
    std::optional<WindowHelper> windowHelper;
    std::optional<QQmlApplicationEngine> mainEngine;

    QPointer<QQuickWindow> splash;
    if (!regressionSwitch) {
        splashEngine.rootContext()->setContextProperty(QStringLiteral("splashFont"),
                                                       options.fonts.ui);
        splashEngine.load(options.splashUrl);
        splash = firstRootWindow(splashEngine);
        if (splash) {
            QObject::connect(
                splash, &QQuickWindow::frameSwapped, splash,
                [&clock] { qCDebug(lcStartup, "first splash frame at %lld ms", clock.elapsed()); },
                Qt::SingleShotConnection);
        }
    }

    showSplashStep(splash, 0.08, QT_TRANSLATE_NOOP("QObject", "Starting Orbelant"));
    showSplashStep(splash, 0.12, QT_TRANSLATE_NOOP("QObject", "Preparing part import"));
    importer.emplace();
    showSplashStep(splash, 0.22, QT_TRANSLATE_NOOP("QObject", "Loading preferences"));
    settings.emplace();
    showSplashStep(splash, 0.45, QT_TRANSLATE_NOOP("QObject", "Starting nesting engine"));
    controller.emplace();
    controller->setInstanceLock(&instanceLock);
    controller->setPartImportController(&*importer);

    if (regressionFolder) {
        int code = runRegressionMode(app, arguments, *regressionFolder, *importer, *controller);
        if (const int signal = quitSignals.received())
            code = 128 + signal;
        setShutdownExitCode(code);
        return code;
    }

    updater.emplace(options.updaterConfig ? options.updaterConfig()
                                          : UpdateManager::defaultConfig());
    if (!arguments.contains(QStringLiteral("--smoke-pages")))
        updater->start();
    windowHelper.emplace();

    showSplashStep(splash, 0.58, QT_TRANSLATE_NOOP("QObject", "Loading job catalogue"));
    mainEngine.emplace();
    QQmlContext *context = mainEngine->rootContext();
    context->setContextProperty(QStringLiteral("windowHelper"), &*windowHelper);
    context->setContextProperty(QStringLiteral("partImporter"), &*importer);
    context->setContextProperty(QStringLiteral("appSettings"), &*settings);
    context->setContextProperty(QStringLiteral("nester"), &*controller);
    context->setContextProperty(QStringLiteral("updater"), &*updater);
    context->setContextProperty(QStringLiteral("demoJobCatalogue"),
                                loadDemoCatalogue(options.demoCataloguePath));
    context->setContextProperty(QStringLiteral("appBuildDate"), applicationBuildDate());
    context->setContextProperty(QStringLiteral("appFontUi"), options.fonts.ui);
    context->setContextProperty(QStringLiteral("appFontDisplay"), options.fonts.display);
    context->setContextProperty(QStringLiteral("appFontMono"), options.fonts.mono);
    context->setContextProperty(QStringLiteral("appFontBrand"), options.fonts.brand);

    showSplashStep(splash, 0.70, QT_TRANSLATE_NOOP("QObject", "Building workspace"));
    mainEngine->load(options.mainUrl);
    // Whether the main window loaded is decided here rather than by the engine's queued
    // object-created notice: that notice arrives inside a splash step, before the event loop
    // runs, where an exit request is lost.
    mainWindow = firstRootWindow(*mainEngine);
    const bool mainLoaded = mainWindow;
    qCDebug(lcStartup, "main window built at %lld ms", clock.elapsed());

    if (splash) {
        showSplashStep(splash, 0.96, QT_TRANSLATE_NOOP("QObject", "Opening workspace"));
        splash->setProperty("progress", 1.0);
        splash->setProperty("mainReady", true);
        setUpHandOver(splash, mainWindow, options, clock);
    } else if (mainWindow) {
        QObject::connect(
            mainWindow, &QQuickWindow::frameSwapped, mainWindow,
            [&clock] { qCDebug(lcStartup, "main window first frame at %lld ms", clock.elapsed()); },
            Qt::SingleShotConnection);
        QMetaObject::invokeMethod(mainWindow, "showWorkspace");
    } else {
        // Nothing is on screen and nothing would end the event loop.
        return -1;
    }

    // A signal that came while no event loop ran has asked for nothing yet: the window is
    // closed here as the signal would have closed it.
    int loopCode = 0;
    if (!quitSignals.received())
        loopCode = app.exec();
    else if (mainWindow)
        mainWindow->close();
    const int signal = quitSignals.received();
    const int code = signal ? 128 + signal : mainLoaded ? loopCode : -1;
    setShutdownExitCode(code);
    return code;
}
