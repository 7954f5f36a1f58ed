import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"

// The vertical scroller of a page that fills the window: the page's one layout, its only child,
// fills the view while the layout's minimum height fits in it, and keeps that minimum height
// when the window is shorter, with a scroll bar that reaches the rest. So a page that stretches
// its drawing to the window on a tall screen still has every section within reach on a short
// one. The bar sits in the page margin, clear of the content.
Flickable {
    id: root

    // Space kept free around the layout, as the page's own padding.
    property real margins: Theme.pagePadding
    default property alias content: frame.data
    // The layout as laid out; its minimum height decides when the page scrolls.
    readonly property Item body: frame.children.length > 0 ? frame.children[0] : null
    readonly property real minimumBodyHeight: body ? body.Layout.minimumHeight : 0
    readonly property bool scrolls: contentHeight > height + 0.5

    contentWidth: width
    contentHeight: Math.max(height, minimumBodyHeight + 2 * margins)
    interactive: scrolls
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    ScrollBar.vertical: ScrollBar {
        objectName: "pageScrollBar"
        policy: root.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    Item {
        id: frame
        x: root.margins
        y: root.margins
        width: Math.max(0, root.width - 2 * root.margins)
        height: Math.max(0, root.contentHeight - 2 * root.margins)
    }
}
