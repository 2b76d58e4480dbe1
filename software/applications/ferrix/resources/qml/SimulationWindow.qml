import QtQuick
import QtQuick.Controls

// The screen of a simulated station: "Loading preview..." until the station's project is
// shown in the content container, which the touch engine fills with the theme's window, or
// why it cannot be shown.
Item {
    id: root

    SystemPalette {
        id: systemPalette
    }

    Label {
        id: status
        objectName: "status"
        anchors.fill: parent
        padding: 24
        text: qsTr("Loading preview...")
        wrapMode: Text.WordWrap
        font.pointSize: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: systemPalette.text
        background: Rectangle {
            color: systemPalette.base
        }
    }

    Item {
        objectName: "contentContainer"
        id: contentContainer
        anchors.fill: parent
        visible: false
    }

    // Once shown, the content stays visible across reloads that succeed.
    Connections {
        target: application
        function onProjectLoaded() {
            contentContainer.visible = true
        }
        function onProjectFailed(text) {
            contentContainer.visible = false
            status.text = text
        }
    }
}
