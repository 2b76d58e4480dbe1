#pragma once

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

#include "v1/qml_boolean.h"
#include "v1/qml_group.h"
#include "v1/qml_group_sort_filter_model.h"
#include "v1/qml_multi_selection_model.h"
#include "v1/qml_numeric_list_model.h"
#include "v1/qml_object_visibility_model.h"
#include "v1/qml_space.h"
#include "v1/qml_space_group_model.h"
#include "v1/qml_space_sort_filter_model.h"
#include "v1/qml_tag.h"
#include "v1/qml_tag_filter_model.h"

namespace touch_engine_test {

// The V1 types a theme creates, under a module of the tests' own, so that QML in the
// tests makes them as a theme would. Registered once per process.
inline void registerV1TestTypes()
{
    static const bool registered = [] {
        constexpr const char* uri = "TouchEngineTest";
        qmlRegisterType<Touch::V1::QmlGroup>(uri, 1, 0, "Group");
        qmlRegisterType<Touch::V1::QmlSpace>(uri, 1, 0, "Space");
        qmlRegisterType<Touch::V1::QmlTag>(uri, 1, 0, "Tag");
        qmlRegisterType<Touch::V1::QmlTagSet>(uri, 1, 0, "TagSet");
        qmlRegisterType<Touch::V1::QmlGroupSortFilterModel>(uri, 1, 0, "GroupSortFilterModel");
        qmlRegisterType<Touch::V1::QmlSpaceSortFilterModel>(uri, 1, 0, "SpaceSortFilterModel");
        qmlRegisterType<Touch::V1::QmlSpaceGroupModel>(uri, 1, 0, "SpaceGroupModel");
        qmlRegisterType<Touch::V1::QmlTagFilterModel>(uri, 1, 0, "TagFilterModel");
        qmlRegisterType<Touch::V1::QmlTagSetFilterModel>(uri, 1, 0, "TagSetFilterModel");
        qmlRegisterType<Touch::V1::QmlBoolean>(uri, 1, 0, "Boolean");
        qmlRegisterType<Touch::V1::QmlMultiSelectionModel>(uri, 1, 0, "MultiSelectionModel");
        qmlRegisterType<Touch::V1::QmlObjectVisibilityModel>(uri, 1, 0, "ObjectVisibilityModel");
        qmlRegisterType<Touch::V1::QmlNumericListModel>(uri, 1, 0, "NumericListModel");
        return true;
    }();
    (void)registered;
}

// An object made by QML from the text, in the engine's root context; null on an error,
// which is then in errors.
inline std::unique_ptr<QObject> createQmlObject(QQmlEngine& engine, const QByteArray& qml, QString* errors = nullptr)
{
    registerV1TestTypes();
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> object(component.create(engine.rootContext()));
    if (errors)
        *errors = component.errorString();
    return object;
}

} // namespace touch_engine_test
