#pragma once

#include <cstdint>

#include "archive/archive_ids.h"

class ZelvoAppEngine;

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

// The application's change routing, as one table: which engine handler hears the changes of
// each object and array of the open project that the application watches. The application
// object registers its transponders from it; tests of an engine without the application
// route the arrays they need through the same handlers.
namespace EngineChangeRoutes {

using ObjectHandler = void (ZelvoAppEngine::*)(const Archive::ObjectChangeSignal&);
using ArrayHandler = void (ZelvoAppEngine::*)(const Archive::ArrayChangeSignal&);

struct ObjectRoute
{
    Archive::ArrayId array;
    Archive::ObjectId object;
    ObjectHandler handler;
};

struct ArrayRoute
{
    Archive::ArrayId array;
    ArrayHandler handler;
};

// The handler of a watched array or object; null for one the application does not watch.
ArrayHandler arrayHandler(Archive::ArrayId array);
ObjectHandler objectHandler(Archive::ArrayId array, Archive::ObjectId object);

} // namespace EngineChangeRoutes
