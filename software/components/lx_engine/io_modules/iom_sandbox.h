#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include "core/software_version.h"

struct lua_State;
struct IoMPackage;

// The sandboxes in which IO-module and instance scripts run. All sandboxes of a module
// live in the module's Lua state; each is an environment table held as the global named
// by its UUID (braced text), filled with a chosen part of the state's globals: "math",
// "string", "table" (and from API 2.4.0 "io" and "utf8"), the IO-module and controller
// API namespaces of the package's versions as "iomodules" and "controller", and a fixed
// list of base functions. Nothing else of the state's globals is reachable.
//
// Scripts come inside project files written by other people, and the state's tables are
// shared by every sandbox of the module, so the library tables and the API namespaces
// are offered as read-only views: a write (rawset included) never reaches the tables of
// another sandbox, and getmetatable never reaches a binding metatable. collectgarbage
// cannot stop the collector. require loads only Lua text files inside the module's own
// folder.
//
// Everything here runs on the IO-module runtime thread that owns the Lua state.
namespace IoMSandbox {

// Creates a new environment for the two API versions as the global named by a new UUID,
// and returns the UUID. The stack is left as it was.
QUuid create(lua_State* L, const SoftwareVersion& ioModuleApiVersion, uint16_t controllerApiVersion);
// Fills the table on top of the stack with the environment's entries.
void createEnvironment(lua_State* L, const SoftwareVersion& ioModuleApiVersion, uint16_t controllerApiVersion);
// Pushes the environment; nil once released.
void push(lua_State* L, const QUuid& id);
// Drops the global that holds the environment; it is collected once nothing else holds
// it (script environments hold it weakly).
void release(lua_State* L, const QUuid& id);
// Pushes a new script environment: an empty table whose reads and writes go to the
// sandbox's environment, which it holds weakly.
void pushScriptEnvironment(lua_State* L, const QUuid& id);
// Pushes a new "package" table: "path", the search patterns built from the package's
// files, and "loaded", the sandbox's module cache.
void pushPackageTable(lua_State* L, const IoMPackage& package, const QUuid& id);
// Pushes a new "require" bound to the folder of the module's files and to the sandbox.
void pushRequire(lua_State* L, const QString& moduleFolder, const QUuid& id);

// The search patterns of a package: "?", "?.lua" and, for every file, its path with the
// file name replaced by "?", with and without its complete suffix; without duplicates,
// sorted by UTF-16 code units.
QStringList searchPatterns(const IoMPackage& package);

// require(name), as pushRequire installs it: loads, runs and caches a module of the
// sandbox's folder; one result.
int require(lua_State* L);

} // namespace IoMSandbox
