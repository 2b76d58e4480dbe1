import QtQuick
import Touch 1.0
import VidezAzoz 1.0

// The station's tag sets, each a row of switches of which one is on: a press on a tag
// makes it the set's active tag.
Flickable {
    id: list

    required property ThemePalette pal
    readonly property int tagSetCount: tagSets.count

    contentHeight: column.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    TagSetFilterModel {
        id: tagSets
        sourceModel: tagSetModel
    }

    Column {
        id: column
        width: list.width
        spacing: list.pal.spacing

        Repeater {
            model: tagSets

            delegate: Rectangle {
                id: tagSetCard
                required property var tagSet
                required property int tagSetId
                required property color colour
                width: column.width
                height: cardColumn.height + 2 * list.pal.padding
                radius: list.pal.radius
                color: list.pal.surface
                border.color: list.pal.border

                TagFilterModel {
                    id: tags
                    sourceModel: tagModel
                    tagSetId: tagSetCard.tagSetId
                }

                Column {
                    id: cardColumn
                    x: list.pal.padding
                    y: list.pal.padding
                    width: parent.width - 2 * list.pal.padding
                    spacing: list.pal.spacing / 2

                    Row {
                        spacing: 10
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            radius: 7
                            color: tagSetCard.colour
                            border.color: list.pal.border
                        }
                        Text {
                            text: tagSetCard.tagSet ? tagSetCard.tagSet.name : ""
                            color: list.pal.text
                            font.pixelSize: list.pal.bodyFont
                            font.weight: Font.DemiBold
                        }
                    }

                    Grid {
                        id: tagGrid
                        width: parent.width
                        spacing: list.pal.spacing / 2
                        columns: Math.max(1, Math.floor((width + spacing) / (list.pal.touchSize * 1.6 + spacing)))

                        Repeater {
                            model: tags

                            delegate: TouchButton {
                                required property var tag
                                objectName: "tagButton_" + tag.name
                                pal: list.pal
                                width: (tagGrid.width - (tagGrid.columns - 1) * tagGrid.spacing) / tagGrid.columns
                                text: tag.name
                                checked: tag.active
                                onClicked: tag.activate()
                            }
                        }
                    }
                }
            }
        }
    }

    Text {
        visible: tagSets.count === 0
        anchors.centerIn: parent
        text: qsTr("No tags on this station")
        color: list.pal.textMuted
        font.pixelSize: list.pal.bodyFont
    }
}
