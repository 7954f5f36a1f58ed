// Shared set-up of the updater tests: an isolated settings store and cache folder, a loopback
// HTTPS update service with a certificate trusted by this process only, a recording installer
// launcher and a quit probe.
#pragma once

#include "tlsTestServer.h"
#include "updateManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Records every start request and answers with `answer`.
class RecordingLauncher : public InstallerLauncher
{
public:
    InstallerStart start(const QString &nativePath, const QString &parameters) override
    {
        calls.append({nativePath, parameters});
        return answer;
    }

    QList<QPair<QString, QString>> calls;
    InstallerStart answer{InstallerStart::Outcome::Started, 0};
};

class UpdateManagerTest : public ::testing::Test
{
protected:
    static constexpr const char *checkPath = "/orbelant/api/v1/latest-version";
    static constexpr const char *installerPath = "/files/setup.exe";

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
        QCoreApplication::setApplicationName(QStringLiteral("Orbelant_V1"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        QString error;
        const auto credentials = TlsTestServer::makeCredentials(&error);
        ASSERT_TRUE(credentials) << error.toStdString();
        TlsTestServer::trustInThisProcess(credentials->certificate);
        server = std::make_unique<TlsTestServer>(*credentials);
        ASSERT_TRUE(server->listen());
    }

    QString folder() const { return home.filePath(QStringLiteral("cache/Orbelant-update")); }
    QString target(const QString &name = QStringLiteral("setup.exe")) const
    {
        return folder() + u'/' + name;
    }

    UpdateManager::Config config()
    {
        UpdateManager::Config c;
        c.endpoint = QUrl(server->origin() + QLatin1String(checkPath));
        c.firstCheckDelay = std::chrono::milliseconds(0);
        c.checkPeriod = std::chrono::hours(1);
        c.checkTimeout = std::chrono::milliseconds(10000);
        c.downloadTimeout = std::chrono::milliseconds(10000);
        c.downloadFolder = folder();
        c.launcher = launcher;
        QObject *probe = &quitProbe;
        c.quit = [probe] { probe->setObjectName(probe->objectName() + u'q'); };
        return c;
    }

    void makeUpdater(const UpdateManager::Config &c) { updater = std::make_unique<UpdateManager>(c); }
    void makeUpdater() { makeUpdater(config()); }

    // A valid announcement of `version` whose installer lies at `path` on the test service.
    QJsonObject announcement(const QString &version = QStringLiteral("1.1"),
                             const QByteArray &path = installerPath,
                             const QByteArray &sha256 = QByteArray(64, 'a')) const
    {
        return {{QStringLiteral("ok"), true},
                {QStringLiteral("version"), version},
                {QStringLiteral("url"), server->origin() + QString::fromLatin1(path)},
                {QStringLiteral("sha256"), QString::fromLatin1(sha256)},
                {QStringLiteral("size"), 1234},
                {QStringLiteral("notes"), QStringLiteral("Faster nesting.")},
                {QStringLiteral("released"), QStringLiteral("1 Dec 2026")}};
    }

    void answerCheck(const QJsonObject &reply, int status = 200)
    {
        ScriptedReply r;
        r.status = status;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        server->route(checkPath, r);
    }

    // Serves `body` at `path` and announces it with its right hash.
    void offerInstaller(const QByteArray &body, const QByteArray &path = installerPath)
    {
        ScriptedReply r;
        r.body = body;
        server->route(path, r);
        answerCheck(announcement(QStringLiteral("1.1"), path,
                                 QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
    }

    // An interactive check, run until its reply has been applied.
    void checkAndWait()
    {
        QSignalSpy changed(updater.get(), &UpdateManager::changed);
        updater->checkNow();
        ASSERT_EQ(updater->state(), QStringLiteral("checking"));
        while (updater->state() == QStringLiteral("checking"))
            ASSERT_TRUE(changed.wait(15000));
    }

    // A download, run until it is ready or has failed.
    void downloadAndWait()
    {
        QSignalSpy changed(updater.get(), &UpdateManager::changed);
        updater->download();
        while (updater->state() == QStringLiteral("downloading"))
            ASSERT_TRUE(changed.wait(15000));
    }

    // Waits until every reply of the updater whose URL starts with `url` has been deleted,
    // which happens only after the updater has handled its end.
    void waitForRepliesTo(const QString &url)
    {
        for (QNetworkReply *reply : updater->findChildren<QNetworkReply *>()) {
            if (!reply->url().toString().startsWith(url))
                continue;
            QSignalSpy gone(reply, &QObject::destroyed);
            ASSERT_TRUE(gone.wait(15000));
        }
    }
    void waitForCheckReplies() { waitForRepliesTo(server->origin() + QLatin1String(checkPath)); }

    QVariant stored(const char *key) const
    {
        return QSettings().value(QStringLiteral("updates/") + QLatin1String(key));
    }

    int quitCalls() const { return int(quitProbe.objectName().size()); }

    QTemporaryDir home;
    std::unique_ptr<TlsTestServer> server;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    QObject quitProbe;
    std::unique_ptr<UpdateManager> updater;
};
