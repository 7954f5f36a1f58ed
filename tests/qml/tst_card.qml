import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// Card: elevation by level and hover, the shadow built at run time from the first effects
// module that loads, the flat fallback with its one warning, and the caller's shape reaching the
// silhouette.
TestCase {
    id: testCase
    name: "Card"
    width: 600
    height: 400
    when: windowShown
    visible: true

    Component {
        id: cardComponent
        Card {
            x: 40
            y: 40
            width: 200
            height: 120
        }
    }

    Component {
        id: pageComponent
        Column {
            property alias first: first
            spacing: 10
            Card { id: first; width: 100; height: 40 }
            Card { width: 100; height: 40; level: 2 }
            Card { width: 100; height: 40; level: 0 }
        }
    }

    readonly property var failingTexts: [
        { name: "CardShadowQt6", text: "import QtQuick\nimport Missing.Effects.Module\nItem {}\n" },
        { name: "CardShadowQt5", text: "import QtQuick 2.15\nimport QtGraphicalEffects 1.15\nItem {}\n" }
    ]

    function cleanup() {
        Theme.darkMode = false
    }

    function shadowOf(card) {
        const host = findChild(card, "shadowHost")
        verify(host)
        return host.children.length > 0 ? host.children[0] : null
    }

    function test_effectiveLevel_data() {
        return [
            { tag: "0 at rest", level: 0, hovered: false, effective: 0, shadow: false },
            { tag: "0 hovered", level: 0, hovered: true, effective: 1, shadow: true },
            { tag: "1 at rest", level: 1, hovered: false, effective: 1, shadow: true },
            { tag: "1 hovered", level: 1, hovered: true, effective: 2, shadow: true },
            { tag: "2 at rest", level: 2, hovered: false, effective: 2, shadow: true },
            { tag: "2 hovered", level: 2, hovered: true, effective: 2, shadow: true },
            { tag: "5 counts as 2", level: 5, hovered: false, effective: 2, shadow: true },
            { tag: "-1 hovered", level: -1, hovered: true, effective: 0, shadow: false },
        ]
    }

    function test_effectiveLevel(data) {
        const card = createTemporaryObject(cardComponent, testCase,
                                           { level: data.level, hovered: data.hovered })
        compare(card.effectiveLevel, data.effective)
        compare(findChild(card, "shadowHost").visible, data.shadow)
        const medium = data.effective > 1
        compare(card._shadowRadius, medium ? 20 : 10)
        compare(card._shadowVerticalOffset, medium ? 5 : 2)
        verify(Qt.colorEqual(card._shadowColor,
                             Theme.alpha(Theme.shadowColor, medium ? Theme.shadowOpacityMd
                                                                   : Theme.shadowOpacitySm)))
        const body = findChild(card, "body")
        tryVerify(() => Qt.colorEqual(body.border.color,
                                      data.hovered ? Theme.borderStrong : Theme.border))
    }

    // On this Qt the compatibility module's drop shadow is the one that loads, quietly.
    function test_dropShadowIsBuiltWithoutWarnings() {
        failOnWarning(/.*/)
        const card = createTemporaryObject(cardComponent, testCase)
        const shadow = shadowOf(card)
        verify(shadow, "a shadow effect exists")
        // A drop shadow, not the Qt 6 effect (which this Qt lacks).
        verify("samples" in shadow && "transparentBorder" in shadow, String(shadow))
        compare(shadow.radius, 10)
        compare(shadow.samples, 21)
        compare(shadow.verticalOffset, 2)
        compare(shadow.horizontalOffset, 0)
        compare(shadow.cached, true)
        compare(shadow.source, findChild(card, "shadowShape"))
        verify(Qt.colorEqual(shadow.color, card._shadowColor))

        // The bindings stay live: hover lifts it to the medium set, without a new object.
        card.hovered = true
        compare(shadowOf(card), shadow)
        compare(shadow.radius, 20)
        compare(shadow.samples, 33)
        compare(shadow.verticalOffset, 5)
        Theme.darkMode = true
        verify(Qt.colorEqual(Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, 1), "#0A0F1A"))
        fuzzyCompare(shadow.color.a, 0.52, 0.01)
    }

    function test_withoutEffectModulesEachCardWarnsOnceAndRendersFlat() {
        const warning = "Card: no shadow effect module available; card renders flat."
        ignoreWarning(warning)
        ignoreWarning(warning)
        const first = createTemporaryObject(cardComponent, testCase, { _shadowTexts: failingTexts })
        const second = createTemporaryObject(cardComponent, testCase,
                                             { _shadowTexts: failingTexts, y: 200 })
        verify(first && second, "the cards load")
        compare(shadowOf(first), null)
        compare(shadowOf(second), null)
        compare(findChild(first, "body").visible, true)
        // Nothing more is written later, for instance on hover.
        failOnWarning(/.*/)
        first.hovered = true
        wait(50)
    }

    function test_pageOfCardsLoads() {
        failOnWarning(/.*/)
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        verify(shadowOf(page.first))
    }

    function test_callersShapeReachesTheSilhouette() {
        const card = createTemporaryObject(cardComponent, testCase,
                                           { color: Theme.primarySoft, radius: 3 })
        const silhouette = findChild(card, "shadowShape")
        verify(Qt.colorEqual(silhouette.color, Theme.primarySoft))
        compare(silhouette.radius, 3)
        compare(silhouette.visible, false)
        card.radius = 14
        compare(silhouette.radius, 14)
    }

    Component {
        id: filledCardComponent
        Card {
            width: 200
            height: 120
            Rectangle { objectName: "inner"; anchors.fill: parent; anchors.margins: 8 }
        }
    }

    function test_childrenGoIntoTheBody() {
        const card = createTemporaryObject(filledCardComponent, testCase)
        const inner = findChild(card, "inner")
        compare(inner.parent, findChild(card, "body"))
        compare(inner.width, card.width - 16)
    }
}
