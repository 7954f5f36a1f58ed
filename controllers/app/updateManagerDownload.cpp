// The updater's download, verification and hand-over to the installer.
#include "updateDownloadFolder.h"
#include "updateManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {

// The installer's own options: no questions, no reboot, no start page.
const QString installerParameters = QStringLiteral("/SILENT /SUPPRESSMSGBOXES /NORESTART /SP-");

constexpr qint64 downloadReadBuffer = 1024 * 1024;

} // namespace

UpdateManager::~UpdateManager()
{
    // The abort runs onDownloadFinished, which deletes the partial file while every member
    // still exists.
    if (downloadReply) {
        m_cancelling = true;
        downloadReply->abort();
    }
}

QString UpdateManager::downloadTargetPath() const
{
    return m_config.downloadFolder + u'/'
           + UpdateFiles::installerFileName(downloadUrl, m_latestVersion);
}

bool UpdateManager::downloadFolderIsPrivate() const
{
    return UpdateFiles::preparePrivateFolder(m_config.downloadFolder);
}

bool UpdateManager::verifyDownloadedFile(const QString &path,
                                         const QByteArray &expectedSha256) const
{
    QFile file;
    if (!UpdateFiles::openForReading(file, path))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return hash.result().toHex() == expectedSha256;
}

void UpdateManager::download()
{
    if (m_latestVersion.isEmpty() || downloadReply)
        return;

    const QString path = downloadTargetPath();
    const bool folderOk = downloadFolderIsPrivate();
    if (folderOk && verifyDownloadedFile(path, expectedSha256)) {
        setProgress(1.0);
        setState(QStringLiteral("ready"));
        emit downloadReady();
        return;
    }

    if (!folderOk || !UpdateFiles::openForWriting(downloadFile, path)) {
        m_errorString = tr("Could not save the update to %1.").arg(QDir::toNativeSeparators(path));
        m_state = QStringLiteral("error");
        emit changed();
        emit downloadFailed(m_errorString);
        return;
    }
    m_downloadPath = path;

    downloadHash.reset();
    setProgress(0.0);
    m_errorString.clear();
    setState(QStringLiteral("downloading"));

    QNetworkReply *reply = network.get(serviceRequest(downloadUrl, m_config.downloadTimeout));
    // Bounded, so that a network faster than the disk and the hash cannot pile the installer
    // up in memory: the transfer waits while this much is unread.
    reply->setReadBufferSize(downloadReadBuffer);
    downloadReply = reply;
    guardRedirects(reply);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateManager::onDownloadReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateManager::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &UpdateManager::onDownloadFinished);
}

void UpdateManager::onDownloadReadyRead()
{
    if (!downloadReply)
        return;
    const QByteArray chunk = downloadReply->readAll();
    downloadHash.addData(chunk);
    downloadFile.write(chunk);
}

void UpdateManager::onDownloadProgress(qint64 received, qint64 total)
{
    if (total <= 0)
        total = m_downloadSize;
    if (total <= 0)
        return;
    setProgress(std::clamp(double(received) / double(total), 0.0, 1.0));
}

void UpdateManager::onDownloadFinished()
{
    QNetworkReply *reply = downloadReply;
    if (!reply || reply != sender())
        return;
    downloadReply.clear();
    reply->deleteLater();

    if (reply->isOpen()) {
        const QByteArray rest = reply->readAll();
        downloadHash.addData(rest);
        downloadFile.write(rest);
    }
    const bool written = downloadFile.flush() && downloadFile.error() == QFileDevice::NoError;
    downloadFile.close();

    const bool cancelled = m_cancelling;
    m_cancelling = false;
    QString failure;
    const QUrl refused = reply->property("refusedRedirect").toUrl();
    if (cancelled) {
        // Only an abort of our own is a cancellation; the network stack ends a stalled
        // transfer with the same error code, and that is a failure.
    } else if (!refused.isEmpty()) {
        failure = tr("The download failed: %1")
                      .arg(tr("the server redirected it to %1, outside the update service")
                               .arg(refused.toDisplayString()));
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Not aborted by us: the transfer timeout ended it, and the stack's own text would
        // read as if the user had cancelled.
        failure = tr("The download failed: %1").arg(tr("the server stopped sending data"));
    } else if (reply->error() != QNetworkReply::NoError) {
        failure = tr("The download failed: %1").arg(reply->errorString());
    } else if (written && downloadHash.result().toHex() == expectedSha256) {
        setProgress(1.0);
        setState(QStringLiteral("ready"));
        emit downloadReady();
        return;
    } else if (written) {
        failure = tr("The downloaded file is damaged or incomplete, so it was deleted. Try again.");
    } else {
        failure = tr("The update could not be saved. Is the disk full?");
    }

    QFile::remove(m_downloadPath);
    setProgress(0.0);
    if (cancelled) {
        m_errorString.clear();
        setState(QStringLiteral("available"));
        return;
    }
    failDownload(failure);
}

void UpdateManager::failDownload(const QString &message)
{
    m_errorString = message;
    m_state = QStringLiteral("error");
    emit changed();
    emit downloadFailed(message);
}

void UpdateManager::cancelDownload()
{
    if (!downloadReply)
        return;
    m_cancelling = true;
    downloadReply->abort();
}

bool UpdateManager::installAndRestart()
{
    // Deleting the target now would pull the file from under the running download, which
    // would then report a finished installer that is no longer there.
    if (downloadReply) {
        m_errorString = tr("The update is still downloading.");
        emit changed();
        return false;
    }

    const QString path = downloadTargetPath();
    const bool folderOk = downloadFolderIsPrivate();
    if (m_state == QLatin1String("ready") && folderOk
        && verifyDownloadedFile(path, expectedSha256)) {
        const InstallerStart started =
            m_config.launcher ? m_config.launcher->start(QDir::toNativeSeparators(path),
                                                         installerParameters)
                              : InstallerStart{InstallerStart::Outcome::Unsupported, 0};
        switch (started.outcome) {
        case InstallerStart::Outcome::Started:
            if (m_config.quit)
                QTimer::singleShot(0, QCoreApplication::instance(), m_config.quit);
            return true;
        case InstallerStart::Outcome::Failed:
            m_errorString = tr("The installer could not be started (error %1).")
                                .arg(started.errorCode);
            break;
        case InstallerStart::Outcome::Unsupported:
            m_errorString = tr("Orbelant cannot install updates on this system. Install version "
                               "%1 by hand.")
                                .arg(m_latestVersion);
            break;
        }
        m_state = QStringLiteral("error");
        emit changed();
        return false;
    }

    // Through a folder that is not ours, the name may lead to someone else's file.
    if (folderOk)
        QFile::remove(path);
    setProgress(0.0);
    m_errorString = tr("The downloaded update is missing or changed. Download it again.");
    m_state = QStringLiteral("error");
    emit changed();
    return false;
}
