#include "script/script_api/script_device_id.h"

#include "output/rdm_device_id.h"
#include "script/binding/lua_binding.h"

namespace ScriptApi::script_device_id_detail {

QString textOf(Rdm::DeviceId& id)
{
    return id.toString();
}

uint64_t orderKey(const Rdm::DeviceId& id)
{
    return uint64_t(id.deviceId) << 32 | uint64_t(id.subDevice) << 16 | id.manufacturer;
}

// Lua asks __eq only of two full userdata; one of another class is simply not equal.
int equal(lua_State* L)
{
    const Rdm::DeviceId* a = Binding::toObject<Rdm::DeviceId>(L, 1);
    const Rdm::DeviceId* b = Binding::toObject<Rdm::DeviceId>(L, 2);
    lua_pushboolean(L, a && b && *a == *b);
    return 1;
}

int lessThan(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        const uint64_t a = orderKey(Binding::checkObject<Rdm::DeviceId>(L, 1));
        const uint64_t b = orderKey(Binding::checkObject<Rdm::DeviceId>(L, 2));
        lua_pushboolean(L, a < b);
        return 1;
    });
}

} // namespace ScriptApi::script_device_id_detail

namespace ScriptApi {

void registerDeviceIdClass(Binding::Namespace& target)
{
    Binding::ClassBuilder<Rdm::DeviceId> deviceId(target, "DeviceId");
    addDeviceIdMetamethods(deviceId);
}

void addDeviceIdMetamethods(Binding::ClassBuilderBase& deviceId)
{
    namespace d = script_device_id_detail;
    lua_State* L = deviceId.state();
    Binding::pushMember(L, &d::textOf);
    deviceId.addMetamethodRaw("__tostring");
    lua_pushcfunction(L, &d::equal);
    deviceId.addMetamethodRaw("__eq");
    lua_pushcfunction(L, &d::lessThan);
    deviceId.addMetamethodRaw("__lt");
}

} // namespace ScriptApi
