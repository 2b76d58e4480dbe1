#pragma once

namespace ScriptApi {

namespace Binding {
class ClassBuilderBase;
class Namespace;
}

// The Lua class "DeviceId" (an RDM device's UID) in the target: no constructor, values
// come from the program. tostring gives "mmmm:dddddddd" with ":s" for a sub-device; two
// ids are equal when all their fields are; < orders them as one 64-bit number with the
// device in the high half, then the sub-device, then the manufacturer.
void registerDeviceIdClass(Binding::Namespace& target);
// The three metamethods above, for another registration of the class.
void addDeviceIdMetamethods(Binding::ClassBuilderBase& deviceId);

} // namespace ScriptApi
