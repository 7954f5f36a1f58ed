// The headless regression mode: nest a folder of drawings and print a JSON summary.
#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class NestingController;
class PartImportController;

// Exit codes of the regression mode.
enum RegressionExitCode {
    RegressionSheetsPlaced = 0, // summary written, at least one sheet
    RegressionNotStarted = 3,   // the controller refused to start the run
    RegressionNoSheets = 4,     // summary written, the result has no sheet
    RegressionTimedOut = 5,     // the watchdog expired before a summary
};

// Options read from the whole argument list. Each option is the first argument equal to it;
// its value is the argument after it ("--sheet": width after it, height second after it), or
// the default when that lies past the end. Values convert as C-locale decimals, anything else
// reads 0; a following option name is just another value. No range checks: the controller's
// setters apply theirs.
struct RegressionOptions {
    double sheetWidth = 3000.0;
    double sheetHeight = 1500.0;
    double spacing = 5.0;
    double margin = 0.0;
    // "--machine-qty" truncated towards zero, present only when that is greater than 1.
    std::optional<int> machineQuantity;
};
RegressionOptions parseRegressionOptions(const QStringList &arguments);

// The argument after the first "--regression-dxf", or nothing when the switch is absent or is
// the last argument (then the program starts as a window application).
std::optional<QString> regressionFolderArgument(const QStringList &arguments);

// Absolute paths of the folder's visible regular files named *.dxf or *.svg in any letter case,
// sorted by file name with a case-sensitive comparison ("B.svg" before "a.DXF"). A missing
// folder gives an empty list.
QStringList listRegressionDrawings(const QString &folder);

// The summary line of a result: compact JSON with keys in ascending order, numbers in their
// shortest round-trip form, non-finite numbers as null, ending in one newline. `resultSheets`
// is the controller's result view; each sheet's nest extents come from its groups' outer
// contours (flat x, y lists; a trailing unpaired number is ignored).
QByteArray regressionSummaryLine(const QString &summary, const QVariantList &resultSheets);

// Writes the controller's current result as the summary line to standard output and asks the
// event loop to exit with RegressionNoSheets when it lists no sheet, else RegressionSheetsPlaced.
void writeRegressionSummary(NestingController &controller);

// Imports every drawing of `folder`, adopts the parts, configures one sheet from the options
// in `arguments` and runs a normal nest with no time limit, then prints the summary. Writes the
// line "imported N part rows from F files; adopted A" and every controller error to standard
// error. Runs the event loop and returns its exit code (RegressionExitCode); a run that has not
// printed its summary after `watchdogMs` ends the mode with RegressionTimedOut. A quit signal
// (see QuitSignals) that came before the event loop ran gives 128 plus its number at once.
// GUI thread only.
constexpr int kRegressionWatchdogMs = 20 * 60 * 1000;
int runRegressionMode(QGuiApplication &app, const QStringList &arguments, const QString &folder,
                      PartImportController &importer, NestingController &controller,
                      int watchdogMs = kRegressionWatchdogMs);
