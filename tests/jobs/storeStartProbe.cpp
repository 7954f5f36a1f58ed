// A program for start-up tests that run as another user: it starts the job store on the data
// folder its environment names, prints what the start listed and told as one JSON line
// {"jobs": [...], "notices": [...]}, then renames the first job (a catalogue write) and ends.
#include "nestingController.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QJsonObject listing;
    {
        NestingController controller;
        listing.insert("jobs", QJsonArray::fromVariantList(controller.savedJobs()));
        listing.insert("notices", QJsonArray::fromStringList(controller.takeStartupNotices()));
        if (!controller.savedJobs().isEmpty()) {
            controller.renameSavedJobById(
                controller.savedJobs().first().toMap().value("jobId").toString(),
                QStringLiteral("Renamed by the probe"));
        }
    }
    const QByteArray line = QJsonDocument(listing).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    return 0;
}
