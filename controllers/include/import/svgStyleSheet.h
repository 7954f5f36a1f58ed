// The part of an SVG document's own style sheet that decides what is drawn: display and
// visibility set through class and id selectors.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

// One property's value from a declaration: lower-cased and trimmed, "!important" taken off and
// noted.
struct SvgDeclaredValue {
    QString text;
    bool important = false;
    bool set = false;
};

// The last declaration of `property` in a declaration list ("a: b; c: d !important"), as an
// element's style attribute holds. Thread-safe.
SvgDeclaredValue svgDeclaredValue(QStringView declarations, QLatin1StringView property);

// The rules of a document's style elements whose selector is one class (".guide") or one id
// ("#frame"), alone or in a list of selectors; only their display and visibility declarations
// are kept. Rules with any other selector (a type, descendant, child, attribute, pseudo-class or
// compound selector such as path.guide), at-rules such as @media, and all other properties are
// not read. Plain value type; reading is thread-safe once built.
class SvgStyleSheet
{
public:
    // Adds the rules of one style element's text (comments and at-rules allowed), after those
    // added before.
    void addRules(QStringView css);

    bool isEmpty() const { return m_byClass.isEmpty() && m_byId.isEmpty(); }

    // What the sheet sets `property` to on an element with these attributes (its id and the
    // classes of its class attribute): an !important declaration before any other, then an id
    // rule before a class rule, then the later rule. Not set when no rule applies.
    SvgDeclaredValue value(const QXmlStreamAttributes &attributes, QLatin1StringView property) const;

private:
    // A declaration and where it stands among the sheet's declarations.
    struct Ranked {
        SvgDeclaredValue value;
        int order = 0;
    };
    // What the rules of one class or id set: per property (display, visibility), the last
    // declaration and the last !important one, which win over all others of that selector.
    struct Rules {
        Ranked last[2][2];
    };
    void addRule(QStringView selectors, QStringView body);

    QHash<QString, Rules> m_byClass;
    QHash<QString, Rules> m_byId;
    int m_order = 0;
};
