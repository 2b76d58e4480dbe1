import QtQuick
import Touch 1.0

// The station theme of the simulation tests: the station's scenes as a column of buttons,
// lit while their scene is active; a press on one recalls it.
Rectangle {
    id: window
    objectName: "projectWindow"
    anchors.fill: parent
    color: "#18202b"

    readonly property int sceneCount: scenes.count
    property string lastPressed: ""

    Rectangle {
        id: header
        width: parent.width
        height: 48
        color: "#243042"

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Scenes")
            color: "#f2f5f8"
            font.pixelSize: 20
            font.bold: true
        }
    }

    Column {
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 8

        Repeater {
            id: scenes
            model: sceneModel

            delegate: Rectangle {
                required property var scene
                required property string name
                required property int index
                objectName: "scene" + index
                width: parent.width
                height: 52
                radius: 6
                // 2: the scene is active in its space.
                readonly property bool lit: scene.state === 2
                color: lit ? "#2f7d55" : "#2a3644"
                border.color: lit ? "#7fe0a8" : "#3c4a5a"
                border.width: 2

                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: name
                    color: "#f2f5f8"
                    font.pixelSize: 18
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        window.lastPressed = name
                        scene.activate()
                    }
                }
            }
        }
    }
}
