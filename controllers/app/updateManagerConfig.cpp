// The updater's built-in settings: the update service endpoint chosen at build time.
#include "updateDownloadFolder.h"
#include "updateManager.h"

#include <QCoreApplication>

#ifndef ORBELANT_UPDATE_ENDPOINT
#error "ORBELANT_UPDATE_ENDPOINT must be set by the build (cmake/updateService.cmake)"
#endif

UpdateManager::Config UpdateManager::defaultConfig()
{
    Config config;
    // Fixed at build time on purpose: the service's reply names the installer and the hash that
    // authorises running it, so no environment variable or argument may point elsewhere.
    config.endpoint = QUrl(QStringLiteral(ORBELANT_UPDATE_ENDPOINT));
    config.downloadFolder = UpdateFiles::defaultDownloadFolder();
    config.launcher = systemInstallerLauncher();
    config.quit = [] { QCoreApplication::quit(); };
    return config;
}
