import QtQuick

// The pages of a space or group as a row of tabs, the current one lit. Hidden when there
// is only one page.
Row {
    id: tabs

    required property ThemePalette pal
    // Each entry {key, label}.
    property var model: []
    property string current: ""
    signal selected(string key)

    visible: model.length > 1
    height: visible ? pal.touchSize : 0
    spacing: pal.spacing / 2

    Repeater {
        model: tabs.model

        delegate: TouchButton {
            required property var modelData
            objectName: "spaceTab_" + modelData.key
            pal: tabs.pal
            width: Math.min(tabs.pal.touchSize * 3, (tabs.width - (tabs.model.length - 1) * tabs.spacing) / tabs.model.length)
            text: modelData.label
            fontSize: tabs.pal.bodyFont - 1
            checked: tabs.current === modelData.key
            onClicked: tabs.selected(modelData.key)
        }
    }
}
