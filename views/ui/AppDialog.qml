import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"

// The modal question dialog: a title that asks, a message, an optional detail line, an optional
// warning strip and up to three actions. One tone decides accent, tint, badge glyph, the confirm
// button's style and whether Return confirms (never on Danger). A press on the dim never
// answers; Escape cancels on every tone.
Dialog {
    id: root

    // Not the notification severities: Warning is 1 here. Call sites pass AppDialog values.
    enum Tone {
        Info = 0,
        Warning = 1,
        Danger = 2
    }

    property string message: ""
    property string detail: ""
    property string warning: ""
    property string warningDetail: ""
    property int tone: AppDialog.Info
    property string iconKind: tone === AppDialog.Danger ? "trash"
                            : tone === AppDialog.Warning ? "alert" : "jobs"
    property string confirmText: qsTr("OK")
    property string cancelText: qsTr("Cancel")
    property string altText: ""

    readonly property bool isDanger: tone === AppDialog.Danger
    readonly property int actionWidth: 92
    readonly property color toneColor: isDanger ? Theme.danger
                                     : tone === AppDialog.Warning ? Theme.warning : Theme.primary
    readonly property color toneSoft: isDanger ? Theme.dangerSoft
                                    : tone === AppDialog.Warning ? Theme.warningSoft
                                    : Theme.infoSoft
    readonly property int preferredWidth: warning !== "" || altText !== "" ? Theme.dialogWidthWide
                                                                           : Theme.dialogWidth

    signal confirmed()
    signal cancelled()
    signal alternate()

    // The signal comes first, so its handler runs while the dialog still shows.
    function doConfirm() {
        confirmed()
        close()
    }

    function doCancel() {
        cancelled()
        close()
    }

    function doAlternate() {
        alternate()
        close()
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 2 * Theme.dialogMargin)
    padding: Theme.dialogPadding
    // Escape only: a press on the dim must not answer the question. Escape rejects, which
    // reports as cancelled.
    closePolicy: Popup.CloseOnEscape
    onRejected: cancelled()
    onOpened: body.forceActiveFocus()

    // The panel shows and hides at once; only the dim fades.
    enter: Transition {}
    exit: Transition {}

    background: Rectangle {
        objectName: "panel"
        radius: Theme.radiusLg
        color: Theme.surface
        border.width: Theme.borderWidth
        border.color: Theme.borderStrong
    }

    Overlay.modal: Rectangle {
        objectName: "dim"
        color: Theme.alpha(Theme.shadowColor, Theme.darkMode ? 0.55 : 0.32)

        Behavior on opacity {
            NumberAnimation { duration: 140 }
        }
    }

    header: Item {
        implicitHeight: headerRow.implicitHeight + 2 * Theme.dialogPadding

        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.dialogPadding
            spacing: Theme.space3

            Rectangle {
                objectName: "badge"
                visible: root.iconKind !== ""
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                Layout.alignment: Qt.AlignTop
                radius: Theme.radiusMd
                color: root.toneSoft

                AppIcon {
                    objectName: "badgeIcon"
                    anchors.centerIn: parent
                    width: Theme.icon
                    height: Theme.icon
                    kind: root.iconKind
                    color: root.toneColor
                }
            }

            Label {
                objectName: "title"
                visible: root.title !== ""
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: root.title
                // Questions name jobs, files and versions.
                textFormat: Text.PlainText
                font.preferShaping: false
                wrapMode: Text.WordWrap
                color: Theme.textStrong
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontH3
                font.bold: true
            }

            // Keeps the close button at the right edge when there is no title.
            Item {
                visible: root.title === ""
                Layout.fillWidth: true
            }

            TitleIconButton {
                objectName: "closeButton"
                Layout.alignment: Qt.AlignTop
                iconKind: "close"
                closeButton: true
                onClicked: root.doCancel()
            }
        }
    }

    contentItem: ColumnLayout {
        id: body
        objectName: "body"
        focus: true
        spacing: Theme.space3

        // Handled on the body: key handlers attached to a popup never fire.
        Keys.onReturnPressed: event => root._confirmByKey(event)
        Keys.onEnterPressed: event => root._confirmByKey(event)

        Label {
            objectName: "message"
            visible: root.message !== ""
            Layout.fillWidth: true
            text: root.message
            textFormat: Text.PlainText
            font.preferShaping: false
            wrapMode: Text.WordWrap
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontBody
        }

        Label {
            objectName: "detail"
            visible: root.detail !== ""
            Layout.fillWidth: true
            text: root.detail
            textFormat: Text.PlainText
            font.preferShaping: false
            wrapMode: Text.WordWrap
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
        }

        Rectangle {
            objectName: "warningStrip"
            visible: root.warning !== ""
            Layout.fillWidth: true
            implicitHeight: stripRow.implicitHeight + 2 * Theme.space3
            radius: Theme.radiusSm
            color: root.toneSoft
            border.width: Theme.borderWidth
            border.color: root.toneColor

            RowLayout {
                id: stripRow
                anchors.fill: parent
                anchors.margins: Theme.space3
                spacing: Theme.space2

                // A disc: a bare exclamation mark beside text reads as punctuation.
                Rectangle {
                    objectName: "warningDisc"
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    radius: 10
                    color: root.toneColor

                    Label {
                        anchors.centerIn: parent
                        text: "!"
                        color: Theme.textOnPrimary
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Label {
                        objectName: "warningLine"
                        Layout.fillWidth: true
                        text: root.warning
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        wrapMode: Text.WordWrap
                        color: root.toneColor
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                    }

                    Label {
                        objectName: "warningDetail"
                        visible: root.warningDetail !== ""
                        Layout.fillWidth: true
                        text: root.warningDetail
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        wrapMode: Text.WordWrap
                        color: Theme.muted
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }
        }
    }

    footer: Item {
        implicitHeight: footerRow.implicitHeight + 2 * Theme.dialogPadding

        Rectangle {
            objectName: "footerDivider"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Theme.borderWidth
            color: Theme.divider
        }

        RowLayout {
            id: footerRow
            objectName: "actions"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.dialogPadding
            anchors.rightMargin: Theme.dialogPadding
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.space2

            Item {
                Layout.fillWidth: true
            }

            UiButton {
                objectName: "cancelButton"
                visible: root.cancelText !== ""
                Layout.minimumWidth: root.actionWidth
                text: root.cancelText
                onClicked: root.doCancel()
            }

            UiButton {
                objectName: "alternateButton"
                visible: root.altText !== ""
                Layout.minimumWidth: root.actionWidth
                text: root.altText
                onClicked: root.doAlternate()
            }

            UiButton {
                objectName: "confirmButton"
                visible: root.confirmText !== ""
                Layout.minimumWidth: root.actionWidth
                text: root.confirmText
                primary: !root.isDanger
                danger: root.isDanger
                onClicked: root.doConfirm()
            }
        }
    }

    // Return confirms unless the action is destructive; there the key is swallowed, so a
    // destructive action is reached only by a click on its button.
    function _confirmByKey(event) {
        event.accepted = true
        if (!isDanger)
            doConfirm()
    }
}
