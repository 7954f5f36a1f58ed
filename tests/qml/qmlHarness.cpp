// Context properties for QML under test: see qmlHarness.h.
#include "qmlHarness.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QUrl>
#include <QVariantList>

// Redirects QSettings to a temporary folder, then fills an engine's root context with the names
// QML expects. The constructor must finish before any settings object is made, since a changed
// path applies only to QSettings objects created later. publish() runs once per engine and
// replaces the settings bridge, so an earlier engine loses the one behind its `appSettings`. The
// other methods work on the settings file, the demo catalogue, the default locale or the engine
// last published.
QmlHarness::QmlHarness()
{
    applyApplicationIdentity();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    m_fonts = loadAppFontFamilies();
}

QmlHarness::~QmlHarness() = default;

bool QmlHarness::publish(QQmlEngine *engine)
{
    // The previous bridge writes out what it still holds when destroyed, so it goes first and
    // the file is removed after it.
    m_settings.reset();
    QFile::remove(settingsFilePath());
    m_settings = std::make_unique<AppSettings>();

    m_engine = engine;
    QQmlContext *context = engine->rootContext();
    const struct {
        const char *property;
        const char *file;
    } doubles[] = {
        {"nester", "FakeNester.qml"},
        {"partImporter", "FakePartImporter.qml"},
        {"updater", "FakeUpdater.qml"},
        {"windowHelper", "FakeWindowHelper.qml"},
    };
    bool ok = true;
    for (const auto &d : doubles) {
        QQmlComponent component(engine, QUrl::fromLocalFile(QStringLiteral(ORBELANT_QML_TEST_DIR)
                                                            + QStringLiteral("/fakes/")
                                                            + QLatin1String(d.file)));
        QObject *object = component.create();
        if (!object) {
            qWarning("Test double %s did not load: %s", d.file,
                     qUtf8Printable(component.errorString()));
            // The loop goes on after a failure, so one run warns about each broken double and the
            // remaining properties are still set.
            ok = false;
            continue;
        }
        // create() leaves ownership with the caller and setContextProperty() takes none, so the
        // parent ties the double's life to the engine.
        object->setParent(engine);
        context->setContextProperty(QLatin1String(d.property), object);
    }
    context->setContextProperty(QStringLiteral("appSettings"), m_settings.get());
    context->setContextProperty(QStringLiteral("demoJobCatalogue"), QVariantList());
    context->setContextProperty(QStringLiteral("appBuildDate"), QStringLiteral("2026-01-01"));
    context->setContextProperty(QStringLiteral("appFontUi"), m_fonts.ui);
    context->setContextProperty(QStringLiteral("appFontDisplay"), m_fonts.display);
    context->setContextProperty(QStringLiteral("appFontMono"), m_fonts.mono);
    context->setContextProperty(QStringLiteral("appFontBrand"), m_fonts.brand);
    context->setContextProperty(QStringLiteral("harness"), this);
    return ok;
}

QString QmlHarness::settingsFilePath() const
{
    // Must match the path QSettings builds under the folder set in the constructor, because
    // publish() removes this file and settingsFileText() reads it directly.
    return m_settingsDir.path() + QLatin1Char('/') + QCoreApplication::organizationName()
           + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
}

QString QmlHarness::settingsFileText() const
{
    // Settings objects of one process share the pending changes of a file, so syncing this one
    // writes out what the bridge holds.
    QSettings().sync();
    QFile file(settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void QmlHarness::clearSettings()
{
    QSettings store;
    store.clear();
    store.sync();
}

QVariantList QmlHarness::shippedDemoJobs() const
{
    QFile file(QStringLiteral(":/data/demo-jobs.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // array() is empty for a null document or a top-level object, so bad JSON ends as an empty
    // list.
    return QJsonDocument::fromJson(file.readAll()).array().toVariantList();
}

void QmlHarness::setDefaultLocale(const QString &name)
{
    // Stays in force for later tests, as publish() does not reset it.
    QLocale::setDefault(QLocale(name));
}

void QmlHarness::setDemoJobCatalogue(const QVariantList &jobs)
{
    // The guarded pointer is null before the first publish() and after the engine is destroyed;
    // the call then does nothing.
    if (m_engine)
        m_engine->rootContext()->setContextProperty(QStringLiteral("demoJobCatalogue"), jobs);
}
