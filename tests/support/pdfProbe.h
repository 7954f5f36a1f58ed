// Reads written PDF files through the poppler command-line tools (pdfinfo, pdftotext,
// pdftoppm), so tests check documents with a reader independent of the writer.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// One PDF file on disk. Every read runs the tool afresh; a tool that fails or cannot be started
// records a GoogleTest failure naming the tool and its error output, and the read returns its
// empty value (-1, an invalid size, an empty text, a null image). Pages count from 1.
class PdfProbe
{
public:
    explicit PdfProbe(QString path);

    // The number of pages, from pdfinfo; -1 on failure.
    int pageCount() const;
    // The document's title from pdfinfo; empty when it has none.
    QString title() const;
    // The media size of `page` in points, from pdfinfo; invalid on failure.
    QSizeF pageSize(int page = 1) const;
    // The text of `page` in reading order line by line (pdftotext -layout), with every run of
    // white space, line breaks included, collapsed to one space and the ends trimmed.
    QString pageText(int page) const;
    // `page` rendered at `dpi` dots per inch (pdftoppm, PNG).
    QImage renderPage(int page, int dpi) const;

    // The pixel of a rendering at `dpi` that shows the point `pagePoint` (points from the top-left
    // corner of the page).
    static QPoint pixelOf(QPointF pagePoint, int dpi);

private:
    // Runs `program` with `arguments` followed by the file path (and `trailing`); returns its
    // standard output, or records a failure and returns an empty array.
    QByteArray run(const QString &program, const QStringList &arguments,
                   const QStringList &trailing = {}) const;

    QString m_path;
};
