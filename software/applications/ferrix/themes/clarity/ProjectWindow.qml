import QtQuick
import Touch 1.0
import VidezAzoz 1.0

// The Clarity theme: a calm architectural panel. A navigation bar (a rail at the left in
// landscape, a bar at the bottom in portrait) leads to the station's welcome page, its
// spaces, its tags and its schedule; a space shows the pages its templates ask for. Skin 1
// is dark, every other skin light. Every size derives from the touch size, which stays
// at least 9 mm on the screens of the station models.
Rectangle {
    id: window
    objectName: "projectWindow"
    width: parent ? parent.width : 800
    height: parent ? parent.height : 480
    color: looks.background

    readonly property bool landscape: width >= height
    readonly property bool dark: project.skinId === 1
    // "welcome", "spaces", "space", "group", "tags" or "schedule".
    property string page: ""
    property int spaceId: -1
    property int groupId: -1
    property string spaceTab: ""
    property string groupTab: ""
    property bool unlocked: false
    property var pendingTarget: null
    // The station's time: the site's clock, or the simulation's when it is previewed in one.
    property var now: systemTimeMonitor.now
    readonly property var space: spaceId >= 0 ? spaceModel.getSpaceObject(spaceId) : null
    readonly property var group: groupId >= 0 ? groupModel.getGroup(groupId) : null
    readonly property string timeText: Qt.formatTime(now, dateTime.timeFormat())
    readonly property string dateText: Qt.formatDate(now, dateTime.dateFormat())

    ThemePalette {
        id: looks
        dark: window.dark
    }

    Timer {
        interval: 1000
        running: dateTime.systemClockVisible || project.welcomePageZoneAMode === Touch.TextAndTime
                 || project.welcomePageZoneBMode === Touch.TextAndTime
        repeat: true
        onTriggered: window.now = systemTimeMonitor.now
    }

    Connections {
        target: systemTimeMonitor
        function onSystemTimeChanged(time) { window.now = time }
    }

    SpaceSortFilterModel {
        id: allSpaces
        sourceModel: spaceModel
        parentSpaceId: project.rootSpaceId
        includeParent: true
        includeAllDescendants: true
    }

    GroupSortFilterModel {
        id: spaceGroups
        sourceModel: groupModel
        parentSpaceId: window.spaceId >= 0 ? window.spaceId : 0
    }

    SpaceSortFilterModel {
        id: childSpaces
        sourceModel: spaceModel
        parentSpaceId: window.spaceId >= 0 ? window.spaceId : 0
        includeParent: false
        includeAllDescendants: false
    }

    ScheduleItemList {
        id: dayEvents
        items: scheduleItems.itemsForDate(scheduleState.selectedDate)
        timeFormat: dateTime.timeFormat()
    }

    // The items handed out are valid until the next change; take them afresh then.
    Connections {
        target: scheduleItems
        function onItemsChanged() { dayEvents.items = scheduleItems.itemsForDate(scheduleState.selectedDate) }
    }

    readonly property var navItems: {
        const items = []
        if (project.welcomeAvailable)
            items.push({ key: "welcome", label: qsTr("Home") })
        if (allSpaces.count > 0)
            items.push({ key: "spaces", label: project.spacesPageName.length > 0 ? project.spacesPageName : qsTr("Spaces") })
        if (project.tagsAvailable)
            items.push({ key: "tags", label: project.tagsPageName.length > 0 ? project.tagsPageName : qsTr("Tags") })
        if (project.scheduleAvailable)
            items.push({ key: "schedule", label: project.schedulePageName.length > 0 ? project.schedulePageName : qsTr("Schedule") })
        return items
    }

    readonly property var spaceTabs: {
        const tabs = []
        const s = window.space
        if (!s)
            return tabs
        if (s.sceneRecallAvailable)
            tabs.push({ key: "scenes", label: qsTr("Scenes") })
        if (s.intensityMasterAvailable || s.intensityOverrideAvailable)
            tabs.push({ key: "intensity", label: qsTr("Intensity") })
        if (s.colourOverrideAvailable)
            tabs.push({ key: "colour", label: qsTr("Colour") })
        if (s.colourTemperatureOverrideAvailable)
            tabs.push({ key: "white", label: qsTr("White") })
        // The spaces inside this one and its groups.
        if (childSpaces.count + spaceGroups.count > 0)
            tabs.push({ key: "areas", label: qsTr("Areas") })
        return tabs
    }

    readonly property var groupTabs: {
        const tabs = []
        const g = window.group
        if (!g)
            return tabs
        if (g.intensityOverrideAvailable)
            tabs.push({ key: "intensity", label: qsTr("Intensity") })
        if (g.colourOverrideAvailable)
            tabs.push({ key: "colour", label: qsTr("Colour") })
        if (g.colourTemperatureOverrideAvailable)
            tabs.push({ key: "white", label: qsTr("White") })
        return tabs
    }

    function pageOfTemplate(template) {
        switch (template) {
        case Touch.IntensityMaster:
        case Touch.IntensityOverride:
            return "intensity"
        case Touch.ColourOverride:
            return "colour"
        case Touch.ColourTemperatureOverride:
            return "white"
        default:
            return "scenes"
        }
    }

    function firstTab() {
        return window.spaceTabs.length > 0 ? window.spaceTabs[0].key : ""
    }

    // Every page but the welcome page asks for the access code first, when the station has one.
    function go(target, objectId, tab) {
        if (target !== "welcome" && project.accessCodeRequired && !window.unlocked) {
            window.pendingTarget = { target: target, objectId: objectId, tab: tab }
            keypad.entered = ""
            keypad.failed = false
            keypad.visible = true
            return
        }
        if (target === "space") {
            window.groupId = -1
            window.spaceId = objectId
            const tabs = window.spaceTabs
            const wanted = tab !== undefined && tab.length > 0 ? tab : window.firstTab()
            window.spaceTab = tabs.some(t => t.key === wanted) ? wanted : window.firstTab()
        } else if (target === "group") {
            window.groupId = objectId
            window.groupTab = window.groupTabs.length > 0 ? window.groupTabs[0].key : ""
        } else if (target === "schedule") {
            scheduleState.selectedDate = systemTimeMonitor.now
        }
        window.page = target
    }

    function back() {
        if (window.page === "group")
            window.go("space", window.spaceId, "areas")
        else if (window.space && window.space.hasParent && allSpaces.count > 1
                 && spaceModel.getSpaceObject(window.space.parentSpace) && window.space.spaceId !== project.rootSpaceId)
            window.go("space", window.space.parentSpace)
        else
            window.go(allSpaces.count > 1 || window.navItems.length === 0 ? "spaces" : window.navItems[0].key)
    }

    function openSpaces() {
        // A station of one space shows that space at once.
        if (allSpaces.count === 1)
            window.go("space", window.spaceIdAt(0))
        else
            window.go("spaces")
    }

    function spaceIdAt(row) {
        return spaceRepeater.itemAt(row) ? spaceRepeater.itemAt(row).spaceId : -1
    }

    function start() {
        window.unlocked = false
        if (project.initialGroupId > 0 && groupModel.getGroup(project.initialGroupId)) {
            const g = groupModel.getGroup(project.initialGroupId)
            window.spaceId = g.parentSpace
            window.groupId = g.groupId
            window.groupTab = window.groupTabs.length > 0 ? window.groupTabs[0].key : ""
            window.page = "group"
        } else if (project.initialSpaceId > 0 && spaceModel.getSpaceObject(project.initialSpaceId)) {
            window.spaceId = project.initialSpaceId
            window.spaceTab = window.pageOfTemplate(project.initialSpacePage)
            if (!window.spaceTabs.some(t => t.key === window.spaceTab))
                window.spaceTab = window.firstTab()
            window.page = "space"
        } else if (project.initialProjectPage === Touch.Tags && project.tagsAvailable) {
            window.page = "tags"
        } else if (project.initialProjectPage === Touch.Schedule && project.scheduleAvailable) {
            window.page = "schedule"
        } else if (project.initialProjectPage === Touch.Spaces && allSpaces.count > 0) {
            window.page = "spaces"
        } else if (project.welcomeAvailable) {
            window.page = "welcome"
        } else if (allSpaces.count === 1) {
            window.spaceId = window.spaceIdAt(0)
            window.spaceTab = window.firstTab()
            window.page = "space"
        } else {
            window.page = window.navItems.length > 0 ? window.navItems[0].key : "spaces"
        }
        // The access code guards every page but the welcome page, also the first.
        if (window.page !== "welcome" && project.accessCodeRequired) {
            window.pendingTarget = { target: window.page, objectId: window.page === "group" ? window.groupId : window.spaceId,
                                     tab: window.spaceTab }
            window.page = project.welcomeAvailable ? "welcome" : ""
            keypad.entered = ""
            keypad.visible = true
        }
    }

    Component.onCompleted: window.start()

    readonly property string title: {
        switch (window.page) {
        case "welcome":
            return qsTr("Welcome")
        case "spaces":
            return project.spacesPageName.length > 0 ? project.spacesPageName : qsTr("Spaces")
        case "space":
            return window.space ? window.space.name : ""
        case "group":
            return window.group ? window.group.name : ""
        case "tags":
            return project.tagsPageName.length > 0 ? project.tagsPageName : qsTr("Tags")
        case "schedule":
            return project.schedulePageName.length > 0 ? project.schedulePageName : qsTr("Schedule")
        }
        return ""
    }

    // --- Navigation -------------------------------------------------------------------------

    Rectangle {
        id: navigation
        objectName: "navigation"
        visible: window.navItems.length > 1
        color: looks.chrome
        x: 0
        y: window.landscape ? 0 : window.height - height
        width: !visible ? 0 : (window.landscape ? looks.touchSize + 2 * looks.spacing + 36 : window.width)
        height: !visible ? 0 : (window.landscape ? window.height : looks.touchSize + 2 * 8)

        Rectangle {
            color: looks.border
            width: window.landscape ? 1 : parent.width
            height: window.landscape ? parent.height : 1
            x: window.landscape ? parent.width - 1 : 0
        }

        Grid {
            id: navGrid
            columns: window.landscape ? 1 : Math.max(1, window.navItems.length)
            spacing: window.landscape ? looks.spacing : 6
            x: window.landscape ? looks.spacing : 8
            y: window.landscape ? looks.spacing : 8
            readonly property real itemWidth: window.landscape ? navigation.width - 2 * looks.spacing
                                              : (navigation.width - 16 - (columns - 1) * spacing) / columns

            Repeater {
                model: window.navItems

                delegate: TouchButton {
                    required property var modelData
                    objectName: "nav_" + modelData.key
                    pal: looks
                    width: navGrid.itemWidth
                    height: looks.touchSize
                    fontSize: looks.smallFont + 1
                    text: modelData.label
                    checked: window.page === modelData.key
                             || (modelData.key === "spaces" && (window.page === "space" || window.page === "group"))
                    onClicked: modelData.key === "spaces" ? window.openSpaces() : window.go(modelData.key)
                }
            }
        }
    }

    // --- Header -----------------------------------------------------------------------------

    Item {
        id: content
        x: window.landscape ? navigation.width : 0
        y: 0
        width: window.width - x
        height: window.height - (window.landscape ? 0 : navigation.height)

        Rectangle {
            id: header
            width: parent.width
            height: looks.touchSize + 12
            color: looks.chrome

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: looks.border
            }

            TouchButton {
                id: backButton
                objectName: "backButton"
                pal: looks
                visible: window.page === "space" && allSpaces.count > 1 || window.page === "group"
                x: looks.spacing
                anchors.verticalCenter: parent.verticalCenter
                width: looks.touchSize
                text: qsTr("\u2039", "back to the page before")
                fontSize: looks.titleFont + 10
                onClicked: window.back()
            }

            Text {
                id: titleText
                anchors.left: backButton.visible ? backButton.right : parent.left
                anchors.leftMargin: looks.padding
                anchors.right: clock.left
                anchors.rightMargin: looks.padding
                anchors.verticalCenter: parent.verticalCenter
                text: window.title
                color: looks.text
                font.pixelSize: looks.titleFont
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }

            Column {
                id: clock
                anchors.right: parent.right
                anchors.rightMargin: looks.padding
                anchors.verticalCenter: parent.verticalCenter
                // The welcome page that shows the time itself needs no second clock.
                visible: dateTime.systemClockVisible
                         && !(window.page === "welcome" && (welcomePage.noZone
                                                             || project.welcomePageZoneAMode === Touch.TextAndTime
                                                             || project.welcomePageZoneBMode === Touch.TextAndTime))
                width: visible ? Math.max(timeLabel.implicitWidth, dateLabel.implicitWidth) : 0

                Text {
                    id: timeLabel
                    anchors.right: parent.right
                    text: window.timeText
                    color: looks.text
                    font.pixelSize: looks.titleFont
                }

                Text {
                    id: dateLabel
                    anchors.right: parent.right
                    text: window.dateText
                    color: looks.textMuted
                    font.pixelSize: looks.smallFont - 2
                }
            }
        }

        Item {
            id: body
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: looks.padding

            // --- Welcome --------------------------------------------------------------------

            Item {
                id: welcomePage
                objectName: "welcomePage"
                anchors.fill: parent
                visible: window.page === "welcome"

                readonly property bool bothZones: project.welcomePageZoneAMode !== Touch.Nothing
                                                  && project.welcomePageZoneBMode !== Touch.Nothing
                readonly property bool noZone: project.welcomePageZoneAMode === Touch.Nothing
                                               && project.welcomePageZoneBMode === Touch.Nothing

                Grid {
                    anchors.fill: parent
                    columns: window.landscape ? 2 : 1
                    spacing: looks.spacing

                    WelcomeZone {
                        objectName: "welcomeZoneA"
                        pal: looks
                        mode: project.welcomePageZoneAMode
                        content: project.welcomePageZoneAData
                        spaceId: project.rootSpaceId
                        timeText: window.timeText
                        dateText: window.dateText
                        width: welcomePage.bothZones && window.landscape ? (parent.width - looks.spacing) / 2 : parent.width
                        height: welcomePage.bothZones && !window.landscape ? (parent.height - looks.spacing) / 2 : parent.height
                    }

                    WelcomeZone {
                        objectName: "welcomeZoneB"
                        pal: looks
                        mode: project.welcomePageZoneBMode
                        content: project.welcomePageZoneBData
                        spaceId: project.rootSpaceId
                        timeText: window.timeText
                        dateText: window.dateText
                        width: welcomePage.bothZones && window.landscape ? (parent.width - looks.spacing) / 2 : parent.width
                        height: welcomePage.bothZones && !window.landscape ? (parent.height - looks.spacing) / 2 : parent.height
                    }
                }

                Column {
                    visible: welcomePage.noZone
                    anchors.centerIn: parent
                    spacing: looks.spacing

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: window.timeText
                        color: looks.text
                        font.pixelSize: looks.clockFont
                        font.weight: Font.Light
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: window.dateText
                        color: looks.textMuted
                        font.pixelSize: looks.bodyFont
                    }
                }
            }

            // --- Spaces ---------------------------------------------------------------------

            Flickable {
                id: spacesPage
                objectName: "spacesPage"
                anchors.fill: parent
                visible: window.page === "spaces"
                contentHeight: spaceGrid.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height

                Grid {
                    id: spaceGrid
                    width: spacesPage.width
                    columns: Math.max(1, Math.floor((width + spacing) / (looks.touchSize * 3 + spacing)))
                    spacing: looks.spacing

                    Repeater {
                        id: spaceRepeater
                        model: allSpaces

                        delegate: TouchButton {
                            required property int spaceId
                            required property string name
                            required property color colour
                            objectName: "spaceButton_" + name
                            pal: looks
                            width: (spaceGrid.width - (spaceGrid.columns - 1) * spaceGrid.spacing) / spaceGrid.columns
                            height: looks.touchSize + 24
                            text: name
                            mark: colour
                            onClicked: window.go("space", spaceId)
                        }
                    }
                }

                Text {
                    visible: allSpaces.count === 0
                    anchors.centerIn: parent
                    text: qsTr("This station shows no spaces")
                    color: looks.textMuted
                    font.pixelSize: looks.bodyFont
                }
            }

            // --- One space ------------------------------------------------------------------

            Item {
                id: spacePage
                objectName: "spacePage"
                anchors.fill: parent
                visible: window.page === "space"

                PageTabs {
                    id: spaceTabBar
                    width: parent.width
                    pal: looks
                    model: window.spaceTabs
                    current: window.spaceTab
                    onSelected: (key) => window.spaceTab = key
                }

                Item {
                    id: spaceBody
                    anchors.top: spaceTabBar.bottom
                    anchors.topMargin: spaceTabBar.visible ? looks.spacing : 0
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom

                    SceneGrid {
                        objectName: "spaceScenes"
                        anchors.fill: parent
                        visible: window.spaceTab === "scenes"
                        pal: looks
                        spaceId: window.spaceId
                        offVisible: window.space ? (window.space.sceneRecallOptions & Touch.SceneRecallShowOffScene) !== 0 : true
                        columns: Math.max(2, Math.floor((width + looks.spacing) / (looks.touchSize * 3 + looks.spacing)))
                    }

                    PanelScroller {
                        anchors.fill: parent
                        visible: window.spaceTab === "intensity"

                        Column {
                            width: parent.width
                            spacing: looks.spacing * 2

                            LevelSlider {
                                objectName: "spaceMaster"
                                visible: window.space ? window.space.intensityMasterAvailable : false
                                width: parent.width
                                pal: looks
                                title: qsTr("Master level")
                                value: window.space ? window.space.intensityMaster : 0
                                onMoved: (level) => window.space.intensityMaster = level
                            }

                            LevelSlider {
                                objectName: "spaceIntensity"
                                visible: window.space ? window.space.intensityOverrideAvailable : false
                                width: parent.width
                                pal: looks
                                title: qsTr("Intensity")
                                value: window.space ? window.space.intensityOverride : 0
                                onMoved: (level) => window.space.intensityOverride = level
                            }
                        }
                    }

                    PanelScroller {
                        anchors.fill: parent
                        visible: window.spaceTab === "colour"

                        ColourPanel {
                            width: parent.width
                            showTitle: false
                            pal: looks
                            target: window.space ? window.space.colourOverride : null
                        }
                    }

                    PanelScroller {
                        anchors.fill: parent
                        visible: window.spaceTab === "white"

                        WhitePanel {
                            width: parent.width
                            pal: looks
                            target: window.space ? window.space.colourTemperatureOverride : null
                        }
                    }

                    // The spaces inside this one and its groups, each a page of its own.
                    Flickable {
                        id: areasPanel
                        objectName: "spaceAreas"
                        anchors.fill: parent
                        visible: window.spaceTab === "areas"
                        contentHeight: areasGrid.height
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        interactive: contentHeight > height

                        Grid {
                            id: areasGrid
                            width: areasPanel.width
                            spacing: looks.spacing
                            columns: Math.max(1, Math.floor((width + spacing) / (looks.touchSize * 3 + spacing)))
                            readonly property real cellWidth: (width - (columns - 1) * spacing) / columns

                            Repeater {
                                model: childSpaces

                                delegate: TouchButton {
                                    required property int spaceId
                                    required property string name
                                    required property color colour
                                    objectName: "childSpace_" + name
                                    pal: looks
                                    width: areasGrid.cellWidth
                                    height: looks.touchSize + 12
                                    text: name
                                    detail: qsTr("Space")
                                    mark: colour
                                    onClicked: window.go("space", spaceId)
                                }
                            }

                            Repeater {
                                model: spaceGroups

                                delegate: TouchButton {
                                    required property int groupId
                                    required property string name
                                    required property color colour
                                    objectName: "group_" + name
                                    pal: looks
                                    width: areasGrid.cellWidth
                                    height: looks.touchSize + 12
                                    text: name
                                    detail: qsTr("Group")
                                    mark: colour
                                    onClicked: window.go("group", groupId)
                                }
                            }
                        }
                    }
                }

            }

            // --- One group ------------------------------------------------------------------

            Item {
                id: groupPage
                objectName: "groupPage"
                anchors.fill: parent
                visible: window.page === "group"

                PageTabs {
                    id: groupTabBar
                    width: parent.width
                    pal: looks
                    model: window.groupTabs
                    current: window.groupTab
                    onSelected: (key) => window.groupTab = key
                }

                Item {
                    anchors.top: groupTabBar.bottom
                    anchors.topMargin: groupTabBar.visible ? looks.spacing : 0
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom

                    LevelSlider {
                        objectName: "groupIntensity"
                        visible: window.groupTab === "intensity"
                        width: parent.width
                        pal: looks
                        title: qsTr("Intensity")
                        value: window.group ? window.group.intensityOverride : 0
                        onMoved: (level) => window.group.intensityOverride = level
                    }

                    PanelScroller {
                        anchors.fill: parent
                        visible: window.groupTab === "colour"

                        ColourPanel {
                            width: parent.width
                            pal: looks
                            showTitle: false
                            target: window.group ? window.group.colourOverride : null
                        }
                    }

                    PanelScroller {
                        anchors.fill: parent
                        visible: window.groupTab === "white"

                        WhitePanel {
                            width: parent.width
                            pal: looks
                            target: window.group ? window.group.colourTemperatureOverride : null
                        }
                    }
                }
            }

            // --- Tags -----------------------------------------------------------------------

            TagSetList {
                objectName: "tagsPage"
                anchors.fill: parent
                visible: window.page === "tags"
                pal: looks
            }

            // --- Schedule -------------------------------------------------------------------

            Item {
                id: schedulePage
                objectName: "schedulePage"
                anchors.fill: parent
                visible: window.page === "schedule"

                Rectangle {
                    id: scheduleSwitch
                    width: parent.width
                    height: looks.touchSize + 2 * looks.spacing
                    radius: looks.radius
                    color: looks.surface
                    border.color: project.scheduleSuppressed ? looks.warning : looks.border
                    border.width: project.scheduleSuppressed ? 2 : 1

                    Column {
                        anchors.left: parent.left
                        anchors.leftMargin: looks.padding
                        anchors.right: suppressButton.left
                        anchors.rightMargin: looks.padding
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        Text {
                            width: parent.width
                            text: qsTr("Today, %1").arg(Qt.formatDate(scheduleState.selectedDate, dateTime.dateFormat()))
                            color: looks.text
                            font.pixelSize: looks.bodyFont
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }

                        Text {
                            width: parent.width
                            text: project.scheduleSuppressed ? qsTr("Schedule suspended: no event runs")
                                                             : qsTr("Schedule running")
                            color: project.scheduleSuppressed ? looks.warning : looks.textMuted
                            font.pixelSize: looks.smallFont
                            elide: Text.ElideRight
                        }
                    }

                    TouchButton {
                        id: suppressButton
                        objectName: "suppressSchedule"
                        pal: looks
                        anchors.right: parent.right
                        anchors.rightMargin: looks.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(implicitWidth, looks.touchSize * 2.5)
                        text: project.scheduleSuppressed ? qsTr("Resume") : qsTr("Suspend")
                        checked: project.scheduleSuppressed
                        onClicked: project.scheduleSuppressed = !project.scheduleSuppressed
                    }
                }

                ListView {
                    id: eventList
                    objectName: "todayEvents"
                    anchors.top: scheduleSwitch.bottom
                    anchors.topMargin: looks.spacing
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    clip: true
                    spacing: 6
                    boundsBehavior: Flickable.StopAtBounds
                    model: dayEvents

                    delegate: Rectangle {
                        required property string name
                        required property string timeRange
                        required property color colour
                        required property bool showRecurrence
                        width: eventList.width
                        height: looks.touchSize
                        radius: looks.radius
                        color: looks.surface
                        border.color: looks.border
                        opacity: project.scheduleSuppressed ? 0.55 : 1.0

                        Rectangle {
                            x: 8
                            y: 14
                            width: 5
                            height: parent.height - 28
                            radius: 2.5
                            color: parent.colour
                        }

                        Text {
                            id: timeCell
                            x: looks.padding + 8
                            width: Math.min(parent.width * 0.38, looks.touchSize * 2.2)
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.timeRange
                            color: looks.textMuted
                            font.pixelSize: looks.smallFont + 1
                            elide: Text.ElideRight
                        }

                        Text {
                            anchors.left: timeCell.right
                            anchors.leftMargin: looks.spacing
                            anchors.right: parent.right
                            anchors.rightMargin: looks.padding
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.showRecurrence ? qsTr("%1 (repeats)").arg(parent.name) : parent.name
                            color: looks.text
                            font.pixelSize: looks.bodyFont
                            elide: Text.ElideRight
                        }
                    }

                    Text {
                        visible: eventList.count === 0
                        anchors.centerIn: parent
                        text: qsTr("No events today")
                        color: looks.textMuted
                        font.pixelSize: looks.bodyFont
                    }
                }
            }
        }
    }

    // --- Access code ------------------------------------------------------------------------

    Rectangle {
        id: keypad
        objectName: "keypad"
        anchors.fill: parent
        visible: false
        color: looks.scrim

        property string entered: ""
        property bool failed: false

        function press(key) {
            if (key === "clear") {
                keypad.entered = ""
                keypad.failed = false
            } else if (key === "ok") {
                if (keypad.entered === project.accessCode) {
                    window.unlocked = true
                    keypad.visible = false
                    const pending = window.pendingTarget
                    window.pendingTarget = null
                    if (pending)
                        window.go(pending.target, pending.objectId, pending.tab)
                } else {
                    keypad.failed = true
                    keypad.entered = ""
                }
            } else if (keypad.entered.length < 12) {
                keypad.entered += key
                keypad.failed = false
            }
        }

        // Presses outside the card do not reach the page underneath.
        MouseArea {
            anchors.fill: parent
        }

        Rectangle {
            id: keypadCard
            anchors.centerIn: parent
            readonly property int key: looks.touchSize + 4
            readonly property int gap: 8
            width: 3 * key + 2 * gap + 2 * looks.padding
            height: keypadColumn.height + 2 * looks.padding
            radius: looks.radius + 4
            color: looks.surface
            border.color: looks.border

            Column {
                id: keypadColumn
                x: looks.padding
                y: looks.padding
                width: parent.width - 2 * looks.padding
                spacing: keypadCard.gap

                Item {
                    width: parent.width
                    height: looks.touchSize

                    Text {
                        anchors.left: parent.left
                        anchors.right: cancelKey.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: keypad.failed ? qsTr("Wrong code, try again") : qsTr("Enter the access code")
                        color: keypad.failed ? looks.warning : looks.text
                        font.pixelSize: looks.bodyFont
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                    }

                    TouchButton {
                        id: cancelKey
                        objectName: "keypadCancel"
                        pal: looks
                        anchors.right: parent.right
                        width: looks.touchSize
                        text: qsTr("\u00d7", "close the keypad")
                        fontSize: looks.titleFont + 6
                        onClicked: {
                            keypad.visible = false
                            window.pendingTarget = null
                        }
                    }
                }

                Text {
                    width: parent.width
                    height: 36
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: keypad.entered.replace(/./g, "\u25cf ")
                    color: looks.text
                    font.pixelSize: looks.titleFont
                }

                Grid {
                    columns: 3
                    spacing: keypadCard.gap

                    Repeater {
                        model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "clear", "0", "ok"]

                        delegate: TouchButton {
                            required property string modelData
                            objectName: "key_" + modelData
                            pal: looks
                            width: keypadCard.key
                            height: keypadCard.key
                            text: modelData === "clear" ? qsTr("Clear") : (modelData === "ok" ? qsTr("OK") : modelData)
                            fontSize: modelData.length === 1 ? looks.titleFont : looks.bodyFont
                            checked: modelData === "ok"
                            onClicked: keypad.press(modelData)
                        }
                    }
                }
            }
        }
    }

    // The host's blackout request: the panel goes dark until touched.
    Rectangle {
        id: blackout
        anchors.fill: parent
        color: "black"
        visible: false

        MouseArea {
            anchors.fill: parent
            onClicked: blackout.visible = false
        }
    }

    Connections {
        target: project
        function onBacklightBlackout() { blackout.visible = true }
    }
}
