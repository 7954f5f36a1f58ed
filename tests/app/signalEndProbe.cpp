// A program for the tests of the quit signals: the program's own start-up, with a main window
// that edits a saved job (EditingMain.qml) and no splash, in the data folder its environment
// names.
#include "applicationStartup.h"

#include <QApplication>
#include <QUrl>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyApplicationIdentity();
    StartupOptions options;
    options.splashUrl = QUrl();
    options.mainUrl = QUrl::fromLocalFile(QStringLiteral(ORBELANT_EDITING_MAIN));
    options.updaterConfig = [] {
        UpdateManager::Config config = UpdateManager::defaultConfig();
        config.firstCheckDelay = std::chrono::hours(1);
        return config;
    };
    return runStartup(app, QCoreApplication::arguments(), options);
}
