import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/app"

// WindowResizer over a fake target window of 1000 x 700 that records its resize requests: which
// edges each border point hands over, left button only, no grips unless the window is an
// ordinary restored one, and presses that miss the grips reach the content beneath.
TestCase {
    id: testCase
    name: "WindowResizer"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    Component {
        id: fakeWindowComponent
        QtObject {
            property int visibility: Window.Windowed
            property bool appMaximized: false
            property var requests: []
            function startSystemResize(edges) {
                requests = requests.concat([edges])
                return true
            }
        }
    }
    // A window type of its own, without the program's maximised flag.
    Component {
        id: plainWindowComponent
        QtObject {
            property int visibility: Window.Windowed
            property var requests: []
            function startSystemResize(edges) {
                requests = requests.concat([edges])
                return true
            }
        }
    }
    Component {
        id: resizerComponent
        WindowResizer {}
    }
    // The content beneath the grips.
    Component {
        id: contentComponent
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            property int presses: 0
            onPressed: presses += 1
        }
    }

    function setUp(target) {
        const content = createTemporaryObject(contentComponent, testCase)
        const resizer = createTemporaryObject(resizerComponent, testCase, { targetWindow: target })
        verify(content && resizer)
        waitForRendering(resizer)
        return { content: content, resizer: resizer }
    }

    readonly property int edgeL: Qt.LeftEdge
    readonly property int edgeR: Qt.RightEdge
    readonly property int edgeT: Qt.TopEdge
    readonly property int edgeB: Qt.BottomEdge

    function test_pressAt_data() {
        return [
            { tag: "left edge (3, 20)", x: 3, y: 20, edges: edgeL },
            { tag: "left and top (10, 10)", x: 10, y: 10, edges: edgeL | edgeT },
            { tag: "nothing (10, 20)", x: 10, y: 20, edges: 0 },
            { tag: "nothing (20, 10)", x: 20, y: 10, edges: 0 },
            { tag: "top edge (500, 2)", x: 500, y: 2, edges: edgeT },
            { tag: "top edge past the corner (14, 5)", x: 14, y: 5, edges: edgeT },
            { tag: "right edge (997, 350)", x: 997, y: 350, edges: edgeR },
            { tag: "bottom edge (500, 696)", x: 500, y: 696, edges: edgeB },
            { tag: "top right (990, 4)", x: 990, y: 4, edges: edgeR | edgeT },
            { tag: "bottom left (4, 690)", x: 4, y: 690, edges: edgeL | edgeB },
            { tag: "bottom right (999, 699)", x: 999, y: 699, edges: edgeR | edgeB },
            { tag: "inside (500, 350)", x: 500, y: 350, edges: 0 },
            { tag: "just inside the left edge (6, 350)", x: 6, y: 350, edges: 0 }
        ]
    }
    function test_pressAt(data) {
        const target = createTemporaryObject(fakeWindowComponent, testCase)
        const set = setUp(target)
        verify(set.resizer.active)
        mousePress(testCase, data.x, data.y, Qt.LeftButton)
        mouseRelease(testCase, data.x, data.y, Qt.LeftButton)
        if (data.edges === 0) {
            compare(target.requests.length, 0)
            compare(set.content.presses, 1, "the press reaches the content")
        } else {
            compare(target.requests, [data.edges])
            compare(set.content.presses, 0)
        }
    }

    function test_otherButtonsReachTheContent_data() {
        return [{ tag: "right", button: Qt.RightButton }, { tag: "middle", button: Qt.MiddleButton }]
    }
    function test_otherButtonsReachTheContent(data) {
        const target = createTemporaryObject(fakeWindowComponent, testCase)
        const set = setUp(target)
        mousePress(testCase, 3, 20, data.button)
        mouseRelease(testCase, 3, 20, data.button)
        compare(target.requests.length, 0)
        compare(set.content.presses, 1)
    }

    function test_cursorShapes() {
        const target = createTemporaryObject(fakeWindowComponent, testCase)
        const set = setUp(target)
        const expected = {
            leftGrip: Qt.SizeHorCursor, rightGrip: Qt.SizeHorCursor,
            topGrip: Qt.SizeVerCursor, bottomGrip: Qt.SizeVerCursor,
            topLeftGrip: Qt.SizeFDiagCursor, bottomRightGrip: Qt.SizeFDiagCursor,
            topRightGrip: Qt.SizeBDiagCursor, bottomLeftGrip: Qt.SizeBDiagCursor
        }
        for (const name in expected) {
            const grip = findChild(set.resizer, name)
            verify(grip, name)
            compare(grip.cursorShape, expected[name], name)
            verify(grip.hoverEnabled, name)
        }
    }

    // No grips while the window has no size to drag: every press goes to the content.
    function test_inactiveStates_data() {
        return [
            { tag: "maximised by the program", visibility: Window.Windowed, appMaximized: true },
            { tag: "maximised by the system", visibility: Window.Maximized, appMaximized: false },
            { tag: "full screen", visibility: Window.FullScreen, appMaximized: false },
            { tag: "minimised", visibility: Window.Minimized, appMaximized: false },
            { tag: "hidden", visibility: Window.Hidden, appMaximized: false },
            { tag: "automatic", visibility: Window.AutomaticVisibility, appMaximized: false }
        ]
    }
    function test_inactiveStates(data) {
        const target = createTemporaryObject(fakeWindowComponent, testCase,
                                             { visibility: data.visibility,
                                               appMaximized: data.appMaximized })
        const set = setUp(target)
        verify(!set.resizer.active)
        verify(!set.resizer.visible)
        mousePress(testCase, 3, 20)
        mouseRelease(testCase, 3, 20)
        mousePress(testCase, 999, 699)
        mouseRelease(testCase, 999, 699)
        compare(target.requests.length, 0)
        compare(set.content.presses, 2)
    }

    // The grips follow the window's state both ways.
    function test_followsTheWindowState() {
        const target = createTemporaryObject(fakeWindowComponent, testCase)
        const set = setUp(target)
        verify(set.resizer.active)
        target.appMaximized = true
        verify(!set.resizer.active)
        target.appMaximized = false
        target.visibility = Window.Minimized
        verify(!set.resizer.active)
        target.visibility = Window.Windowed
        verify(set.resizer.active)
        mousePress(testCase, 3, 20)
        compare(target.requests, [edgeL])
    }

    function test_targetWithoutMaximisedFlag() {
        const target = createTemporaryObject(plainWindowComponent, testCase)
        const set = setUp(target)
        verify(set.resizer.active)
        mousePress(testCase, 10, 10)
        compare(target.requests, [edgeL | edgeT])
    }

    function test_nullTargetStaysInvisible() {
        const set = setUp(null)
        verify(!set.resizer.active)
        verify(!set.resizer.visible)
        mousePress(testCase, 3, 20)
        compare(set.content.presses, 1)
    }
}
