// The installer download: verification, reuse, failures, cancellation, redirects, file names
// and the private download folder.
#include "updateManagerFixture.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller. Comparing the result with non-empty content therefore also proves that the
// file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat, so a symbolic link is judged itself and not the file it points to. The mask drops
// the file type bits: a regular file's 0100600 becomes 0600. A failed lookup gives 0, which
// matches neither of the modes expected below.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class UpdateDownloadTest : public UpdateManagerTest
{
protected:
    // Waits until the running download has handed its first bytes to the updater. Progress
    // signals are throttled by the network stack, so they are no measure of that.
    void waitForFirstBytes()
    {
        // The search is recursive, so it also finds replies that are owned by a child of the
        // updater. The path picks out the installer's reply, since a check reply may still await
        // deletion.
        const QList<QNetworkReply *> replies = updater->findChildren<QNetworkReply *>();
        const auto it = std::find_if(replies.cbegin(), replies.cend(), [&](QNetworkReply *r) {
            return r->url().path() == QLatin1String(installerPath);
        });
        ASSERT_NE(it, replies.cend());
        // The callers run no event loop between download() and this spy, so the first readyRead
        // cannot slip by before the spy listens.
        QSignalSpy arrived(*it, &QIODevice::readyRead);
        ASSERT_TRUE(arrived.wait(15000));
        // Both callers later expect this file to be gone, which would prove nothing if it had
        // never been created.
        ASSERT_TRUE(QFileInfo::exists(target()));
    }

    // A generated installer announced with its hash in upper case (stored lower-cased).
    void offerGenerated(qint64 size, const QByteArray &path = installerPath)
    {
        // The announcement keeps the fixture's size of 1234 whatever is generated, so a download
        // that ends "ready" also shows that a wrong announced size alone does not reject a file
        // whose hash matches.
        ScriptedReply r;
        r.generatedSize = size;
        server->route(path, r);
        answerCheck(announcement(QStringLiteral("1.1"), path,
                                 TlsTestServer::generatedSha256(size).toUpper()));
    }

    // Records every progress value the updater publishes.
    void recordProgress()
    {
        // The updater is also the context object, so the connection ends with it. Tests call this
        // after the check, which keeps the list down to the values of the download.
        QObject::connect(updater.get(), &UpdateManager::progressChanged, updater.get(),
                         [this] { progress.append(updater->progress()); });
    }

    QList<double> progress;
};

TEST_F(UpdateDownloadTest, downloadsVerifiesAndThenReusesTheInstaller)
{
    // That is 3145745 bytes, an odd number and so no multiple of any power-of-two block size. A
    // lost or repeated tail would change the hash.
    const qint64 size = 3 * 1024 * 1024 + 17;
    offerGenerated(size);
    makeUpdater();
    checkAndWait();
    ASSERT_EQ(updater->state(), QStringLiteral("available"));
    recordProgress();
    QSignalSpy ready(updater.get(), &UpdateManager::downloadReady);
    QSignalSpy failed(updater.get(), &UpdateManager::downloadFailed);
    downloadAndWait();

    EXPECT_EQ(updater->state(), QStringLiteral("ready"));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(updater->errorString().isEmpty());
    // At least the starting 0 and the final 1 must be published. How many values lie between
    // depends on the network, so only their order is checked: repeats are fine, steps back are
    // not.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.constFirst(), 0.0);
    EXPECT_EQ(progress.constLast(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));
    EXPECT_EQ(QCryptographicHash::hash(readAll(target()), QCryptographicHash::Sha256).toHex(),
              TlsTestServer::generatedSha256(size));

    // The check came first, so the last recorded request is the installer's. The 1.0 in the user
    // agent is the application version set in SetUp.
    const RecordedRequest get = server->requests().constLast();
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.version, "HTTP/1.1");
    EXPECT_EQ(get.header("user-agent"), "Orbelant/1.0");

    // The verified file is reused without asking the server again.
    const int requestsBefore = int(server->requests().size());
    // Called directly and not through downloadAndWait(), because reuse has to be complete when the
    // call returns. The spy is still the one from the first download, so its count goes from 1 to
    // 2.
    updater->download();
    EXPECT_EQ(updater->state(), QStringLiteral("ready"));
    EXPECT_EQ(updater->progress(), 1.0);
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(server->requests().size(), requestsBefore);
}

TEST_F(UpdateDownloadTest, damagedDownloadIsDeleted)
{
    ScriptedReply r;
    // The default announcement carries a hash of 64 times the letter a, which this body does not
    // have. The transfer itself succeeds, so only the verification can fail.
    r.body = "not the announced installer";
    server->route(installerPath, r);
    answerCheck(announcement());
    makeUpdater();
    checkAndWait();
    QSignalSpy failed(updater.get(), &UpdateManager::downloadFailed);
    downloadAndWait();
    const QString message = QStringLiteral(
        "The downloaded file is damaged or incomplete, so it was deleted. Try again.");
    EXPECT_EQ(updater->state(), QStringLiteral("error"));
    EXPECT_EQ(updater->errorString(), message);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), message);
    EXPECT_EQ(updater->progress(), 0.0);
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(UpdateDownloadTest, cancelDeletesThePartialFileAndReturnsToAvailable)
{
    ScriptedReply r;
    // The server stops after 204800 of 1048576 bytes, so the download cannot finish before it is
    // cancelled. The default hash, which does not match, is never compared for the same reason.
    r.generatedSize = 1024 * 1024;
    r.stallAfter = 200 * 1024;
    server->route(installerPath, r);
    answerCheck(announcement());
    makeUpdater();
    checkAndWait();
    QSignalSpy failed(updater.get(), &UpdateManager::downloadFailed);
    QSignalSpy ready(updater.get(), &UpdateManager::downloadReady);
    updater->download();
    ASSERT_EQ(updater->state(), QStringLiteral("downloading"));
    waitForFirstBytes();

    // Everything below is checked without running the event loop again, so the cancellation must
    // have taken full effect inside the call. It counts as neither a failure nor a success, hence
    // no signal of either kind.
    updater->cancelDownload();
    EXPECT_EQ(updater->state(), QStringLiteral("available"));
    EXPECT_EQ(updater->progress(), 0.0);
    EXPECT_TRUE(updater->errorString().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(ready.count(), 0);
}

TEST_F(UpdateDownloadTest, destroyingTheUpdaterMidDownloadDeletesThePartialFile)
{
    ScriptedReply r;
    r.generatedSize = 1024 * 1024;
    r.stallAfter = 200 * 1024;
    server->route(installerPath, r);
    answerCheck(announcement());
    makeUpdater();
    checkAndWait();
    updater->download();
    waitForFirstBytes();
    // No event loop runs after this, so the file has to be removed by the destruction itself and
    // not by a later callback of the aborted reply.
    updater.reset();
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(UpdateDownloadTest, stallPastTheTransferTimeoutFails)
{
    ScriptedReply r;
    r.generatedSize = 64 * 1024;
    r.stallAfter = 1000;
    server->route(installerPath, r);
    answerCheck(announcement());
    UpdateManager::Config c = config();
    // Replaces the fixture's 10 s, and must be set before the updater is built from the config.
    // After 1000 of 65536 bytes nothing more comes, and 400 ms ends the wait well inside the 15 s
    // that downloadAndWait() allows for a change.
    c.downloadTimeout = std::chrono::milliseconds(400);
    makeUpdater(c);
    checkAndWait();
    QSignalSpy failed(updater.get(), &UpdateManager::downloadFailed);
    downloadAndWait();
    EXPECT_EQ(updater->state(), QStringLiteral("error"));
    ASSERT_EQ(failed.count(), 1);
    // The exact text tells a stall from a damaged file, which would also end in "error" with the
    // file deleted.
    EXPECT_EQ(updater->errorString(),
              QStringLiteral("The download failed: the server stopped sending data"));
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(UpdateDownloadTest, followsRedirectsOnlyOverHttpsOnTheServiceHost)
{
    const QByteArray body = "installer bytes";
    ScriptedReply real;
    real.body = body;
    server->route("/files/real.exe", real);
    struct Case {
        const char *name;
        QString location;
        bool followed;
    };
    // The two refused locations each differ from the accepted one in a single point, the scheme or
    // the host name, so a refusal can be put down to that point.
    const QList<Case> cases = {
        {"to plain http", QStringLiteral("http://localhost:%1/files/real.exe").arg(server->port()), false},
        {"to another host", server->origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/files/real.exe"), false},
        {"on the same host", server->origin() + QStringLiteral("/files/real.exe"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedReply redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", c.location.toUtf8()}};
        server->route(installerPath, redirect);
        // The hash is right for the redirect's destination in every case. A refused redirect
        // therefore cannot pass the test by failing as a damaged file.
        answerCheck(announcement(QStringLiteral("1.1"), installerPath,
                                 QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
        // One server serves all cases and its count keeps growing, so only the difference tells
        // whether this case reached the destination.
        const int followedBefore = server->requestCount("/files/real.exe");
        makeUpdater();
        checkAndWait();
        QSignalSpy failed(updater.get(), &UpdateManager::downloadFailed);
        downloadAndWait();
        if (c.followed) {
            EXPECT_EQ(updater->state(), QStringLiteral("ready"));
            EXPECT_EQ(readAll(target()), body);
            // Otherwise a case added after this one would find a verified file and reuse it
            // without any request.
            QFile::remove(target());
        } else {
            EXPECT_EQ(updater->state(), QStringLiteral("error"));
            EXPECT_EQ(failed.count(), 1);
            EXPECT_TRUE(updater->errorString().startsWith(QStringLiteral("The download failed: ")));
            EXPECT_FALSE(QFileInfo::exists(target()));
        }
        EXPECT_EQ(server->requestCount("/files/real.exe") - followedBefore, c.followed ? 1 : 0);
        // makeUpdater() builds the new updater before it lets go of the old one. Resetting here
        // keeps two from living at once on the same folder.
        updater.reset();
    }
}

TEST_F(UpdateDownloadTest, unknownSizeShowsNoProgressUntilTheEnd)
{
    ScriptedReply r;
    r.generatedSize = 512 * 1024;
    // Without a length from the server and with an announced size of 0 below, neither source gives
    // a total, so no fraction can be worked out while data arrives.
    r.sendLength = false;
    server->route(installerPath, r);
    QJsonObject reply = announcement(QStringLiteral("1.1"), installerPath,
                                     TlsTestServer::generatedSha256(512 * 1024));
    reply[QStringLiteral("size")] = 0;
    answerCheck(reply);
    makeUpdater();
    checkAndWait();
    recordProgress();
    downloadAndWait();
    EXPECT_EQ(updater->state(), QStringLiteral("ready"));
    // 0 when the download starts, then only 1 (the end may report it twice).
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.constFirst(), 0.0);
    // The first value is skipped because it is the 0 checked above. A guessed fraction such as 0.5
    // anywhere after it would fail.
    EXPECT_TRUE(std::all_of(progress.cbegin() + 1, progress.cend(), [](double p) { return p == 1.0; }))
        << progress.size();
}

TEST_F(UpdateDownloadTest, installerFileNameIsOneSafeComponent)
{
    struct Case {
        QByteArray path;
        QString name;
    };
    // A path without a name ending in .exe falls back to a name built from the version, and the
    // ending is matched without regard to case. Control characters and backslashes are dropped
    // after percent-decoding: a%00%7Fb%5C.exe loses NUL, DEL and the backslash and leaves ab.exe.
    const QList<Case> cases = {
        {"/", QStringLiteral("Orbelant_v1.1.exe")},
        {"/files/setup", QStringLiteral("Orbelant_v1.1.exe")},
        {"/files/SETUP.EXE", QStringLiteral("SETUP.EXE")},
        {"/files/a%0Ab.exe", QStringLiteral("ab.exe")},
        {"/files/a%00%7Fb%5C.exe", QStringLiteral("ab.exe")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Several cases share a name, so an old file would hide a missing new one. The body holds
        // the path as well, which gives each case its own hash.
        QDir(folder()).removeRecursively();
        offerInstaller("bytes of " + c.path, c.path);
        makeUpdater();
        checkAndWait();
        downloadAndWait();
        EXPECT_EQ(updater->state(), QStringLiteral("ready"));
        // The whole listing is compared, hidden files included, so a leftover partial file fails
        // the case too.
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});
        updater.reset();
    }
}

TEST_F(UpdateDownloadTest, folderAndFileAreCreatedPrivate)
{
    offerInstaller("private bytes");
    makeUpdater();
    checkAndWait();
    downloadAndWait();
    ASSERT_EQ(updater->state(), QStringLiteral("ready"));
    // Exact modes are expected, whatever the umask. With a umask of 022 a plain mkdir would give
    // 0755 and a plain new file 0644.
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(modeOf(target()), mode_t(0600));
}

TEST_F(UpdateDownloadTest, refusesATargetItCannotOwnSafely)
{
    const QString outside = home.filePath(QStringLiteral("elsewhere"));
    struct Case {
        const char *name;
        std::function<bool()> plant; // false when this environment cannot set the case up
    };
    const QList<Case> cases = {
        {"a directory in the file's place",
         [&] { return QDir().mkpath(target()); }},
        {"the folder is a link",
         [&] {
             // The link's destination is itself private, so the link is the only thing left to
             // object to. The parent folder "cache" must exist before the link can be made in it.
             return QDir().mkpath(outside) && ::chmod(QFile::encodeName(outside), 0700) == 0
                    && QDir().mkpath(home.filePath(QStringLiteral("cache")))
                    && QFile::link(outside, folder());
         }},
        {"the folder is open to others",
         [&] {
             return QDir().mkpath(folder()) && ::chmod(QFile::encodeName(folder()), 0755) == 0;
         }},
        {"the folder belongs to another user",
         [&] {
             // Giving a folder to another user takes root, so this is false for an ordinary user.
             // The mode is the accepted 0700, which leaves the owner as the reason for the
             // refusal.
             return ::geteuid() == 0 && QDir().mkpath(folder())
                    && ::chmod(QFile::encodeName(folder()), 0700) == 0
                    && ::chown(QFile::encodeName(folder()), 65534, 65534) == 0;
         }},
        {"the file is a link",
         [&] {
             QFile decoy(home.filePath(QStringLiteral("decoy")));
             return decoy.open(QIODevice::WriteOnly) && decoy.write("keep") == 4
                    && QDir().mkpath(folder()) && ::chmod(QFile::encodeName(folder()), 0700) == 0
                    && QFile::link(decoy.fileName(), target());
         }},
    };
    offerInstaller("installer bytes");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder may be a link left by an earlier case. This removes the link itself and fails
        // without effect on a real folder, which the next line then clears.
        QFile::remove(folder());
        QDir(folder()).removeRecursively();
        QDir(outside).removeRecursively();
        if (!c.plant()) {
            ADD_FAILURE() << "could not set the case up";
            continue;
        }
        makeUpdater();
        checkAndWait();
        // Taken after the check, so that only a request made by the download could raise it. The
        // target has to be refused before the server is asked.
        const int requestsBefore = int(server->requests().size());
        QSignalSpy failed(updater.get(), &UpdateManager::downloadFailed);
        updater->download();
        const QString message =
            QStringLiteral("Could not save the update to %1.").arg(QDir::toNativeSeparators(target()));
        EXPECT_EQ(updater->state(), QStringLiteral("error"));
        EXPECT_EQ(updater->errorString(), message);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), message);
        EXPECT_EQ(server->requests().size(), requestsBefore);
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/setup.exe")));
        // The decoy exists only once the last case has planted it. From then on it must still read
        // "keep", which shows that nothing was written through the link.
        EXPECT_EQ(readAll(home.filePath(QStringLiteral("decoy"))),
                  QFileInfo::exists(home.filePath(QStringLiteral("decoy"))) ? "keep" : "");
        updater.reset();
    }
}

TEST_F(UpdateDownloadTest, downloadWithoutAnAnnouncedVersionDoesNothing)
{
    // No event loop runs in this test, so a timed first check cannot start in spite of the delay
    // of 0, and the updater knows of no version.
    makeUpdater();
    QSignalSpy changed(updater.get(), &UpdateManager::changed);
    QSignalSpy progressed(updater.get(), &UpdateManager::progressChanged);
    updater->download();
    EXPECT_EQ(updater->state(), QStringLiteral("idle"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(progressed.count(), 0);
    EXPECT_TRUE(server->requests().isEmpty());
}
