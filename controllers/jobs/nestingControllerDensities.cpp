// Material densities (built-in keyword table and user overrides) and the weights of a result
// sheet, with the reusable-remnant rule.
#include "nestingController.h"

#include "nestingIdentity.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Overrides are stored and looked up under this key, so " Mild Steel " and "mild steel" share one
// entry. Only the ends are trimmed: two names that differ in their inner spaces keep separate
// overrides.
QString materialKey(const QString &material)
{
    return material.trimmed().toLower();
}

// Tests on a lower-case material name: a text anywhere in the name, a text in the name with
// every separator removed, and a whole token (or a token that continues with a digit, so
// "ss304" counts as "ss" while "s355j2" does not count as "s355").
class MaterialName
{
public:
    // The text must already be lower case. The pattern takes whatever is not a-z or 0-9 as a
    // separator, so a capital letter would split the name and be lost.
    explicit MaterialName(const QString &text)
        : m_text(text)
    {
        static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
        m_tokens = text.split(separators, Qt::SkipEmptyParts);
        // "ss-316 l" gives the tokens "ss", "316" and "l", and the compact form "ss316l".
        m_compact = m_tokens.join(QString());
    }

    bool has(const char *text) const { return m_text.contains(QLatin1String(text)); }
    bool compactHas(const char *text) const { return m_compact.contains(QLatin1String(text)); }
    bool token(const char *text) const
    {
        const QLatin1String t(text);
        return std::any_of(m_tokens.cbegin(), m_tokens.cend(), [t](const QString &token) {
            return token == t
                || (token.size() > t.size() && token.startsWith(t) && token.at(t.size()).isDigit());
        });
    }

private:
    QString m_text;
    QStringList m_tokens;
    QString m_compact;
};

// Density in g/cm³ by the first keyword that matches, or 0.0 for an empty or unrecognised name,
// which callers read as unknown.
double builtInDensity(const QString &material)
{
    const QString text = materialKey(material);
    if (text.isEmpty())
        return 0.0;
    const MaterialName name(text);
    // The order matters: grade numbers decide before family words.
    if (name.compactHas("316"))
        return 7.98;
    // Tested ahead of the stainless words, so "stainless 430" gets 7.7 and not the general 7.93.
    if (name.compactHas("430"))
        return 7.7;
    if (name.has("stainless") || name.has("inox") || name.token("ss"))
        return 7.93;
    if (name.compactHas("304") || name.compactHas("202"))
        return 7.93;
    if (name.has("titanium") || name.token("ti"))
        return 4.51;
    if (name.has("copper") || name.token("cu"))
        return 8.96;
    if (name.has("brass"))
        return 8.5;
    if (name.has("bronze"))
        return 8.8;
    if (name.has("alumin") || name.token("al"))
        return name.compactHas("5052") ? 2.68 : 2.7;
    if (name.has("acrylic") || name.has("pmma") || name.has("perspex"))
        return 1.19;
    if (name.has("polycarbonate"))
        return 1.2;
    if (name.has("mdf"))
        return 0.75;
    if (name.has("galv") || name.token("gi") || name.token("gp") || name.has("zinc"))
        return 7.85;
    // The broad words come last: "stainless steel" contains "steel" too, but has already returned
    // 7.93 above. Short codes such as "ms" are matched as tokens, because as plain substrings they
    // would turn up inside unrelated names.
    if (name.has("steel") || name.has("mild") || name.has("iron") || name.has("crca")
        || name.token("ms") || name.token("cr") || name.token("hr") || name.token("s235")
        || name.token("s355")) {
        return 7.85;
    }
    return 0.0;
}

} // namespace

double NestingController::defaultMaterialDensity(const QString &material)
{
    return builtInDensity(material);
}

double NestingController::materialDensity(const QString &material)
{
    return densityOf(material);
}

double NestingController::densityOf(const QString &material) const
{
    // A material without an override reads as 0.0 here and so falls through to the keyword table.
    const double stored = m_materialDensityOverrides.value(materialKey(material), 0.0);
    return stored > 0.0 ? stored : builtInDensity(material);
}

void NestingController::setMaterialDensity(const QString &material, double gPerCm3)
{
    const QString key = materialKey(material);
    if (key.isEmpty())
        return;
    const double old = m_materialDensityOverrides.value(key, 0.0);
    const double value = JobRecords::positiveOrZero(gPerCm3);
    // The comparison is relative, and two zeros or a zero and a tiny value compare badly that way;
    // adding 1 to both sides avoids it. For 7.85 the tolerance is then about 9e-12, and setting
    // the same value again emits nothing.
    const double a = old + 1.0;
    const double b = value + 1.0;
    if (std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b)))
        return;
    // A value of zero is not stored but removes the override, which brings the built-in density
    // back.
    if (value > 0.0)
        m_materialDensityOverrides.insert(key, value);
    else
        m_materialDensityOverrides.remove(key);
    emit materialDensitiesChanged();
    markResultChanged();
}

SheetWeights NestingController::sheetWeights(const SheetNestResult &sheet) const
{
    SheetWeights weights;
    weights.density = densityOf(sheet.material);
    // Written as negated comparisons so that NaN is caught as well. The early return hands back
    // the density alone, without setting known.
    if (!(weights.density > 0.0) || !(sheet.thickness > 0.0) || !(sheet.width > 0.0)
        || !(sheet.height > 0.0)) {
        return weights;
    }
    double partArea = 0.0;
    for (const PlacedGroup &group : sheet.groups) {
        double net = polygonArea(group.contour);
        for (const QPolygonF &hole : group.holes) {
            if (!hole.isEmpty())
                net -= polygonArea(hole);
        }
        // Holes larger than their contour never take area away from the other parts.
        if (net > 0.0)
            partArea += net;
    }
    double usedLength = sheetRightExtent(sheet);
    if (!sheet.groups.isEmpty())
        usedLength = std::min(usedLength, sheet.width);

    // g/cm³ times mm needs the divisor 1,000,000: 1000 mm³ to the cm³ and 1000 g to the kg. Steel
    // of 7.85 at 2 mm gives 0.0000157 kg/mm², so a 2500 x 1250 sheet weighs 49.0625 kg.
    const double kgPerMm2 = weights.density * sheet.thickness / 1000000.0;
    weights.sheetWeight = sheet.width * sheet.height * kgPerMm2;
    // Capped at the sheet's weight, so parts and scrap still add up to the sheet. Scrap is
    // everything that is not part, a kept remnant included.
    weights.partWeight = std::min(weights.sheetWeight, partArea * kgPerMm2);
    weights.scrapWeight = std::max(weights.sheetWeight - weights.partWeight, 0.0);
    const double leftover = sheet.width - usedLength;
    // The remnant is the full-height strip to the right of the last part. The test above zero
    // matters when the minimum is 0, where a sheet used to its end would otherwise count as having
    // one. On the sheet above, used to 1700 with a minimum of 500, the 800 left weigh 15.7 kg and
    // 33.3625 kg are charged.
    if (leftover > 0.0 && leftover >= m_minReusableRemnant) {
        weights.remnantWeight = leftover * sheet.height * kgPerMm2;
        weights.remnantKept = true;
        weights.chargedWeight = weights.sheetWeight - weights.remnantWeight;
    } else {
        weights.chargedWeight = weights.sheetWeight;
    }
    weights.known = true;
    return weights;
}
