// The demo catalogue compiled into the program: its text form, the jobs and parts it lists,
// exact geometry of every outline, and the parts library it gives.
#include "partImportController.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPolygonF>
#include <QRectF>
#include <QVariantList>
#include <QVariantMap>

#include <clipper.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The raw bytes, for the checks on how the text is written; catalogue() parses the same bytes for
// the checks on content. A resource that does not open gives an empty array, which the text test
// asserts against before it scans.
QByteArray catalogueText()
{
    QFile file(QStringLiteral(":/data/demo-jobs.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Text that does not parse gives an empty list, not an error. Callers that index into the list
// therefore assert its size first.
QVariantList catalogue()
{
    return QJsonDocument::fromJson(catalogueText()).array().toVariantList();
}

// A small reader of the JSON text that keeps what a parsed document loses: the key order of
// every object, white space between tokens and how each number is written.
struct TextScan {
    std::vector<std::vector<std::string>> objectKeys;  // in the order the objects open
    // Runs parallel to objectKeys: the same index is the same object. Arrays count as levels too,
    // so with the outer array at 0 a job is at 1, its parts array at 2, a part at 3, its polygons
    // array at 4, a loop at 5 and a point at 6.
    std::vector<int> objectDepth;                        // nesting depth of each object
    int whitespaceOutsideStrings = 0;
    int numbersWithMoreThanThreeDecimals = 0;
    // Once false it stays false: later checks are only and-ed onto it, and the object and array
    // loops stop on it.
    bool ok = true;

    // Scans one text from start to end. The counters and lists are not cleared here, so each text
    // needs a fresh TextScan, and the text must live as long as the call because only its address
    // is kept.
    void run(const QByteArray &text)
    {
        pos = 0;
        src = &text;
        value(0);
        skip();
        // One value must use up the whole text. Anything left behind it, or a position pushed past
        // the end by a missing closing bracket, makes the scan fail.
        ok = ok && pos == text.size();
    }

private:
    const QByteArray *src = nullptr;
    qsizetype pos = 0;

    // Gives a zero character at the end of the text, which matches no bracket, quote or letter, so
    // callers can test the next character without a bounds check of their own.
    char peek() const { return pos < src->size() ? src->at(pos) : '\0'; }
    void skip()
    {
        while (pos < src->size() && std::isspace(static_cast<unsigned char>(peek()))) {
            ++whitespaceOutsideStrings;
            ++pos;
        }
    }
    // Returns the characters between the quotes with escapes left undecoded. White space in here
    // never passes through skip(), so blanks in part names are not counted.
    std::string string()
    {
        std::string s;
        ++pos;  // opening quote
        while (pos < src->size() && peek() != '"') {
            // The backslash is copied here and the character behind it below, without looking at
            // it, so an escaped quote does not end the string.
            if (peek() == '\\')
                s += src->at(pos++);
            s += src->at(pos++);
        }
        ++pos;
        return s;
    }
    // Reads one value of any kind and calls itself for what an object or array contains, one level
    // deeper. It leaves the position just behind the value, so the caller skips white space before
    // it looks for a comma or a closing bracket.
    void value(int depth)
    {
        skip();
        const char c = peek();
        if (c == '{') {
            // The index is kept instead of a reference because objects nested in this one append
            // to objectKeys, which may move its elements while this object is still being read.
            const size_t index = objectKeys.size();
            objectKeys.emplace_back();
            objectDepth.push_back(depth);
            ++pos;
            skip();
            while (ok && peek() != '}') {
                skip();
                objectKeys[index].push_back(string());
                skip();
                ok = ok && peek() == ':';
                ++pos;
                value(depth + 1);
                skip();
                if (peek() == ',')
                    ++pos;
            }
            ++pos;
        } else if (c == '[') {
            ++pos;
            skip();
            while (ok && peek() != ']') {
                value(depth + 1);
                skip();
                if (peek() == ',')
                    ++pos;
                skip();
            }
            ++pos;
        } else if (c == '"') {
            string();
        } else if (c == 't' || c == 'f' || c == 'n') {
            while (std::isalpha(static_cast<unsigned char>(peek())))
                ++pos;
        } else {
            const qsizetype start = pos;
            // The bounds check cannot be dropped in favour of peek(): strchr also finds the
            // terminating zero of its string, so the zero that peek() gives at the end would match
            // and the loop would not stop.
            while (pos < src->size() && std::strchr("+-0123456789.eE", peek()))
                ++pos;
            const QByteArray number = src->mid(start, pos - start);
            // An empty number means the character starts no known value or the text has ended;
            // failing here stops the loops above. Exponents are refused because they hide
            // decimals: 1e-4 has four, yet no dot to count from.
            ok = ok && !number.isEmpty() && !number.contains('e') && !number.contains('E');
            const qsizetype dot = number.indexOf('.');
            // The digits behind the dot are what remains after it: 408.67 has size 6 and its dot
            // at 3, which gives 2 and passes; 1.2345 gives 4 and is counted.
            if (dot >= 0 && number.size() - dot - 1 > 3)
                ++numbersWithMoreThanThreeDecimals;
        }
    }
};

// One expected part. The quantity is the total for all machines, the size is that of the bounding
// box, and loops counts the contour together with the holes, so a part with 1 loop has no hole.
struct PartRow {
    const char *name;
    int qty;
    double w;
    double h;
    int loops;
};

// The shipped parts, as the catalogue must list them.
const std::vector<PartRow> kDemo1 = {
    {"50_Laser power supply support_1#1 (dxf)", 50, 170, 62.27, 7},
    {"50_Electrical Door Support Strip_1#1 (dxf)", 50, 198.1, 32.33, 1},
    {"25_X Drag chain Support frame_1#1 (dxf)", 25, 600, 81.65, 18},
    {"25_x cover_1#1 (dxf)", 25, 1183.07, 408.67, 13},
    {"25_High Volt cable plate_1#1 (dxf)", 25, 500, 47.17, 13},
    {"25_Electrical Board Fixture_modified_PCB board_1#1 (dxf)", 25, 482.53, 130, 22},
    {"25_Electric Cover_1#1 (dxf)", 25, 765.87, 239.59, 3},
};

// Rows stand in catalogue order because the tests compare by index. The number that starts each
// name is the count for one machine and qty is that count times ten: 7 becomes 70 in the first
// row.
const std::vector<PartRow> kDemo2 = {
    {"7_wire rooting_1#1 (dxf)", 70, 52.61, 20, 4},
    {"4_Side cover support_1#1 (dxf)", 40, 1340, 93.98, 1},
    {"4_Inner rail plate support_1#1 (dxf)", 40, 400, 35.62, 1},
    {"4_Bottom wheel support_1#1 (dxf)", 40, 100, 100, 5},
    {"4_Bottom bed strip Modified v1_1#1 (dxf)", 40, 1338, 56.99, 1},
    {"3_Wire rooting new_1#1 (dxf)", 30, 35.31, 10, 1},
    {"2_light support_1#1 (dxf)", 20, 74.02, 30, 2},
    {"2_laser SMPS support_1#1 (dxf)", 20, 160, 56.09, 6},
    {"2_Ideal pulley tigher Y_1#1 (dxf)", 20, 88.89, 20, 5},
    {"2_front hinge support modified v1_1#1 (dxf)", 20, 25, 29.02, 2},
    {"2_Back cover bottom Support_1#1 (dxf)", 20, 165, 72.98, 1},
    {"2_aluminum rail front modified R_1#1 (dxf)", 20, 130, 97.94, 9},
    {"2_aluminum rail front modified L_1#1 (dxf)", 20, 130, 97.94, 9},
    {"1_Y track chain holder modified v1_1#1 (dxf)", 10, 116.2, 29.63, 6},
    {"1_Y limit switch holder_1#1 (dxf)", 10, 112, 64, 9},
    {"1_Y axis Limit switch hitter_1#1 (dxf)", 10, 43.5, 69.49, 2},
    {"1_X Ideal pulley Tightener_1#1 (dxf)", 10, 71.69, 15, 5},
    {"1_X ideal pulley support_1#1 (dxf)", 10, 119.64, 52, 5},
    {"1_X belt holder_1#1 (dxf)", 10, 121.96, 35, 11},
    {"1_Top cover support stiffner modified v1_1#1 (dxf)", 10, 1338, 60.39, 6},
    {"1_Top Cover front stiffner modified v1_1#1 (dxf)", 10, 830, 66.81, 9},
    {"1_Top cover center modified v1_1#1 (dxf)", 10, 1451.78, 447.33, 9},
    {"1_SMPS support_1#1 (dxf)", 10, 134, 20, 5},
    {"1_Right side cover 2_1#1 (dxf)", 10, 2378.69, 421.42, 43},
    {"1_Left side cover 2_1#1 (dxf)", 10, 2378.69, 421.42, 25},
    {"1_Laser dot holder 2_1#1 (dxf)", 10, 58.02, 40, 4},
    {"1_Key pad holder_1#1 (dxf)", 10, 229.23, 119.23, 6},
    {"1_Internal right rail plate Modified v1_1#1 (dxf)", 10, 1512.16, 651.58, 82},
    {"1_Internal left rail plate Modified v1_1#1 (dxf)", 10, 1509.16, 651.58, 49},
    {"1_Flange Support RH_1#1 (dxf)", 10, 351.42, 54.17, 3},
    {"1_Flange Support LH_1#1 (dxf)", 10, 351.42, 52.57, 3},
    {"1_Electrical pannel modified v1_1#1 (dxf)", 10, 463.17, 444.49, 46},
    {"1_Electrical pannel 2_1#1 (dxf)", 10, 180, 285.78, 1},
    {"1_Back horizontal support Modified 1 v1_1#1 (dxf)", 10, 1556.69, 684.29, 18},
    {"1_Back bottom cover_1#1 (dxf)", 10, 1856.4, 555.24, 93},
    {"1_Monitor stand_1#1 (dxf)", 10, 350, 497.24, 23},
    {"1_keyboard1#1 (dxf)", 10, 600, 336.16, 6},
    {"1_Left side cover_1#1 (dxf)", 10, 2378.69, 421.42, 15},
    {"1_Right side cover 1_1#1 (dxf)", 10, 2378.69, 421.42, 18},
    {"4_X Bottom Smoke cover support_1#1 (dxf)", 40, 83.75, 20, 2},
};

// Ties a part table to the values of its job. The table is pointed to, not copied, and qtySum is
// the sum of its qty column, so a changed row needs a changed sum.
struct JobRow {
    const char *name;
    int machineQty;
    const std::vector<PartRow> *parts;
    int qtySum;
};

// In the order of the catalogue, as the tests pair both by index. Demo 1 adds up as 2 × 50 + 5 ×
// 25 = 225.
const JobRow kJobs[] = {
    {"Demo 1", 1, &kDemo1, 225},
    {"Demo 2", 10, &kDemo2, 700},
};

// Turns a list of x and y maps into a polygon without repeating the first point at the end. A
// missing coordinate reads as 0.
QPolygonF loopOf(const QVariant &loop)
{
    QPolygonF polygon;
    for (const QVariant &point : loop.toList()) {
        const QVariantMap p = point.toMap();
        polygon.append(QPointF(p.value("x").toDouble(), p.value("y").toDouble()));
    }
    return polygon;
}

// Clipper works on integers, so lengths are scaled by 1000. With at most three decimals in the
// text each coordinate lands on a whole number, and rounding removes the error of the binary
// fraction: 62.27 becomes 62270. Areas grow by a factor of 1000000.
ClipperLib::Path clipperPath(const QPolygonF &loop)
{
    ClipperLib::Path path;
    for (const QPointF &p : loop)
        path.push_back({ClipperLib::cInt(std::llround(p.x() * 1000)),
                        ClipperLib::cInt(std::llround(p.y() * 1000))});
    return path;
}

// Clipper areas carry the sign of the winding, so a hole in a union result is subtracted from the
// outline around it and the sum is the net area.
double pathsArea(const ClipperLib::Paths &paths)
{
    double sum = 0;
    for (const ClipperLib::Path &path : paths)
        sum += ClipperLib::Area(path);
    return sum;
}

} // namespace

TEST(DemoCatalogue, isCompactTextWithTheKeyOrdersAndAtMostThreeDecimals)
{
    const QByteArray text = catalogueText();
    ASSERT_FALSE(text.isEmpty());
    TextScan scan;
    scan.run(text);
    // Fatal, because a scan that stopped early has counted only part of the text and the checks
    // below would say little.
    ASSERT_TRUE(scan.ok);
    EXPECT_EQ(scan.whitespaceOutsideStrings, 0);
    EXPECT_EQ(scan.numbersWithMoreThanThreeDecimals, 0);

    const std::vector<std::string> jobKeys{"name", "spacing", "machineQty", "parts", "sheets"};
    const std::vector<std::string> partKeys{"name", "qty", "thickness", "material",
                                            "bboxW", "bboxH", "polygons"};
    const std::vector<std::string> sheetKeys{"enabled", "height", "isDefault", "material",
                                             "name", "quantity", "thickness", "width"};
    const std::vector<std::string> pointKeys{"x", "y"};
    std::map<int, int> seen;  // depth -> objects checked
    for (size_t i = 0; i < scan.objectKeys.size(); ++i) {
        const int depth = scan.objectDepth[i];
        const std::vector<std::string> &keys = scan.objectKeys[i];
        ++seen[depth];
        // Depth alone tells jobs and points apart, but parts and sheets share depth 3. The first
        // key separates them: a sheet starts with "enabled", a part with "name". Objects at any
        // other depth must have the keys of a point.
        if (depth == 1)
            EXPECT_EQ(keys, jobKeys);
        else if (depth == 3 && keys.front() == "enabled")
            EXPECT_EQ(keys, sheetKeys);
        else if (depth == 3)
            EXPECT_EQ(keys, partKeys);
        else
            EXPECT_EQ(keys, pointKeys) << "object " << i << " at depth " << depth;
    }
    EXPECT_EQ(seen[1], 2);
    // Seven and forty parts, plus two sheets in each of the two jobs: 51 objects.
    EXPECT_EQ(seen[3], 7 + 40 + 2 * 2);
}

TEST(DemoCatalogue, listsTheShippedJobsAndParts)
{
    const QVariantList jobs = catalogue();
    ASSERT_EQ(jobs.size(), 2);
    int loops = 0;
    for (int j = 0; j < 2; ++j) {
        const JobRow &row = kJobs[j];
        SCOPED_TRACE(row.name);
        const QVariantMap job = jobs[j].toMap();
        EXPECT_EQ(job.value("name").toString(), row.name);
        EXPECT_EQ(job.value("spacing").toDouble(), 5.0);
        EXPECT_EQ(job.value("machineQty").toInt(), row.machineQty);
        const QVariantList parts = job.value("parts").toList();
        // Fatal, since the loop below reads the expected table at the same index and the table
        // must be as long as the list.
        ASSERT_EQ(parts.size(), qsizetype(row.parts->size()));
        int qtySum = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QVariantMap part = parts[i].toMap();
            const PartRow &expected = row.parts->at(size_t(i));
            EXPECT_EQ(part.value("name").toString(), expected.name);
            EXPECT_EQ(part.value("qty").toInt(), expected.qty);
            // Exact comparison of doubles works here because the table and the catalogue write the
            // same decimal number, which parses to the same double. The tolerance belongs to the
            // outlines, which a later test measures.
            EXPECT_EQ(part.value("bboxW").toDouble(), expected.w) << expected.name;
            EXPECT_EQ(part.value("bboxH").toDouble(), expected.h) << expected.name;
            EXPECT_EQ(part.value("polygons").toList().size(), expected.loops) << expected.name;
            EXPECT_EQ(part.value("thickness").toDouble(), 0.0);
            EXPECT_EQ(part.value("material").toString(), QString());
            EXPECT_FALSE(part.contains("partId"));
            // The leading per-machine count times the machine quantity.
            EXPECT_EQ(QString(expected.name).section('_', 0, 0).toInt() * row.machineQty,
                      expected.qty);
            qtySum += part.value("qty").toInt();
            loops += int(part.value("polygons").toList().size());
        }
        EXPECT_EQ(qtySum, row.qtySum);

        const QVariantList sheets = job.value("sheets").toList();
        ASSERT_EQ(sheets.size(), 2);
        const QVariantMap first = sheets[0].toMap(), second = sheets[1].toMap();
        // Whole maps are compared, so a key too many or too few fails as well as a wrong value.
        EXPECT_EQ(first, (QVariantMap{{"enabled", false}, {"height", 1500.0}, {"isDefault", true},
                                      {"material", ""}, {"name", "Sheet 1"}, {"quantity", 1.0},
                                      {"thickness", 0.0}, {"width", 3000.0}}));
        EXPECT_EQ(second, (QVariantMap{{"enabled", false}, {"height", 1250.0}, {"isDefault", false},
                                       {"material", ""}, {"name", "Sheet 2"}, {"quantity", 1.0},
                                       {"thickness", 0.0}, {"width", 2500.0}}));
    }
    // The loops column of both tables added up: 77 for Demo 1 and 551 for Demo 2.
    EXPECT_EQ(loops, 628);
}

// Every outline is cutting geometry: within the tolerance of its box, in the part's own frame,
// holes inside the contour and apart from each other, both windings present.
TEST(DemoCatalogue, outlinesAreExactCuttingGeometry)
{
    // Index 1 counts loops for which Clipper's Orientation is true, index 0 the others. Hole
    // windings are counted before a hole is reversed for the area sum.
    int contourWindings[2] = {0, 0};
    int holeWindings[2] = {0, 0};
    for (const QVariant &jobValue : catalogue()) {
        for (const QVariant &partValue : jobValue.toMap().value("parts").toList()) {
            const QVariantMap part = partValue.toMap();
            const std::string name = part.value("name").toString().toStdString();
            SCOPED_TRACE(name);
            const double w = part.value("bboxW").toDouble(), h = part.value("bboxH").toDouble();
            QList<QPolygonF> loops;
            QRectF box;
            for (const QVariant &loopValue : part.value("polygons").toList()) {
                const QPolygonF loop = loopOf(loopValue);
                EXPECT_GE(loop.size(), 4);
                EXPECT_NE(loop.first(), loop.last()) << "loops are open";
                for (const QPointF &p : loop)
                    ASSERT_TRUE(p.x() >= 0 && p.y() >= 0) << p.x() << ", " << p.y();
                box = box.isNull() ? loop.boundingRect() : box.united(loop.boundingRect());
                loops.append(loop);
            }
            // Together with the sides below, this ties the stated box to the drawn one: the
            // outlines start at the origin and reach the stated width and height, each within
            // 0.05.
            EXPECT_NEAR(box.left(), 0.0, 0.05);
            EXPECT_NEAR(box.top(), 0.0, 0.05);
            EXPECT_NEAR(box.right(), w, 0.05);
            EXPECT_NEAR(box.bottom(), h, 0.05);

            // The contour is the loop with the largest box; everything else is a hole.
            qsizetype outer = 0;
            for (qsizetype i = 1; i < loops.size(); ++i) {
                const QRectF a = loops[i].boundingRect(), b = loops[outer].boundingRect();
                if (a.width() * a.height() > b.width() * b.height())
                    outer = i;
            }
            const ClipperLib::Path contour = clipperPath(loops[outer]);
            ++contourWindings[ClipperLib::Orientation(contour) ? 1 : 0];
            ClipperLib::Paths holes;
            double holeArea = 0;
            for (qsizetype i = 0; i < loops.size(); ++i) {
                if (i == outer)
                    continue;
                ClipperLib::Path hole = clipperPath(loops[i]);
                ++holeWindings[ClipperLib::Orientation(hole) ? 1 : 0];
                // PointInPolygon gives 1 inside, 0 outside and -1 on the edge, so a hole that only
                // touches the contour with a corner fails too.
                for (const ClipperLib::IntPoint &p : hole)
                    ASSERT_EQ(ClipperLib::PointInPolygon(p, contour), 1) << "hole " << i;
                ClipperLib::Clipper outside;
                // Corners inside do not prove that the edges are: in a concave contour an edge can
                // run across a notch between two inner corners. Subtracting the contour from the
                // hole must therefore leave nothing. The non-zero rule fills both shapes whichever
                // way they wind.
                outside.AddPath(hole, ClipperLib::ptSubject, true);
                outside.AddPath(contour, ClipperLib::ptClip, true);
                ClipperLib::Paths rest;
                outside.Execute(ClipperLib::ctDifference, rest, ClipperLib::pftNonZero,
                                ClipperLib::pftNonZero);
                EXPECT_TRUE(rest.empty()) << "hole " << i << " leaves the contour";
                // All holes get the same winding before they are added up and united. Mixed signs
                // would cancel in the sum, and where two holes of opposite winding overlap, the
                // non-zero rule would count +1 and -1 as empty.
                if (!ClipperLib::Orientation(hole))
                    ClipperLib::ReversePath(hole);
                holeArea += ClipperLib::Area(hole);
                holes.push_back(hole);
            }
            // Disjoint holes: their union is as large as their sum and stays in pieces.
            ClipperLib::Clipper all;
            all.AddPaths(holes, ClipperLib::ptSubject, true);
            ClipperLib::Paths united;
            all.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            // Overlapping or nested holes would merge into fewer pieces. A part without holes
            // gives 0 on both sides here and an area of 0 below.
            EXPECT_EQ(united.size(), holes.size());
            // The areas are in scaled units, so the tolerance of 1.0 is a millionth of a square
            // unit of the catalogue.
            EXPECT_NEAR(pathsArea(united), holeArea, 1.0);
        }
    }
    // These counts also catch a catalogue that could not be read: the loops above would then run
    // over nothing and leave all four at zero.
    EXPECT_GT(contourWindings[0], 0);
    EXPECT_GT(contourWindings[1], 0);
    EXPECT_GT(holeWindings[0], 0);
    EXPECT_GT(holeWindings[1], 0);
}

// Checks the way from the catalogue into the library: the same tables that describe the text must
// describe the records loadDemoJob() makes of it.
TEST(DemoCatalogue, demoJobsLoadIntoTheLibraryPartForPart)
{
    const QVariantList jobs = catalogue();
    ASSERT_EQ(jobs.size(), 2);
    for (int j = 0; j < 2; ++j) {
        const JobRow &row = kJobs[j];
        SCOPED_TRACE(row.name);
        // A new library for each job, so that nothing of the first job can count towards the
        // second.
        PartImportController library;
        ASSERT_EQ(library.loadDemoJob(jobs[j]), int(row.parts->size()));
        EXPECT_EQ(library.machineQuantity(), row.machineQty);
        // The quantities in the catalogue already include the machine quantity and must not be
        // multiplied again: Demo 2 gives 700 for its 10 machines, not 7000.
        EXPECT_EQ(library.totalQuantity(), row.qtySum);
        const QList<ImportedPart> &records = library.records();
        for (size_t i = 0; i < row.parts->size(); ++i) {
            const PartRow &expected = row.parts->at(i);
            const ImportedPart &part = records.at(qsizetype(i));
            EXPECT_EQ(part.name, expected.name);
            EXPECT_EQ(part.qty, expected.qty) << expected.name;
            // The table counts the contour as a loop, the record does not: 93 loops make 92 holes.
            EXPECT_EQ(part.holeCount, expected.loops - 1) << expected.name;
            EXPECT_EQ(part.status, PartLoaded) << expected.name;
            EXPECT_EQ(part.fileName, row.name);
            // Compared with the tolerance of the outline test, unlike the stated sizes, which are
            // compared exactly.
            EXPECT_NEAR(part.bounds.width(), expected.w, 0.05) << expected.name;
            EXPECT_NEAR(part.bounds.height(), expected.h, 0.05) << expected.name;
        }
    }
}
