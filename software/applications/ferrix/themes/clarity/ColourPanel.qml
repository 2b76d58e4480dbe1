import QtQuick

// A colour override: a palette of colours to pick from and, for a space, its level.
Column {
    id: panel

    required property ThemePalette pal
    // A colour override of a space or group; none leaves the panel inert.
    property var target: null
    property bool showIntensity: true
    property bool showTitle: true
    readonly property var colours: ["#ffffff", "#ffd9a0", "#ff9e3d", "#ff4f3d", "#e8366f", "#b23fd4",
                                    "#6a4dff", "#2f7dff", "#1fb6e0", "#21c7a0", "#3fcf4f", "#c8e033"]
    spacing: pal.spacing * 2

    Text {
        visible: panel.showTitle
        text: qsTr("Colour")
        color: panel.pal.text
        font.pixelSize: panel.pal.bodyFont
        font.weight: Font.DemiBold
    }

    Grid {
        id: swatches
        width: parent.width
        columns: Math.max(3, Math.min(6, Math.floor((width + spacing) / (panel.pal.touchSize + spacing))))
        spacing: panel.pal.spacing

        Repeater {
            model: panel.colours

            delegate: Rectangle {
                id: swatch
                required property string modelData
                required property int index
                objectName: "swatch" + index
                readonly property bool chosen: panel.target !== null && Qt.colorEqual(panel.target.colour, modelData)
                width: (swatches.width - (swatches.columns - 1) * swatches.spacing) / swatches.columns
                height: panel.pal.touchSize
                radius: panel.pal.radius
                color: modelData
                border.color: chosen ? panel.pal.accent : panel.pal.border
                border.width: chosen ? 4 : 1

                MouseArea {
                    anchors.fill: parent
                    onClicked: if (panel.target) panel.target.colour = swatch.modelData
                }
            }
        }
    }

    LevelSlider {
        visible: panel.showIntensity
        width: parent.width
        pal: panel.pal
        title: qsTr("Level")
        value: panel.target ? panel.target.intensity : 0
        onMoved: (level) => { if (panel.target) panel.target.intensity = level }
    }
}
