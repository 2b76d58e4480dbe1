#pragma once

#include <set>

#include <QtCore/QString>

#include "core/software_version.h"

struct lua_State;

// The versioned IO-module API on a module's Lua state. Every supported version has a
// namespace of its own, a global of the state; a module's sandbox offers the one its
// package names as "iomodules".
//
// Each class has a registration of its own, taking the state, the global namespace it goes
// into and its Lua name. A class keeps one member table per state: registering it again
// (in a later version's namespace) replaces the members every object of the class carries,
// while its static members stay with the namespace they were registered into.
namespace IoMLuaApi {

// The supported versions (releases 1.0.0 to 2.8.0), in version order: built once before
// any Lua state exists and never changed.
const std::set<SoftwareVersion>& supportedVersions();
// "iomodulesV" with major, minor and patch in decimal ("iomodulesV240" for 2.4.0); the
// stage is not part of the name.
QString versionNamespaceName(const SoftwareVersion& version);

// Registers one namespace per supported version, in version order, then the classes
// through which scripts reach their module and instance runtimes: "Module" in "v1" (the
// instance object of scripts before 2.0.0), and "Module", "InstanceEnvModule" and
// "Instance" in "v2".
void registerFunctions(lua_State* L);
// The namespace of one version with the classes that version has.
void registerVersionNamespace(lua_State* L, const SoftwareVersion& version);

// The instance object ("v1.Module", "v2.Instance"), the module object ("v2.Module") and
// the module as instance scripts from 2.0.0 see it ("v2.InstanceEnvModule").
void registerModuleTable(lua_State* L, const char* globalNamespace, const char* className);
void registerModuleTableV2(lua_State* L, const char* globalNamespace, const char* className);
void registerInstanceEnvModule(lua_State* L, const char* globalNamespace, const char* className);

// The runtime-owned objects scripts find by name and set handlers on.
void registerTrigger(lua_State* L, const char* globalNamespace, const char* className);
void registerCondition(lua_State* L, const char* globalNamespace, const char* className);
void registerAction(lua_State* L, const char* globalNamespace, const char* className);
void registerModuleTrigger(lua_State* L, const char* globalNamespace, const char* className);
// "ModuleProperty" is the class of an instance's property objects, "InstanceProperty" the
// class of a module's: the names run crosswise to what they read.
void registerModuleProperty(lua_State* L, const char* globalNamespace, const char* className);
void registerInstanceProperty(lua_State* L, const char* globalNamespace, const char* className);

} // namespace IoMLuaApi
