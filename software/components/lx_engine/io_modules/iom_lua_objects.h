#pragma once

#include <memory>

// How scripts hold the objects of the IO-module API (timers, alarms, stopwatches, inputs,
// outputs, streams): a Lua value of the object's class holds one shared reference, and
// the object goes when the last reference, in Lua or in the program, goes.
template <class T>
struct IoMShared
{
    std::shared_ptr<T> object;
};

// The read-only view of an object: the same object under a class that offers only the
// functions that do not change it.
template <class T>
struct IoMSharedView
{
    std::shared_ptr<T> object;
};

// An object the runtime owns (an instance's triggers, conditions, actions and property
// objects, a module's triggers and property objects) as scripts hold it: a weak link that
// every use checks, so a value a script kept past its owner (in the module's shared table,
// say) fails with a Lua error instead of reaching the object after the runtime let it go.
template <class T>
struct IoMHandle
{
    std::weak_ptr<T> object;
};
