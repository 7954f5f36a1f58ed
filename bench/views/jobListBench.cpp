// The job list over 1,000 saved jobs and the two shipped demos, in a Qt Quick window 1600 x 1000
// with the table shown. A stand-in catalogue object publishes the saved jobs with the property,
// signal and look-ups the list uses (summaries present, so rows need no preview; thumbnails get
// a small part each). Prints, as the median of a few repeats in milliseconds,
//   (a) one rebuild after `savedJobsChanged`: the synchronous part, and until the next frame;
//   (b) one keystroke in the search ("job 1" after "job "), same two figures;
//   (c) the same two steps with the card grid shown;
// and the peak resident memory.
//   jobListBench [--repeats N] [--jobs N]
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QVariantMap>

#include "benchFigures.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using BenchFigures::median;
using BenchFigures::peakMegabytes;

namespace {

// The alias makes the JobList reachable from C++ as the window's `list` property; main drives the
// search and view mode through it and reads the row count back.
const char *const kWindow = R"(
import QtQuick
import "qrc:/widgets"
Window {
    width: 1600
    height: 1000
    visible: true
    property alias list: list
    JobList {
        id: list
        anchors.fill: parent
        anchors.margins: 32
    }
}
)";

// What the job list reads of the nesting controller, over a catalogue held in memory.
class Catalogue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList savedJobs READ savedJobs NOTIFY savedJobsChanged)

public:
    QVariantList savedJobs() const { return m_jobs; }
    void setJobs(QVariantList jobs)
    {
        m_jobs = std::move(jobs);
        // Sent after m_jobs is replaced, so a handler that reads savedJobs gets the new list.
        // Directly connected handlers run inside setJobs, which is the time measure() books as
        // synchronous.
        emit savedJobsChanged();
    }

    // Answers for whatever id it is given, without looking it up in m_jobs, and counts the call;
    // main prints the total, which shows whether rows or cards asked for previews.
    Q_INVOKABLE QVariantMap jobPreview(const QString &jobId)
    {
        ++previews;
        const QVariantList square{QVariantMap{{"x", 0.0}, {"y", 0.0}}, QVariantMap{{"x", 100.0}, {"y", 0.0}},
                                  QVariantMap{{"x", 100.0}, {"y", 60.0}}, QVariantMap{{"x", 0.0}, {"y", 60.0}}};
        // `polygons` is a list of rings, each ring a list of points. The explicit QVariant keeps
        // the four points together as one ring inside the outer list.
        const QVariantMap part{{"name", jobId}, {"qty", 1}, {"bboxW", 100.0}, {"bboxH", 60.0},
                               {"material", "Steel"}, {"thickness", 2.0},
                               {"polygons", QVariantList{QVariant(square)}}};
        return {{"name", jobId}, {"parts", QVariantList{part}}, {"sheets", QVariantList{}}};
    }
    // Linear scan that returns the first match, or an empty map for an unknown id. With 1000 jobs
    // a look-up converts up to 1000 entries to maps.
    Q_INVOKABLE QVariantMap jobById(const QString &jobId) const
    {
        for (const QVariant &entry : m_jobs) {
            const QVariantMap map = entry.toMap();
            if (map.value("jobId").toString() == jobId)
                return map;
        }
        return {};
    }

    int previews = 0;

signals:
    void savedJobsChanged();

private:
    QVariantList m_jobs;
};

// Ids depend on the index alone and names also on `generation`, so a new generation is the same
// set of jobs with every name changed.
QVariantList makeJobs(int count, int generation)
{
    static const char *const statuses[] = {"draft", "nested", "exported", "interrupted"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVariantList jobs;
    jobs.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Job 1 of generation 0, for example: status nested, not a favourite, modified ten minutes
        // ago, 2 part types, 47 parts, Mild Steel, 2 sheets configured.
        QVariantMap e{{"jobId", QStringLiteral("job-%1").arg(i)},
                      {"name", QStringLiteral("Job %1 of generation %2").arg(i).arg(generation)},
                      {"status", statuses[i % 4]},
                      {"favorite", i % 7 == 0},
                      {"modifiedAt", now.addSecs(-600 * i).toString(Qt::ISODate)},
                      {"partTypeCount", 1 + i % 30},
                      {"partCount", 10 + (i * 37) % 900},
                      {"spacing", 5.0},
                      {"materialSummary", i % 5 == 0 ? "Mixed" : "Mild Steel"},
                      {"thicknessSummary", "2"},
                      {"configSheetW", 3000.0},
                      {"configSheetH", 1500.0},
                      {"configSheetCount", 1 + i % 3}};
        // Remainders 1 and 2 are the nested and exported jobs; drafts and interrupted ones lack
        // these keys altogether. Job 41 gets a utilization of 61 and 2 result sheets.
        if (i % 4 == 1 || i % 4 == 2) {
            e.insert("utilization", 60.0 + i % 40);
            e.insert("resultSheetCount", 1 + i % 5);
            e.insert("resultSheetW", 3000.0);
            e.insert("resultSheetH", 1500.0);
            e.insert("resultSheetSizes", 1);
        }
        jobs.append(e);
    }
    return jobs;
}

// Runs the event loop until the window has shown one more frame; false after 10 s.
bool nextFrame(QQuickWindow *window)
{
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped,
                                             [&swapped] { swapped = true; });
    // Asks for a frame even when nothing in the scene has changed; without it an idle window would
    // swap no frame and the loop would run to its limit.
    window->update();
    QElapsedTimer timer;
    timer.start();
    while (!swapped && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The handler writes to a local variable by reference, so the connection has to end before
    // this function returns.
    QObject::disconnect(connection);
    return swapped;
}

// Entries at the same index belong to the same repeat. `frame` counts from the same start as
// `sync`, so it includes the synchronous part.
struct Step {
    std::vector<double> sync, frame;
};

// Times `action` alone first, then lets the same timer run on until the next frame. A frame that
// does not come ends the program, so the 10 s limit cannot enter the medians as a result.
void measure(Step &step, QQuickWindow *window, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    step.sync.push_back(timer.nsecsElapsed() / 1e6);
    if (!nextFrame(window))
        qFatal("no frame after the step");
    step.frame.push_back(timer.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList args = app.arguments();
    const int repeats = BenchFigures::countOption(args, QStringLiteral("--repeats"), 7);
    const int jobCount = BenchFigures::countOption(args, QStringLiteral("--jobs"), 1000);

    QVariantList demos;
    // If the resource cannot be opened, the demo list stays empty and the run goes on with the
    // saved jobs alone; the catalogue line then reports 0 demos.
    QFile demoFile(QStringLiteral(":/data/demo-jobs.json"));
    if (demoFile.open(QIODevice::ReadOnly))
        demos = QJsonDocument::fromJson(demoFile.readAll()).array().toVariantList();

    // Declared ahead of the engine, so it outlives it: a context property does not pass ownership
    // to QML.
    Catalogue catalogue;
    catalogue.setJobs(makeJobs(jobCount, 0));
    QQmlEngine engine;
    // Both names have to be in the context before create(), because the bindings in the window are
    // evaluated then.
    engine.rootContext()->setContextProperty(QStringLiteral("nester"), &catalogue);
    engine.rootContext()->setContextProperty(QStringLiteral("demoJobCatalogue"), demos);
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl(QStringLiteral("qrc:/bench/jobList.qml")));
    std::unique_ptr<QObject> root(component.create());
    // A failed create() gives a null root and the cast passes the null on, so this one check
    // covers QML errors as well as a root that is not a window.
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window)
        qFatal("%s", qPrintable(component.errorString()));
    QObject *list = root->property("list").value<QObject *>();
    // Ten frames let the work of the first load finish before anything is timed.
    for (int i = 0; i < 10; ++i)
        nextFrame(window);
    std::printf("catalogue: %d saved jobs and %lld demos; %d rows shown after the search\n",
                jobCount, static_cast<long long>(demos.size()),
                [&] {
                    // The count is read straight after the assignment, with no event processing
                    // between, so it shows what the list works out synchronously. The search is
                    // then cleared, so that the first rebuild starts unfiltered.
                    list->setProperty("searchText", QStringLiteral("job 1"));
                    const int n = list->property("filteredCount").toInt();
                    list->setProperty("searchText", QString());
                    return n;
                }());

    const char *const modes[] = {"list", "grid"};
    // Generation 0 is already in the catalogue. The number runs on across both views, 1 to 7 for
    // the list and 8 to 14 for the grid with the default repeats, so each rebuild brings names not
    // shown before.
    int generation = 1;
    for (const char *mode : modes) {
        list->setProperty("viewMode", QString::fromLatin1(mode));
        nextFrame(window);
        Step rebuild, keystroke;
        for (int r = 0; r < repeats; ++r) {
            // Built outside the timed action, so the cost of making the entries stays out of the
            // rebuild figure.
            const QVariantList jobs = makeJobs(jobCount, generation++);
            measure(rebuild, window, [&] { catalogue.setJobs(jobs); });
            // The shorter text is applied and drawn first, so the timed step is the one added
            // character and not the whole search.
            list->setProperty("searchText", QStringLiteral("job "));
            nextFrame(window);
            measure(keystroke, window, [&] { list->setProperty("searchText", QStringLiteral("job 1")); });
            list->setProperty("searchText", QString());
            nextFrame(window);
        }
        std::printf("\n%s view\n", mode);
        std::printf("  rebuild from %d entries: %.1f ms synchronous, %.1f ms to the next frame\n",
                    jobCount, median(rebuild.sync), median(rebuild.frame));
        std::printf("  one search keystroke:     %.1f ms synchronous, %.1f ms to the next frame\n",
                    median(keystroke.sync), median(keystroke.frame));
    }
    // The count covers the whole run: the first load, the row count above and both views.
    std::printf("\npreview reads: %d; peak resident memory: %.0f MB\n", catalogue.previews,
                peakMegabytes());
    return 0;
}

#include "jobListBench.moc"
