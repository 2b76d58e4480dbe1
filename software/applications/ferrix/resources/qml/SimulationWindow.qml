import QtQuick
import QtQuick.Controls

// The screen of a simulated station: "Loading preview..." until the station's project is
// shown in the content container, which the touch engine fills with the theme's window.
Item {
    id: root

    SystemPalette {
        id: systemPalette
    }

    Label {
        anchors.fill: parent
        text: qsTr("Loading preview...")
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

    // Once shown, the content stays visible across reloads.
    Connections {
        target: application
        function onProjectLoaded() {
            contentContainer.visible = true
        }
    }
}
