// TEXT and MTEXT entities of the DXF receiver as glyph outlines of a system font.
#include "dxfImport.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <cmath>

namespace {

// Glyphs are drawn at this point size and scaled to the text height afterwards: outlines of a
// tiny or huge font size come out hinted or clamped by the font engine, a scaled outline does not.
constexpr double kReferencePointSize = 100.0;
// Heights outside (0, DxfValueLimits::kMaxTextHeight], in drawing units, draw nothing. The
// reader refuses a file's height past that limit; the receiver, also fed directly, checks again.
bool usableHeight(double height)
{
    return std::isfinite(height) && height > 0.0 && height <= DxfValueLimits::kMaxTextHeight;
}

QFont referenceFont(const QString &family)
{
    QFont font(family);
    font.setPointSizeF(kReferencePointSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct MTextRule {
    QRegularExpression pattern;
    QString replacement;
};

// The formatting codes of MTEXT in the order they are taken out; a later rule sees what the
// earlier ones left. Literal replacements are written as escaped patterns.
const QList<MTextRule> &mtextRules()
{
    static const QList<MTextRule> rules = [] {
        auto rx = [](const char *pattern, const QString &after = QString()) {
            return MTextRule{QRegularExpression(QString::fromUtf8(pattern)), after};
        };
        auto literal = [](const QString &text, const QString &after) {
            return MTextRule{QRegularExpression(QRegularExpression::escape(text)), after};
        };
        const QString one = QStringLiteral("\\1");
        const QString fraction = QStringLiteral("\\1/\\2");
        const QString degree = QString(QChar(0x00B0));
        return QList<MTextRule>{
            rx(R"(\{\\f[^;]+;([^}]+)\})", one),
            // Paragraph codes: indents, tabs, alignment and spacing, options joined by commas.
            rx(R"(\\px?[^;\\]*;)"),
            rx(R"(t\d+\.\d+;)"),
            rx(R"(\\L)"),
            rx(R"(\\A\d+;)"),
            rx(R"(\\pxsm[^;]+;)"),
            rx(R"(\\psm[^;]+;)"),
            rx(R"(\{([^}]*)\})", one),
            rx(R"(\\Fromant\|c\d+;)"),
            rx(R"(\\O([^;]+);)", one),
            literal(QStringLiteral("^I^I"), QStringLiteral("\n         ")),
            literal(QStringLiteral("^I"), QStringLiteral("  ")),
            literal(QStringLiteral("\\P"), QStringLiteral("\n")),
            rx(R"(\\C\d+;)"),
            rx(R"(\\c\d+;)"),
            rx(R"(\\H\d+(\.\d+)?x;)"),
            rx(R"(\\W\d+(\.\d+)?;)"),
            rx(R"(\\K)"),
            rx(R"(\\S([^\\^]+)\^([^;]+);)", fraction),
            rx(R"(\\U\+00B0)", degree),
            literal(QStringLiteral("%%d"), degree),
            literal(QStringLiteral("%%p"), QString(QChar(0x00B1))),
            literal(QStringLiteral("%%c"), QString(QChar(0x2300))),
            rx(R"(\\H\d+(\.\d+)?x;)"),
            rx(R"(\\W\d+(\.\d+)?;)"),
            rx(R"(\\Q\d+;)"),
            rx(R"(\\T\d+(\.\d+)?;)"),
            rx(R"(\\S([^\\^#]+)[\^#]([^;]+);)", fraction),
            rx(R"(\\BG?\d*;)"),
            rx(R"(\\AcField[^;]*;)"),
            rx(R"(\\[LOK])"),
            rx(R"(\\[lok])"),
            rx("[\t ]+", QStringLiteral(" ")),
            rx("\n{2,}", QStringLiteral("\n")),
        };
    }();
    return rules;
}

// The x where every line starts: the attachment column decides whether the widest line starts,
// centres or ends at the insertion point.
double mtextStartX(double insertionX, int attachment, double widestLine)
{
    switch (attachment) {
    case 2: case 5: case 8:
        return insertionX - widestLine / 2;
    case 3: case 6: case 9:
        return insertionX - widestLine;
    default:
        return insertionX;
    }
}

} // namespace

QStringList mtextLines(const QString &text)
{
    QString cleaned = text;
    for (const MTextRule &rule : mtextRules())
        cleaned.replace(rule.pattern, rule.replacement);
    return cleaned.trimmed().split(QLatin1Char('\n'));
}

QList<double> mtextParagraphIndents(const QString &text, qsizetype lineCount)
{
    // A paragraph code lists its options by letter: i the first line's indent, l the left
    // indent of every line (the first line starts at their sum), t the tab stops.
    static const QRegularExpression paragraphCode(QStringLiteral(R"(\\px?([^;\\]*);)"));
    const QStringList paragraphs = text.split(QStringLiteral("\\P"));
    QList<double> indents;
    const qsizetype n = std::min(paragraphs.size(), lineCount);
    for (qsizetype i = 0; i < n; ++i) {
        const QRegularExpressionMatch match = paragraphCode.match(paragraphs[i]);
        double indent = 0.0;
        for (const QString &option : match.captured(1).split(u',')) {
            if (!option.startsWith(u'i') && !option.startsWith(u'l'))
                continue;
            bool ok = false;
            const double value = QStringView(option).mid(1).toDouble(&ok);
            if (ok && std::isfinite(value))
                indent += value;
        }
        indents.append(indent);
    }
    return indents;
}

QString dxfTextFontFamily(const QString &style)
{
    const bool plain = style.isEmpty() || style == QLatin1String("STANDARD") || style == QLatin1String("Roman");
    const QString family = plain ? QStringLiteral("Arial") : style;
    if (QFontDatabase::hasFamily(family))
        return family;
    const QString fallback = QStringLiteral("Noto Sans CJK JP");
    return QFontDatabase::hasFamily(fallback) ? fallback : family;
}

void DU_DXF_Reader::addText(const DRW_Text &text)
{
    if (!inBlock)
        ensureModelSpace();
    QPainterPath outline;
    const QString letters = QString::fromStdString(text.text);
    if (!spendGlyphs(letters, "TEXT"))
        return;
    if (usableHeight(text.height)) {
        const QFont font = referenceFont(dxfTextFontFamily(QString::fromStdString(text.style)));
        QPainterPath glyphs;
        glyphs.addText(QPointF(0, 0), font, letters);
        // Baseline on the insertion point, glyphs upright in a y-up drawing.
        const double scale = text.height / kReferencePointSize;
        QTransform t;
        t.translate(text.basePoint.x, text.basePoint.y);
        t.scale(scale, -scale);
        outline = t.map(glyphs);
    }
    addToCurrentBlock(outline);
    noteText(outline);
}

void DU_DXF_Reader::addMText(const DRW_MText &text)
{
    if (!inBlock)
        ensureModelSpace();
    const QString raw = QString::fromStdString(text.text);
    if (raw.isEmpty())
        return;
    // Only what is drawn counts against the letters a drawing may hold, not its formatting codes.
    const QStringList lines = mtextLines(raw);
    if (!spendGlyphs(lines.join(QString()), "MTEXT"))
        return;
    QPainterPath outline;
    if (usableHeight(text.height)) {
        const QList<double> indents = mtextParagraphIndents(raw, lines.size());
        const QFont font = referenceFont(QStringLiteral("Arial"));
        const QFontMetricsF metrics(font);
        double widest = 0.0;
        for (const QString &line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // Laid out at the reference size with the origin at the insertion point, y down.
        const double scale = text.height / kReferencePointSize;
        const double spacing = std::isfinite(text.interlin) ? text.interlin : 1.0;
        const double x0 = mtextStartX(0.0, text.attachment, widest);
        QPainterPath glyphs;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const double indent = i < indents.size() ? indents[i] / scale : 0.0;
            glyphs.addText(QPointF(x0 + indent, i * metrics.height() * spacing), font, lines[i]);
        }
        // Upright in a y-up drawing, the top edge of the block of lines at the insertion y.
        const double top = glyphs.boundingRect().top();
        QTransform t;
        t.translate(text.basePoint.x, text.basePoint.y);
        t.scale(scale, -scale);
        t.translate(0, -top);
        outline = t.map(glyphs);
    }
    addToCurrentBlock(outline);
    noteText(outline);
}
