import QtQuick

// A touch target: a rounded tile with a label, lit while checked. Never smaller than the
// theme's touch size, which is at least 9 mm on every station screen.
Rectangle {
    id: button

    required property ThemePalette pal
    property string text: ""
    property string detail: ""
    property bool checked: false
    property bool emphasised: false
    property color mark: "transparent"
    property int fontSize: pal.bodyFont
    signal clicked()

    implicitWidth: Math.max(pal.touchSize * 2, metrics.advanceWidth + 2 * pal.padding + 4)
    implicitHeight: pal.touchSize
    radius: pal.radius
    color: checked ? pal.accent : (pressArea.pressed ? pal.pressed : (emphasised ? pal.surfaceAlt : pal.surface))
    border.width: checked ? 0 : 1
    border.color: pal.border
    opacity: enabled ? 1.0 : 0.45

    TextMetrics {
        id: metrics
        text: button.text
        font.pixelSize: button.fontSize
        font.weight: Font.DemiBold
    }

    Rectangle {
        // The object's own colour, as a short bar at the leading edge.
        visible: button.mark.a > 0
        x: 8
        y: 14
        width: 5
        height: parent.height - 28
        radius: 2.5
        color: button.mark
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - (button.mark.a > 0 ? 32 : 16)
        spacing: 2

        Text {
            id: label
            width: parent.width
            text: button.text
            color: button.checked ? button.pal.accentText : button.pal.text
            font.pixelSize: button.fontSize
            font.weight: button.checked ? Font.DemiBold : Font.Normal
            horizontalAlignment: Text.AlignHCenter
            // A long name gets smaller before it is cut short.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: button.pal.smallFont - 2
            elide: Text.ElideRight
        }

        Text {
            visible: button.detail.length > 0
            width: parent.width
            text: button.detail
            color: button.checked ? button.pal.accentText : button.pal.textMuted
            font.pixelSize: button.pal.smallFont
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: pressArea
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
