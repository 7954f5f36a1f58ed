// Handing the verified installer over: the launcher's arguments, the quit, refusals, the
// platform launcher of this system, and check replies that arrive during a download.
#include "updateManagerFixture.h"

#include <QDir>
#include <QFile>

namespace {

// The same text is expected whether the file was never verified, was altered or is gone, so the
// user gets one instruction for all three.
const QString missingOrChanged =
    QStringLiteral("The downloaded update is missing or changed. Download it again.");

} // namespace

class UpdateInstallTest : public UpdateManagerTest
{
protected:
    // Checks and downloads `body` until the state is "ready".
    void makeReady(const QByteArray &body = "verified installer")
    {
        // The installer must be on offer before the check, which takes its address and hash from
        // the announcement. The body is announced with its right hash, so the download passes
        // verification.
        offerInstaller(body);
        makeUpdater();
        checkAndWait();
        downloadAndWait();
        ASSERT_EQ(updater->state(), QStringLiteral("ready"));
    }
};

TEST_F(UpdateInstallTest, startsTheVerifiedInstallerAndQuitsOnce)
{
    makeReady();
    // The fixture's quit callback adds one letter to the probe's name, so each call emits this
    // signal and the length of the name is the number of calls.
    QSignalSpy quit(&quitProbe, &QObject::objectNameChanged);
    EXPECT_TRUE(updater->installAndRestart());
    ASSERT_EQ(launcher->calls.size(), 1);
    EXPECT_EQ(launcher->calls.at(0).first, QDir::toNativeSeparators(target()));
    EXPECT_EQ(launcher->calls.at(0).second,
              QStringLiteral("/SILENT /SUPPRESSMSGBOXES /NORESTART /SP-"));
    // The quit comes from the event loop, not from inside the call.
    EXPECT_EQ(quitCalls(), 0);
    ASSERT_TRUE(quit.wait(15000));
    // A further 200 ms give a second quit the chance to show up. The count alone, read right after
    // the first, could miss it.
    EXPECT_FALSE(quit.wait(200));
    EXPECT_EQ(quitCalls(), 1);
    EXPECT_EQ(updater->state(), QStringLiteral("ready"));
    EXPECT_TRUE(QFileInfo::exists(target()));
}

TEST_F(UpdateInstallTest, refusesAnInstallerThatIsNotReadyAndVerified)
{
    struct Case {
        const char *name;
        // Each arrangement builds its own updater, so the loop below may use it without making
        // one.
        std::function<void()> arrange;
    };
    const QList<Case> cases = {
        {"state available with a file in place",
         [&] {
             answerCheck(announcement());
             makeUpdater();
             checkAndWait();
             QDir().mkpath(folder());
             // Gives the folder mode 0700, the one the updater itself creates, so that the
             // folder's permissions are no reason for the refusal.
             QFile(folder()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner);
             // The file object closes when the lambda returns, which writes out the buffered text
             // before the install is tried.
             QFile planted(target());
             ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
             planted.write("planted");
         }},
        {"file changed after it was verified",
         [&] {
             makeReady();
             QFile changed(target());
             // Appending keeps the verified bytes and adds one, so only a fresh look at the whole
             // content at install time can notice the change.
             ASSERT_TRUE(changed.open(QIODevice::Append));
             changed.write("!");
         }},
        {"file deleted after it was verified",
         [&] {
             makeReady();
             QFile::remove(target());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Created after the arrangement, so the progress signals of the download are not counted,
        // only the one that goes with the reset to 0.
        QSignalSpy progressed(updater.get(), &UpdateManager::progressChanged);
        EXPECT_FALSE(updater->installAndRestart());
        EXPECT_EQ(updater->state(), QStringLiteral("error"));
        EXPECT_EQ(updater->errorString(), missingOrChanged);
        EXPECT_EQ(updater->progress(), 0.0);
        EXPECT_EQ(progressed.count(), 1);
        // A file that fails the check is deleted, even one the updater did not download, so it
        // cannot be offered for installation again.
        EXPECT_FALSE(QFileInfo::exists(target()));
        EXPECT_TRUE(launcher->calls.isEmpty());
        updater.reset();
        // Clears what the case left behind, so that the next one starts without a file in place.
        QDir(folder()).removeRecursively();
    }
}

TEST_F(UpdateInstallTest, launcherFailureShowsTheSystemCodeAndKeepsTheFile)
{
    // The updater's config holds this same launcher object, so the answer set here reaches it. The
    // code 2 must appear again in the message.
    launcher->answer = {InstallerStart::Outcome::Failed, 2};
    makeReady();
    EXPECT_FALSE(updater->installAndRestart());
    EXPECT_EQ(updater->state(), QStringLiteral("error"));
    EXPECT_EQ(updater->errorString(),
              QStringLiteral("The installer could not be started (error 2)."));
    // Unlike a file that fails verification, this one is still good and stays.
    EXPECT_TRUE(QFileInfo::exists(target()));
    QSignalSpy quit(&quitProbe, &QObject::objectNameChanged);
    EXPECT_FALSE(quit.wait(200));
}

#ifndef Q_OS_WIN
TEST_F(UpdateInstallTest, thisSystemsLauncherNeverRunsTheDownloadedFile)
{
    const QString marker = home.filePath(QStringLiteral("installer-ran"));
    // Running the file would create the marker. The single quotes keep a path with spaces in one
    // piece for the shell.
    const QByteArray script = "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n";
    UpdateManager::Config c = config();
    c.launcher = systemInstallerLauncher();
    offerInstaller(script);
    makeUpdater(c);
    checkAndWait();
    downloadAndWait();
    ASSERT_EQ(updater->state(), QStringLiteral("ready"));
    // Even made executable, the file must not run.
    QFile(target()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                   | QFileDevice::ExeOwner);

    EXPECT_FALSE(updater->installAndRestart());
    EXPECT_EQ(updater->state(), QStringLiteral("error"));
    EXPECT_EQ(updater->errorString(),
              QStringLiteral("Orbelant cannot install updates on this system. Install version "
                             "1.1 by hand."));
    EXPECT_TRUE(QFileInfo::exists(target()));
    // Time for a started process to leave its mark; the quit must not come either.
    QSignalSpy quit(&quitProbe, &QObject::objectNameChanged);
    EXPECT_FALSE(quit.wait(500));
    EXPECT_FALSE(QFileInfo::exists(marker));
}
#endif

TEST_F(UpdateInstallTest, installDuringADownloadLeavesTheDownloadAlone)
{
    ScriptedReply held;
    held.body = "late installer";
    // The server withholds its answer until releaseHeld(), so the state stays "downloading" for as
    // long as the test needs, however fast the machine is.
    held.held = true;
    server->route(installerPath, held);
    answerCheck(announcement(QStringLiteral("1.1"), installerPath,
                             QCryptographicHash::hash(held.body, QCryptographicHash::Sha256).toHex()));
    makeUpdater();
    checkAndWait();
    QSignalSpy received(server.get(), &TlsTestServer::requestReceived);
    updater->download();
    ASSERT_TRUE(received.wait(15000));

    EXPECT_FALSE(updater->installAndRestart());
    // The refusal sets a message but not the "error" state, because the running download is still
    // good.
    EXPECT_EQ(updater->errorString(), QStringLiteral("The update is still downloading."));
    EXPECT_EQ(updater->state(), QStringLiteral("downloading"));
    EXPECT_TRUE(QFileInfo::exists(target()));
    EXPECT_TRUE(launcher->calls.isEmpty());

    // Must exist before the answer is released, or the signal could come unseen. The install that
    // follows shows that the early attempt spoiled nothing.
    QSignalSpy ready(updater.get(), &UpdateManager::downloadReady);
    server->releaseHeld(installerPath);
    ASSERT_TRUE(ready.wait(15000));
    EXPECT_TRUE(updater->installAndRestart());
    EXPECT_EQ(launcher->calls.size(), 1);
}

TEST_F(UpdateInstallTest, checkReplySentBeforeTheDownloadKeepsItsVersion)
{
    // No ".exe" in the URL, so the installer's name depends on the announced version.
    const QByteArray path = "/files/latest";
    const QByteArray body = "installer named after its version";
    offerInstaller(body, path);
    makeUpdater();
    checkAndWait();
    ASSERT_EQ(updater->state(), QStringLiteral("available"));

    // The next check is answered "up to date", but only once the download has begun.
    ScriptedReply upToDate;
    upToDate.body = R"({"ok":true,"version":"1.0"})";
    upToDate.held = true;
    server->route(checkPath, upToDate);
    ScriptedReply installer;
    installer.body = body;
    installer.held = true;
    server->route(path, installer);
    // One spy serves both requests: the first wait ends with the check's, the second with the
    // installer's. Waiting for the check before calling download() fixes the order in which the
    // server sees them.
    QSignalSpy received(server.get(), &TlsTestServer::requestReceived);
    updater->checkNow();
    ASSERT_TRUE(received.wait(15000));
    updater->download();
    ASSERT_EQ(updater->state(), QStringLiteral("downloading"));
    ASSERT_TRUE(received.wait(15000));

    // A date far in the past makes the new time stamp plainly later, even if both checks end
    // within the same clock tick.
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    QSettings().setValue(QStringLiteral("updates/lastCheckUtc"), old);
    server->releaseHeld(checkPath);
    // Returns once the check reply has been handled and deleted, so the values below are final.
    // The stored time shows that the reply was processed, while version and state show that it did
    // not disturb the download.
    waitForCheckReplies();
    EXPECT_EQ(updater->state(), QStringLiteral("downloading"));
    EXPECT_EQ(updater->latestVersion(), QStringLiteral("1.1"));
    EXPECT_GT(stored("lastCheckUtc").toDateTime(), old);

    QSignalSpy ready(updater.get(), &UpdateManager::downloadReady);
    server->releaseHeld(path);
    ASSERT_TRUE(ready.wait(15000));
    EXPECT_TRUE(updater->installAndRestart());
    ASSERT_EQ(launcher->calls.size(), 1);
    // The name still carries 1.1. Had the reply's 1.0 been taken over, the name derived from the
    // version would no longer match the file that was downloaded.
    EXPECT_EQ(launcher->calls.at(0).first, QDir::toNativeSeparators(target(QStringLiteral("Orbelant_v1.1.exe"))));
}
