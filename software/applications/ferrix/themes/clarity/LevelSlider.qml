import QtQuick

// A horizontal level from 0 to 1 with a large thumb: dragged or tapped anywhere on the
// track. A value below 0 (nothing reported) shows an empty track.
Item {
    id: slider

    required property ThemePalette pal
    property string title: ""
    property real value: 0
    property string valueText: qsTr("%1 %").arg(Math.round(Math.max(0, value) * 100))
    property string lowText: ""
    property string highText: ""
    // Painted under the track, such as a warm-to-cool gradient.
    property Gradient trackGradient: null
    signal moved(real value)

    implicitHeight: titleRow.height + pal.touchSize + (lowText.length > 0 ? pal.smallFont + 8 : 0)

    Item {
        id: titleRow
        width: parent.width
        height: pal.bodyFont + 12

        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: slider.title
            color: slider.pal.text
            font.pixelSize: slider.pal.bodyFont
            font.weight: Font.DemiBold
        }

        Text {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: slider.valueText
            color: slider.pal.textMuted
            font.pixelSize: slider.pal.bodyFont
        }
    }

    Item {
        id: trackArea
        anchors.top: titleRow.bottom
        width: parent.width
        height: slider.pal.touchSize

        Rectangle {
            id: track
            anchors.verticalCenter: parent.verticalCenter
            x: thumb.width / 2
            width: parent.width - thumb.width
            height: 14
            radius: 7
            color: slider.pal.surfaceAlt
            border.color: slider.pal.border
            gradient: slider.trackGradient

            Rectangle {
                visible: slider.trackGradient === null
                width: Math.max(0, Math.min(1, slider.value)) * parent.width
                height: parent.height
                radius: parent.radius
                color: slider.pal.accent
            }
        }

        Rectangle {
            id: thumb
            anchors.verticalCenter: parent.verticalCenter
            width: slider.pal.touchSize - 16
            height: width
            radius: width / 2
            x: Math.max(0, Math.min(1, slider.value)) * (parent.width - width)
            color: slider.pal.thumb
            border.color: slider.pal.accent
            border.width: 3
        }

        MouseArea {
            anchors.fill: parent
            preventStealing: true
            function take(mouseX) {
                const span = width - thumb.width
                const level = span > 0 ? (mouseX - thumb.width / 2) / span : 0
                slider.moved(Math.max(0, Math.min(1, level)))
            }
            onPressed: (mouse) => take(mouse.x)
            onPositionChanged: (mouse) => take(mouse.x)
        }
    }

    Text {
        visible: slider.lowText.length > 0
        anchors.top: trackArea.bottom
        anchors.left: parent.left
        text: slider.lowText
        color: slider.pal.textMuted
        font.pixelSize: slider.pal.smallFont
    }

    Text {
        visible: slider.highText.length > 0
        anchors.top: trackArea.bottom
        anchors.right: parent.right
        text: slider.highText
        color: slider.pal.textMuted
        font.pixelSize: slider.pal.smallFont
    }
}
