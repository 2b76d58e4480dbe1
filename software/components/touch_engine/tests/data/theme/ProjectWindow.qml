import QtQuick

// The window of the theme the tests build: enough for the engine to find and load it.
Rectangle {
    objectName: "testThemeWindow"
    width: 320
    height: 240
    color: "#202830"
}
