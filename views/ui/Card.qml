import QtQuick
import "../theme"

// The card surface: a rounded rectangle in the surface colour with a hairline border and a soft
// drop shadow beneath it. Children go into the visible body. The shadow is a sibling drawn
// before the body (a child would paint over it), cast from a hidden silhouette of the card's
// shape so that the effect never redraws the content.
Item {
    id: root

    property int level: 1
    property bool hovered: false
    property alias radius: body.radius
    property alias color: body.color
    property alias border: body.border
    default property alias content: body.data

    readonly property int effectiveLevel: Math.min(2, level + (hovered ? 1 : 0))
    readonly property int _shadowRadius: effectiveLevel > 1 ? Theme.shadowRadiusMd
                                                            : Theme.shadowRadiusSm
    readonly property int _shadowVerticalOffset: effectiveLevel > 1 ? Theme.shadowOffsetMd
                                                                    : Theme.shadowOffsetSm
    readonly property color _shadowColor: Theme.alpha(Theme.shadowColor,
                                                      effectiveLevel > 1 ? Theme.shadowOpacityMd
                                                                         : Theme.shadowOpacitySm)

    // Imports cannot be conditional, and an effects module that this Qt lacks would make every
    // page with a card fail to load. So the effect is built from text at run time, trying each
    // in turn: the Qt 6 effect, the Qt 5 compatibility module's drop shadow, the Qt 5 module
    // name; without any of them the card stays flat. One binding per line; `root` and
    // `shadowShape` resolve through this card's context, so the shadow follows level, hover and
    // theme.
    property var _shadowTexts: [
        {
            name: "CardShadowQt6",
            text: "import QtQuick\n"
                  + "import QtQuick.Effects\n"
                  + "MultiEffect {\n"
                  + "anchors.fill: parent\n"
                  + "source: shadowShape\n"
                  + "shadowEnabled: true\n"
                  + "blurMax: 32\n"
                  + "shadowBlur: Math.min(1.0, root._shadowRadius / 32)\n"
                  + "shadowHorizontalOffset: 0\n"
                  + "shadowVerticalOffset: root._shadowVerticalOffset\n"
                  + "shadowColor: root._shadowColor\n"
                  + "}\n"
        },
        {
            name: "CardShadowQt5Compat",
            text: "import QtQuick\n"
                  + "import Qt5Compat.GraphicalEffects\n"
                  + "DropShadow {\n"
                  + "anchors.fill: parent\n"
                  + "source: shadowShape\n"
                  + "cached: true\n"
                  + "radius: root._shadowRadius\n"
                  + "samples: Math.min(33, root._shadowRadius * 2 + 1)\n"
                  + "horizontalOffset: 0\n"
                  + "verticalOffset: root._shadowVerticalOffset\n"
                  + "color: root._shadowColor\n"
                  + "}\n"
        },
        {
            name: "CardShadowQt5",
            text: "import QtQuick 2.15\n"
                  + "import QtGraphicalEffects 1.15\n"
                  + "DropShadow {\n"
                  + "anchors.fill: parent\n"
                  + "source: shadowShape\n"
                  + "cached: true\n"
                  + "radius: root._shadowRadius\n"
                  + "samples: Math.min(33, root._shadowRadius * 2 + 1)\n"
                  + "horizontalOffset: 0\n"
                  + "verticalOffset: root._shadowVerticalOffset\n"
                  + "color: root._shadowColor\n"
                  + "}\n"
        }
    ]

    function _createShadow() {
        for (let i = 0; i < _shadowTexts.length; ++i) {
            try {
                return Qt.createQmlObject(_shadowTexts[i].text, shadowHost, _shadowTexts[i].name)
            } catch (e) {
                // This module is missing: try the next one.
            }
        }
        console.warn("Card: no shadow effect module available;", "card renders flat.")
        return null
    }

    Rectangle {
        id: shadowShape
        objectName: "shadowShape"
        anchors.fill: body
        radius: body.radius
        color: body.color
        visible: false
    }

    Item {
        id: shadowHost
        objectName: "shadowHost"
        anchors.fill: shadowShape
        visible: root.effectiveLevel > 0
        Component.onCompleted: root._createShadow()
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: Theme.radiusMd
        color: Theme.surface
        border.width: Theme.borderWidth
        border.color: root.hovered ? Theme.borderStrong : Theme.border

        Behavior on border.color {
            ColorAnimation { duration: Theme.durationFast }
        }
    }
}
