// The program's start-up and shut-down: identity, fonts, style and the back-end objects.
#pragma once

#include <QString>
#include <QStringList>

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

// The whole program: builds the application and the back end in their fixed order, dispatches
// the command-line mode and destroys everything in reverse order. Returns the exit code.
// `argc` and `argv` must outlive the call (the application object keeps them).
int runApplication(int &argc, char **argv);
