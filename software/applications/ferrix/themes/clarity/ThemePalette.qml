import QtQuick

// The colours and measures of the theme. The dark skin keeps the same contrast as the
// light one; the touch size is at least 9 mm on every station screen (66 pixels on the
// 5-inch panel, the densest).
QtObject {
    property bool dark: false
    readonly property color background: dark ? "#0e1319" : "#eceff3"
    readonly property color chrome: dark ? "#151c24" : "#ffffff"
    readonly property color surface: dark ? "#1c2530" : "#ffffff"
    readonly property color surfaceAlt: dark ? "#27323f" : "#e2e7ed"
    readonly property color pressed: dark ? "#2f3c4b" : "#d5dde6"
    readonly property color border: dark ? "#344252" : "#cbd3dc"
    readonly property color text: dark ? "#f2f5f8" : "#111a24"
    readonly property color textMuted: dark ? "#a3b1c0" : "#4f5d6c"
    readonly property color accent: dark ? "#4da3ff" : "#0b5cad"
    readonly property color accentText: dark ? "#04111f" : "#ffffff"
    readonly property color thumb: dark ? "#f2f5f8" : "#ffffff"
    readonly property color warning: dark ? "#ffb454" : "#9a4f00"
    readonly property color scrim: dark ? "#cc05080c" : "#99111a24"
    readonly property int touchSize: 68
    readonly property int padding: 16
    readonly property int spacing: 12
    readonly property int radius: 10
    readonly property int smallFont: 15
    readonly property int bodyFont: 19
    readonly property int titleFont: 24
    readonly property int clockFont: 54
}
