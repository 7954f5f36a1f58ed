// What the QML tests and the gallery publish to a QML engine in place of the program's
// start-up: the real settings bridge over a temporary settings folder, test doubles of the
// controllers (QML files under tests/qml/fakes) and the bundled font families.
#pragma once

#include "appSettings.h"
#include "applicationStartup.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QmlHarness : public QObject
{
    Q_OBJECT

public:
    // Needs the GUI application object. Sets the application identity, points the settings
    // store at a temporary folder and loads the bundled fonts.
    QmlHarness();
    ~QmlHarness() override;

    // Empties the settings store, gives it a new settings bridge and publishes the context
    // properties `appSettings`, `nester`, `partImporter`, `updater`, `windowHelper`,
    // `demoJobCatalogue`, `appBuildDate`, the four `appFont` names and `harness` on `engine`.
    // The doubles belong to the engine. Returns false (with a warning) when a double fails to
    // load.
    bool publish(QQmlEngine *engine);

    AppSettings *settings() const { return m_settings.get(); }

    // The settings file's text after the pending changes are written out ("" when there is no
    // file).
    Q_INVOKABLE QString settingsFileText() const;
    // Removes every stored value (the published bridge sees the store empty at once).
    Q_INVOKABLE void clearSettings();
    // The demo catalogue compiled into the program (":/data/demo-jobs.json") as a list of job
    // maps, for tests and gallery pages that draw the shipped jobs; empty when it does not parse.
    Q_INVOKABLE QVariantList shippedDemoJobs() const;
    // Makes the locale named like "en_US" the process's default, which `Qt.locale()` returns,
    // so that a test fixes digit grouping and separators.
    Q_INVOKABLE void setDefaultLocale(const QString &name);
    // Publishes `jobs` as `demoJobCatalogue` on the engine of the last publish, in place of the
    // empty catalogue, so that a test drives the demo roads with a catalogue of its own.
    Q_INVOKABLE void setDemoJobCatalogue(const QVariantList &jobs);

private:
    QString settingsFilePath() const;

    QTemporaryDir m_settingsDir;
    AppFontFamilies m_fonts;
    QPointer<QQmlEngine> m_engine;
    std::unique_ptr<AppSettings> m_settings;
};
