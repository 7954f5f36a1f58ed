// Program entry: the application object, its identity, fonts and style, then the start-up.
#include "applicationStartup.h"
#include "fileDialogPopups.h"

#include <QApplication>
#include <QFont>
#include <QQuickStyle>

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#endif

int main(int argc, char *argv[])
{
#if defined(__GLIBC__)
    // A nest run starts its trial threads afresh for every batch, and with an allocator arena
    // per thread the memory each one leaves behind adds up to far more than the run holds. Four
    // arenas keep a large job to about two thirds of that, in the same time. A limit given in
    // the environment is left as it is.
    if (!std::getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 4);
#endif
    // A widgets application in every mode, so that file choosers have Qt's own dialog to fall
    // back on where the platform offers no native one.
    QApplication app(argc, argv);
    FileDialogPopupCloser popupCloser;
    app.installEventFilter(&popupCloser);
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
