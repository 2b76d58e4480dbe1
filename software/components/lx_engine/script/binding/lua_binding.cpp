/*
 * Builds the tables and closures through which Lua scripts reach C++ functions and objects, and
 * checks and converts the values that pass between them. Registration opens a Namespace and then a
 * class builder on it; both keep working tables on the Lua stack at fixed indices, so they must be
 * closed in reverse order. Script reads and writes later run through __index and __newindex
 * closures, which share the getter and setter tables that registration fills. Conversion failures
 * leave as C++ exceptions, which the call wrappers turn into Lua errors.
 */
#include "script/binding/lua_binding.h"

#include <QtCore/QByteArray>

namespace ScriptApi::Binding {

namespace lua_binding_detail {

// Fields of the metatables this layer builds. Scripts never see them: every metatable
// carries a __metatable field, so getmetatable answers false.
constexpr const char* classKeyField = "__classkey";
// Holds the namespace's getter table, so it both marks the table and lets addPropertyGetter reach
// the getters.
constexpr const char* namespaceMarkField = "__namespace";

// Lua aborts the program if its panic function returns, so this has to throw. The text is null
// when the error value is, for example, a table.
int panic(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    throw LuaException(text ? text : "Lua error without a message");
}

// __index of a namespace: upvalue 1 holds the getters.
int namespaceIndex(lua_State* L)
{
    // Lua calls __index only for keys the table lacks, so raw fields such as functions and child
    // namespaces do not come through here.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TFUNCTION)
        return 1;  // nil: no such member
    lua_call(L, 0, 1);
    return 1;
}

// __newindex of a namespace: its members cannot be replaced.
int namespaceNewIndex(lua_State* L)
{
    const char* name = lua_tostring(L, 2);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL)
        return luaL_error(L, "'%s' is read-only", name ? name : "?");
    return luaL_error(L, "no writable member '%s'", name ? name : "?");
}

// __index of an instance: upvalue 1 methods, upvalue 2 getters.
int instanceIndex(lua_State* L)
{
    // Methods are looked up first, so a method hides a property of the same name.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL)
        return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TFUNCTION)
        return 1;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// __newindex of an instance: upvalue 1 setters, upvalue 2 getters (to tell a read-only
// property from an unknown name).
int instanceNewIndex(lua_State* L)
{
    const char* name = lua_tostring(L, 2);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    // The failed setter lookup left a value on the stack, but indices 1 to 3 count from the bottom
    // and still name the receiver, key and new value.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL)
        return luaL_error(L, "'%s' is read-only", name ? name : "?");
    return luaL_error(L, "No writable member '%s'", name ? name : "?");
}

// __index of a class table: upvalue 1 holds the static getters (class constants).
int classIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TFUNCTION)
        return 1;
    lua_call(L, 0, 1);
    return 1;
}

// Answers with the value captured at registration, so one C function serves the constants of
// namespaces and classes alike.
int constantGetter(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

void setMetaField(lua_State* L, int table, const char* name)
{
    lua_setfield(L, table, name);
}

} // namespace lua_binding_detail

using namespace lua_binding_detail;

void installPanicHandler(lua_State* L)
{
    lua_atpanic(L, &panic);
}

// A bound instance answers with its registered class name, which the builder stores as __name.
// Light userdata is told apart by hand, because Lua's own type name is "userdata" for both kinds.
std::string typeName(lua_State* L, int index)
{
    if (luaL_getmetafield(L, index, "__name") == LUA_TSTRING) {
        std::string name = lua_tostring(L, -1);
        lua_pop(L, 1);
        return name;
    }
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
        return "light userdata";
    return luaL_typename(L, index);
}

void throwTypeError(lua_State* L, int index, const char* expected)
{
    throw ArgumentError(index, std::string(expected) + " expected, got " + typeName(L, index));
}

int32_t checkInteger(lua_State* L, int index)
{
    // A float converts only when a 32-bit integer holds it exactly, as in a runtime of
    // 32-bit integers; an integer (which such a runtime would have wrapped while the
    // script computed it) keeps its low 32 bits.
    if (lua_type(L, index) == LUA_TNUMBER && !lua_isinteger(L, index)) {
        const lua_Number number = lua_tonumber(L, index);
        // The range test comes before the cast, which is undefined for a float outside int32_t,
        // and it also rejects NaN. So 3.0 gives 3, while 3.5 and 2147483648.0 are errors.
        if (number >= -2147483648.0 && number < 2147483648.0 && number == static_cast<lua_Number>(static_cast<int32_t>(number)))
            return static_cast<int32_t>(number);
        throw ArgumentError(index, "number has no integer representation");
    }
    // Integers and numeric strings arrive here: 4294967297 narrows to 1, and the string "3.0"
    // gives 3.
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    if (isInteger)
        return narrowInteger(value);
    // Only a string such as "3.5" can still be a number at this point, since floats were handled
    // above.
    if (lua_isnumber(L, index))
        throw ArgumentError(index, "number has no integer representation");
    throwTypeError(L, index, "number");
}

// Rounds to float precision but returns a double, so 0.1 comes back as about 0.10000000149.
// Numeric strings are accepted too.
double checkNumber(lua_State* L, int index)
{
    int isNumber = 0;
    const lua_Number value = lua_tonumberx(L, index, &isNumber);
    if (!isNumber)
        throwTypeError(L, index, "number");
    return static_cast<float>(value);
}

const char* checkText(lua_State* L, int index)
{
    if (lua_isnoneornil(L, index))
        return nullptr;
    if (!lua_isstring(L, index))
        throwTypeError(L, index, "string");
    // A number is turned into a string in its own stack slot, which is what keeps the returned
    // pointer valid.
    return lua_tostring(L, index);
}

std::string toStdString(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t size = 0;
        const char* bytes = lua_tolstring(L, index, &size);
        return std::string(bytes, size);
    }
    // A copy, so that a number at index stays a number.
    lua_pushvalue(L, index);
    size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    // The pointer is null for values such as nil or a table. The bytes are copied before the pop,
    // after which Lua may free them.
    std::string text = bytes ? std::string(bytes, size) : std::string();
    lua_pop(L, 1);
    return text;
}

QString checkQString(lua_State* L, int index)
{
    // Unlike in checkText, nil is a type error here.
    if (!lua_isstring(L, index))
        throwTypeError(L, index, "string");
    size_t size = 0;
    const char* bytes = lua_tolstring(L, index, &size);
    return QString::fromUtf8(bytes, static_cast<qsizetype>(size));
}

void* testObject(lua_State* L, int index, const void* classKey)
{
    void* block = lua_touserdata(L, index);
    // lua_touserdata also answers for light userdata, which has no block of its own, so the type
    // is tested as well.
    if (!block || lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    lua_pushstring(L, classKeyField);
    lua_rawget(L, -2);
    // Comparing the key and not the metatable keeps objects from an earlier registration of the
    // class usable. A metatable without the field yields null, which matches no key.
    const bool matches = lua_touserdata(L, -1) == classKey;
    lua_pop(L, 2);
    return matches ? block : nullptr;
}

std::string registeredClassName(lua_State* L, const void* classKey)
{
    const int top = lua_gettop(L);
    std::string name;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, classKey) == LUA_TTABLE && lua_getfield(L, -1, "__name") == LUA_TSTRING)
        name = lua_tostring(L, -1);
    // The condition pushes one or two values depending on where it stops; restoring the top covers
    // both.
    lua_settop(L, top);
    return name;
}

void pushClassMetatable(lua_State* L, const void* classKey)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, classKey) != LUA_TTABLE) {
        // The nil is removed before throwing, so whoever catches the error finds the stack as it
        // was.
        lua_pop(L, 1);
        throw std::logic_error("The class is not registered in LuaBridge");
    }
}

void pushResult(lua_State* L, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(L, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void pushResult(lua_State* L, const QByteArray& bytes)
{
    lua_pushlstring(L, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void pushResult(lua_State* L, const std::vector<uint8_t>& bytes)
{
    lua_createtable(L, static_cast<int>(bytes.size()), 0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        lua_pushinteger(L, bytes[i]);
        // Lua arrays start at 1, so bytes {7, 9} become t[1] = 7 and t[2] = 9.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

void pushResult(lua_State* L, const std::vector<std::string>& texts)
{
    lua_createtable(L, static_cast<int>(texts.size()), 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        lua_pushlstring(L, texts[i].data(), texts[i].size());
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

void pushResult(lua_State* L, const std::vector<int32_t>& numbers)
{
    lua_createtable(L, static_cast<int>(numbers.size()), 0);
    for (size_t i = 0; i < numbers.size(); ++i) {
        lua_pushinteger(L, numbers[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

LuaRef::LuaRef(lua_State* L, int index) : m_state(L)
{
    lua_pushvalue(L, index);
    // luaL_ref pops the copy and keeps it in a registry slot; for nil it takes no slot and returns
    // LUA_REFNIL, which counts as empty.
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::LuaRef(const LuaRef& other) : m_state(other.m_state)
{
    if (!other.isEmpty()) {
        // The copy takes a second slot for the same value, so each LuaRef frees its own and none
        // is released twice.
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, other.m_ref);
        m_ref = luaL_ref(m_state, LUA_REGISTRYINDEX);
    } else {
        m_ref = other.m_ref;
    }
}

LuaRef& LuaRef::operator=(const LuaRef& other)
{
    if (this != &other) {
        // The new slot is taken before the old one is released. It is then handed over, and
        // LUA_NOREF keeps the temporary's destructor from freeing it.
        LuaRef copy(other);
        release();
        m_state = copy.m_state;
        m_ref = copy.m_ref;
        copy.m_ref = LUA_NOREF;
    }
    return *this;
}

LuaRef::~LuaRef()
{
    release();
}

// Leaves the reference empty, so a second call does nothing. The state must still be open, because
// the slot is freed in its registry.
void LuaRef::release()
{
    if (m_state && !isEmpty())
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
    m_ref = LUA_NOREF;
}

// L has to share the registry of the state the value came from, as its coroutines do; the slot
// number means nothing elsewhere.
void LuaRef::push(lua_State* L) const
{
    if (isEmpty())
        lua_pushnil(L);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
}

namespace detail {

// An argument number gives a message such as "bad argument #2 to 'f' (number has no integer
// representation)". With 0 the text is raised unchanged.
void raiseCaughtError(lua_State* L, int argument, const char* text)
{
    if (argument > 0) {
        lua_pushstring(L, text);
        luaL_argerror(L, argument, lua_tostring(L, -1));
    }
    lua_pushstring(L, text);
    lua_error(L);
    // lua_error does not return.
    std::abort();
}

// Keeps the bytes of a function pointer in a userdata, since such a pointer does not portably
// convert to void*. As an upvalue the block lives as long as its closure, and the thunks copy the
// pointer back out.
void pushPointerUpvalue(lua_State* L, const void* data, size_t size)
{
    void* block = lua_newuserdata(L, size);
    std::memcpy(block, data, size);
}

} // namespace detail

// --- Namespace -------------------------------------------------------------------------

Namespace::Namespace(lua_State* L, const char* name) : m_state(L)
{
    installPanicHandler(L);
    // Recorded before anything is pushed, so the destructor can drop all that this object left on
    // the stack.
    m_top = lua_gettop(L);
    lua_pushglobaltable(L);
    if (!name) {
        m_global = true;
        m_index = lua_gettop(L);
        return;
    }
    openChild(lua_gettop(L), name);
}

Namespace::Namespace(Namespace& parent, const char* name) : m_state(parent.m_state)
{
    m_top = lua_gettop(m_state);
    // The parent has to stay open meanwhile, since its table is reached by stack index.
    openChild(parent.m_index, name);
}

void Namespace::openChild(int parentIndex, const char* name)
{
    lua_State* L = m_state;
    lua_pushstring(L, name);
    lua_rawget(L, parentIndex);
    // Only a table with this layer's mark is reused; anything else under the name is replaced by a
    // new namespace.
    if (lua_type(L, -1) == LUA_TTABLE && isNamespaceTable(L, -1)) {
        m_index = lua_gettop(L);
        return;
    }
    lua_pop(L, 1);

    lua_newtable(L);           // the namespace
    lua_newtable(L);           // its metatable
    const int meta = lua_gettop(L);
    lua_newtable(L);           // getters
    const int getters = lua_gettop(L);
    // Both closures and the mark field get the same getter table, so a property added later is
    // seen without rebuilding them.
    lua_pushvalue(L, getters);
    lua_pushcclosure(L, &namespaceIndex, 1);
    setMetaField(L, meta, "__index");
    lua_pushvalue(L, getters);
    lua_pushcclosure(L, &namespaceNewIndex, 1);
    setMetaField(L, meta, "__newindex");
    lua_pushvalue(L, getters);
    setMetaField(L, meta, namespaceMarkField);
    lua_pushboolean(L, 0);
    setMetaField(L, meta, "__metatable");
    lua_pop(L, 1);             // getters
    lua_setmetatable(L, -2);

    lua_pushstring(L, name);
    lua_pushvalue(L, -2);
    // Set raw, because the __newindex of a parent namespace would refuse the new field.
    lua_rawset(L, parentIndex);
    m_index = lua_gettop(L);
}

Namespace::~Namespace()
{
    lua_settop(m_state, m_top);
}

Namespace& Namespace::addRaw(const char* name)
{
    lua_pushstring(m_state, name);
    // lua_rawset wants the name below the value.
    lua_insert(m_state, -2);
    lua_rawset(m_state, m_index);
    return *this;
}

Namespace& Namespace::addFunction(const char* name, lua_CFunction function)
{
    lua_pushcfunction(m_state, function);
    return addRaw(name);
}

Namespace& Namespace::addProperty(const char* name, lua_CFunction getter)
{
    lua_pushcfunction(m_state, getter);
    return addPropertyGetter(name);
}

Namespace& Namespace::addPropertyGetter(const char* name)
{
    lua_State* L = m_state;
    if (m_global) {
        // The global table has no property table: the value is read once.
        lua_call(L, 0, 1);
        return addRaw(name);
    }
    // The C function returns the real metatable; the __metatable field hides it only from scripts.
    lua_getmetatable(L, m_index);
    lua_getfield(L, -1, namespaceMarkField);
    lua_pushstring(L, name);
    // The stack is now getter, metatable, getters, name, so -4 is the getter.
    lua_pushvalue(L, -4);      // the getter
    lua_rawset(L, -3);
    lua_pop(L, 3);             // getters, metatable, getter
    return *this;
}

Namespace& Namespace::addConstant(const char* name, int32_t value)
{
    lua_State* L = m_state;
    lua_pushinteger(L, value);
    if (m_global)
        return addRaw(name);
    lua_pushcclosure(L, &constantGetter, 1);
    return addPropertyGetter(name);
}

bool isNamespaceTable(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index))
        return false;
    lua_pushstring(L, namespaceMarkField);
    const bool marked = lua_rawget(L, -2) == LUA_TTABLE;
    lua_pop(L, 2);
    return marked;
}

// --- Classes ---------------------------------------------------------------------------

ClassBuilderBase::ClassBuilderBase(Namespace& target, const char* name, const void* classKey, lua_CFunction destructor)
    : m_state(target.state())
{
    lua_State* L = m_state;
    m_top = lua_gettop(L);

    // The class table in the target: static functions as raw fields, constants through
    // its metatable.
    lua_pushstring(L, name);
    lua_rawget(L, target.index());
    // A table already under the name is reused, so static functions from an earlier registration
    // stay in it.
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, name);
        lua_pushvalue(L, -2);
        lua_rawset(L, target.index());
    }
    m_classTable = lua_gettop(L);
    // Getters and metatable are new each time, so a reused class table loses its earlier
    // constants.
    lua_newtable(L);
    m_staticGetters = lua_gettop(L);
    lua_newtable(L);           // class table metatable
    m_classMetatable = lua_gettop(L);
    lua_pushvalue(L, m_staticGetters);
    lua_pushcclosure(L, &classIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, m_staticGetters);
    lua_pushcclosure(L, &namespaceNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pushvalue(L, m_classMetatable);
    lua_setmetatable(L, m_classTable);

    // The instance metatable, replacing any earlier registration of the class.
    lua_newtable(L);
    // This table and the three member tables stay on the stack while the builder is open, and the
    // add functions find them by these indices.
    m_metatable = lua_gettop(L);
    lua_newtable(L);
    m_methods = lua_gettop(L);
    lua_newtable(L);
    m_getters = lua_gettop(L);
    lua_newtable(L);
    m_setters = lua_gettop(L);

    lua_pushstring(L, name);
    lua_setfield(L, m_metatable, "__name");
    lua_pushlightuserdata(L, const_cast<void*>(classKey));
    lua_setfield(L, m_metatable, classKeyField);
    lua_pushboolean(L, 0);
    lua_setfield(L, m_metatable, "__metatable");
    // Lua marks an object for finalisation when it receives its metatable, so __gc must be present
    // before the first instance is pushed.
    lua_pushcfunction(L, destructor);
    lua_setfield(L, m_metatable, "__gc");
    // The order matters: instanceIndex reads methods from upvalue 1 and getters from upvalue 2.
    lua_pushvalue(L, m_methods);
    lua_pushvalue(L, m_getters);
    lua_pushcclosure(L, &instanceIndex, 2);
    lua_setfield(L, m_metatable, "__index");
    lua_pushvalue(L, m_setters);
    lua_pushvalue(L, m_getters);
    lua_pushcclosure(L, &instanceNewIndex, 2);
    lua_setfield(L, m_metatable, "__newindex");

    // Members added after this still take effect, because the registry refers to the same table
    // and not to a snapshot.
    lua_pushvalue(L, m_metatable);
    lua_rawsetp(L, LUA_REGISTRYINDEX, classKey);
}

ClassBuilderBase::~ClassBuilderBase()
{
    // The tables outlive this, since the registry, the class table and the closures refer to them.
    lua_settop(m_state, m_top);
}

// The collector's hook belongs to the layer: a class that replaced it could leak or free
// its objects twice.
void ClassBuilderBase::refuseCollectorHook(const char* name)
{
    if (std::strcmp(name, "__gc") == 0)
        throw std::logic_error("__gc metamethod registration is forbidden");
}

ClassBuilderBase& ClassBuilderBase::addMethodRaw(const char* name)
{
    refuseCollectorHook(name);
    lua_setfield(m_state, m_methods, name);
    return *this;
}

ClassBuilderBase& ClassBuilderBase::addPropertyRaw(const char* name)
{
    // Without a setter of the same name the property is read-only: instanceNewIndex finds this
    // getter and raises the error.
    lua_setfield(m_state, m_getters, name);
    return *this;
}

ClassBuilderBase& ClassBuilderBase::addSetterRaw(const char* name)
{
    lua_setfield(m_state, m_setters, name);
    return *this;
}

ClassBuilderBase& ClassBuilderBase::addMetamethodRaw(const char* name)
{
    refuseCollectorHook(name);
    // Goes into the instance metatable itself, where Lua looks for it directly, whereas a method
    // is found through instanceIndex.
    lua_setfield(m_state, m_metatable, name);
    return *this;
}

ClassBuilderBase& ClassBuilderBase::addStaticFunction(const char* name, lua_CFunction function)
{
    lua_pushcfunction(m_state, function);
    lua_pushstring(m_state, name);
    lua_insert(m_state, -2);
    // The class table already has its metatable, whose __newindex raises an error, so the field is
    // set raw.
    lua_rawset(m_state, m_classTable);
    return *this;
}

ClassBuilderBase& ClassBuilderBase::addClassMetamethod(const char* name, lua_CFunction function)
{
    lua_pushcfunction(m_state, function);
    lua_setfield(m_state, m_classMetatable, name);
    return *this;
}

ClassBuilderBase& ClassBuilderBase::addClassConstant(const char* name, int32_t value)
{
    // A constant 5 becomes a getter that returns 5. classIndex calls it on a read of the class
    // table; instances do not see it, as instanceIndex searches other tables.
    lua_pushinteger(m_state, value);
    lua_pushcclosure(m_state, &constantGetter, 1);
    lua_setfield(m_state, m_staticGetters, name);
    return *this;
}

} // namespace ScriptApi::Binding
