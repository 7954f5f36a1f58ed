// A process killed while it autosaves a large job leaves the job's parts file and the
// catalogue whole: the old content or the new, never a torn one.
#include "jobStoreFixture.h"

#include <QJsonParseError>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

QJsonDocument parsed(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    *error = parseError.error == QJsonParseError::NoError ? QString() : parseError.errorString();
    return document;
}

} // namespace

TEST_F(JobStoreTest, killedDuringAutosavesLeavesWholeFiles)
{
    constexpr int kParts = 800;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("APPIMAGE", m_home.filePath("Orbelant.AppImage"));
    environment.insert("HOME", m_home.path());
    environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");

    // Kill points after the first completed save, while the next ones are being written
    // (one takes about a hundred milliseconds); each run starts from the files the last left.
    const int killAfterMs[] = {0, 45, 110, 190, 280};
    for (int delay : killAfterMs) {
        SCOPED_TRACE(delay);
        QProcess loop;
        loop.setProcessEnvironment(environment);
        loop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        loop.start(ORBELANT_KILL_LOOP, {QString::number(kParts)});
        ASSERT_TRUE(loop.waitForStarted());
        QByteArray output;
        while (!output.contains("saved 1\n")) {
            ASSERT_TRUE(loop.waitForReadyRead(60000)) << output.toStdString();
            output += loop.readAllStandardOutput();
        }
        QTest::qWait(delay);
        loop.kill();
        ASSERT_TRUE(loop.waitForFinished(10000));

        QString error;
        const QJsonDocument jobs = parsed(readBytes(catalogue()), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(jobs.isArray());
        // Every run adopts the job of the same name again.
        ASSERT_EQ(jobs.array().size(), 1);
        const QString id = jobs.array().at(0).toObject()["jobId"].toString();
        const QJsonDocument job = parsed(readBytes(partsFile(id)), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QJsonArray parts = job.object()["parts"].toArray();
        ASSERT_EQ(parts.size(), kParts);
        EXPECT_EQ(parts.last().toObject()["polygons"].toArray().size(), 2);
    }
}

// Regression: a kill while the sheets of a finished placement were being consolidated left a
// "nested" job without its layout, which the next start turned back into a draft; a kill right
// after placement, before the first compaction, still did; a run of parts no job owned, killed
// while the job made for its first layout was being written, came back as a plain draft. A kill
// at any point of a run leaves the job "interrupted", with the last layout stored once its file
// is committed.
TEST_F(JobStoreTest, killedDuringARunReopensWithTheLastStoredLayout)
{
    struct Case {
        const char *point;
        const char *job;
        const char *status;
        // Where the reopened layout's copies start (see runKillPoint); no layout when negative.
        double x0;
    };
    const Case cases[] = {{"placing", "Run job", "interrupted", 100.0},
                          {"placed", "Run job", "interrupted", 0.0},
                          {"consolidating", "Run job", "interrupted", 7.5},
                          {"loose-made", "Nest Job 1", "interrupted", -1.0},
                          {"loose-stored", "Nest Job 1", "interrupted", 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point);
        controller.reset();
        QDir(dataFolder()).removeRecursively();
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("APPIMAGE", m_home.filePath("Orbelant.AppImage"));
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(ORBELANT_RUN_KILL_POINT, {QString::fromLatin1(c.point)});
        ASSERT_TRUE(run.waitForStarted());
        QByteArray output;
        while (!output.contains('\n')) {
            ASSERT_TRUE(run.waitForReadyRead(60000)) << output.toStdString();
            output += run.readAllStandardOutput();
        }
        ASSERT_EQ(output.trimmed(), QByteArray(c.point));
        run.kill();
        ASSERT_TRUE(run.waitForFinished(10000));

        start();
        const QString id = idOfName(c.job);
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(controller->jobById(id).value("status").toString(), c.status);
        const bool layout = c.x0 >= 0.0;
        EXPECT_EQ(controller->jobById(id).value("hasResult").toBool(), layout);
        ASSERT_TRUE(controller->loadSavedJobById(id));
        const QList<SheetNestResult> &sheets = controller->nestResultSheets();
        if (!layout) {
            EXPECT_TRUE(sheets.isEmpty());
            continue;
        }
        ASSERT_EQ(sheets.size(), 1);
        ASSERT_EQ(sheets.first().groups.size(), 3);
        for (int copy = 0; copy < 3; ++copy) {
            const PlacedGroup &group = sheets.first().groups.at(copy);
            EXPECT_EQ(group.sourceItemId, copy);
            EXPECT_EQ(group.contour.boundingRect(), QRectF(c.x0 + 20.0 * copy, 0, 10, 10));
        }
    }
}
