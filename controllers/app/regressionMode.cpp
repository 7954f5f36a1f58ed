// The regression mode: options, folder listing, the run's completion watch and the summary.
#include "regressionMode.h"

#include "nestingController.h"
#include "partImportController.h"
#include "quitSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// The final result is published within one slot call; the pause lets queued notices from
// that call (the autosave of the result among them) run before the summary reads the view.
constexpr int kSummaryDelayMs = 500;

// The argument `offset` places after the first argument equal to `option`, if there is one.
std::optional<QString> optionValue(const QStringList &arguments, const QString &option,
                                   qsizetype offset = 1)
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + offset >= arguments.size())
        return std::nullopt;
    return arguments.at(at + offset);
}

// Text that is not a decimal number reads 0.
double numberValue(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

double optionNumber(const QStringList &arguments, const QString &option, double fallback,
                    qsizetype offset = 1)
{
    const std::optional<QString> text = optionValue(arguments, option, offset);
    return text ? numberValue(*text) : fallback;
}

void writeLine(FILE *stream, const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

void writeErrorLine(const QString &text)
{
    writeLine(stderr, text.toUtf8() + '\n');
}

QJsonObject summarySheet(const QVariantMap &entry)
{
    QJsonObject sheet;
    for (const char *key : {"index", "name", "width", "height", "parts", "utilization"}) {
        const QString name = QLatin1String(key);
        // An absent key is an invalid variant, which becomes null.
        sheet.insert(name, QJsonValue::fromVariant(entry.value(name)));
    }

    // Bounding box of every placed outer contour; holes lie inside their contour.
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    const QVariantList groups = entry.value(QStringLiteral("groups")).toList();
    for (const QVariant &group : groups) {
        const QVariantList contour = group.toMap().value(QStringLiteral("contour")).toList();
        for (qsizetype i = 0; i + 1 < contour.size(); i += 2) {
            const double x = contour.at(i).toDouble();
            const double y = contour.at(i + 1).toDouble();
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    const bool anyPoint = minX <= maxX;
    sheet.insert(QStringLiteral("nestExtent"), anyPoint ? maxX - minX : 0.0);
    sheet.insert(QStringLiteral("nestHeight"), anyPoint ? maxY - minY : 0.0);
    sheet.insert(QStringLiteral("nestOriginX"), anyPoint ? minX : 0.0);
    sheet.insert(QStringLiteral("nestOriginY"), anyPoint ? minY : 0.0);

    sheet.insert(QStringLiteral("partMix"),
                 QJsonArray::fromVariantList(entry.value(QStringLiteral("partMix")).toList()));
    return sheet;
}

} // namespace

RegressionOptions parseRegressionOptions(const QStringList &arguments)
{
    RegressionOptions options;
    const QString sheet = QStringLiteral("--sheet");
    options.sheetWidth = optionNumber(arguments, sheet, options.sheetWidth, 1);
    options.sheetHeight = optionNumber(arguments, sheet, options.sheetHeight, 2);
    options.spacing = optionNumber(arguments, QStringLiteral("--spacing"), options.spacing);
    options.margin = optionNumber(arguments, QStringLiteral("--margin"), options.margin);

    if (const auto text = optionValue(arguments, QStringLiteral("--machine-qty"))) {
        const double value = numberValue(*text);
        // Compared as a double first so that huge or non-finite values never reach the
        // integer conversion; the importer clamps to its own range.
        if (value > 1.0) {
            const int quantity = value >= double(INT_MAX) ? INT_MAX : int(std::trunc(value));
            if (quantity > 1)
                options.machineQuantity = quantity;
        }
    }
    return options;
}

std::optional<QString> regressionFolderArgument(const QStringList &arguments)
{
    return optionValue(arguments, QStringLiteral("--regression-dxf"));
}

QStringList listRegressionDrawings(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // Name filters match without regard to letter case; hidden files need QDir::Hidden.
    QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.dxf"), QStringLiteral("*.svg")},
                                              QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return QString::compare(a.fileName(), b.fileName(), Qt::CaseSensitive) < 0;
    });
    QStringList paths;
    paths.reserve(entries.size());
    for (const QFileInfo &entry : entries)
        paths.append(entry.absoluteFilePath());
    return paths;
}

QByteArray regressionSummaryLine(const QString &summary, const QVariantList &resultSheets)
{
    QJsonArray sheets;
    for (const QVariant &entry : resultSheets)
        sheets.append(summarySheet(entry.toMap()));
    QJsonObject root;
    root.insert(QStringLiteral("sheets"), sheets);
    root.insert(QStringLiteral("summary"), summary);
    // QJsonObject keeps its keys sorted, and the writer uses the shortest form that reads
    // back to the same double and writes non-finite numbers as null.
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

void writeRegressionSummary(NestingController &controller)
{
    const QVariantList sheets = controller.resultSheets();
    writeLine(stdout, regressionSummaryLine(controller.resultSummary(), sheets));
    QCoreApplication::exit(sheets.isEmpty() ? RegressionNoSheets : RegressionSheetsPlaced);
}

int runRegressionMode(QGuiApplication &app, const QStringList &arguments, const QString &folder,
                      PartImportController &importer, NestingController &controller,
                      int watchdogMs)
{
    const RegressionOptions options = parseRegressionOptions(arguments);

    const QStringList drawings = listRegressionDrawings(folder);
    for (const QString &path : drawings)
        importer.importFile(path);
    if (options.machineQuantity) {
        importer.setMachineQuantity(*options.machineQuantity);
        if (importer.machineQuantity() != *options.machineQuantity)
            writeErrorLine(QStringLiteral("machine quantity set to %1 (asked: %2; 1 to 9999)")
                               .arg(importer.machineQuantity())
                               .arg(*options.machineQuantity));
    }
    const int adopted = controller.adoptImportedParts();
    writeErrorLine(QStringLiteral("imported %1 part rows from %2 files; adopted %3")
                       .arg(importer.count())
                       .arg(drawings.size())
                       .arg(adopted));
    // A machine quantity may ask more of a part than a job holds; the summary then counts only
    // what was nested, so the cut is said here.
    if (const int cut = controller.quantityCut(); cut > 0) {
        writeErrorLine(QStringLiteral("quantities cut: %1 copies asked, %2 nested at most; a job "
                                      "holds 1 to %3 of a part")
                           .arg(qint64(controller.totalQuantity()) + cut)
                           .arg(controller.totalQuantity())
                           .arg(kMaxPartQuantity));
    }

    // Only the first sheet takes part, at the requested size.
    const QVariantList sheets = controller.sheets();
    for (const QVariant &sheet : sheets) {
        const int row = sheet.toMap().value(QStringLiteral("row")).toInt();
        controller.setSheetEnabled(row, row == 0);
    }
    controller.setSheetSize(0, options.sheetWidth, options.sheetHeight);
    controller.setSheetDefault(0);
    controller.setRunSheetSelection(QVariantList{0});
    controller.setSpacing(options.spacing);
    controller.setEdgeMargin(options.margin);
    controller.setRunTimeLimitMinutes(0);

    // The summary is written once, half a second after the run has left its consolidation
    // stage; a run that never consolidated has published no final result.
    bool consolidationSeen = false;
    bool summaryScheduled = false;
    QTimer summaryTimer;
    summaryTimer.setSingleShot(true);
    summaryTimer.setTimerType(Qt::PreciseTimer);
    summaryTimer.setInterval(kSummaryDelayMs);
    QObject::connect(&summaryTimer, &QTimer::timeout, &app,
                     [&controller] { writeRegressionSummary(controller); });
    auto finishTest = [&] {
        if (consolidationSeen && !summaryScheduled && !controller.isRunning()
            && !controller.isConsolidating()) {
            summaryScheduled = true;
            summaryTimer.start();
        }
    };
    const QMetaObject::Connection watches[] = {
        QObject::connect(&controller, &NestingController::consolidatingChanged, &app,
                         [&] {
                             if (controller.isConsolidating())
                                 consolidationSeen = true;
                             finishTest();
                         }),
        QObject::connect(&controller, &NestingController::isRunningChanged, &app, finishTest),
        QObject::connect(&controller, &NestingController::errorReported, &app,
                         [](const QString &message) { writeErrorLine(message); }),
    };

    // A refused run starts no worker and leaves both stages off when runNest returns; its
    // message is already on standard error, and waiting for the watchdog would tell nothing.
    QTimer startTimer;
    startTimer.setSingleShot(true);
    startTimer.setInterval(0);
    QObject::connect(&startTimer, &QTimer::timeout, &app, [&] {
        controller.runNest();
        if (!controller.isRunning() && !controller.isConsolidating())
            QCoreApplication::exit(RegressionNotStarted);
    });
    startTimer.start();

    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setTimerType(Qt::CoarseTimer);
    watchdog.setInterval(watchdogMs);
    QObject::connect(&watchdog, &QTimer::timeout, &app, [] {
        writeLine(stderr, QByteArrayLiteral("Regression nest timed out\n"));
        QCoreApplication::exit(RegressionTimedOut);
    });
    watchdog.start();

    // A signal that came during the imports asked an event loop to quit before one ran.
    if (const int signal = QuitSignals::pending()) {
        for (const QMetaObject::Connection &watch : watches)
            QObject::disconnect(watch);
        return 128 + signal;
    }
    const int exitCode = app.exec();
    // The handlers refer to this frame; the controller outlives it and may still signal
    // while it stops a run at shut-down.
    for (const QMetaObject::Connection &watch : watches)
        QObject::disconnect(watch);
    return exitCode;
}
