/*
 * Makes the C++ side of the theme API known to QML, in two modules: one of enumerations and one of
 * creatable types. Both functions turn the type ids that Qt returns into a single success flag,
 * where -1 stands for a failed registration. They keep no state of their own, and the
 * registrations must be in place before a theme that imports the modules is loaded.
 */
#include "appengine/qml_api.h"

#include <algorithm>

#include <QtQml/QQmlEngine>

#include "v1/qml_boolean.h"
#include "v1/qml_calendar_item.h"
#include "v1/qml_edit_event_models_and_constants.h"
#include "v1/qml_grid_line_canvas.h"
#include "v1/qml_group.h"
#include "v1/qml_group_sort_filter_model.h"
#include "v1/qml_multi_selection_model.h"
#include "v1/qml_numeric_list_model.h"
#include "v1/qml_object_visibility_model.h"
#include "v1/qml_paginating_model.h"
#include "v1/qml_scene.h"
#include "v1/qml_scene_filter_model.h"
#include "v1/qml_schedule_item_list.h"
#include "v1/qml_space.h"
#include "v1/qml_space_group_model.h"
#include "v1/qml_space_sort_filter_model.h"
#include "v1/qml_tag.h"
#include "v1/qml_tag_filter_model.h"
#include "v1/touch_v1_types.h"

namespace Touch {

bool registerQmlEnumerations()
{
    // The whole meta object of the V1 namespace is registered, so an enumeration declared there
    // for Qt's meta system reaches themes without a line here. The text is the error QML reports
    // when a theme tries to create the type.
    return qmlRegisterUncreatableMetaObject(V1::staticMetaObject, "Touch", 1, 0, "Touch",
                                            QStringLiteral("Error: Cannot create enum"))
        != -1;
}

bool registerQmlTypes()
{
    // The last argument of each registration is the name themes write, and it need not match the
    // class: QmlCalendarItem is CalendarData and QmlSceneFilterModel is SceneSortFilterModel.
    // Renaming a class is harmless to themes, while changing a string breaks those that use it.
    constexpr const char* uri = "VidezAzoz";
    // Every type is tried, whatever failed before it.
    const int ids[] = {
        qmlRegisterType<V1::QmlBoolean>(uri, 1, 0, "Boolean"),
        qmlRegisterType<V1::QmlCalendarItem>(uri, 1, 0, "CalendarData"),
        qmlRegisterType<V1::QmlDateListModel>(uri, 1, 0, "DateListModel"),
        qmlRegisterType<V1::QmlEditEventModelsAndConstants>(uri, 1, 0, "EditEventModelsAndConstants"),
        qmlRegisterType<V1::QmlGridLineCanvas>(uri, 1, 0, "GridLineCanvas"),
        qmlRegisterType<V1::QmlGroup>(uri, 1, 0, "Group"),
        qmlRegisterType<V1::QmlGroupSortFilterModel>(uri, 1, 0, "GroupSortFilterModel"),
        qmlRegisterType<V1::QmlMultiSelectionModel>(uri, 1, 0, "MultiSelectionModel"),
        qmlRegisterType<V1::QmlNumericListModel>(uri, 1, 0, "NumericListModel"),
        qmlRegisterType<V1::QmlPaginatingModel>(uri, 1, 0, "PaginatingModel"),
        qmlRegisterType<V1::QmlScene>(uri, 1, 0, "Scene"),
        qmlRegisterType<V1::QmlSceneFilterModel>(uri, 1, 0, "SceneSortFilterModel"),
        qmlRegisterType<V1::QmlScheduleItemList>(uri, 1, 0, "ScheduleItemList"),
        qmlRegisterType<V1::QmlObjectVisibilityModel>(uri, 1, 0, "ObjectVisibilityModel"),
        qmlRegisterType<V1::QmlSpace>(uri, 1, 0, "Space"),
        qmlRegisterType<V1::QmlSpaceGroupModel>(uri, 1, 0, "SpaceGroupModel"),
        qmlRegisterType<V1::QmlSpaceSortFilterModel>(uri, 1, 0, "SpaceSortFilterModel"),
        qmlRegisterType<V1::QmlTag>(uri, 1, 0, "Tag"),
        qmlRegisterType<V1::QmlTagFilterModel>(uri, 1, 0, "TagFilterModel"),
        qmlRegisterType<V1::QmlTagSet>(uri, 1, 0, "TagSet"),
        qmlRegisterType<V1::QmlTagSetFilterModel>(uri, 1, 0, "TagSetFilterModel"),
    };
    // One -1 among the ids is enough for false; the result does not tell which type it was.
    return std::find(std::begin(ids), std::end(ids), -1) == std::end(ids);
}

} // namespace Touch
