// A 256 MiB installer download over loopback TLS, through the updater's whole path (hashing,
// writing to the private folder, final verification): throughput and how far the process's
// peak resident memory grows above its level before the download. The loopback server runs in
// the same process and its TLS work counts against the throughput.
#include "tlsTestServer.h"
#include "updateManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when unreadable.
double statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon keeps a longer field name with the same start from matching. "VmHWM:  20480
        // kB" leaves "20480 kB" after trimming, and its first word gives 20480.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').constFirst().toDouble();
    }
    return -1;
}

// Lets the peak resident size start again from the current one.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Linux takes 5 as the request to set VmHWM back to the current VmRSS. If the file can't be
    // opened, the old peak stays and the growth figure may include earlier work.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Each iteration runs a version check and then the download on one event loop, and times the
// download alone.
void BM_updateDownload(benchmark::State &state)
{
    const qint64 size = state.range(0) * 1024 * 1024;
    QTemporaryDir home;
    // Moves native user-scope settings into the temporary folder, away from the user's own; it has
    // to come before the updater is created.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QString error;
    const auto credentials = TlsTestServer::makeCredentials(&error);
    if (!credentials) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    TlsTestServer::trustInThisProcess(credentials->certificate);
    TlsTestServer server(*credentials);
    if (!server.listen()) {
        state.SkipWithError("no loopback port");
        return;
    }
    ScriptedReply installer;
    installer.generatedSize = size;
    server.route("/files/setup.exe", installer);
    ScriptedReply check;
    // The version is above the 1.0 set in main(), and the hash and size come from the same number
    // as the installer route, so they describe the same bytes.
    check.body = QJsonDocument(QJsonObject{
                                   {QStringLiteral("ok"), true},
                                   {QStringLiteral("version"), QStringLiteral("1.1")},
                                   {QStringLiteral("url"), server.origin() + QStringLiteral("/files/setup.exe")},
                                   {QStringLiteral("sha256"), QString::fromLatin1(TlsTestServer::generatedSha256(size))},
                                   {QStringLiteral("size"), double(size)}})
                     .toJson(QJsonDocument::Compact);
    server.route("/orbelant/api/v1/latest-version", check);

    double seconds = 0;
    double growthMiB = 0;
    bool ready = false;
    for (auto _ : state) {
        UpdateManager::Config config;
        config.endpoint = QUrl(server.origin() + QStringLiteral("/orbelant/api/v1/latest-version"));
        config.downloadFolder = home.filePath(QStringLiteral("cache/Orbelant-update"));
        UpdateManager updater(config);
        QEventLoop loop;
        // One loop serves both waits: it quits on any state other than checking and downloading.
        // quit() has no effect before exec(), so each step has to end while the loop runs.
        QObject::connect(&updater, &UpdateManager::changed, &loop, [&] {
            if (updater.state() != QLatin1String("checking")
                && updater.state() != QLatin1String("downloading"))
                loop.quit();
        });
        updater.checkNow();
        loop.exec();

        // Read after the check, so memory in use by then doesn't count as growth. The reset that
        // follows makes the later VmHWM the peak of the download alone.
        const double before = statusKiB("VmRSS");
        resetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        updater.download();
        loop.exec();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        growthMiB = (statusKiB("VmHWM") - before) / 1024.0;
        ready = updater.state() == QLatin1String("ready");
        // Removed after the clock stops, so the deletion is not timed and a further iteration
        // starts without this installer.
        QFile::remove(config.downloadFolder + QStringLiteral("/setup.exe"));
        state.SetIterationTime(seconds);
    }
    if (!ready)
        state.SkipWithError("the download did not end ready");
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["MiB_per_s"] = double(size) / (1024.0 * 1024.0) / seconds;
    state.counters["peak_growth_MiB"] = growthMiB;
}
// UseManualTime reports the value passed to SetIterationTime, which leaves out the check and the
// clean-up. The argument is in MiB: 256 becomes 268435456 bytes.
BENCHMARK(BM_updateDownload)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Written out instead of BENCHMARK_MAIN() because the benchmark's event loops need an application
// object that exists before they run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbelant_V1"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
