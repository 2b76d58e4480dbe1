import QtQuick

// Shows one project image, as a theme would, for the test to read back.
Rectangle {
    width: 64
    height: 32
    color: "black"
    property alias status: picture.status
    property string source

    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        source: parent.source
        fillMode: Image.Stretch
        smooth: false
        // Uncached, so the pixmap and its texture go with this window: the software scene
        // graph keeps a cached pixmap's texture past its window until the program ends.
        cache: false
    }
}
