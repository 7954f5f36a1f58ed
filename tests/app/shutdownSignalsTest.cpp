// A kill, a logout or a shutdown (SIGTERM, SIGHUP, SIGINT) ends the program the way closing its
// window does: the window's closing handlers run, an edit still waiting in the autosave's delay
// is written, and the instance lock is removed; in the regression mode the parts it imported
// are kept as a job and the lock goes too.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// A generous guard against a hang; it measures nothing.
constexpr int kEndWaitMs = 120000;

QProcessEnvironment homeEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("APPIMAGE", home.filePath("Orbelant.AppImage"));
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    return environment;
}

// Reads the process's standard error until a line holding `start` has come (a message of the
// window may carry its category in front); that line from `start` on, or empty when the process
// ended first.
QString waitForLine(QProcess &process, const QString &start, QString *all)
{
    process.setReadChannel(QProcess::StandardError);
    for (;;) {
        // The text after the last line end is a line still being written.
        QStringList lines = all->split('\n');
        lines.removeLast();
        for (const QString &line : std::as_const(lines)) {
            const qsizetype at = line.indexOf(start);
            if (at >= 0 && (at == 0 || line.at(at - 1) == ' '))
                return line.mid(at);
        }
        if (!process.waitForReadyRead(kEndWaitMs))
            return {};
        *all += QString::fromUtf8(process.readAllStandardError());
    }
}

QJsonObject readObject(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

} // namespace

// Regression: SIGTERM, SIGHUP and SIGINT acted like kill -9: an edit made 0.3 s before them
// was lost, and the lock was left behind.
TEST(ShutdownSignals, aSignalSoonAfterAnEditQuitsAsClosingTheWindowDoes)
{
    const int ends[] = {SIGTERM, SIGHUP, SIGINT};
    for (int signal : ends) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(homeEnvironment(home));
        program.start(QStringLiteral(ORBELANT_SIGNAL_END_PROBE), {});
        ASSERT_TRUE(program.waitForStarted());
        QString errors;
        const QString edited = waitForLine(program, QStringLiteral("edited "), &errors);
        ASSERT_FALSE(edited.isEmpty()) << errors.toStdString();
        const QString jobId = edited.mid(7).trimmed();
        const QString lock = home.filePath("Varnisk-data/orbelant.lock");
        ASSERT_TRUE(QFileInfo::exists(lock));
        QTest::qWait(300);
        ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(kEndWaitMs));
        errors += QString::fromUtf8(program.readAllStandardError());

        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 128 + signal);
        EXPECT_TRUE(errors.contains("closing")) << errors.toStdString();
        const QJsonObject job = readObject(home.filePath("Varnisk-data/jobs/" + jobId + ".json"));
        ASSERT_FALSE(job.isEmpty()) << errors.toStdString();
        EXPECT_EQ(job.value("parts").toArray().first().toObject().value("material").toString(),
                  "Edited before the signal");
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

TEST(ShutdownSignals, aSignalDuringARegressionRunKeepsItsPartsAndRemovesTheLock)
{
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(homeEnvironment(home));
    program.start(QStringLiteral(ORBELANT_PROGRAM),
                  {QStringLiteral("--regression-dxf"),
                   QStringLiteral(ORBELANT_SOURCE_DIR "/samples")});
    ASSERT_TRUE(program.waitForStarted());
    QString errors;
    ASSERT_FALSE(waitForLine(program, QStringLiteral("imported "), &errors).isEmpty())
        << errors.toStdString();
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(kEndWaitMs));
    errors += QString::fromUtf8(program.readAllStandardError());

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM) << errors.toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Varnisk-data/orbelant.lock")));
    QFile catalogue(home.filePath("Varnisk-data/jobs.json"));
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly)) << errors.toStdString();
    const QJsonArray jobs = QJsonDocument::fromJson(catalogue.readAll()).array();
    ASSERT_EQ(jobs.size(), 1);
    const QString jobId = jobs.first().toObject().value("jobId").toString();
    const QJsonObject job = readObject(home.filePath("Varnisk-data/jobs/" + jobId + ".json"));
    EXPECT_EQ(job.value("parts").toArray().size(), jobs.first().toObject().value("partTypeCount").toInt());
    EXPECT_GT(job.value("parts").toArray().size(), 0);
}
