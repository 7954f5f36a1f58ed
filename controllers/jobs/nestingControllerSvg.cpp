// The nesting controller's SVG import: the document read by the parts library's SVG reader, its
// parts appended to the job's part rows.
#include "nestingController.h"
#include "nestingImports.h"

#include "svgImport.h"

#include <QFileInfo>

// Turns one SVG file into part rows and returns what addDrawingParts gives, or 0 after a failure.
// The reader fills the report along with the outlines, and the report's failure value alone
// decides the path: each failure handled here emits a single errorReported and returns before
// addDrawingParts is reached.
int NestingController::importSvg(const QString &fileUrl)
{
    const QString path = toLocalFilePath(fileUrl);
    // baseName stops at the first dot while fileName keeps everything: "12 plate.v2.svg" gives "12
    // plate" and "12 plate.v2.svg".
    const QString baseName = QFileInfo(path).baseName();
    const QString fileName = QFileInfo(path).fileName();
    DrawingImportReport report = tracedDrawingImport(baseName);
    QString reason;
    QList<ImportedPart> parts = importSvgFile(nullptr, path, &reason, &report);
    // There is no default case, so a failure value added without its own case would fall out of
    // the switch and go on to addDrawingParts.
    switch (report.failure) {
    case DrawingImportReport::None:
        break;
    case DrawingImportReport::NotOpened:
        emit errorReported(QStringLiteral("Could not open SVG: %1").arg(path));
        return 0;
    case DrawingImportReport::Damaged:
        emit errorReported(QStringLiteral("SVG file %1 is damaged or incomplete (XML error on line %2: "
                                          "%3) — nothing was imported.")
                               .arg(fileName, QString::number(report.xmlLine), report.xmlError));
        return 0;
    case DrawingImportReport::Refused:
    case DrawingImportReport::OnlyHidden:
    case DrawingImportReport::Cancelled:
        emit errorReported(QStringLiteral("SVG file %1 was not imported: %2.").arg(fileName, reason));
        return 0;
    case DrawingImportReport::TooDetailed:
        emit errorReported(tooDetailedOutlineMessage(fileName, report.tooDetailedVertices));
        return 0;
    case DrawingImportReport::NothingToCut: {
        // The detail brings its own leading space and full stop, so an empty one leaves either
        // message below unchanged.
        const QString detail = report.detail.isEmpty() ? QString() : QStringLiteral(" ") + report.detail + u'.';
        if (report.openPaths)
            emit errorReported(QStringLiteral("This SVG has only OPEN paths. Varnisk needs CLOSED contours.") + detail);
        else
            emit errorReported(QStringLiteral("No supported geometry found. Varnisk reads <polygon>, <polyline>, "
                                              "<rect>, <circle>, <ellipse>, and <path> (M/L/H/V/Z + simple "
                                              "cubic/quadratic).")
                               + detail);
        return 0;
    }
    }
    return addDrawingParts(std::move(parts), baseName, fileName, QStringLiteral("svg"));
}
