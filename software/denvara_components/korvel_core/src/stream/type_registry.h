#pragma once

#include <cstdint>
#include <vector>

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

// A place other than its array where the files of older versions kept objects of a type:
// an array and one object of it (or any), in streams up to a last version.
struct OlderPlace
{
    static constexpr uint32_t AnyObject = 0xFFFFFFFFu;

    int32_t arrayId = -1;
    uint32_t objectId = AnyObject;
    uint16_t lastVersion = 0;
};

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
    // Where older files kept its objects besides arrayId (the single view state of old
    // projects sat in their misc array): a file of such a version holding one there is sound.
    std::vector<OlderPlace> olderPlaces = {};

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
    // Whether a file of stream version `version` may hold an object of the type as object
    // `objectId` of array `arrayId`: its own array, or one of its older places in a stream
    // old enough. Raises as typeName does for what is not registered.
    static bool isStoredAt(int32_t typeNumber, int32_t arrayId, uint32_t objectId, uint16_t version);
    // True when a lookup by this type's name gives this type back, i.e. the name alone
    // identifies it.
    static bool ownsName(int32_t typeNumber);
};

} // namespace Archive
