// Runs the poppler tools on a PDF file and turns their output into values for tests.
#include "pdfProbe.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Applies to the start and to the finish separately, so one read can wait up to two minutes.
constexpr int kToolTimeoutMs = 60000;

// First and last page are the same, so page 3 gives "-f 3 -l 3".
QStringList pageRange(int page)
{
    return {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page)};
}

} // namespace

PdfProbe::PdfProbe(QString path)
    : m_path(std::move(path))
{
}

QByteArray PdfProbe::run(const QString &program, const QStringList &arguments,
                         const QStringList &trailing) const
{
    QProcess process;
    // The file path goes between the options and `trailing`, because pdftotext takes its output
    // name after the input file.
    process.start(program, arguments + QStringList{m_path} + trailing);
    if (!process.waitForStarted(kToolTimeoutMs)) {
        ADD_FAILURE() << program.toStdString() << " did not start: "
                      << process.errorString().toStdString();
        return {};
    }
    if (!process.waitForFinished(kToolTimeoutMs)) {
        // kill() does not wait for the end, and destroying a QProcess that still runs draws a
        // warning, hence the second wait.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish on " << m_path.toStdString();
        return {};
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed on " << m_path.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

int PdfProbe::pageCount() const
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {}));
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(info);
    if (!match.hasMatch()) {
        // After a failed run the output is empty and the failure already recorded; this one is for
        // output that lacks the line.
        if (!info.isEmpty())
            ADD_FAILURE() << "pdfinfo gave no page count:\n" << info.toStdString();
        return -1;
    }
    return match.captured(1).toInt();
}

QString PdfProbe::title() const
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {}));
    // Blanks and tabs only after the colon: `\s*` would also cross the line break, and an empty
    // title would then yield the following line.
    static const QRegularExpression title(QStringLiteral("^Title:[ \\t]*(.*)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = title.match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QSizeF PdfProbe::pageSize(int page) const
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), pageRange(page)));
    // Given a page range, pdfinfo numbers its size lines: "Page    1 size: 595.276 x 841.89 pts
    // (A4)" gives 595.276 by 841.89. The pattern has no end anchor, so a paper name may follow.
    static const QRegularExpression size(
        QStringLiteral("^Page\\s+\\d+\\s+size:\\s+([0-9.]+) x ([0-9.]+) pts"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = size.match(info);
    if (!match.hasMatch()) {
        if (!info.isEmpty())
            ADD_FAILURE() << "pdfinfo gave no size of page " << page << ":\n" << info.toStdString();
        return {};
    }
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

QString PdfProbe::pageText(int page) const
{
    // The trailing "-" makes pdftotext write to standard output, which run() returns, instead of a
    // text file beside the PDF.
    const QByteArray text =
        run(QStringLiteral("pdftotext"),
            pageRange(page) + QStringList{QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8")},
            {QStringLiteral("-")});
    return QString::fromUtf8(text).simplified();
}

QImage PdfProbe::renderPage(int page, int dpi) const
{
    // Without an output name pdftoppm writes the image to standard output, so no temporary file is
    // needed.
    const QByteArray png = run(QStringLiteral("pdftoppm"),
                               pageRange(page)
                                   + QStringList{QStringLiteral("-r"), QString::number(dpi),
                                                 QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile")});
    QImage image;
    if (!png.isEmpty() && !image.loadFromData(png, "PNG"))
        ADD_FAILURE() << "pdftoppm output of page " << page << " is not a PNG image";
    return image;
}

QPoint PdfProbe::pixelOf(QPointF pagePoint, int dpi)
{
    // A point is 1/72 inch. At 144 dpi the scale is 2, so (10.3, 20.7) becomes (20.6, 41.4) and,
    // rounded down to the pixel that covers it, (20, 41).
    const double scale = dpi / 72.0;
    return {int(std::floor(pagePoint.x() * scale)), int(std::floor(pagePoint.y() * scale))};
}
