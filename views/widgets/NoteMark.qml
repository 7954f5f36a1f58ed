import QtQuick
import "../style/Orbelant" as Styled

// The information mark of a part that loaded with a note (a unit taken for granted, texts cut as
// outlines, a size read as millimetres): a round "i" beside its "Loaded" pill, the note in its
// tool tip and its accessible name. Colours and font come from the host.
Rectangle {
    id: mark

    property string note: ""
    property color fg: "#2F6FED"
    property color bg: "#EAF0FE"
    property string fontFamily: "Inter"
    property int size: 18
    // Off where the host already shows the note in a tip over the mark's place.
    property bool showsTip: true

    width: size
    height: size
    radius: size / 2
    color: bg
    border.color: fg
    border.width: 1

    Accessible.role: Accessible.StaticText
    Accessible.name: note

    Text {
        objectName: "noteMarkGlyph"
        anchors.centerIn: parent
        text: "i"
        textFormat: Text.PlainText
        color: mark.fg
        font.family: mark.fontFamily
        font.pixelSize: Math.round(mark.size * 0.68)
        font.weight: Font.Bold
    }

    HoverHandler {
        id: hover
    }

    Styled.ToolTip {
        objectName: "noteToolTip"
        text: mark.note
        visible: mark.showsTip && hover.hovered && mark.note !== ""
    }
}
