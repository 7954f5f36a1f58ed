// Runs the built program in the regression mode for tests, with every location it writes to
// inside a temporary folder.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

struct ProgramRun {
    // -1 when the program crashed or did not end within fifteen minutes (a guard against a hang,
    // not a speed check: a samples run takes about a minute, and several on a loaded two-core
    // machine).
    int exitCode = -1;
    QByteArray out;
    QStringList errorLines;
};

// The program's data folder, settings and caches all lie inside `home`.
inline ProgramRun runProgram(const QTemporaryDir &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("APPIMAGE"), home.filePath(QStringLiteral("Orbelant.AppImage")));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORBELANT_PROGRAM), arguments);
    ProgramRun run;
    if (!process.waitForFinished(15 * 60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.errorLines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
    return run;
}
