import QtQuick
import Touch 1.0

// One zone of the welcome page, as the station's welcome settings fill it: a text, a text
// under the time, a picture, the scenes of the station's space or the tag switches.
Rectangle {
    id: zone

    required property ThemePalette pal
    property int mode: Touch.Nothing
    property var content: undefined
    property int spaceId: -1
    property string timeText: ""
    property string dateText: ""
    readonly property int columns: Math.max(2, Math.floor((width - 2 * pal.padding + pal.spacing) / (pal.touchSize * 2 + pal.spacing)))

    radius: pal.radius
    color: mode === Touch.Image ? "transparent" : pal.surface
    border.color: mode === Touch.Image ? "transparent" : pal.border
    visible: mode !== Touch.Nothing

    readonly property string contentText: content === undefined || content === null ? "" : String(content)

    Column {
        visible: zone.mode === Touch.Text || zone.mode === Touch.TextAndTime
        anchors.centerIn: parent
        width: parent.width - 2 * zone.pal.padding
        spacing: zone.pal.spacing

        Text {
            visible: zone.mode === Touch.TextAndTime
            width: parent.width
            text: zone.timeText
            color: zone.pal.text
            font.pixelSize: zone.pal.clockFont
            font.weight: Font.Light
            horizontalAlignment: Text.AlignHCenter
        }

        Text {
            visible: zone.mode === Touch.TextAndTime
            width: parent.width
            text: zone.dateText
            color: zone.pal.textMuted
            font.pixelSize: zone.pal.bodyFont
            horizontalAlignment: Text.AlignHCenter
        }

        Text {
            width: parent.width
            text: zone.contentText
            color: zone.pal.text
            font.pixelSize: zone.mode === Touch.Text ? zone.pal.titleFont + 4 : zone.pal.titleFont
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
    }

    Image {
        visible: zone.mode === Touch.Image
        anchors.fill: parent
        source: zone.mode === Touch.Image ? zone.contentText : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        smooth: true
        // Each window keeps a copy of its own, which goes with the zone: a cached picture
        // shown in two windows at once (a preview and a simulated station) is one copy that
        // the first window to close cannot free.
        cache: false
    }

    Loader {
        anchors.fill: parent
        anchors.margins: zone.pal.padding
        active: zone.mode === Touch.ScenesPanel
        sourceComponent: SceneGrid {
            pal: zone.pal
            spaceId: zone.spaceId
            columns: zone.columns
        }
    }

    Loader {
        anchors.fill: parent
        anchors.margins: zone.pal.padding
        active: zone.mode === Touch.TagsPanel
        sourceComponent: TagSetList {
            pal: zone.pal
        }
    }
}
