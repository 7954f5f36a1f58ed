// The compiled-in icon set: every drawing loads, keeps to its folder's canvas and stroke, draws
// something, and carries no colour of its own but the neutral grey or the current colour (the
// tint of the icon component replaces either).
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Paths come back relative to the icon root, so ":/icons/nav/home.svg" is listed as
// "nav/home.svg". The tests put the prefix back when they open a file, and conventionFor reads the
// folder from the front of the path.
QStringList iconFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(QStringLiteral(":/icons/").size());
    // The sort makes the result independent of the order in which the iterator walks the folders.
    // It compares character codes, so "parts/star-filled.svg" comes before "parts/star.svg",
    // because '-' is below '.'.
    files.sort();
    return files;
}

// What a folder's drawing convention fixes for one file.
struct Convention
{
    // Stays empty when conventionFor knows no such folder; the convention test relies on that to
    // reject the file.
    QString viewBox;
    QString width;   // empty: the root carries no size
    QString height;
    QString strokeWidth; // the root's; empty for filled silhouettes
    bool mayFill = false; // shapes of its own filled beside the outlines
    bool detailStrokes = false; // inner details may use 1.6 to 1.7
};

// Picks a base by folder, then adjusts it by file name. A folder that matches no branch leaves the
// default Convention, so a new folder needs a branch here before its icons can pass.
Convention conventionFor(const QString &file)
{
    const QString folder = file.section(QLatin1Char('/'), 0, 0);
    const QString name = file.section(QLatin1Char('/'), 1);
    // Builds a square canvas with no stroke width and no permissions: square(22, true) gives the
    // view box "0 0 22 22" with width and height "22", while square(24, false) leaves both sizes
    // empty. Since the result replaces the whole of c, the branches set strokeWidth and the flags
    // after the call.
    auto square = [](int n, bool sized) {
        const QString s = QString::number(n);
        return Convention{QStringLiteral("0 0 %1 %1").arg(s), sized ? s : QString(),
                          sized ? s : QString(), {}, false, false};
    };
    Convention c;
    if (folder == QLatin1String("nav")) {
        c = square(22, true);
        c.strokeWidth = QStringLiteral("1.9");
        c.mayFill = name == QLatin1String("sheets.svg");
    } else if (folder == QLatin1String("chrome")) {
        c = square(20, true);
        c.strokeWidth = QStringLiteral("1.75");
        c.mayFill = name == QLatin1String("help.svg");
    } else if (folder == QLatin1String("workflow")) {
        c = square(22, true);
        const bool thin = name == QLatin1String("sheet.svg") || name == QLatin1String("nest.svg");
        c.strokeWidth = thin ? QStringLiteral("1.8") : QStringLiteral("2");
    } else if (folder == QLatin1String("parts") || folder == QLatin1String("nesting")) {
        c = square(24, false);
        c.strokeWidth = name == QLatin1String("add-to-job.svg")     ? QStringLiteral("2")
                        : name == QLatin1String("chevron-down.svg") ? QStringLiteral("2.2")
                        : name == QLatin1String("file-plus.svg")    ? QStringLiteral("1.6")
                                                                    : QStringLiteral("1.8");
        // Clearing the stroke width moves this icon to the silhouette rules, where the root must
        // carry no stroke attribute.
        if (name == QLatin1String("more.svg")) {
            c.strokeWidth.clear();
            c.mayFill = true;
        }
        // The "or" keeps the permission just given to "more.svg"; a plain assignment would take it
        // away again.
        c.mayFill = c.mayFill || name == QLatin1String("star-filled.svg");
    } else if (folder == QLatin1String("jobs")) {
        if (name == QLatin1String("create-job.svg")) {
            c = square(24, true);
            c.strokeWidth = QStringLiteral("1.8");
        } else {
            // These icons are filled silhouettes, and their canvas need not be square: search is
            // 30 by 31, view-list 35 by 29, and any other name here 35 by 35. Search therefore
            // expects the view box "0 0 30 31".
            const int w = name == QLatin1String("search.svg") ? 30 : 35;
            const int h = name == QLatin1String("search.svg")      ? 31
                          : name == QLatin1String("view-list.svg") ? 29
                                                                   : 35;
            c = Convention{QStringLiteral("0 0 %1 %2").arg(w).arg(h), QString::number(w),
                           QString::number(h), {}, true, false};
        }
    } else if (folder == QLatin1String("common")) {
        c = square(24, true);
        c.strokeWidth = QStringLiteral("1.8");
        c.mayFill = name == QLatin1String("run.svg");
    } else if (folder == QLatin1String("export")) {
        c = square(24, true);
        c.strokeWidth = QStringLiteral("1.8");
        c.detailStrokes = true;
    }
    return c;
}

// The match is on exact text, case included, so "#5b6b85" is refused although it is the same
// colour.
bool allowedColour(QStringView value)
{
    return value == u"none" || value == u"#5B6B85" || value == u"currentColor";
}

} // namespace

// The comparison covers order as well as content, so adding, removing or renaming an icon means
// editing this list, and a new entry must go where iconFiles would sort it.
TEST(UiIcons, theResourcesHoldExactlyTheIconsThatTheInterfaceNames)
{
    const QStringList expected = {
        "chrome/close.svg", "chrome/help.svg", "chrome/maximize.svg", "chrome/minimize.svg",
        "chrome/moon.svg", "chrome/restore.svg", "chrome/sun.svg",
        "common/arrow-left.svg", "common/edit.svg", "common/export.svg",
        "common/import-dxf.svg", "common/next.svg", "common/run.svg",
        "export/dxf.svg", "export/report.svg",
        "jobs/create-job.svg", "jobs/search.svg", "jobs/view-grid.svg", "jobs/view-list.svg",
        "nav/home.svg", "nav/jobs.svg", "nav/nesting.svg", "nav/parts.svg", "nav/settings.svg",
        "nav/sheets.svg",
        "nesting/clock.svg", "nesting/spacing.svg",
        "parts/add-to-job.svg", "parts/alert.svg", "parts/calendar.svg", "parts/check-square.svg",
        "parts/chevron-down.svg", "parts/file-plus.svg", "parts/layers.svg", "parts/more.svg",
        "parts/rename.svg", "parts/star-filled.svg", "parts/star.svg", "parts/trash.svg",
        "workflow/export.svg", "workflow/import.svg", "workflow/nest.svg", "workflow/review.svg",
        "workflow/sheet.svg"};
    EXPECT_EQ(iconFiles(), expected);
}

TEST(UiIcons, everyDrawingKeepsToItsFolderConventionAndTheNeutralColours)
{
    const QStringList files = iconFiles();
    // With no files the loop would run zero times and the test would pass without checking
    // anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const Convention want = conventionFor(file);
        ASSERT_FALSE(want.viewBox.isEmpty()) << "no convention for this folder";

        QFile f(QStringLiteral(":/icons/") + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        bool root = true;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            // Colours are attributes, so a style text cannot slip one past the check below.
            EXPECT_FALSE(a.hasAttribute(QStringLiteral("style")));
            // An absent attribute is accepted, since the element then inherits its colour or takes
            // the default.
            for (const char *key : {"fill", "stroke", "color", "stop-color", "flood-color"}) {
                const QString k = QString::fromLatin1(key);
                if (a.hasAttribute(k)) {
                    EXPECT_TRUE(allowedColour(a.value(k)))
                        << key << "=" << a.value(k).toString().toStdString();
                }
            }
            // The first start element is the root. It alone is held to the canvas, size and stroke
            // of the convention, and the continue at the end keeps it away from the rules for
            // inner elements. An absent width or height reads as empty, which is what the unsized
            // folders expect.
            if (root) {
                root = false;
                EXPECT_EQ(xml.name(), u"svg");
                EXPECT_EQ(a.value(QStringLiteral("viewBox")).toString(), want.viewBox);
                EXPECT_EQ(a.value(QStringLiteral("width")).toString(), want.width);
                EXPECT_EQ(a.value(QStringLiteral("height")).toString(), want.height);
                // An outline root sets fill to none and fixes the stroke, so inner shapes inherit
                // both unless they override them. The checks further down look for such overrides.
                if (!want.strokeWidth.isEmpty()) {
                    EXPECT_EQ(a.value(QStringLiteral("fill")), u"none");
                    EXPECT_EQ(a.value(QStringLiteral("stroke-width")).toString(), want.strokeWidth);
                    EXPECT_EQ(a.value(QStringLiteral("stroke-linecap")), u"round");
                    EXPECT_EQ(a.value(QStringLiteral("stroke-linejoin")), u"round");
                } else {
                    EXPECT_FALSE(a.hasAttribute(QStringLiteral("stroke")));
                }
                continue;
            }
            // Inner elements may not restate a stroke width, not even the root's own value, except
            // where detailStrokes is set: there 1.6 and 1.7 both pass and 1.8 fails. Text that is
            // no number converts to 0 and fails too.
            if (a.hasAttribute(QStringLiteral("stroke-width"))) {
                const double w = a.value(QStringLiteral("stroke-width")).toDouble();
                EXPECT_TRUE(want.detailStrokes && w >= 1.6 && w <= 1.7)
                    << "stroke-width " << w << " on <" << xml.name().toString().toStdString() << ">";
            }
            const QStringView fill = a.value(QStringLiteral("fill"));
            if (!fill.isEmpty() && fill != u"none") {
                EXPECT_TRUE(want.mayFill) << "filled <" << xml.name().toString().toStdString() << ">";
            }
        }
        // Malformed XML also ends the loop, so without this check a file broken halfway would pass
        // on the elements read before the error.
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }
}

TEST(UiIcons, everyDrawingRendersAVisibleShapeInsideItsCanvas)
{
    for (const QString &file : iconFiles()) {
        SCOPED_TRACE(file.toStdString());
        QSvgRenderer renderer(QStringLiteral(":/icons/") + file);
        ASSERT_TRUE(renderer.isValid());
        // The size comes from the view box because some folders give the root no width or height.
        // Four pixels per unit turn a 24 by 24 canvas into 96 by 96.
        const QSize size = renderer.viewBox().size() * 4;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels; they must be transparent before the count below
        // means anything.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
        painter.end();

        int drawn = 0;
        bool touchesEdge = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                // Any pixel that is not fully transparent counts, faint edge pixels included. On a
                // 96 by 96 image the threshold below is 9216 / 50 = 184, so at least 185 pixels
                // are needed.
                ++drawn;
                // The outermost ring of pixels is a quarter of a view box unit wide, so a shape
                // has to stay at least about that far inside the canvas.
                if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                    touchesEdge = true;
            }
        }
        // A fiftieth of the canvas at least (the lone stroke of "minimize" covers about a
        // twentieth): an icon that lost its paths, or whose colour the renderer does not
        // understand, draws next to nothing.
        EXPECT_GT(drawn, image.width() * image.height() / 50);
        // Round caps and joins keep clear of the canvas edge, else they are clipped.
        EXPECT_FALSE(touchesEdge);
    }
}
