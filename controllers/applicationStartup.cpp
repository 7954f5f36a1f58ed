// Start-up sequence and shut-down order of the program's back end.
#include "applicationStartup.h"

#include "appSettings.h"
#include "nestingController.h"
#include "partImportController.h"
#include "regressionMode.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTextStream>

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

int runApplication(int &argc, char **argv)
{
    // Every object below is a local without a parent, so the order of these declarations is
    // the order of construction and, reversed, of destruction: the controller still finds the
    // settings and the importer alive while it writes its last autosave and stops its worker.
    QGuiApplication app(argc, argv);
    applyApplicationIdentity();

    const AppFontFamilies families = loadAppFontFamilies();
    QFont appFont(families.ui);
    appFont.setPixelSize(14);
    QGuiApplication::setFont(appFont);

    QQuickStyle::setStyle(QStringLiteral("Basic"));

    const QStringList arguments = QCoreApplication::arguments();
    const std::optional<QString> regressionFolder = regressionFolderArgument(arguments);

    // The splash window belongs to the window start-up; its engine exists in every mode so
    // that the shut-down order is the same in all of them.
    QQmlApplicationEngine splashEngine;

    PartImportController importer;
    AppSettings settings;
    NestingController controller;
    controller.setPartImportController(&importer);

    if (regressionFolder)
        return runRegressionMode(app, arguments, *regressionFolder, importer, controller);

    QTextStream(stderr) << QCoreApplication::translate(
                               "QObject", "Orbelant: the window interface is not available in "
                                          "this build yet; use --regression-dxf <folder>.")
                        << Qt::endl;
    return 0;
}
