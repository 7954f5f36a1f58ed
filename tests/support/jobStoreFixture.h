// Test frame for the job store: the data folder lies beside a fake AppImage in a temporary
// folder, settings and standard locations point there too, and the catalogue and job files
// can be laid out before the controller is constructed.
#pragma once

#include "messageCapture.h"
#include "testClocks.h"
#include "nestingController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Points everything the program keeps for the user into `home`: the data folder (beside a fake
// AppImage there, "Varnisk-data"), HOME, the configuration folder, the standard locations and
// the settings, written as INI files.
inline void keepUserFoldersIn(const QTemporaryDir &home)
{
    qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       home.filePath(QStringLiteral("settings")));
}

class JobStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        keepUserFoldersIn(m_home);
        QDir().mkpath(jobsFolder());
    }

    void TearDown() override { controller.reset(); }

    QString dataFolder() const { return m_home.filePath(QStringLiteral("Varnisk-data")); }
    QString jobsFolder() const { return dataFolder() + QStringLiteral("/jobs"); }
    QString catalogue() const { return dataFolder() + QStringLiteral("/jobs.json"); }
    QString partsFile(const QString &id) const { return jobsFolder() + "/" + id + ".json"; }
    QString resultFile(const QString &id) const { return jobsFolder() + "/" + id + ".result.json"; }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeJson(const QString &path, const QJsonDocument &document)
    {
        writeBytes(path, document.toJson());
    }
    void writeCatalogue(const QJsonArray &entries) { writeJson(catalogue(), QJsonDocument(entries)); }
    // A small parts file: one 10 × 10 part of the given material, no sheets.
    void writePartsFile(const QString &id, const QString &material = QStringLiteral("S235"))
    {
        writeJson(partsFile(id),
                  QJsonDocument(QJsonObject{
                      {"parts", QJsonArray{QJsonObject{{"name", "P"},
                                                       {"material", material},
                                                       {"polygons", QJsonArray{QJsonArray{
                                                                        0, 0, 10, 0, 10, 10}}}}}},
                      {"sheets", QJsonArray{}}}));
    }

    void start() { controller = std::make_unique<NestingController>(); }

    // Waits until the save state reads `state`; false when it never does.
    bool waitForState(const QString &state)
    {
        QElapsedTimer clock;
        clock.start();
        while (controller->saveState() != state && clock.elapsed() < kEventuallyMs) {
            QSignalSpy changed(controller.get(), &NestingController::saveStateChanged);
            changed.wait(100);
        }
        return controller->saveState() == state;
    }

    QStringList jobNames() const
    {
        QStringList names;
        for (const QVariant &job : controller->savedJobs())
            names.append(job.toMap().value("name").toString());
        return names;
    }
    QString idOfName(const QString &name) const
    {
        for (const QVariant &job : controller->savedJobs()) {
            if (job.toMap().value("name").toString() == name)
                return job.toMap().value("jobId").toString();
        }
        return {};
    }

    QTemporaryDir m_home;
    std::unique_ptr<NestingController> controller;
};

// Fixed job ids for fixtures.
inline const QString kIdA = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
inline const QString kIdB = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000b");
inline const QString kIdC = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000c");
inline const QString kIdD = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000d");
inline const QString kIdE = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000e");
