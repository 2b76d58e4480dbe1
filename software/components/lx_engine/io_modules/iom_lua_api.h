#pragma once

#include <set>

#include <QtCore/QString>

#include "core/software_version.h"

struct lua_State;

// The versioned IO-module API on a module's Lua state. Every supported version has a
// namespace of its own, a global of the state; a module's sandbox offers the one its
// package names as "iomodules".
namespace IoMLuaApi {

// The supported versions (releases 1.0.0 to 2.8.0), in version order: built once before
// any Lua state exists and never changed.
const std::set<SoftwareVersion>& supportedVersions();
// "iomodulesV" with major, minor and patch in decimal ("iomodulesV240" for 2.4.0); the
// stage is not part of the name.
QString versionNamespaceName(const SoftwareVersion& version);

// Registers one namespace per supported version and the classes through which scripts
// reach their module and instance runtimes: "Module" in "v1" (the instance object of
// scripts before 2.0.0), and "Module", "InstanceEnvModule" and "Instance" in "v2".
void registerFunctions(lua_State* L);

} // namespace IoMLuaApi
