// The program's start-up and shut-down: identity, fonts, style and the back-end objects.
#pragma once

#include "instanceLock.h"
#include "updateManager.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>

class QGuiApplication;

// The four font families the interface reads, as the font database names them.
struct AppFontFamilies {
    QString ui;
    QString display;
    QString mono;
    QString brand;
};

// Sets the organisation and application names, display name, domain and version, then the
// window icon. Must run right after the application object exists and before anything opens
// the settings store or the data folder, whose locations derive from these names.
void applyApplicationIdentity();

// Registers every file of `resourcePaths` with the application font database, in order, and
// returns the first family that a registered file reports. A file that cannot be registered
// logs "Failed to load font: <path>"; when no file yields a family (the list may be empty) the
// warning `No font loaded for <fallback>; falling back to "<fallback>"` is logged and
// `fallbackFamily` is returned. Needs the GUI application object; GUI thread only.
QString loadFontFamily(const QStringList &resourcePaths, const QString &fallbackFamily);

// Resolves the UI, display, mono and brand families from the bundled font resources, in that
// order, each with its fallback family.
AppFontFamilies loadAppFontFamilies();

// The demo catalogue: the JSON array of `path` as plain values (objects as maps, arrays as
// lists). A file that cannot be opened, is not valid JSON or is not an array logs one of
// "Could not open demo catalogue: <path>", "Demo catalogue is not valid JSON: <error>" or
// "Demo catalogue must be a JSON array" and gives an empty list.
QVariantList loadDemoCatalogue(const QString &path);

// A compiler date text ("Mar  5 2024": English month, day padded with a space, year) as a
// date; an invalid date when it does not read.
QDate parseBuildDate(const QString &text);

// The date this program was built.
QDate applicationBuildDate();

// What the window start-up loads and how long it waits; the defaults are the program's.
struct StartupOptions {
    AppFontFamilies fonts;
    QUrl splashUrl{QStringLiteral("qrc:/app/SplashScreen.qml")};
    QUrl mainUrl{QStringLiteral("qrc:/app/RootPage.qml")};
    // The window that says why the start was refused (another instance, no lock); it gets
    // `message` and `dark` and closes itself when the user is done.
    QUrl refusedStartUrl{QStringLiteral("qrc:/app/StartRefused.qml")};
    QString demoCataloguePath{QStringLiteral(":/data/demo-jobs.json")};
    // The updater's configuration; UpdateManager::defaultConfig when empty.
    std::function<UpdateManager::Config()> updaterConfig;
    // The hand-over happens at the latest this long after it was set up, whatever the splash
    // says, and the splash closes at the latest this long after the hand-over.
    int handOverFallbackMs = 15000;
    int splashBackstopMs = 2000;
};

// Exit codes of a start that finds the data folder in use by another running instance, or
// cannot write the lock that would keep other instances off it.
constexpr int kAlreadyRunningExitCode = 1;
constexpr int kAlreadyRunningRegressionExitCode = 3;

// Everything after the application object, its identity, fonts and style: the instance lock,
// the splash, the back end in its fixed order, the command-line mode, the main window and the
// hand-over, the event loop, then the shut-down in reverse order. SIGTERM, SIGHUP and SIGINT
// end the program as closing its window does (the window's closing handlers run, the pending
// autosave and the run's records are written, the lock is removed), in the regression mode
// too. Returns the exit code: 128 plus the signal's number after such a signal, else the
// regression mode's, the event loop's, or -1 when the main window did not load.
int runStartup(QGuiApplication &app, const QStringList &arguments, const StartupOptions &options);
