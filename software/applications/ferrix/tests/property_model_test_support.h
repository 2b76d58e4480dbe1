#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtGui/QUndoStack>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app_engine.h"
#include "appengine_test_support.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/object_transponder.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "property_models/engine_property_models.h"
#include "ru_dev/commands/command_usage_tracking.h"

namespace property_model_test {

inline const FlavourDefinition& unreadFlavour()
{
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

// A project database with its usage index, commands that keep the index, and an engine
// whose property models hear the commits of the arrays and objects the application routes
// to them, as its change fan-out makes them.
class EngineModelTest : public ::testing::Test
{
protected:
    EngineModelTest()
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
        for (const Archive::ArrayId array : {6, 7, 14, 23, 47, 48, 52, 53}) {
            arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
                array, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        }
        for (const auto& [array, object] : {std::pair<Archive::ArrayId, Archive::ObjectId>{19, 0}, {0, 0}}) {
            objects.push_back(std::make_unique<Archive::ObjectTransponder>(
                array, object, [this](const Archive::ObjectChangeSignal& signal) { models().onObjectChanged(signal); }));
        }
    }

    template <class Function>
    static void inContext(Function&& function)
    {
        command_test::commitEditWithUsage(std::forward<Function>(function));
    }

    EnginePropertyModels& models() { return *engine.workspaceServices().propertyModels(); }
    UndoManager& undo() { return *engine.editingContext().undoManager(); }
    QUndoStack& stack() { return *engine.editingContext().undoManager()->baseStack(); }

    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    ZelvoAppEngine engine{nullptr, unreadFlavour()};
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> arrays;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> objects;
};

} // namespace property_model_test
