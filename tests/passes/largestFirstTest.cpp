// The largest-first re-pack with a scripted engine: which sheets it packs, what it asks the
// engine, which trial a sheet takes, the counters and lines, and that a stop changes nothing.
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "postStageFakes.h"
#include "sheetReductionFixtures.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using SheetFixtures::Copy;
using SheetFixtures::sheetOf;

namespace {

using Group = PolygonNesting::PolygonGroup;

// Where each copy goes in one trial's answer: the corner of its box per id; a copy without an
// entry is left out of the answer.
using Corners = QHash<int, QPointF>;

QList<Group> placedAt(const UnitLists &pool, const Corners &corners)
{
    QList<Group> out;
    for (Group g : groupsOf(pool)) {
        if (!corners.contains(g.id))
            continue;
        const QPointF shift = corners[g.id] - g.contour.boundingRect().topLeft();
        g.contour.translate(shift);
        for (QPolygonF &hole : g.holes)
            hole.translate(shift);
        out.append(g);
    }
    return out;
}

// Answers every request with `answer(request)`; records the requests. Any thread.
class TrialEngine : public SheetEngine
{
public:
    std::function<QList<Group>(const EngineRequest &)> answer;
    std::function<void()> onRun;

    QList<EngineRequest> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

    EngineCall run(const EngineRequest &request) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
        }
        if (onRun)
            onRun();
        EngineCall call;
        if (answer)
            call.groups = answer(request);
        call.stopped = request.externalCancel && request.externalCancel->load();
        return call;
    }
    EngineCall place(const QPolygonF &, const UnitLists &, const AttemptSettings &,
                     const std::function<void(int, int, int)> &) override
    {
        return {};
    }
    EngineCall fillAround(const QPolygonF &, const UnitLists &, const QList<Group> &) override
    {
        return {};
    }

private:
    mutable QMutex m_mutex;
    QList<EngineRequest> m_requests;
};

constexpr double kGap = 5.0;

// The trial a request belongs to, from what the table gives it: raster 0 is "area", the
// widened spacing "area/2mm/+1mm", the rest "area/2mm".
int trialOf(const EngineRequest &request, double spacing)
{
    if (request.settings.rasterResolution == 0.0)
        return 0;
    return request.spacing > spacing + 0.5 ? 2 : 1;
}

struct Pass {
    explicit Pass(double spacing = kGap) : spacing(spacing), worker({}, {}, {}, {}, spacing) {}
    void run(QList<SheetNestResult> &sheets) { worker.packSheetsLargestFirst(sheets, &engine); }
    double spacing;
    NestingWorker worker;
    TrialEngine engine;
};

const QRegularExpression kSheetLine(QStringLiteral(
    "^LARGEST_FIRST sheet=\\d+ parts=\\d+ before=\\d+\\.\\d\\d trials=\\[\\S+ \\S+ \\S+\\] "
    "seatedBefore=\\d+\\.\\d\\d order=\\S+ committed=[01]$"));
const QRegularExpression kSummaryLine(QStringLiteral(
    "^LARGEST_FIRST_SUMMARY sheets=\\d+ packed=\\d+ committed=\\d+ shorter=\\d+ longer=\\d+ "
    "lengthChangeMm=-?\\d+\\.\\d\\d ms=\\d+$"));

// The pass's lines, each checked against its pattern; the summary without its time.
struct Lines {
    QStringList sheets;
    QString summary;
};

Lines linesOf(const MessageCapture &capture)
{
    Lines lines;
    for (const QString &line : capture.lines(QtDebugMsg)) {
        if (line.startsWith(QLatin1String("LARGEST_FIRST_SUMMARY"))) {
            EXPECT_TRUE(kSummaryLine.match(line).hasMatch()) << qPrintable(line);
            EXPECT_TRUE(lines.summary.isEmpty()) << "second summary";
            lines.summary = line.left(line.lastIndexOf(QLatin1String(" ms=")));
        } else if (line.startsWith(QLatin1String("LARGEST_FIRST"))) {
            EXPECT_TRUE(kSheetLine.match(line).hasMatch()) << qPrintable(line);
            lines.sheets.append(line);
        }
    }
    return lines;
}

// A 300 x 300 frame (id 0) with a 200 x 200 hole holding a 10 x 10 plate (id 1, 100 mm²) and a
// 1 x 1 chip (id 2, 1 mm²), on a 1000 x 1000 sheet with the frame's corner at (10, 10): the
// layout ends at 310 and seats 101 mm² in the hole.
QList<Copy> frameWithTwoSeated(double frameX, bool plateIn = true, bool chipIn = true)
{
    const double y = 10.0;
    return {{0, QPointF(frameX, y), 300, 300, {QRectF(50, 50, 200, 200)}, QStringLiteral("Frame")},
            {1, plateIn ? QPointF(frameX + 90, y + 90) : QPointF(2.5, 400), 10, 10, {},
             QStringLiteral("Plate")},
            {2, chipIn ? QPointF(frameX + 150, y + 150) : QPointF(20, 400), 1, 1, {},
             QStringLiteral("Chip")}};
}

Corners cornersOf(const QList<Copy> &copies)
{
    Corners corners;
    for (const Copy &c : copies)
        corners.insert(c.id, c.at);
    return corners;
}

QList<Group> groupsOfSheet(const SheetNestResult &sheet)
{
    return obstaclesOf(sheet.groups, true);
}

} // namespace

TEST(LargestFirst, emptyListOrRaisedStopWritesNothing)
{
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stop raised" : "empty list");
        Pass pass;
        QList<SheetNestResult> sheets;
        if (stopped) {
            sheets.append(sheetOf("A", 1000, 1000, frameWithTwoSeated(10)));
            pass.worker.requestStop();
        }
        const QList<SheetNestResult> before = sheets;
        MessageCapture capture;
        pass.run(sheets);
        EXPECT_TRUE(capture.lines().isEmpty()) << qPrintable(capture.lines().join('\n'));
        EXPECT_TRUE(pass.engine.requests().isEmpty());
        expectSameSheets(sheets, before);
    }
}

// Sheets that cannot be packed stay as they are, get no line and are not counted; the summary
// is written even when no sheet is left.
TEST(LargestFirst, unpackableSheetsAreLeftAloneAndUncounted)
{
    SheetNestResult zeroWidth = sheetOf("Z", 1000, 1000, frameWithTwoSeated(10));
    zeroWidth.width = 0.0;
    SheetNestResult shortNames = sheetOf("N", 1000, 1000, frameWithTwoSeated(10));
    shortNames.sourceNames.removeLast();
    const SheetNestResult good = sheetOf("G", 1000, 1000, frameWithTwoSeated(10));

    struct Case {
        const char *name;
        QList<SheetNestResult> sheets;
        int requests;
        QStringList sheetNumbers;
        QString summary;
    };
    const Case cases[] = {
        {"only unpackable", {zeroWidth, shortNames}, 0, {},
         "LARGEST_FIRST_SUMMARY sheets=2 packed=0 committed=0 shorter=0 longer=0 "
         "lengthChangeMm=0.00"},
        {"one good among them", {zeroWidth, shortNames, good}, 3, {"sheet=3"},
         "LARGEST_FIRST_SUMMARY sheets=3 packed=1 committed=1 shorter=0 longer=0 "
         "lengthChangeMm=0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pass pass;
        pass.engine.answer = [](const EngineRequest &r) {
            return placedAt(r.pool, cornersOf(frameWithTwoSeated(10)));
        };
        QList<SheetNestResult> sheets = c.sheets;
        MessageCapture capture;
        pass.run(sheets);
        const Lines lines = linesOf(capture);
        EXPECT_EQ(lines.summary, c.summary);
        ASSERT_EQ(lines.sheets.size(), c.sheetNumbers.size());
        for (qsizetype i = 0; i < lines.sheets.size(); ++i)
            EXPECT_TRUE(lines.sheets[i].contains(c.sheetNumbers[i] + " ")) << qPrintable(lines.sheets[i]);
        EXPECT_EQ(pass.engine.requests().size(), c.requests);
        expectSameSheets(sheets.mid(0, 2), c.sheets.mid(0, 2));
    }
}

// Each trial asks for the sheet's copies, largest net area first, in the given order on the
// plain semi-discrete placer with the smallest-extent choice; the 2 mm raster trial runs only
// when the spacing is above 2 mm.
TEST(LargestFirst, trialsAskTheEngineForTheLargestFirstOrder)
{
    // The 240 mm plate has more net area than the 300 mm frame with its 200 mm hole.
    const QList<Copy> copies{
        {7, QPointF(10, 10), 300, 300, {QRectF(50, 50, 200, 200)}, QStringLiteral("Frame")},
        {8, QPointF(320, 10), 20, 20, {}, QStringLiteral("Small")},
        {9, QPointF(350, 10), 240, 240, {}, QStringLiteral("Plate")}};
    struct Case {
        double spacing;
        QString trials; // the trial texts of the sheet line
        QList<QPair<double, double>> rasterAndSpacing;
    };
    const Case cases[] = {
        {2.0, "trials=[590.00 skipped 590.00]", {{0.0, 2.0}, {2.0, 3.0}}},
        {2.5, "trials=[590.00 590.00 590.00]", {{0.0, 2.5}, {2.0, 2.5}, {2.0, 3.5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spacing);
        Pass pass(c.spacing);
        pass.engine.answer = [&](const EngineRequest &r) {
            return placedAt(r.pool, cornersOf(copies));
        };
        QList<SheetNestResult> sheets{sheetOf("A", 1000, 1000, copies)};
        MessageCapture capture;
        pass.run(sheets);
        const Lines lines = linesOf(capture);
        ASSERT_EQ(lines.sheets.size(), 1);
        EXPECT_TRUE(lines.sheets[0].contains(c.trials)) << qPrintable(lines.sheets[0]);

        QList<EngineRequest> requests = pass.engine.requests();
        std::sort(requests.begin(), requests.end(), [](const auto &a, const auto &b) {
            return std::pair(a.settings.rasterResolution, a.spacing)
                < std::pair(b.settings.rasterResolution, b.spacing);
        });
        ASSERT_EQ(requests.size(), c.rasterAndSpacing.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const EngineRequest &r = requests[i];
            EXPECT_EQ(r.settings.rasterResolution, c.rasterAndSpacing[i].first);
            EXPECT_DOUBLE_EQ(r.spacing, c.rasterAndSpacing[i].second);
            EXPECT_EQ(r.entry, EngineEntry::RunGA);
            EXPECT_EQ(r.container.boundingRect(), QRectF(0, 0, 1000, 1000));
            EXPECT_EQ(r.pool.ids, (QList<int>{9, 7, 7, 8}));
            EXPECT_EQ(r.externalCancel, &pass.worker.stopRequested);
            const AttemptSettings &s = r.settings;
            EXPECT_FALSE(s.optimise);
            EXPECT_EQ(s.placementMode, 1);
            EXPECT_EQ(s.orderMode, 4);
            EXPECT_EQ(s.placementBias, 0);
            EXPECT_FALSE(s.interlock);
            EXPECT_FALSE(s.prePairing);
            EXPECT_TRUE(s.skipInterlock);
            EXPECT_TRUE(s.minimiseUsedLength);
        }
    }
}

TEST(LargestFirst, identicalSheetsArePackedOnceAndKeepTheirOwnIds)
{
    EXPECT_EQ(largestFirstSignatureHeader(3000, 1500, 12), QByteArray("3000x1500#12"));

    // The same parts in the same order under other copy ids; the trials move the frame left.
    const QList<Copy> first = frameWithTwoSeated(30);
    QList<Copy> second = first;
    for (Copy &c : second)
        c.id += 10;
    QList<SheetNestResult> sheets{sheetOf("A", 1000, 1000, first),
                                  sheetOf("B", 1000, 1000, second)};
    Pass pass;
    pass.engine.answer = [](const EngineRequest &r) {
        return placedAt(r.pool, cornersOf(frameWithTwoSeated(10)));
    };
    MessageCapture capture;
    pass.run(sheets);

    EXPECT_EQ(pass.engine.requests().size(), 3);
    const Lines lines = linesOf(capture);
    EXPECT_EQ(lines.summary, "LARGEST_FIRST_SUMMARY sheets=2 packed=1 committed=2 shorter=2 "
                             "longer=0 lengthChangeMm=-40.00");
    ASSERT_EQ(lines.sheets.size(), 2);
    EXPECT_EQ(lines.sheets[1], "LARGEST_FIRST sheet=2 parts=3 before=330.00 "
                               "trials=[310.00 310.00 310.00] seatedBefore=101.00 order=area "
                               "committed=1");
    EXPECT_EQ(sortedGroupIds(sheets[0]), (QList<int>{0, 1, 2}));
    EXPECT_EQ(sortedGroupIds(sheets[1]), (QList<int>{10, 11, 12}));
    for (const PlacedGroup &g : sheets[1].groups) {
        if (g.sourceItemId == 10) {
            EXPECT_EQ(g.contour.boundingRect().topLeft(), QPointF(10, 10));
        }
    }
    expectSoundLayout({sheets[0]}, 3, kGap);
    EXPECT_EQ(sheets[1].flatPolygons.size(), 4);
    EXPECT_EQ(sheets[1].placedCopies, 3);
}

// Same sheet size, same part names and point counts, but a 300 x 100 plate on one sheet and a
// 100 x 300 one on the other: the signatures differ, so each sheet is packed from its own
// outline and gets its own shape back.
TEST(LargestFirst, sheetsThatDifferOnlyInTheirOutlinesArePackedApart)
{
    QList<SheetNestResult> sheets{
        sheetOf("A", 1000, 1000, {{0, QPointF(30, 30), 300, 100, {}, QStringLiteral("Plate")}}),
        sheetOf("B", 1000, 1000, {{10, QPointF(30, 30), 100, 300, {}, QStringLiteral("Plate")}})};
    Pass pass;
    pass.engine.answer = [](const EngineRequest &r) {
        return placedAt(r.pool, Corners{{0, QPointF(10, 10)}, {10, QPointF(10, 10)}});
    };
    MessageCapture capture;
    pass.run(sheets);

    EXPECT_EQ(pass.engine.requests().size(), 6);
    EXPECT_EQ(linesOf(capture).summary, "LARGEST_FIRST_SUMMARY sheets=2 packed=2 committed=2 "
                                        "shorter=2 longer=0 lengthChangeMm=-40.00");
    const QSizeF own[] = {QSizeF(300, 100), QSizeF(100, 300)};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(sheets[i].groups.size(), 1) << i;
        EXPECT_EQ(sheets[i].groups[0].contour.boundingRect(), QRectF(QPointF(10, 10), own[i]))
            << i;
    }
}

// Which trial a sheet takes. The sheet: frameWithTwoSeated(10), ending at 310 with 101 mm²
// seated; every trial's answer is a layout of those copies, or nothing.
TEST(LargestFirst, aTrialQualifiesByLengthAndSeatedAreaAndTheShortestWins)
{
    using Layout = std::optional<QList<Copy>>;
    const Layout none;
    QList<Copy> withoutPlate = frameWithTwoSeated(10);
    withoutPlate.removeAt(1);
    struct Case {
        const char *name;
        Layout trials[3];
        QString line;    // the sheet line from "trials="
        QString summary; // the summary from "committed="
    };
    const Case cases[] = {
        {"6.0 mm longer qualifies", {frameWithTwoSeated(16), none, none},
         "trials=[316.00 invalid invalid] seatedBefore=101.00 order=area committed=1",
         "committed=1 shorter=0 longer=1 lengthChangeMm=6.00"},
        {"6.01 mm longer does not", {frameWithTwoSeated(16.01), none, none},
         "trials=[316.01 invalid invalid] seatedBefore=101.00 order=none committed=0",
         "committed=0 shorter=0 longer=0 lengthChangeMm=0.00"},
        {"exactly 1 mm² less seated qualifies", {frameWithTwoSeated(10, true, false), none, none},
         "trials=[310.00 invalid invalid] seatedBefore=101.00 order=area committed=1",
         "committed=1 shorter=0 longer=0 lengthChangeMm=0.00"},
        {"more than 1 mm² less seated does not", {frameWithTwoSeated(10, false, true), none, none},
         "trials=[310.00 invalid invalid] seatedBefore=101.00 order=none committed=0",
         "committed=0 shorter=0 longer=0 lengthChangeMm=0.00"},
        {"equal lengths keep the lower index",
         {frameWithTwoSeated(10, true, false), frameWithTwoSeated(10), none},
         "trials=[310.00 310.00 invalid] seatedBefore=101.00 order=area committed=1",
         "committed=1 shorter=0 longer=0 lengthChangeMm=0.00"},
        {"the shortest wins", {frameWithTwoSeated(10), frameWithTwoSeated(2.5), frameWithTwoSeated(5)},
         "trials=[310.00 302.50 305.00] seatedBefore=101.00 order=area/2mm committed=1",
         "committed=1 shorter=1 longer=0 lengthChangeMm=-7.50"},
        {"within 0.01 mm is neither shorter nor longer", {frameWithTwoSeated(10.008), none, none},
         "trials=[310.01 invalid invalid] seatedBefore=101.00 order=area committed=1",
         "committed=1 shorter=0 longer=0 lengthChangeMm=0.01"},
        {"an unplaced part is invalid", {withoutPlate, frameWithTwoSeated(10), none},
         "trials=[invalid 310.00 invalid] seatedBefore=101.00 order=area/2mm committed=1",
         "committed=1 shorter=0 longer=0 lengthChangeMm=0.00"},
        {"nearer the edge than half the spacing less 0.01 is invalid",
         {frameWithTwoSeated(2.48), frameWithTwoSeated(2.49), none},
         "trials=[invalid 302.49 invalid] seatedBefore=101.00 order=area/2mm committed=1",
         "committed=1 shorter=1 longer=0 lengthChangeMm=-7.51"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pass pass;
        pass.engine.answer = [&](const EngineRequest &r) {
            const Layout &layout = c.trials[trialOf(r, kGap)];
            return layout ? placedAt(r.pool, cornersOf(*layout)) : QList<Group>{};
        };
        const SheetNestResult original = sheetOf("A", 1000, 1000, frameWithTwoSeated(10));
        QList<SheetNestResult> sheets{original};
        MessageCapture capture;
        pass.run(sheets);
        const Lines lines = linesOf(capture);
        ASSERT_EQ(lines.sheets.size(), 1);
        EXPECT_EQ(lines.sheets[0].mid(lines.sheets[0].indexOf("trials=")), c.line);
        EXPECT_EQ(lines.summary.mid(lines.summary.indexOf("committed=")), c.summary);

        if (c.line.endsWith("committed=0")) {
            expectSameSheets(sheets, {original});
            continue;
        }
        // The committed layout is the chosen trial's, with drawing lists to match.
        const int chosen = c.line.contains("order=area/2mm") ? 1 : 0;
        SheetNestResult expected = original;
        expected.groups.clear();
        for (const Group &g : placedAt({original.sourcePolygons, original.sourceNames,
                                        original.sourceIds},
                                       cornersOf(*c.trials[chosen])))
            expected.groups.append({g.contour, g.holes, g.name, g.id});
        rebuildFlatLists(expected);
        expectSameSheets(sheets, {expected});
        expectSoundLayout(sheets, 3, kGap);
    }
}

// Answers that repeat, invent or negate a copy, crowd two parts or mirror one never enter the
// sheet. The sheet: an L-shaped part (id 0), a plate and a chip; every answer is the sheet moved
// 20 mm left (shorter, so it would be taken) and then spoilt.
TEST(LargestFirst, unsoundAnswersAreInvalid)
{
    // Arms of unequal length, so that its mirror image is no turn of it.
    const QPolygonF ell({QPointF(0, 0), QPointF(300, 0), QPointF(300, 100), QPointF(100, 100),
                         QPointF(100, 200), QPointF(0, 200)});
    SheetNestResult original = sheetOf("A", 1000, 1000,
                                       {{1, QPointF(400, 10), 10, 10, {}, QStringLiteral("Plate")},
                                        {2, QPointF(500, 10), 1, 1, {}, QStringLiteral("Chip")}});
    original.groups.prepend({ell.translated(30, 10), {}, QStringLiteral("Ell"), 0});
    original.sourcePolygons.prepend(ell);
    original.sourceNames.prepend(QStringLiteral("Ell"));
    original.sourceIds.prepend(0);
    rebuildFlatLists(original);

    struct Case {
        const char *name;
        std::function<void(QList<Group> &)> spoil;
    };
    const Case cases[] = {
        {"sound (control)", [](QList<Group> &) {}},
        {"a copy twice", [](QList<Group> &g) { g.append(g.last()); }},
        {"a foreign copy", [](QList<Group> &g) { g.last().id = 77; }},
        {"a negative id", [](QList<Group> &g) { g.last().id = -1; }},
        {"closer than the spacing",
         [](QList<Group> &g) { g[1].contour.translate(QPointF(312 - 380, 0)); }},
        {"a mirrored copy",
         [](QList<Group> &g) {
             const double axis = g[0].contour.boundingRect().center().x();
             for (QPointF &p : g[0].contour)
                 p.setX(2 * axis - p.x());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pass pass;
        pass.engine.answer = [&](const EngineRequest &) {
            QList<Group> groups = groupsOfSheet(original);
            for (Group &g : groups)
                g.contour.translate(QPointF(-20, 0));
            c.spoil(groups);
            return groups;
        };
        QList<SheetNestResult> sheets{original};
        MessageCapture capture;
        pass.run(sheets);
        const Lines lines = linesOf(capture);
        ASSERT_EQ(lines.sheets.size(), 1);
        if (QString(c.name).startsWith("sound")) {
            EXPECT_TRUE(lines.sheets[0].contains("trials=[481.00 481.00 481.00]"))
                << qPrintable(lines.sheets[0]);
            expectSoundLayout(sheets, 3, kGap);
            continue;
        }
        EXPECT_TRUE(lines.sheets[0].contains("trials=[invalid invalid invalid]"))
            << qPrintable(lines.sheets[0]);
        expectSameSheets(sheets, {original});
    }
}

TEST(LargestFirst, aStopDuringTheTrialsChangesNothingAndWritesNothing)
{
    Pass pass;
    pass.engine.onRun = [&] { pass.worker.requestStop(); };
    pass.engine.answer = [](const EngineRequest &r) {
        return placedAt(r.pool, cornersOf(frameWithTwoSeated(10)));
    };
    QList<SheetNestResult> sheets{sheetOf("A", 1000, 1000, frameWithTwoSeated(30)),
                                  sheetOf("B", 1000, 1000, frameWithTwoSeated(40))};
    const QList<SheetNestResult> before = sheets;
    MessageCapture capture;
    pass.run(sheets);
    EXPECT_TRUE(capture.linesStartingWith("LARGEST_FIRST").isEmpty());
    expectSameSheets(sheets, before);
}
