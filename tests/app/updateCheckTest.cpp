// The version check against a loopback update service: the query, how replies are judged,
// background checks, announcements, skipping and the remembered check time.
#include "updateManagerFixture.h"

#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>

TEST_F(UpdateManagerTest, postsTheVersionQueryAsJson)
{
    answerCheck({{QStringLiteral("ok"), true}, {QStringLiteral("version"), QStringLiteral("1.0")}});
    makeUpdater();
    checkAndWait();
    // Stops the test when nothing was received, because constFirst() needs a non-empty list.
    ASSERT_EQ(server->requests().size(), 1);
    const RecordedRequest request = server->requests().constFirst();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, checkPath);
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.header("content-type"), "application/json");
    // The agent is the application name and its current version, the same version that the body
    // carries.
    EXPECT_EQ(request.header("user-agent"), "Orbelant/1.0");
    // The body is compared as exact bytes: compact JSON with its keys in alphabetical order. The
    // platform is read from the machine running the test, so no fixed name may be written here.
    EXPECT_EQ(request.body, "{\"app_version\":\"1.0\",\"platform\":\""
                                + QSysInfo::prettyProductName().toUtf8() + "\"}");
}

// Each row changes one thing in a valid announcement of 1.1, or replaces the reply, and states
// what a check asked for by the user must show. Replies that are no usable answer count as
// unreachable, while an answer with bad installer details counts as incomplete.
TEST_F(UpdateManagerTest, judgesInteractiveReplies)
{
    const QString unreachable = QStringLiteral(
        "Could not reach the update server. Check the internet connection and try again.");
    const QString incomplete =
        QStringLiteral("The update information from the server is incomplete. Try again later.");
    // Sixteen characters repeated four times make the 64 hex digits of a SHA-256 value.
    const QString upperHash = QStringLiteral("ABCDEF0123456789").repeated(4);

    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> edit; // applied to a valid 1.1 announcement
        int status;
        QByteArray rawBody; // sent instead of the JSON when not empty
        QString state;
        QString error;
        // True once the service has given a usable answer, even if its announcement is then turned
        // down as incomplete. A failed request, a reply that is not JSON or an "ok" of false
        // leaves the time unset.
        bool timeStored;
        bool found;
        // Set when the announced min_version lies above the running version, as with 2.0 against
        // 1.0.
        bool required;
    };
    const QList<Case> cases = {
        {"valid newer version, upper-case hash",
         [&](QJsonObject &o) { o[QStringLiteral("sha256")] = upperHash; }, 200, {},
         QStringLiteral("available"), QString(), true, true, false},
        {"same version written longer", [](QJsonObject &o) { o[QStringLiteral("version")] = QStringLiteral("1.0.0"); },
         200, {}, QStringLiteral("upToDate"), QString(), true, false, false},
        {"ok false", [](QJsonObject &o) { o[QStringLiteral("ok")] = false; }, 200, {},
         QStringLiteral("error"), unreachable, false, false, false},
        {"HTTP 500 with a valid body", [](QJsonObject &) {}, 500, {}, QStringLiteral("error"),
         unreachable, false, false, false},
        {"not JSON", [](QJsonObject &) {}, 200, "<html>maintenance</html>",
         QStringLiteral("error"), unreachable, false, false, false},
        {"plain http installer URL",
         [&](QJsonObject &o) {
             // Host and port stay those of the service, so the scheme alone is what gets this
             // address turned down.
             o[QStringLiteral("url")] = QStringLiteral("http://localhost:%1/files/setup.exe").arg(server->port());
         },
         200, {}, QStringLiteral("error"), incomplete, true, false, false},
        {"installer on a subdomain",
         [&](QJsonObject &o) { o[QStringLiteral("url")] = server->origin(QStringLiteral("sub.localhost")) + QStringLiteral("/files/setup.exe"); },
         200, {}, QStringLiteral("error"), incomplete, true, false, false},
        {"installer on 127.0.0.1 while the service is localhost",
         [&](QJsonObject &o) { o[QStringLiteral("url")] = server->origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/files/setup.exe"); },
         200, {}, QStringLiteral("error"), incomplete, true, false, false},
        {"63-digit hash", [](QJsonObject &o) { o[QStringLiteral("sha256")] = QString(63, u'a'); },
         200, {}, QStringLiteral("error"), incomplete, true, false, false},
        {"min_version above the current one",
         [](QJsonObject &o) { o[QStringLiteral("min_version")] = QStringLiteral("2.0"); }, 200, {},
         QStringLiteral("available"), QString(), true, true, true},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the check time stored by the previous row, which would otherwise make timeStored
        // look true for a row that stores nothing.
        QSettings().clear();
        // A skip of this very version must not hide a required update.
        QSettings().setValue(QStringLiteral("updates/skippedVersion"), QStringLiteral("1.1"));
        QJsonObject reply = announcement();
        c.edit(reply);
        answerCheck(reply, c.status);
        // This route takes the place of the one answerCheck() has just set for the same path. Only
        // the body is carried over, so a row with a raw body cannot choose its status.
        if (!c.rawBody.isEmpty()) {
            ScriptedReply raw;
            raw.body = c.rawBody;
            server->route(checkPath, raw);
        }
        makeUpdater();
        // The spy must exist before the check starts, or the signal would be missed.
        QSignalSpy found(updater.get(), &UpdateManager::updateFound);
        checkAndWait();

        EXPECT_EQ(updater->state(), c.state);
        EXPECT_EQ(updater->errorString(), c.error);
        EXPECT_EQ(stored("lastCheckUtc").isValid(), c.timeStored);
        EXPECT_EQ(updater->required(), c.required);
        if (c.found) {
            EXPECT_EQ(updater->latestVersion(), QStringLiteral("1.1"));
            EXPECT_TRUE(updater->updateAvailable());
            EXPECT_EQ(updater->releaseNotes(), QStringLiteral("Faster nesting."));
            EXPECT_EQ(updater->releaseDate(), QStringLiteral("1 Dec 2026"));
            EXPECT_EQ(updater->downloadSize(), 1234);
            // Must hold before the signal's arguments are read with at(0).
            ASSERT_EQ(found.count(), 1);
            // Skipped earlier, so only the required update prompts.
            EXPECT_EQ(found.at(0).at(0).toBool(), c.required);
            // The stored skip names 1.1 in every row, yet a required update does not count as
            // skipped.
            EXPECT_EQ(updater->skipped(), !c.required);
        } else {
            // An announcement that was turned down must leave no trace of its version behind, even
            // though the reply named one.
            EXPECT_TRUE(updater->latestVersion().isEmpty());
            EXPECT_EQ(found.count(), 0);
        }
        // Ends this row's updater before the next row clears the settings and changes the reply.
        updater.reset();
    }
}

// A redirect is followed only when it stays on the same host and on https. In the other rows the
// check must fail without the target being asked at all.
TEST_F(UpdateManagerTest, checkRedirectLeavingTheServiceCountsAsUnreachable)
{
    struct Case {
        const char *name;
        QString location;
        QString state;
    };
    const QList<Case> cases = {
        {"another host", server->origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/v2"),
         QStringLiteral("error")},
        {"plain http", QStringLiteral("http://localhost:%1/v2").arg(server->port()),
         QStringLiteral("error")},
        {"same host over https", server->origin() + QStringLiteral("/v2"),
         QStringLiteral("upToDate")},
    };
    // The target would answer every row with a valid reply, so an error can come only from the
    // redirect being refused.
    ScriptedReply upToDate;
    upToDate.body = R"({"ok":true,"version":"1.0"})";
    server->route("/v2", upToDate);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedReply redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", c.location.toUtf8()}};
        server->route(checkPath, redirect);
        // The server and its counters live through all rows, so each row looks at the increase and
        // not at the total.
        const int followedBefore = server->requestCount("/v2");
        makeUpdater();
        checkAndWait();
        EXPECT_EQ(updater->state(), c.state);
        // The row that ends up to date must have reached the target once; the refused ones must
        // not have sent it any request.
        EXPECT_EQ(server->requestCount("/v2") - followedBefore, c.state == u"upToDate" ? 1 : 0);
        updater.reset();
    }
}

// Similar replies put a check asked for by the user into the error state. Here the state stays
// idle and no signal goes out, so the user sees nothing of a check they did not start.
TEST_F(UpdateManagerTest, backgroundChecksFailSilently)
{
    struct Case {
        const char *name;
        int status;
        QJsonObject reply;
        // As with interactive checks, an incomplete announcement still counts as an answer and
        // stores the time, while the other two failures do not.
        bool timeStored;
    };
    QJsonObject badHash = announcement();
    badHash[QStringLiteral("sha256")] = QStringLiteral("xyz");
    const QList<Case> cases = {
        {"HTTP 500", 500, announcement(), false},
        {"ok false", 200, {{QStringLiteral("ok"), false}}, false},
        {"incomplete announcement", 200, badHash, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().clear();
        answerCheck(c.reply, c.status);
        makeUpdater();
        QSignalSpy changed(updater.get(), &UpdateManager::changed);
        QSignalSpy found(updater.get(), &UpdateManager::updateFound);
        // Created before start() so that the request cannot slip past it.
        QSignalSpy received(server.get(), &TlsTestServer::requestReceived);
        updater->start();
        ASSERT_TRUE(received.wait(15000));
        // An arrived request says nothing about its reply. The checks below expect that nothing
        // happened, so they would pass too early without this second wait.
        waitForCheckReplies();
        EXPECT_EQ(updater->state(), QStringLiteral("idle"));
        EXPECT_TRUE(updater->errorString().isEmpty());
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(found.count(), 0);
        EXPECT_EQ(stored("lastCheckUtc").isValid(), c.timeStored);
        updater.reset();
    }
}

// Only one check runs at a time, and a request by the user does not turn a running background
// check into a visible one.
TEST_F(UpdateManagerTest, interactiveCheckDuringABackgroundOneIsDropped)
{
    answerCheck(announcement(), 500);
    ScriptedReply held;
    held.status = 500;
    // Holding back the reply keeps the background check under way, so checkNow() is sure to fall
    // into it.
    held.held = true;
    server->route(checkPath, held);
    makeUpdater();
    QSignalSpy changed(updater.get(), &UpdateManager::changed);
    QSignalSpy received(server.get(), &TlsTestServer::requestReceived);
    updater->start();
    ASSERT_TRUE(received.wait(15000));

    updater->checkNow();
    // The state would read "checking" had the call been accepted.
    EXPECT_EQ(updater->state(), QStringLiteral("idle"));

    server->releaseHeld(checkPath);
    waitForCheckReplies();
    // Still one request after the first has ended: the second check was dropped, not queued for
    // later.
    EXPECT_EQ(server->requestCount(checkPath), 1);
    EXPECT_EQ(updater->state(), QStringLiteral("idle"));
    // The held reply is a failure, and it stays silent although the user asked for a check
    // meanwhile.
    EXPECT_EQ(changed.count(), 0);
}

// The service offers 1.1, then 1.0, then 1.1 again. The state follows every answer, but
// updateFound goes out only for the first offer.
TEST_F(UpdateManagerTest, announcesAVersionOnceAcrossAnUpToDateAnswer)
{
    makeUpdater();
    QSignalSpy found(updater.get(), &UpdateManager::updateFound);
    QSignalSpy changed(updater.get(), &UpdateManager::changed);

    answerCheck(announcement());
    checkAndWait();
    EXPECT_EQ(updater->state(), QStringLiteral("available"));
    answerCheck({{QStringLiteral("ok"), true}, {QStringLiteral("version"), QStringLiteral("1.0")}});
    checkAndWait();
    EXPECT_EQ(updater->state(), QStringLiteral("upToDate"));
    EXPECT_FALSE(updater->updateAvailable());
    // Taken before the third check, so that the last line can tell its changes from those of the
    // first two.
    const int changesBefore = int(changed.count());
    answerCheck(announcement());
    checkAndWait();
    EXPECT_EQ(updater->state(), QStringLiteral("available"));

    EXPECT_EQ(found.count(), 1);
    // The repeated offer must still signal a change, or a view would keep showing the up-to-date
    // state.
    EXPECT_GT(changed.count(), changesBefore);
}

TEST_F(UpdateManagerTest, skipIsStoredOnlyForAnOptionalUpdate)
{
    QJsonObject requiredReply = announcement();
    // The running 1.0 lies below this minimum, which makes the update required.
    requiredReply[QStringLiteral("min_version")] = QStringLiteral("1.1");
    answerCheck(requiredReply);
    makeUpdater();
    checkAndWait();
    ASSERT_TRUE(updater->required());
    QSignalSpy changed(updater.get(), &UpdateManager::changed);
    updater->skipThisVersion();
    // The key must not be written at all: skipping a required update has no effect and signals
    // nothing.
    EXPECT_FALSE(stored("skippedVersion").isValid());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(updater->skipped());

    answerCheck(announcement());
    checkAndWait();
    ASSERT_FALSE(updater->required());
    // Drops the signals of the second check, so that the count below belongs to the skip alone.
    changed.clear();
    updater->skipThisVersion();
    EXPECT_EQ(stored("skippedVersion").toString(), QStringLiteral("1.1"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(updater->skipped());
    // Skipping only marks the version; the update stays available.
    EXPECT_EQ(updater->state(), QStringLiteral("available"));
}

TEST_F(UpdateManagerTest, comparesVersionsByNumericSegments)
{
    struct Case {
        const char *current;
        const char *offered;
        const char *state;
    };
    const Case cases[] = {
        {"1.9", "1.10", "available"},     // numbers, not text
        {"2", "2.0-beta", "upToDate"},    // the suffix is ignored, trailing zeros dropped
        {"1.0", "v2", "upToDate"},        // no leading number: never newer
        {"1.2", " 1.2.0 ", "upToDate"},
        {"1.2", "1.2.0.1", "available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " against " + c.offered);
        // The running version is taken from the application, so each row sets it before its
        // updater is built.
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.current));
        answerCheck(announcement(QString::fromLatin1(c.offered)));
        makeUpdater();
        checkAndWait();
        EXPECT_EQ(updater->state(), QLatin1String(c.state));
        updater.reset();
    }
}

// updateFound is sent while the first reply is still being handled. The first check must count as
// finished by then, or the checkNow() in the handler would be dropped like one made during a
// running check.
TEST_F(UpdateManagerTest, checkStartedFromASignalHandlerIsSent)
{
    answerCheck(announcement());
    makeUpdater();
    QSignalSpy received(server.get(), &TlsTestServer::requestReceived);
    bool again = true;
    QObject::connect(updater.get(), &UpdateManager::updateFound, updater.get(), [&] {
        // exchange() returns true once and false from then on, so the handler asks again a single
        // time and cannot start an endless chain of checks.
        if (std::exchange(again, false))
            updater->checkNow();
    });
    checkAndWait();
    // The second request may already have arrived during checkAndWait(). Waiting for it then would
    // run into the timeout, so the count is looked at first.
    ASSERT_TRUE(received.count() == 2 || received.wait(15000));
    EXPECT_EQ(server->requestCount(checkPath), 2);
    // Lets the second reply come in before the test ends.
    waitForCheckReplies();
}

TEST_F(UpdateManagerTest, lastCheckedIsShownWithEnglishMonthsInLocalTime)
{
    // The test runs with TZ=UTC, so local time equals the stored UTC time.
    const QLocale previous;
    // German month names differ from English ones, so March would not read "Mar" if the text
    // followed the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    makeUpdater();
    EXPECT_EQ(updater->lastChecked(), QString());
    // Written after the updater was built and still shown below, so lastChecked() reads the
    // settings when called instead of keeping a copy.
    QSettings().setValue(QStringLiteral("updates/lastCheckUtc"),
                         QDateTime(QDate(2026, 3, 5), QTime(7, 9, 30), Qt::UTC));
    EXPECT_EQ(updater->lastChecked(), QStringLiteral("5 Mar 2026, 07:09"));
    // A stored value that is no time is treated like a missing one and gives an empty text.
    QSettings().setValue(QStringLiteral("updates/lastCheckUtc"), QStringLiteral("not a time"));
    EXPECT_EQ(updater->lastChecked(), QString());
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(previous);
}

TEST_F(UpdateManagerTest, startRunsTheFirstCheckAndThenPeriodicOnes)
{
    answerCheck({{QStringLiteral("ok"), true}, {QStringLiteral("version"), QStringLiteral("1.0")}});
    UpdateManager::Config c = config();
    // Short times keep the test quick; the gap before the first check and the period between later
    // ones are set apart from each other.
    c.firstCheckDelay = std::chrono::milliseconds(50);
    c.checkPeriod = std::chrono::milliseconds(300);
    makeUpdater(c);
    QSignalSpy received(server.get(), &TlsTestServer::requestReceived);
    updater->start();
    // start() only arms the timer. Even the first request needs the event loop, which has not run
    // yet.
    EXPECT_EQ(received.count(), 0);
    // One request is the first check and two more show that the period repeats. Each wait has its
    // own limit, so a stopped timer fails the test instead of hanging it.
    while (received.count() < 3)
        ASSERT_TRUE(received.wait(15000));
    updater.reset();
}

TEST_F(UpdateManagerTest, builtInSettingsStayOnThisMachine)
{
    // Sends the standard folders to test locations. It must come before defaultConfig(), so that
    // the configured folder and the expected one are worked out in the same mode.
    QStandardPaths::setTestModeEnabled(true);
    const UpdateManager::Config c = UpdateManager::defaultConfig();
    EXPECT_EQ(c.endpoint, QUrl(QStringLiteral("https://127.0.0.1:9/orbelant/api/v1/latest-version")));
    EXPECT_EQ(c.firstCheckDelay, std::chrono::milliseconds(8000));
    // 43,200,000 ms are 12 hours.
    EXPECT_EQ(c.checkPeriod, std::chrono::milliseconds(43200000));
    EXPECT_EQ(c.checkTimeout, std::chrono::milliseconds(12000));
    EXPECT_EQ(c.downloadTimeout, std::chrono::milliseconds(60000));
    EXPECT_EQ(c.downloadFolder, QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                    + QStringLiteral("/Orbelant-update"));

    // The public constructor asks the closed loopback port and reports it unreachable.
    UpdateManager builtIn;
    QSignalSpy changed(&builtIn, &UpdateManager::changed);
    builtIn.checkNow();
    // The state is tested before each wait because changed may fire more than once, or the check
    // may already be over.
    while (builtIn.state() == QStringLiteral("checking"))
        ASSERT_TRUE(changed.wait(15000));
    EXPECT_EQ(builtIn.state(), QStringLiteral("error"));
    EXPECT_EQ(builtIn.errorString(),
              QStringLiteral("Could not reach the update server. Check the internet connection "
                             "and try again."));
    // Test mode is also process-wide and is switched off again for later tests.
    QStandardPaths::setTestModeEnabled(false);
}
