// Class and id rules of an SVG document's style sheet for display and visibility.
#include "svgStyleSheet.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace {

// Punctuation such as '.', ':', '>', '[' and spaces fails here, which is what makes compound,
// descendant and pseudo-class selectors drop out in simpleSelectorName.
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() >= 0x80;
}

// The class or id a simple selector names, with its kind; empty when the selector is anything
// else.
QString simpleSelectorName(QStringView selector, QChar kind)
{
    // The size test comes first so that selector[0] is valid, and it also refuses a lone "." or
    // "#".
    if (selector.size() < 2 || selector[0] != kind)
        return {};
    for (const QChar c : selector.mid(1)) {
        if (!isNameCharacter(c))
            return {};
    }
    return selector.mid(1).toString();
}

// The properties the sheet keeps: 0 for display, 1 for visibility, -1 for any other.
int propertyIndex(QStringView property)
{
    // The results double as indices into Rules::last, so the numbers must stay in step with that
    // array.
    if (property.compare(u"display", Qt::CaseInsensitive) == 0)
        return 0;
    if (property.compare(u"visibility", Qt::CaseInsensitive) == 0)
        return 1;
    return -1;
}

// The text with its /* comments */ taken out; an unclosed comment runs to the end.
QString withoutComments(QStringView css)
{
    QString out;
    out.reserve(css.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = css.indexOf(u"/*", pos);
        if (open < 0) {
            out += css.mid(pos);
            return out;
        }
        out += css.mid(pos, open - pos);
        out += u' ';
        const qsizetype close = css.indexOf(u"*/", open + 2);
        if (close < 0)
            return out;
        pos = close + 2;
    }
}

// Where the block opened at `open` closes, counting nested blocks; the end of the text when it
// does not.
qsizetype blockEnd(QStringView css, qsizetype open)
{
    // The brace at `open` itself raises the depth to 1. For "@media x{.a{}}" with open = 8, the
    // depth runs 1, 2, 1, 0 and the result is 13.
    int depth = 0;
    for (qsizetype i = open; i < css.size(); ++i) {
        if (css[i] == u'{')
            ++depth;
        else if (css[i] == u'}' && --depth == 0)
            return i;
    }
    return css.size();
}

SvgDeclaredValue declaredValue(QStringView text)
{
    QString value = text.trimmed().toString().toLower();
    SvgDeclaredValue declared;
    static const QRegularExpression important(QStringLiteral("!\\s*important\\s*$"));
    const QRegularExpressionMatch match = important.match(value);
    if (match.hasMatch()) {
        // The match ran on `value`, so its offset applies here directly: "none !important" matches
        // at 5, is cut to "none " and trimmed below to "none".
        value.truncate(match.capturedStart());
        declared.important = true;
    }
    declared.text = value.trimmed();
    // Set even when the text is empty, so callers can tell "display:" from a property that was not
    // declared.
    declared.set = true;
    return declared;
}

} // namespace

SvgDeclaredValue svgDeclaredValue(QStringView declarations, QLatin1StringView property)
{
    SvgDeclaredValue found;
    for (const QStringView declaration : declarations.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        // A colon at 0 has no property name before it, and -1 means there is no colon; both are
        // skipped.
        if (colon > 0 && declaration.left(colon).trimmed().compare(property, Qt::CaseInsensitive) == 0)
            found = declaredValue(declaration.mid(colon + 1));
    }
    return found;
}

void SvgStyleSheet::addRules(QStringView css)
{
    const QString text = withoutComments(css);
    // The views taken below point into `text`, which must outlive the loop.
    const QStringView all(text);
    qsizetype pos = 0;
    while (pos < all.size()) {
        const qsizetype open = all.indexOf(u'{', pos);
        if (open < 0)
            return;
        // A statement at-rule (@import …;) and a stray closing brace end before the selectors.
        QStringView prelude = all.mid(pos, open - pos);
        // Both searches give -1 when nothing is found, leaving the prelude whole. For "@import
        // url(a);.a" only ".a" remains.
        const qsizetype statementEnd = std::max(prelude.lastIndexOf(u';'), prelude.lastIndexOf(u'}'));
        if (statementEnd >= 0)
            prelude = prelude.mid(statementEnd + 1);
        // With an unclosed block this is all.size(), so the body runs to the end and the next pos
        // ends the loop.
        const qsizetype close = blockEnd(all, open);
        // An at-rule with a block, such as @media, is passed over whole, including the rules
        // nested in it.
        if (!prelude.trimmed().startsWith(u'@'))
            addRule(prelude, all.mid(open + 1, close - open - 1));
        pos = close + 1;
    }
}

void SvgStyleSheet::addRule(QStringView selectors, QStringView body)
{
    QList<std::pair<int, SvgDeclaredValue>> declarations;
    for (const QStringView item : body.split(u';')) {
        const qsizetype colon = item.indexOf(u':');
        if (colon <= 0)
            continue;
        const int property = propertyIndex(item.left(colon).trimmed());
        if (property >= 0)
            declarations.append({property, declaredValue(item.mid(colon + 1))});
    }
    // Leaving before the selectors are read keeps names without a kept property out of both
    // hashes, so value() can skip its lookups while they are empty.
    if (declarations.isEmpty())
        return;
    for (const QStringView selector : selectors.split(u',')) {
        const QStringView trimmed = selector.trimmed();
        QString name = simpleSelectorName(trimmed, u'.');
        QHash<QString, Rules> *target = &m_byClass;
        if (name.isEmpty()) {
            name = simpleSelectorName(trimmed, u'#');
            target = &m_byId;
        }
        // A selector that is neither a plain class nor a plain id is dropped alone; the others in
        // the list still get the declarations.
        if (name.isEmpty())
            continue;
        Rules &rules = (*target)[name];
        // Normal and important values have separate slots, so a later normal value cannot
        // overwrite an earlier important one. The counter runs on across rules, both hashes and
        // repeated addRules calls, which makes orders comparable in value().
        for (const auto &[property, value] : declarations)
            rules.last[property][value.important ? 1 : 0] = {value, ++m_order};
    }
}

SvgDeclaredValue SvgStyleSheet::value(const QXmlStreamAttributes &attributes, QLatin1StringView property) const
{
    const int index = propertyIndex(QString(property));
    if (index < 0)
        return {};
    // The winner so far and its rank: important first, then id over class, then the later rule.
    SvgDeclaredValue best;
    // Tuples compare from left to right, and any real rank beats the -1 start. An important class
    // value {1, 0, 3} beats a normal id value {0, 1, 9}.
    std::tuple<int, int, int> bestRank{-1, -1, -1};
    const auto consider = [&](const Rules &rules, int isId) {
        for (int important = 0; important < 2; ++important) {
            const Ranked &ranked = rules.last[index][important];
            if (!ranked.value.set)
                continue;
            const std::tuple<int, int, int> rank{important, isId, ranked.order};
            if (rank > bestRank) {
                best = ranked.value;
                bestRank = rank;
            }
        }
    };
    if (!m_byId.isEmpty()) {
        const QStringView id = attributes.value(QLatin1StringView("id")).trimmed();
        const auto found = id.isEmpty() ? m_byId.cend() : m_byId.constFind(id.toString());
        if (found != m_byId.cend())
            consider(*found, 1);
    }
    if (!m_byClass.isEmpty()) {
        const QStringView classes = attributes.value(QLatin1StringView("class"));
        qsizetype at = 0;
        // Each class name is looked up by itself. Their order in the attribute does not matter,
        // because the rank decides.
        while (at < classes.size()) {
            while (at < classes.size() && classes[at].isSpace())
                ++at;
            qsizetype end = at;
            while (end < classes.size() && !classes[end].isSpace())
                ++end;
            if (end > at) {
                const auto found = m_byClass.constFind(classes.mid(at, end - at).toString());
                if (found != m_byClass.cend())
                    consider(*found, 0);
            }
            at = end;
        }
    }
    // Still unset when no rule matched, so the caller can fall back to another source.
    return best;
}
