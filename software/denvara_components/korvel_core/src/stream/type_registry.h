#pragma once

#include <cstdint>

#include <QtCore/QString>

namespace Archive {

class ObjectBase;

// Makes a new heap object of a registered class; the caller owns it.
using ObjectFactory = ObjectBase* (*)();

template <typename T>
ObjectBase* makeObject()
{
    return new T;
}

struct TypeRegistration
{
    int32_t typeNumber = 0;
    QString name;
    // Null for types the registry never creates (value kinds, abstract classes, value
    // types that are only read in place).
    ObjectFactory factory = nullptr;
    // The array of its database that stores objects of this type on their own (the class's
    // ARRAY_ID); NoArray for the many types that live only inside other objects. A
    // database file naming a type in another array than this is damaged.
    int32_t arrayId = NoArray;

    static constexpr int32_t NoArray = -1;
};

// The process-wide table of persistent types: type number, name and factory. Filled at
// start-up by the explicit registration functions of each component, read-only after.
class TypeRegistry
{
public:
    // A number that is already taken raises std::logic_error. A name may be shared; a
    // lookup by name gives the lowest number registered under it, whatever the order of
    // registration.
    static void registerType(const TypeRegistration& registration);

    // The lookups raise std::runtime_error for what is not registered.
    static int32_t typeNumber(const QString& name);
    static QString typeName(int32_t typeNumber);
    // A new object of the type; the caller owns it.
    static ObjectBase* create(int32_t typeNumber);

    static bool isRegistered(int32_t typeNumber);
    // The array that stores objects of the type (TypeRegistration::arrayId); raises as
    // typeName does for what is not registered.
    static int32_t storedIn(int32_t typeNumber);
    // True when a lookup by this type's name gives this type back, i.e. the name alone
    // identifies it.
    static bool ownsName(int32_t typeNumber);
};

} // namespace Archive
