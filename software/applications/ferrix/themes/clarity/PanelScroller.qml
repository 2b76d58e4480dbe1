import QtQuick

// A page's panel that scrolls when the screen is too short for it, such as a phone on
// its side.
Flickable {
    contentWidth: width
    contentHeight: contentItem.childrenRect.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
}
