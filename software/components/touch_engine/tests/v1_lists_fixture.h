/*
 * Loads a built project into a project manager and wraps the manager's group, space, tag and tag
 * set models in their V1 list counterparts, so that a test can read both sides. The lists are made
 * after the load and take raw pointers to the manager's models.
 */
#pragma once

#include <memory>

#include "appengine/project_manager.h"
#include "appengine/theme_library.h"
#include "models/group_object_model.h"
#include "models/space_object_model.h"
#include "models/tag_object_model.h"
#include "models/tag_set_object_model.h"
#include "touch_project_builder.h"
#include "v1/qml_group_object_model.h"
#include "v1/qml_space_object_model.h"
#include "v1/qml_tag_object_model.h"

namespace touch_engine_test {

// A project loaded by the project manager and the V1 lists a theme context makes over
// its models.
class LoadedV1Lists
{
public:
    explicit LoadedV1Lists(TouchProjectBuilder builder)
    {
        auto data = builder.build();
        manager.load(data);
        groups = std::make_unique<Touch::V1::QmlGroupObjectModel>(manager.groupModel().get());
        spaces = std::make_unique<Touch::V1::QmlSpaceObjectModel>(manager.spaceModel().get());
        tags = std::make_unique<Touch::V1::QmlTagObjectModel>(manager.tagModel().get());
        tagSets = std::make_unique<Touch::V1::QmlTagSetObjectModel>(manager.tagSetModel().get());
    }

    // Members are destroyed in reverse order, so the lists go before the manager whose models they
    // were given, and the manager before the library it points to.
    ThemeLibrary library{false};
    Touch::ProjectManager manager{&library};
    std::unique_ptr<Touch::V1::QmlGroupObjectModel> groups;
    std::unique_ptr<Touch::V1::QmlSpaceObjectModel> spaces;
    std::unique_ptr<Touch::V1::QmlTagObjectModel> tags;
    std::unique_ptr<Touch::V1::QmlTagSetObjectModel> tagSets;
};

} // namespace touch_engine_test
