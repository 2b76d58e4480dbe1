import QtQuick

// A colour temperature override: from warm to cool white and, for a space, its level.
Column {
    id: panel

    required property ThemePalette pal
    // A colour temperature override of a space or group; none leaves the panel inert.
    property var target: null
    property bool showIntensity: true
    property string title: qsTr("White")
    spacing: pal.spacing * 2

    LevelSlider {
        width: parent.width
        pal: panel.pal
        title: panel.title
        value: panel.target ? panel.target.colourTemperature : 0
        valueText: value < 0 ? "" : (value < 0.34 ? qsTr("Warm") : (value < 0.67 ? qsTr("Neutral") : qsTr("Cool")))
        lowText: qsTr("Warm")
        highText: qsTr("Cool")
        trackGradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#ffb25c" }
            GradientStop { position: 0.5; color: "#fff4e0" }
            GradientStop { position: 1.0; color: "#bcd8ff" }
        }
        onMoved: (level) => { if (panel.target) panel.target.colourTemperature = level }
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
