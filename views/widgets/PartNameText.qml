import QtQuick

// A part's name as the drawing gave it, followed by the tag that tells it from the other parts of
// its name ("#2") when it shares one. The tag always shows whole: a long name is elided before
// it. Colours and font come from the host; both texts are plain text.
Item {
    id: label

    // The name as the part carries it.
    property string name: ""
    // The part's place among the parts of its name; 0 (a name of its own) shows no tag.
    property int tag: 0
    property color color: "#0F1B33"
    property color tagColor: "#8B96AA"
    property string fontFamily: "Inter"
    property int pixelSize: 13
    property int fontWeight: Font.Normal
    // The name and tag read as one text, for tool tips and accessible names.
    readonly property string fullText: tag > 0 ? name + " " + tagText.text : name
    readonly property bool truncated: nameText.truncated
    // The name as drawn, read like a Text's.
    readonly property alias text: nameText.text
    readonly property alias textFormat: nameText.textFormat
    readonly property real _tagRoom: tagText.visible ? tagText.implicitWidth + 4 : 0

    implicitWidth: nameText.implicitWidth + _tagRoom
    implicitHeight: Math.max(nameText.implicitHeight, tagText.implicitHeight)

    Accessible.role: Accessible.StaticText
    Accessible.name: fullText

    Text {
        id: nameText
        objectName: "nameText"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, label.width - label._tagRoom))
        text: label.name
        textFormat: Text.PlainText
        font.preferShaping: false
        elide: Text.ElideRight
        maximumLineCount: 1
        color: label.color
        font.family: label.fontFamily
        font.pixelSize: label.pixelSize
        font.weight: label.fontWeight
    }

    Text {
        id: tagText
        objectName: "nameTag"
        visible: label.tag > 0
        x: nameText.width + 4
        anchors.verticalCenter: parent.verticalCenter
        text: "#" + label.tag
        textFormat: Text.PlainText
        font.preferShaping: false
        color: label.tagColor
        font.family: label.fontFamily
        font.pixelSize: label.pixelSize
        font.weight: Font.DemiBold
    }
}
