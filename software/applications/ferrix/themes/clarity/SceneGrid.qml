import QtQuick
import Touch 1.0
import VidezAzoz 1.0

// The scenes of one space as buttons, the active one lit; a press recalls the scene.
Flickable {
    id: grid

    required property ThemePalette pal
    property int spaceId: -1
    property bool offVisible: true
    property int columns: 3
    readonly property int sceneCount: scenes.count

    contentHeight: flow.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    SceneSortFilterModel {
        id: scenes
        sourceModel: sceneModel
        spaceId: grid.spaceId
        offVisible: grid.offVisible
    }

    Grid {
        id: flow
        width: grid.width
        columns: grid.columns
        spacing: grid.pal.spacing

        Repeater {
            model: scenes

            delegate: TouchButton {
                required property var scene
                required property string name
                required property int number
                objectName: "sceneButton_" + name
                pal: grid.pal
                width: (flow.width - (grid.columns - 1) * flow.spacing) / grid.columns
                height: grid.pal.touchSize + 12
                text: name.length > 0 ? name : qsTr("Scene %1").arg(number)
                checked: scene.state === Touch.Active
                detail: scene.state === Touch.Modified ? qsTr("Modified")
                        : (scene.state === Touch.Overridden ? qsTr("Overridden") : "")
                enabled: scene.state !== Touch.Disabled
                onClicked: scene.activate()
            }
        }
    }

    Text {
        visible: scenes.count === 0
        anchors.centerIn: parent
        text: qsTr("No scenes in this space")
        color: grid.pal.textMuted
        font.pixelSize: grid.pal.bodyFont
    }
}
