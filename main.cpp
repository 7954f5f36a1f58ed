// Program entry: the application object, its identity, fonts and style, then the start-up.
#include "applicationStartup.h"

#include <QApplication>
#include <QFont>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    // A widgets application in every mode, so that file choosers have Qt's own dialog to fall
    // back on where the platform offers no native one.
    QApplication app(argc, argv);
    applyApplicationIdentity();

    const AppFontFamilies families = loadAppFontFamilies();
    QFont appFont(families.ui);
    appFont.setPixelSize(14);
    QGuiApplication::setFont(appFont);

    QQuickStyle::setStyle(QStringLiteral("Basic"));

    StartupOptions options;
    options.fonts = families;
    return runStartup(app, QCoreApplication::arguments(), options);
}
