/*
 * Looks the owner up in the archive by its id at each call and turns the property stored under the
 * name into a Lua value, so no object pointer is kept between two reads.
 */
#include "io_modules/iom_property_object.h"

#include "archive/typed_access.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "io_modules/iom_lua_table_helpers.h"

ScriptApi::Binding::LuaRef IoMPropertyObject::instanceValue() const
{
    const auto instance = Archive::get<IoMInstance>(Archive::ObjectId(m_ownerId));
    return instance ? IoMLuaUtils::qVariantToLuaValue(m_state, instance->propertyValue(m_name)) : ScriptApi::Binding::LuaRef();
}

ScriptApi::Binding::LuaRef IoMPropertyObject::moduleValue() const
{
    const auto module = Archive::get<IoModule>(Archive::ObjectId(m_ownerId));
    return module ? IoMLuaUtils::qVariantToLuaValue(m_state, module->propertyValue(m_name)) : ScriptApi::Binding::LuaRef();
}
