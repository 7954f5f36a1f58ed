// Test frame for the nesting controller: every configuration and data location points into a
// temporary folder, so no test reads or writes the user's settings or saved jobs.
#pragma once

#include "nestingController.h"

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

class NestingControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The data folder is resolved beside the AppImage when APPIMAGE is set.
        qputenv("APPIMAGE", m_home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_home.filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           m_home.filePath(QStringLiteral("settings")));
        controller = std::make_unique<NestingController>();
    }

    void TearDown() override { controller.reset(); }

    // Quantities of the job's parts, in row order.
    QList<int> quantities() const
    {
        QList<int> values;
        for (const NestingPartEntry &part : controller->partEntries())
            values.append(part.qty);
        return values;
    }

    QStringList partNames() const
    {
        QStringList names;
        for (const NestingPartEntry &part : controller->partEntries())
            names.append(part.name);
        return names;
    }

    QStringList sheetNames() const
    {
        QStringList names;
        for (const StockSheet &sheet : controller->stockSheets())
            names.append(sheet.name);
        return names;
    }

    // Nests the job with the real worker and engine and returns once the run's thread has
    // ended; fails when no run starts or its thread outlives `limitMs`. Later runs of the
    // controller use the real worker too.
    void nestWithRealWorker(int limitMs)
    {
        controller->setWorkerStarter([this](QThread &thread, NestingWorker &) {
            m_runThread = &thread;
            thread.start();
        });
        m_runThread = nullptr;
        controller->runNest();
        ASSERT_TRUE(m_runThread);
        QSignalSpy gone(m_runThread.data(), &QObject::destroyed);
        ASSERT_TRUE(gone.wait(limitMs));
    }

    QTemporaryDir m_home;
    std::unique_ptr<NestingController> controller;
    QPointer<QThread> m_runThread;
};

// Records, in emission order, the names of the controller's change signals that the job
// edits emit.
class SignalLog : public QObject
{
public:
    explicit SignalLog(NestingController *controller)
    {
        watch(controller, &NestingController::partsChanged, "partsChanged");
        watch(controller, &NestingController::totalQuantityChanged, "totalQuantityChanged");
        watch(controller, &NestingController::machineQuantityChanged, "machineQuantityChanged");
        watch(controller, &NestingController::editRevisionChanged, "editRevisionChanged");
        watch(controller, &NestingController::sheetsChanged, "sheetsChanged");
        watch(controller, &NestingController::currentJobChanged, "currentJobChanged");
        watch(controller, &NestingController::fillerPartsChanged, "fillerPartsChanged");
        connect(controller, &NestingController::partEdited, this,
                [this](int row) { names.append(QStringLiteral("partEdited(%1)").arg(row)); });
        connect(controller, &NestingController::partsImported, this,
                [this](int n) { names.append(QStringLiteral("partsImported(%1)").arg(n)); });
        connect(controller, &NestingController::errorReported, this,
                [this](const QString &msg) { names.append(QStringLiteral("error: ") + msg); });
    }

    QStringList names;

private:
    void watch(NestingController *controller, void (NestingController::*signal)(),
               const char *name)
    {
        connect(controller, signal, this,
                [this, name] { names.append(QString::fromLatin1(name)); });
    }
};
