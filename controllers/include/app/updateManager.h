// The online updater: asks the update service for a newer version, downloads and verifies its
// installer, and starts it.
#pragma once

#include "installerLauncher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkReply;
class QNetworkRequest;

// Published to QML as `updater`. Everything runs on the GUI thread: timers, replies, file
// writes, hashing and settings access. The current version is the application version and the
// settings ("updates/lastCheckUtc", "updates/skippedVersion") live in the platform settings
// store under the application's identity, so the identity must be set before the object is
// built. At most one check and one download are in flight, each with its own reply.
//
// States: "idle" (nothing answered yet), "checking" (an interactive check waits), "upToDate",
// "available" (a valid newer version is known), "downloading", "ready" (the installer is on
// disk and verified) and "error" (errorString says why).
class UpdateManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY changed)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY changed)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY changed)
    Q_PROPERTY(QString releaseDate READ releaseDate NOTIFY changed)
    Q_PROPERTY(qlonglong downloadSize READ downloadSize NOTIFY changed)
    Q_PROPERTY(bool required READ required NOTIFY changed)
    Q_PROPERTY(bool skipped READ skipped NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY changed)
    Q_PROPERTY(QString lastChecked READ lastChecked NOTIFY changed)

public:
    // How the updater reaches the service, how long it waits, where it keeps the installer and
    // how it hands over to it. `defaultConfig` holds the program's own values.
    struct Config {
        // The version query; installer URLs and redirects are accepted on its host only.
        QUrl endpoint;
        std::chrono::milliseconds firstCheckDelay{8000};
        std::chrono::milliseconds checkPeriod{std::chrono::hours(12)};
        // A request is aborted when no byte moves for this long.
        std::chrono::milliseconds checkTimeout{12000};
        std::chrono::milliseconds downloadTimeout{60000};
        // Created private when missing; an existing folder that is not private is refused.
        QString downloadFolder;
        std::shared_ptr<InstallerLauncher> launcher;
        // Runs from the event loop once the installer has started; the program's default quits
        // the application.
        std::function<void()> quit;
    };

    // The build's update service endpoint, the per-user download folder, the system launcher
    // and the application's quit.
    static Config defaultConfig();

    explicit UpdateManager(QObject *parent = nullptr);
    explicit UpdateManager(Config config, QObject *parent = nullptr);
    // Aborts a running download first, which deletes its partial file.
    ~UpdateManager() override;

    // Schedules the first background check after the configured delay and the periodic ones
    // after it. Call once; a background check never reports failures.
    void start();

    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void download();
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE void skipThisVersion();
    Q_INVOKABLE bool installAndRestart();

    QString currentVersion() const;
    QString state() const { return m_state; }
    bool updateAvailable() const { return !m_latestVersion.isEmpty(); }
    QString latestVersion() const { return m_latestVersion; }
    QString releaseNotes() const { return m_releaseNotes; }
    QString releaseDate() const { return m_releaseDate; }
    qlonglong downloadSize() const { return m_downloadSize; }
    bool required() const { return m_required; }
    bool skipped() const;
    double progress() const { return m_progress; }
    QString errorString() const { return m_errorString; }
    QString lastChecked() const;

signals:
    // Every property but `progress` may have changed.
    void changed();
    void progressChanged();
    // A valid newer version differs from the one announced last; prompt is !skipped.
    void updateFound(bool prompt);
    void downloadReady();
    void downloadFailed(const QString &message);

private:
    void checkForUpdates(bool interactive);
    void onCheckFinished(QNetworkReply *reply, bool interactive);
    void applyCheckReply(const QJsonObject &reply, bool interactive);
    void failCheck(const QString &message);
    static QVersionNumber normalizedVersion(const QString &text);
    static QString updatesKey(const QString &name);

    QString downloadTargetPath() const;
    bool downloadFolderIsPrivate() const;
    bool verifyDownloadedFile(const QString &path, const QByteArray &expectedSha256) const;
    void onDownloadReadyRead();
    void onDownloadProgress(qint64 received, qint64 total);
    void onDownloadFinished();
    void failDownload(const QString &message);

    // Redirects are followed only to https on the service host; any other ends the reply.
    void guardRedirects(QNetworkReply *reply);
    QNetworkRequest serviceRequest(const QUrl &url, std::chrono::milliseconds timeout) const;
    void setState(const QString &state);
    void setProgress(double progress);

    QNetworkAccessManager network;
    QTimer checkTimer;
    QPointer<QNetworkReply> checkReply;
    QPointer<QNetworkReply> downloadReply;
    QFile downloadFile;
    QCryptographicHash downloadHash{QCryptographicHash::Sha256};
    QString m_state = QStringLiteral("idle");
    QString m_latestVersion;
    QString m_releaseNotes;
    QString m_releaseDate;
    QUrl downloadUrl;
    QByteArray expectedSha256;
    qint64 m_downloadSize = 0;
    bool m_required = false;
    double m_progress = 0.0;
    QString m_errorString;
    QString announcedVersion;

    Config m_config;
    // The file the running download writes, for deletion; the handle itself has no name.
    QString m_downloadPath;
    // Set while this object aborts its own download: only then is the end a cancellation and
    // not a failure (a stalled transfer is aborted by the network stack in the same way).
    bool m_cancelling = false;
};
