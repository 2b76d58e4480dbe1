#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/engine_change_routes.h"
#include "app/zelvo_app_engine.h"
#include "archive/array_transponder.h"
#include "archive/object_transponder.h"

// The engine hears of commits through the application object's transponders, which a test
// of an engine without the application does not have: this routes the commits of the arrays
// and objects a test names to the handlers the application would call.
class EngineChangeRouting
{
public:
    EngineChangeRouting(ZelvoAppEngine& engine, const std::vector<Archive::ArrayId>& arrays,
                        const std::vector<std::pair<Archive::ArrayId, Archive::ObjectId>>& objects = {})
    {
        for (const Archive::ArrayId array : arrays) {
            const EngineChangeRoutes::ArrayHandler handler = EngineChangeRoutes::arrayHandler(array);
            if (!handler) {
                ADD_FAILURE() << "the application routes no changes of array " << array;
                continue;
            }
            m_arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
                array, [&engine, handler](const Archive::ArrayChangeSignal& signal) { (engine.*handler)(signal); }));
        }
        for (const auto& [array, object] : objects) {
            const EngineChangeRoutes::ObjectHandler handler = EngineChangeRoutes::objectHandler(array, object);
            if (!handler) {
                ADD_FAILURE() << "the application routes no changes of object " << array << "/" << object;
                continue;
            }
            m_objects.push_back(std::make_unique<Archive::ObjectTransponder>(
                array, object,
                [&engine, handler](const Archive::ObjectChangeSignal& signal) { (engine.*handler)(signal); }));
        }
    }

private:
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_arrays;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> m_objects;
};
