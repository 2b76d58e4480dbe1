#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "script/script_variant.h"

// The small binding layer between the program and the Lua 5.3 C API that the script API
// is registered through: argument and result conversions, call wrappers that turn C++
// exceptions into Lua errors, namespaces with read-only properties, value classes held in
// full userdata, and integer constants.
//
// The Lua library is built with 64-bit integers and double floats while scripts are
// written for a runtime of 32-bit integers and single floats. Values are therefore
// narrowed where they cross this layer: an integer argument or result keeps its low 32
// bits, a number result is rounded to float precision.
//
// Lua raises its errors with longjmp, which skips C++ destructors. Every wrapper here
// therefore reports failures of its own as C++ exceptions and raises the Lua error only
// after its C++ objects are gone.
namespace ScriptApi {

// A Lua error raised outside every protected call (the state's panic), or a failed
// registration. Carries the error text.
class LuaException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace Binding {

// A bad argument: raised as Lua's standard "bad argument #n to 'f' (message)".
class ArgumentError : public std::runtime_error
{
public:
    ArgumentError(int argument, const std::string& message) : std::runtime_error(message), argument(argument) {}
    int argument;
};

// A script error whose text is the whole Lua error message (no position is added).
class ScriptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Lets a Lua panic throw LuaException with the error text instead of aborting.
void installPanicHandler(lua_State* L);

// --- Narrowing -------------------------------------------------------------------------

inline int32_t narrowInteger(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
inline void pushInteger(lua_State* L, int64_t value)
{
    lua_pushinteger(L, narrowInteger(value));
}
// A count, size or code the scripts read as an unsigned 32-bit value: its low 32 bits,
// never negative, so -1 reads 4294967295 as it does on the controllers. Lua's 64-bit
// integers hold it whole.
inline void pushUnsigned32(lua_State* L, int64_t value)
{
    lua_pushinteger(L, static_cast<lua_Integer>(static_cast<uint32_t>(static_cast<uint64_t>(value))));
}
inline void pushNumber(lua_State* L, double value)
{
    lua_pushnumber(L, static_cast<float>(value));
}

// --- Arguments -------------------------------------------------------------------------

// "number", "string", a class name or the Lua type name of the value at index.
std::string typeName(lua_State* L, int index);
// "<expected> expected, got <found>".
[[noreturn]] void throwTypeError(lua_State* L, int index, const char* expected);

int32_t checkInteger(lua_State* L, int index);
double checkNumber(lua_State* L, int index);
// nil gives null; otherwise a string or a number (as its text). The pointer lives as long
// as the value stays on the stack.
const char* checkText(lua_State* L, int index);
// A string as its bytes; a number as its text; anything else the empty text.
std::string toStdString(lua_State* L, int index);
QString checkQString(lua_State* L, int index);

template <class T>
struct Arg;

template <>
struct Arg<int32_t>
{
    static int32_t get(lua_State* L, int index) { return checkInteger(L, index); }
};
template <>
struct Arg<double>
{
    static double get(lua_State* L, int index) { return checkNumber(L, index); }
};
template <>
struct Arg<float>
{
    static float get(lua_State* L, int index) { return static_cast<float>(checkNumber(L, index)); }
};
template <>
struct Arg<bool>
{
    static bool get(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};
template <>
struct Arg<const char*>
{
    static const char* get(lua_State* L, int index) { return checkText(L, index); }
};
template <>
struct Arg<std::string>
{
    static std::string get(lua_State* L, int index) { return toStdString(L, index); }
};
template <>
struct Arg<QString>
{
    static QString get(lua_State* L, int index) { return checkQString(L, index); }
};
template <>
struct Arg<Variant>
{
    static Variant get(lua_State* L, int index) { return Variant::fromLua(L, index); }
};

// --- Value classes ---------------------------------------------------------------------

// The registry key of the instance metatable of a bound class.
template <class T>
struct ClassKey
{
    static inline const char key = 0;
};

// The object in the full userdata at index when its metatable is the class's; null
// otherwise.
void* testObject(lua_State* L, int index, const void* classKey);
// The class name of a registered class, for messages; the empty text when unknown.
std::string registeredClassName(lua_State* L, const void* classKey);

template <class T>
T* toObject(lua_State* L, int index)
{
    // Both values and references begin with the pointer to their object.
    void* block = testObject(L, index, &ClassKey<T>::key);
    return block ? *static_cast<T**>(block) : nullptr;
}

// The object at index, or an argument error naming the class ("calling 'f' on bad self"
// for the receiver of a method).
template <class T>
T& checkObject(lua_State* L, int index)
{
    if (T* object = toObject<T>(L, index))
        return *object;
    // Scripts written for the controllers meet this text for a Variant method called on
    // something else.
    if constexpr (std::is_same_v<T, Variant>)
        throw ArgumentError(index, "Expected type Variant");
    throwTypeError(L, index, registeredClassName(L, &ClassKey<T>::key).c_str());
}

// A full userdata of a bound class begins with the pointer to its object: either the
// copy that follows the pointer in the same block (a value) or an object the program
// keeps (a reference). Only a value is destroyed with its userdata.
template <class T>
struct ObjectBox
{
    T* object;
    alignas(T) unsigned char storage[sizeof(T)];
};

// Pushes a full userdata holding a copy of value with the class's metatable; raises
// std::logic_error when the class is not registered in this state.
void pushClassMetatable(lua_State* L, const void* classKey);
template <class T>
void pushObject(lua_State* L, const T& value)
{
    // The metatable is looked up first, so nothing is allocated for an unregistered class;
    // the copy is made once the block is had, so an allocation error leaves none behind.
    pushClassMetatable(L, &ClassKey<T>::key);
    auto* box = static_cast<ObjectBox<T>*>(lua_newuserdata(L, sizeof(ObjectBox<T>)));
    box->object = new (box->storage) T(value);
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

// Pushes a userdata referring to object, which the program keeps alive as long as the
// state may use it; nil for null.
template <class T>
void pushReference(lua_State* L, T* object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    pushClassMetatable(L, &ClassKey<T>::key);
    auto* box = static_cast<ObjectBox<T>*>(lua_newuserdata(L, sizeof(T*)));
    box->object = object;
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

// A value kept in the registry of a state; an empty reference holds no value and pushes
// nil. Copies refer to the same value; the last one releases it.
class LuaRef
{
public:
    LuaRef() = default;
    // Takes the value at index (nil gives an empty reference).
    LuaRef(lua_State* L, int index);
    LuaRef(const LuaRef& other);
    LuaRef& operator=(const LuaRef& other);
    ~LuaRef();

    bool isEmpty() const { return m_ref == LUA_NOREF || m_ref == LUA_REFNIL; }
    void push(lua_State* L) const;

private:
    void release();

    lua_State* m_state = nullptr;
    int m_ref = LUA_NOREF;
};

// --- Results ---------------------------------------------------------------------------

// A result that pushes nil.
struct Nil
{
};

inline void pushResult(lua_State* L, const LuaRef& ref)
{
    ref.push(L);
}
template <class T>
void pushResult(lua_State* L, T* object)
{
    pushReference(L, object);
}
inline void pushResult(lua_State* L, Nil)
{
    lua_pushnil(L);
}
inline void pushResult(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
}
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void pushResult(lua_State* L, T value)
{
    pushInteger(L, static_cast<int64_t>(value));
}
inline void pushResult(lua_State* L, float value)
{
    pushNumber(L, value);
}
inline void pushResult(lua_State* L, double value)
{
    pushNumber(L, value);
}
inline void pushResult(lua_State* L, const char* text)
{
    if (text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
}
inline void pushResult(lua_State* L, const std::string& text)
{
    lua_pushlstring(L, text.data(), text.size());
}
void pushResult(lua_State* L, const QString& text);
void pushResult(lua_State* L, const QByteArray& bytes);
void pushResult(lua_State* L, const std::vector<uint8_t>& bytes);
void pushResult(lua_State* L, const std::vector<std::string>& texts);
void pushResult(lua_State* L, const std::vector<int32_t>& numbers);
template <class T>
    requires std::is_class_v<T>
void pushResult(lua_State* L, const T& value)
{
    pushObject<T>(L, value);
}
// After the overload for class values, so that an optional of a bound class finds it.
template <class T>
void pushResult(lua_State* L, const std::optional<T>& value)
{
    if (value)
        pushResult(L, *value);
    else
        lua_pushnil(L);
}

// --- Call wrappers ---------------------------------------------------------------------

// Runs body (which returns the number of results it pushed) and turns the C++ exceptions
// it throws into Lua errors: ArgumentError into the standard argument error, every other
// std::exception into an error with its text. Other exceptions propagate.
namespace detail {
[[noreturn]] void raiseCaughtError(lua_State* L, int argument, const char* text);
}

template <class Body>
int guardedCall(lua_State* L, Body&& body)
{
    // The message is copied into a plain buffer so that nothing with a destructor is alive
    // when Lua's error unwinds this frame.
    char message[1024];
    int argument = 0;
    try {
        return body();
    } catch (const ArgumentError& e) {
        argument = e.argument;
        std::strncpy(message, e.what(), sizeof message - 1);
    } catch (const std::exception& e) {
        std::strncpy(message, e.what(), sizeof message - 1);
    }
    message[sizeof message - 1] = '\0';
    detail::raiseCaughtError(L, argument, message);
}

namespace detail {

// What a result is pushed from: the result itself, or for a text its UTF-8 bytes, made
// before anything is pushed so that no temporary lives while Lua allocates.
template <class R>
const R& pushable(const R& result)
{
    return result;
}
inline QByteArray pushable(const QString& result)
{
    return result.toUtf8();
}

// Pushes the value behind the light userdata at index 1. Runs inside lua_pcall and holds
// no C++ object while Lua allocates, so an allocation error unwinds nothing of ours; a
// C++ exception of the push (an unregistered class) is raised as a Lua error instead.
template <class P>
int protectedPusher(lua_State* L)
{
    char message[256];
    try {
        pushResult(L, *static_cast<const P*>(lua_touserdata(L, 1)));
        return 1;
    } catch (const std::exception& e) {
        std::strncpy(message, e.what(), sizeof message - 1);
    }
    message[sizeof message - 1] = '\0';
    lua_pushstring(L, message);
    return lua_error(L);
}

// Pushes a result while the C++ objects of the call (the result, the arguments) are alive:
// a Lua error there (the state's memory cap) would longjmp past their destructors, so the
// push runs protected and its failure comes back as a C++ exception, which guardedCall
// raises once they are gone.
template <class R>
int pushResultProtected(lua_State* L, const R& result)
{
    const auto& value = pushable(result);
    using P = std::decay_t<decltype(value)>;
    lua_pushcfunction(L, &protectedPusher<P>);
    lua_pushlightuserdata(L, const_cast<P*>(&value));
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        std::string text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error while pushing a result";
        lua_pop(L, 1);
        throw ScriptError(text);
    }
    return 1;
}

template <class R, class... A, size_t... I>
int callWith(lua_State* L, R (*fn)(A...), int first, std::index_sequence<I...>)
{
    // Braced initialisation converts the arguments strictly from left to right.
    std::tuple<std::decay_t<A>...> args{Arg<std::decay_t<A>>::get(L, first + int(I))...};
    if constexpr (std::is_void_v<R>) {
        std::apply(fn, std::move(args));
        return 0;
    } else {
        auto result = std::apply(fn, std::move(args));
        return pushResultProtected(L, result);
    }
}

template <class R, class... A>
int freeFunctionThunk(lua_State* L)
{
    using Fn = R (*)(A...);
    Fn fn;
    std::memcpy(&fn, lua_touserdata(L, lua_upvalueindex(1)), sizeof fn);
    return guardedCall(L, [&] { return callWith(L, fn, 1, std::index_sequence_for<A...>{}); });
}

template <class T, class R, class... A>
int memberThunk(lua_State* L)
{
    using Fn = R (*)(T&, A...);
    Fn fn;
    std::memcpy(&fn, lua_touserdata(L, lua_upvalueindex(1)), sizeof fn);
    return guardedCall(L, [&] {
        T& self = checkObject<T>(L, 1);
        std::tuple<std::decay_t<A>...> args = [&]<size_t... I>(std::index_sequence<I...>) {
            return std::tuple<std::decay_t<A>...>{Arg<std::decay_t<A>>::get(L, 2 + int(I))...};
        }(std::index_sequence_for<A...>{});
        if constexpr (std::is_void_v<R>) {
            std::apply([&](auto&&... a) { fn(self, std::move(a)...); }, std::move(args));
            return 0;
        } else {
            auto result = std::apply([&](auto&&... a) { return fn(self, std::move(a)...); }, std::move(args));
            return pushResultProtected(L, result);
        }
    });
}

void pushPointerUpvalue(lua_State* L, const void* data, size_t size);

} // namespace detail

// Pushes a Lua function that converts its arguments, calls fn and pushes its result.
template <class R, class... A>
void pushFunction(lua_State* L, R (*fn)(A...))
{
    detail::pushPointerUpvalue(L, &fn, sizeof fn);
    lua_pushcclosure(L, &detail::freeFunctionThunk<R, A...>, 1);
}

// The same for a member: fn takes the receiver (argument 1) first.
template <class T, class R, class... A>
void pushMember(lua_State* L, R (*fn)(T&, A...))
{
    detail::pushPointerUpvalue(L, &fn, sizeof fn);
    lua_pushcclosure(L, &detail::memberThunk<T, R, A...>, 1);
}

// --- Namespaces ------------------------------------------------------------------------

// The target of one registration step: the global table, or a namespace table inside it.
// Functions become raw fields; properties are read through getters and cannot be
// assigned. The value pushed by the constructor is popped by the destructor, so open
// one only between Lua calls that do not unwind.
class Namespace
{
public:
    // Opens the global table (name null) or the namespace called name inside it, created
    // on first use and reused afterwards. Installs the panic handler first.
    Namespace(lua_State* L, const char* name);
    // Opens the namespace called name inside parent, with the same rules.
    Namespace(Namespace& parent, const char* name);
    ~Namespace();
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;

    lua_State* state() const { return m_state; }
    bool isGlobalTable() const { return m_global; }

    // Adds the function on top of the stack (popped) under name.
    Namespace& addRaw(const char* name);
    Namespace& addFunction(const char* name, lua_CFunction function);
    template <class R, class... A>
    Namespace& addFunction(const char* name, R (*fn)(A...))
    {
        pushFunction(m_state, fn);
        return addRaw(name);
    }
    // A read-only property whose getter takes no argument and pushes one value.
    Namespace& addProperty(const char* name, lua_CFunction getter);
    template <class R>
    Namespace& addProperty(const char* name, R (*getter)())
    {
        pushFunction(m_state, getter);
        return addPropertyGetter(name);
    }
    // In the global table a plain integer global; in a namespace a read-only property.
    Namespace& addConstant(const char* name, int32_t value);

    // Stack index of the target table.
    int index() const { return m_index; }

private:
    Namespace& addPropertyGetter(const char* name);
    void openChild(int parentIndex, const char* name);

    lua_State* m_state;
    int m_index = 0;
    int m_top = 0;
    bool m_global = false;
};

// True when the table at index is a namespace table of this layer.
bool isNamespaceTable(lua_State* L, int index);

// --- Classes ---------------------------------------------------------------------------

// Registers a value class T under name in a namespace: the class table there (static
// functions and class constants) and the instance metatable in the registry. Registering
// T again, in any namespace, replaces the instance metatable, so values pushed afterwards
// carry the members of the latest registration.
class ClassBuilderBase
{
public:
    ClassBuilderBase(Namespace& target, const char* name, const void* classKey, lua_CFunction destructor);
    ~ClassBuilderBase();
    ClassBuilderBase(const ClassBuilderBase&) = delete;
    ClassBuilderBase& operator=(const ClassBuilderBase&) = delete;

    lua_State* state() const { return m_state; }

    // A method: the function on top of the stack (popped), called with the receiver first.
    ClassBuilderBase& addMethodRaw(const char* name);
    // A property: the getter on top of the stack (popped), called with the receiver.
    ClassBuilderBase& addPropertyRaw(const char* name);
    // A setter for a property (popped), called with the receiver and the new value.
    ClassBuilderBase& addSetterRaw(const char* name);
    // A metamethod such as "__tostring" (popped).
    ClassBuilderBase& addMetamethodRaw(const char* name);
    ClassBuilderBase& addStaticFunction(const char* name, lua_CFunction function);
    ClassBuilderBase& addClassConstant(const char* name, int32_t value);
    // A metamethod of the class table itself, such as "__call" for a constructor call
    // (the class table comes first among the arguments).
    ClassBuilderBase& addClassMetamethod(const char* name, lua_CFunction function);

protected:
    static void refuseCollectorHook(const char* name);

    lua_State* m_state;
    int m_classTable = 0;
    int m_classMetatable = 0;
    int m_metatable = 0;
    int m_methods = 0;
    int m_getters = 0;
    int m_setters = 0;
    int m_staticGetters = 0;
    int m_top = 0;
};

template <class T>
class ClassBuilder : public ClassBuilderBase
{
public:
    ClassBuilder(Namespace& target, const char* name)
        : ClassBuilderBase(target, name, &ClassKey<T>::key, &destroy)
    {
    }

    template <class R, class... A>
    ClassBuilder& addMethod(const char* name, R (*fn)(T&, A...))
    {
        pushMember(m_state, fn);
        addMethodRaw(name);
        return *this;
    }
    template <class R>
    ClassBuilder& addProperty(const char* name, R (*getter)(T&))
    {
        pushMember(m_state, getter);
        addPropertyRaw(name);
        return *this;
    }
    template <class R, class V>
    ClassBuilder& addProperty(const char* name, R (*getter)(T&), void (*setter)(T&, V))
    {
        addProperty(name, getter);
        pushMember(m_state, setter);
        addSetterRaw(name);
        return *this;
    }

private:
    static int destroy(lua_State* L)
    {
        void* block = testObject(L, 1, &ClassKey<T>::key);
        if (!block)
            return 0;
        auto* box = static_cast<ObjectBox<T>*>(block);
        // A reference's block ends after the pointer; only a value owns its object.
        if (lua_rawlen(L, 1) == sizeof(ObjectBox<T>) && box->object == reinterpret_cast<T*>(box->storage))
            box->object->~T();
        return 0;
    }
};

} // namespace Binding
} // namespace ScriptApi
