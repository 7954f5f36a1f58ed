// Text entities as glyph outlines: MTEXT codes, placement against the insertion point, fonts.
#include "dxfImport.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

// Checks how text becomes lines and outlines. text() and mtext() build single entities,
// outlineOf() runs one through a fresh DU_DXF_Reader and takes the first path of its first block,
// and the tests measure that path's bounding box. The y axis points up here, so top() of a QRectF,
// its smallest y, is the lower edge of the text and bottom() the upper one. Code parsing and font
// choice are tested directly through their functions.
DRW_Text text(const char *content, double x, double y, double height, const char *style = "STANDARD")
{
    DRW_Text t;
    t.text = content;
    t.basePoint = DRW_Coord(x, y);
    t.height = height;
    t.style = style;
    return t;
}

// The default attachment 1 is top left, so the text hangs below and to the right of the point.
DRW_MText mtext(const char *content, double x, double y, double height, int attachment = 1)
{
    DRW_MText t;
    t.text = content;
    t.basePoint = DRW_Coord(x, y);
    t.height = height;
    t.attachment = attachment;
    return t;
}

// The one outline a single text entity gives in a fresh model space.
QPainterPath outlineOf(const DRW_Text &t, bool isMText)
{
    DU_DXF_Reader r;
    // isMText must match the real type of t, because the static_cast is not checked at run time.
    if (isMText)
        r.addMText(static_cast<const DRW_MText &>(t));
    else
        r.addText(t);
    // Nothing drawn gives an empty path, whose bounding box is empty too.
    if (r.blocks.isEmpty() || r.blocks[0]->paths.isEmpty())
        return {};
    return r.blocks[0]->paths[0];
}

} // namespace

TEST(DxfText, mtextFormattingCodesBecomeTheLinesDrawn)
{
    // The cases include a stacked fraction that becomes "1/2", an empty paragraph that keeps its
    // line, and a run of spaces and a tab that shrink to single spaces.
    struct Case {
        const char *raw;
        QStringList lines;
    } cases[] = {
        {R"({\fArial|b1|i0|c0|p34;Part 7}\PQty 2)", {"Part 7", "Qty 2"}},
        {"%%c25", {QString::fromUtf8("\u230025")}},
        {"30%%d", {QString::fromUtf8("30\u00B0")}},
        {R"(\S1^2;)", {"1/2"}},
        {R"(A\PB\P\PC)", {"A", "B", "C"}},
        {R"(\H2.5x;\C1;Red  and	tab)", {"Red and tab"}},
        {R"(\pi2.5;Indented)", {"Indented"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mtextLines(QString::fromUtf8(c.raw)), c.lines) << c.raw;
}

TEST(DxfText, paragraphIndentsComeFromTheRawParagraphs)
{
    // A paragraph without a code has indent 0, and the tab setting after the comma in the third is
    // not taken for part of the number.
    EXPECT_EQ(mtextParagraphIndents(QStringLiteral(R"(First\P\pi2.5;Second\P\pi-1.5,t4.0;Third)"), 3),
              (QList<double>{0.0, 2.5, -1.5}));
    // The second argument limits the result: two paragraphs, but one indent.
    EXPECT_EQ(mtextParagraphIndents(QStringLiteral(R"(\pi3.0;One\PTwo)"), 1), (QList<double>{3.0}));
}

// Regression: TEXT outlines hung below the insertion point instead of standing on it.
TEST(DxfText, textStandsOnItsBaselineAtTheInsertionPoint)
{
    const QRectF box = outlineOf(text("HEX", 10, 20, 5), false).boundingRect();
    ASSERT_FALSE(box.isEmpty());
    // Capitals without descenders: the lowest point is the baseline, the glyphs rise above it.
    EXPECT_NEAR(box.top(), 20, 0.05 * 5);
    // With height 5 the upper edge must lie above 22.5, which text hanging below the insertion
    // point could not reach.
    EXPECT_GT(box.bottom(), 20 + 0.5 * 5);
    EXPECT_NEAR(box.left(), 10, 0.2 * 5);
}

TEST(DxfText, textScalesWithItsHeight)
{
    const QRectF small = outlineOf(text("HEX", 0, 0, 5), false).boundingRect();
    const QRectF large = outlineOf(text("HEX", 0, 0, 10), false).boundingRect();
    // A ratio cancels the font's own proportions, so the check holds for whichever font is
    // installed.
    EXPECT_NEAR(large.height() / small.height(), 2.0, 1e-6);
    EXPECT_NEAR(large.width() / small.width(), 2.0, 1e-6);
}

TEST(DxfText, mtextLinesRunDownFromTheInsertionY)
{
    const QRectF one = outlineOf(mtext("HEX", 0, 50, 4), true).boundingRect();
    const QRectF two = outlineOf(mtext(R"(HEX\PHEX)", 0, 50, 4), true).boundingRect();
    EXPECT_NEAR(one.bottom(), 50, 1e-6);
    // A second line must leave the upper edge at the insertion y and only extend the text
    // downwards.
    EXPECT_NEAR(two.bottom(), 50, 1e-6);
    EXPECT_GT(two.height(), 1.8 * one.height());
}

TEST(DxfText, mtextAttachmentMovesTheLinesAgainstTheInsertionX)
{
    // Attachments 1, 2 and 3 are top left, top centre and top right. The wider first line sets the
    // box, so the insertion x is compared with its left edge, centre or right edge.
    const QRectF left = outlineOf(mtext("WIDE\\PW", 100, 0, 4, 1), true).boundingRect();
    const QRectF centre = outlineOf(mtext("WIDE\\PW", 100, 0, 4, 2), true).boundingRect();
    const QRectF right = outlineOf(mtext("WIDE\\PW", 100, 0, 4, 3), true).boundingRect();
    EXPECT_NEAR(left.left(), 100, 0.2 * 4);
    EXPECT_NEAR(right.right(), 100, 0.2 * 4);
    EXPECT_NEAR(centre.center().x(), 100, 0.2 * 4);
}

TEST(DxfText, paragraphIndentShiftsItsLine)
{
    const QPainterPath plain = outlineOf(mtext(R"(H\PH)", 0, 0, 4), true);
    const QPainterPath indented = outlineOf(mtext(R"(H\P\pi2.5;H)", 0, 0, 4), true);
    // The lower glyph of each: the subpath with the smallest y.
    auto lowerLeft = [](const QPainterPath &p) {
        // Starts above any y in these small drawings, so the first subpath always replaces it.
        double lowest = 1e9, x = 0;
        for (const QPolygonF &poly : p.toSubpathPolygons()) {
            const QRectF b = poly.boundingRect();
            if (b.top() < lowest) {
                lowest = b.top();
                x = b.left();
            }
        }
        return x;
    };
    // Both lower lines are the same letter, so its side bearing cancels out and only the indent
    // remains.
    EXPECT_NEAR(lowerLeft(indented) - lowerLeft(plain), 2.5, 1e-6);
}

TEST(DxfText, emptyTextMarksItsBlockButEmptyMtextDoesNot)
{
    DU_DXF_Reader r;
    r.addText(text("", 0, 0, 5));
    ASSERT_EQ(r.blocks.size(), 1);
    // The flag is set even though there is nothing to draw, so hasText does not imply that paths
    // has entries.
    EXPECT_TRUE(r.blocks[0]->hasText);
    DU_DXF_Reader m;
    m.addMText(mtext("", 0, 0, 5));
    ASSERT_EQ(m.blocks.size(), 1);
    EXPECT_FALSE(m.blocks[0]->hasText);
    EXPECT_TRUE(m.blocks[0]->paths.isEmpty());
}

TEST(DxfText, plainStylesShareOneInstalledFamily)
{
    const QString plain = dxfTextFontFamily(QStringLiteral("STANDARD"));
    EXPECT_EQ(dxfTextFontFamily(QString()), plain);
    EXPECT_EQ(dxfTextFontFamily(QStringLiteral("Roman")), plain);
    // Whether a family is installed depends on the machine, so these checks run only where this
    // font is present.
    if (QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP"))) {
        EXPECT_TRUE(QFontDatabase::hasFamily(plain));
        EXPECT_TRUE(QFontDatabase::hasFamily(dxfTextFontFamily(QStringLiteral("NoSuchStyleFont"))));
    }
}
