import QtQuick
import Touch 1.0
import VidezAzoz 1.0

// A small theme as a station would run it: the spaces a page at a time, the scenes and
// tags of the first space, the day's schedule and the event editor's pick lists. It makes
// every type of the engine's module, so that loading it proves the whole API is there.
Rectangle {
    id: window
    objectName: "projectWindow"
    width: 480
    height: 320
    color: "#18202b"

    readonly property int spaceCount: spaceList.count
    readonly property int pageRows: spacePage.count
    readonly property int tagRows: tagsOfSet.count
    readonly property int maxOffset: editConstants.maxAstroOffset
    readonly property bool lowQuality: project.graphicsQuality === Touch.Low
    readonly property string durationText: eventEditProperties.endDurationString
    readonly property int dayItems: dayRepeater.count
    property bool windowLoaded: false

    Connections {
        target: project
        function onWindowLoaded() { window.windowLoaded = true }
    }

    // The items handed out are valid until the next change; take them afresh then.
    Connections {
        target: scheduleItems
        function onItemsChanged() { dayList.items = scheduleItems.itemsForDate(scheduleState.selectedDate) }
    }

    Boolean { id: editing }
    CalendarData { id: calendar }
    DateListModel { id: dates }
    EditEventModelsAndConstants { id: editConstants }
    Group { id: noGroup }
    GroupSortFilterModel { id: groupList; sourceModel: groupModel }
    MultiSelectionModel { id: weekdays; sourceModel: editConstants.weeklyDaysTypeModel }
    NumericListModel { id: offsets; start: 0; end: editConstants.maxAstroOffset }
    PaginatingModel { id: spacePage; sourceModel: spaceList; pageSize: 4 }
    Scene { id: noScene }
    SceneSortFilterModel { id: sceneList; sourceModel: sceneModel }
    ScheduleItemList { id: dayList; items: scheduleItems.itemsForDate(scheduleState.selectedDate) }
    ObjectVisibilityModel { id: visibleSpaces; sourceModel: spaceModel }
    Space { id: noSpace }
    SpaceGroupModel { id: spaceGroups; spaceSortFilterModel: spaceList; groupProxyModel: groupModel }
    SpaceSortFilterModel {
        id: spaceList
        sourceModel: spaceModel
        parentSpaceId: project.rootSpaceId
        includeParent: true
        includeAllDescendants: true
    }
    Tag { id: noTag }
    TagFilterModel { id: tagsOfSet; sourceModel: tagModel; tagSetId: 1 }
    TagSet { id: noTagSet }
    TagSetFilterModel { id: tagSetList; sourceModel: tagSetModel }

    Rectangle {
        id: header
        width: parent.width
        height: 40
        color: "#243042"

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Spaces") + "  " + (spacePage.pageIndex + 1) + " / "
                  + Math.max(1, Math.ceil(spaceList.count / spacePage.pageSize))
            color: "#f2f5f8"
            font.pixelSize: 18
            font.bold: true
        }

        Text {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: Qt.formatDate(scheduleState.selectedDate, dateTime.dateFormat())
            color: "#c9d3de"
            font.pixelSize: 14
        }
    }

    ListView {
        id: spaces
        objectName: "spaceList"
        x: 12
        y: header.height + 10
        width: 220
        height: 4 * 44
        interactive: false
        spacing: 4
        model: spacePage
        delegate: Rectangle {
            required property string name
            required property color colour
            width: ListView.view.width
            height: 40
            radius: 4
            color: "#2c3a4f"

            Rectangle {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 7
                color: parent.colour
                // Dark space colours stay visible on the dark rows.
                border.color: "#dfe6ee"
                border.width: 1
            }

            Text {
                x: 34
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 44
                text: parent.name
                elide: Text.ElideRight
                color: "#f2f5f8"
                font.pixelSize: 15
            }
        }
    }

    Column {
        x: 250
        y: header.height + 10
        width: window.width - x - 12
        spacing: 6

        Text {
            text: qsTr("Tags")
            color: "#8fb4d9"
            font.pixelSize: 13
            font.bold: true
        }

        Repeater {
            model: tagsOfSet
            delegate: Text {
                required property var tag
                text: tag.name
                color: "#f2f5f8"
                font.pixelSize: 14
            }
        }

        Text {
            text: qsTr("Today") + ": " + window.dayItems + " " + qsTr("events")
            color: "#8fb4d9"
            font.pixelSize: 13
            font.bold: true
        }

        Repeater {
            id: dayRepeater
            model: dayList
            delegate: Text {
                required property string name
                required property string timeRange
                text: timeRange + "  " + name
                color: "#f2f5f8"
                font.pixelSize: 13
            }
        }

        Text {
            text: qsTr("Sunrise and sunset offsets up to") + " " + editConstants.maxAstroOffset + " "
                  + qsTr("min")
            width: parent.width
            wrapMode: Text.WordWrap
            color: "#c9d3de"
            font.pixelSize: 12
        }
    }

    // The morning hours of the day grid, as the schedule page shows them.
    Item {
        x: 12
        y: window.height - height - 12
        width: window.width - 24
        height: 60
        clip: true

        GridLineCanvas {
            id: grid
            // The grid lays itself out over its implicit size.
            implicitWidth: parent.width
            implicitHeight: 24 * rowHeight
            y: -8 * rowHeight
            rowHeight: 30
            timeFormat: dateTime.timeFormat()
            lineColour: "#4a5d78"
            timeLabelColour: "#a9b9cc"
        }
    }
}
