// The updater's version check: the query, the reply's validation and the remembered settings.
#include "updateManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>

#include <algorithm>

// Asks the update service for the newest version and turns its JSON answer into the state the
// object reports. A check starts from the delayed first shot, the repeating timer or checkNow(),
// and all three go through checkForUpdates(), which posts the running version and hands the reply
// to onCheckFinished(). A usable answer goes on to applyCheckReply(), which settles on up to date
// or available. The interactive flag travels along the whole way: only a check with it set reports
// a failure. The check time and the skipped version are kept in QSettings, under the "updates/"
// prefix.
UpdateManager::UpdateManager(QObject *parent)
    : UpdateManager(defaultConfig(), parent)
{
}

UpdateManager::UpdateManager(Config config, QObject *parent)
    : QObject(parent)
    , network(this)
    , m_config(std::move(config))
{
    checkTimer.setInterval(m_config.checkPeriod);
    // Only the interval and the connection are set up here; no check is sent until start() runs
    // the timer.
    connect(&checkTimer, &QTimer::timeout, this, [this] { checkForUpdates(false); });
}

void UpdateManager::start()
{
    QTimer::singleShot(m_config.firstCheckDelay, Qt::CoarseTimer, this,
                       [this] { checkForUpdates(false); });
    checkTimer.start();
}

QString UpdateManager::currentVersion() const
{
    return QCoreApplication::applicationVersion();
}

void UpdateManager::checkNow()
{
    checkForUpdates(true);
}

QString UpdateManager::updatesKey(const QString &name)
{
    return QStringLiteral("updates/") + name;
}

// Segments compare as numbers, so 1.10 is newer than 1.9. Text that does not begin with a number,
// such as "v1.3", gives a null version, which applyCheckReply() takes as no update or as no
// minimum.
QVersionNumber UpdateManager::normalizedVersion(const QString &text)
{
    // fromString reads the leading run of dot-separated numbers and ignores what follows;
    // normalized() drops trailing zero segments, so 1.2.0 equals 1.2.
    return QVersionNumber::fromString(text.trimmed()).normalized();
}

void UpdateManager::setState(const QString &state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit changed();
}

void UpdateManager::setProgress(double progress)
{
    m_progress = progress;
    emit progressChanged();
}

QNetworkRequest UpdateManager::serviceRequest(const QUrl &url,
                                              std::chrono::milliseconds timeout) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Orbelant/%1").arg(currentVersion()));
    request.setTransferTimeout(int(timeout.count()));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Under this policy a redirect waits until redirectAllowed() is emitted, so a request made
    // here also needs guardRedirects() on its reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

// A redirect is followed only to https on the endpoint's own host; any other target aborts the
// reply, which then ends through its finished signal.
void UpdateManager::guardRedirects(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        if (target.scheme() == QLatin1String("https")
            && target.host() == m_config.endpoint.host()) {
            emit reply->redirectAllowed();
            return;
        }
        // Remembered on the reply so that its end reads as a refusal, not a cancellation.
        reply->setProperty("refusedRedirect", target);
        reply->abort();
    });
}

void UpdateManager::checkForUpdates(bool interactive)
{
    // One check runs at a time; a further call returns while the earlier reply is pending.
    if (checkReply)
        return;
    if (m_state == QLatin1String("downloading") || m_state == QLatin1String("ready"))
        return;

    const QJsonObject body{{QStringLiteral("app_version"), currentVersion()},
                           {QStringLiteral("platform"), QSysInfo::prettyProductName()}};
    QNetworkRequest request = serviceRequest(m_config.endpoint, m_config.checkTimeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    // A background check leaves the shown state and message as they are until its answer has been
    // accepted.
    if (interactive) {
        m_errorString.clear();
        setState(QStringLiteral("checking"));
    }

    QNetworkReply *reply =
        network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    checkReply = reply;
    guardRedirects(reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, interactive] { onCheckFinished(reply, interactive); });
}

// Sets the state directly, not through setState(), which would emit nothing if the state were
// already "error" and so hide a new message.
void UpdateManager::failCheck(const QString &message)
{
    m_errorString = message;
    m_state = QStringLiteral("error");
    emit changed();
}

void UpdateManager::onCheckFinished(QNetworkReply *reply, bool interactive)
{
    // Cleared before anything is emitted, so that a handler may start the next check at once;
    // the reply object itself lives on until the event loop deletes it.
    if (checkReply == reply)
        checkReply.clear();
    reply->deleteLater();

    // An aborted reply is closed and yields no bytes; these parse to an empty object, whose
    // missing "ok" counts as failure.
    const QByteArray bytes = reply->isOpen() ? reply->readAll() : QByteArray();
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const bool succeeded = reply->error() == QNetworkReply::NoError
                           && !reply->property("refusedRedirect").isValid()
                           && object.value(QStringLiteral("ok")) == QJsonValue(true);
    if (!succeeded) {
        if (interactive && m_state != QLatin1String("downloading")
            && m_state != QLatin1String("ready")) {
            failCheck(tr("Could not reach the update server. Check the internet connection and "
                         "try again."));
        }
        return;
    }

    // Stored for each answer with "ok" true, even if applyCheckReply() then rejects its contents.
    QSettings().setValue(updatesKey(QStringLiteral("lastCheckUtc")),
                         QDateTime::currentDateTimeUtc());

    // A reply to a check sent before a download began must not touch the version being
    // downloaded: an up-to-date answer would clear it and the finished installer would later
    // count as missing.
    if (m_state == QLatin1String("downloading") || m_state == QLatin1String("ready"))
        return;
    applyCheckReply(object, interactive);
}

// Fields are assigned before changed() is emitted, so a handler reads one consistent result. An
// incomplete offer returns before any field of the offer is touched.
void UpdateManager::applyCheckReply(const QJsonObject &reply, bool interactive)
{
    const QString version = reply.value(QStringLiteral("version")).toString().trimmed();
    const QVersionNumber latest = normalizedVersion(version);
    // With 1.4 running, an offered "1.4.0" normalizes to 1.4 and compares as 0, so it counts as up
    // to date, as does an older or unreadable version.
    if (version.isEmpty() || latest.isNull()
        || QVersionNumber::compare(latest, normalizedVersion(currentVersion())) <= 0) {
        m_latestVersion.clear();
        m_required = false;
        m_errorString.clear();
        m_state = QStringLiteral("upToDate");
        emit changed();
        return;
    }

    const QUrl url(reply.value(QStringLiteral("url")).toString(), QUrl::TolerantMode);
    const QString hash = reply.value(QStringLiteral("sha256")).toString().trimmed().toLower();
    static const QRegularExpression sha256Pattern(QStringLiteral("^[0-9a-f]{64}$"));
    // The installer must come over https from the endpoint's host, with a digest of exactly 64 hex
    // digits; upper case passes because the text was lowered first.
    const bool valid = url.scheme() == QLatin1String("https")
                       && url.host() == m_config.endpoint.host()
                       && sha256Pattern.match(hash).hasMatch();
    if (!valid) {
        if (interactive)
            failCheck(tr("The update information from the server is incomplete. Try again later."));
        return;
    }

    m_latestVersion = version;
    downloadUrl = url;
    expectedSha256 = hash.toLatin1();
    // Clamped before the conversion: a double beyond the 64-bit range does not convert.
    m_downloadSize = qint64(std::clamp(reply.value(QStringLiteral("size")).toDouble(0.0), -9.0e18, 9.0e18));
    m_releaseNotes = reply.value(QStringLiteral("notes")).toString();
    m_releaseDate = reply.value(QStringLiteral("released")).toString();
    const QVersionNumber minimum =
        normalizedVersion(reply.value(QStringLiteral("min_version")).toString());
    // With 1.2 running, a minimum of 1.3 makes the update required, while a minimum of 1.2 or none
    // does not.
    m_required = !minimum.isNull()
                 && QVersionNumber::compare(normalizedVersion(currentVersion()), minimum) < 0;
    m_errorString.clear();
    m_state = QStringLiteral("available");
    emit changed();

    // Repeated checks that find the same version announce it once per object. The signal carries
    // false for a version the user has skipped.
    if (m_latestVersion != announcedVersion) {
        announcedVersion = m_latestVersion;
        emit updateFound(!skipped());
    }
}

void UpdateManager::skipThisVersion()
{
    // A required update cannot be skipped, and without an offered version there is nothing to
    // store.
    if (m_latestVersion.isEmpty() || m_required)
        return;
    QSettings().setValue(updatesKey(QStringLiteral("skippedVersion")), m_latestVersion);
    emit changed();
}

bool UpdateManager::skipped() const
{
    if (m_required || m_latestVersion.isEmpty())
        return false;
    // The stored text must equal the offered version exactly, so skipping one version does not
    // silence the next.
    return QSettings().value(updatesKey(QStringLiteral("skippedVersion"))).toString()
           == m_latestVersion;
}

QString UpdateManager::lastChecked() const
{
    const QDateTime stored =
        QSettings().value(updatesKey(QStringLiteral("lastCheckUtc"))).toDateTime();
    if (!stored.isValid())
        return {};
    // The C locale keeps the English month abbreviation whatever the user's locale is.
    return QLocale::c().toString(stored.toLocalTime(), QStringLiteral("d MMM yyyy, hh:mm"));
}
