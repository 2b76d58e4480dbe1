/*
 * Keeps the process-wide type table as two maps, one from number to registration and one from name
 * to number. Registration fills both, and lookups by number or name then read them, raising an
 * error for unknown entries except in the two yes-or-no queries isRegistered and ownsName. Nothing
 * here locks the maps, so registration has to be finished before other threads look types up.
 */
#include "stream/type_registry.h"

#include <map>
#include <stdexcept>

#include "archive/object_base.h"

namespace Archive {

namespace registry_detail {

// The map is a local static, built on first use, so registration works even when called during the
// start-up of another source file.
std::map<int32_t, TypeRegistration>& registryByNumber()
{
    static std::map<int32_t, TypeRegistration> index;
    return index;
}

std::map<QString, int32_t>& registryByName()
{
    static std::map<QString, int32_t> index;
    return index;
}

[[noreturn]] void raiseRegistryError(const QString& text)
{
    throw std::runtime_error(text.toLatin1().toStdString());
}

// The failure text needs a %1 for the number. The returned reference stays valid when more types
// are registered, because std::map does not move its elements.
const TypeRegistration& registrationFor(int32_t typeNumber, const char* failureText)
{
    const auto& byNumber = registryByNumber();
    const auto it = byNumber.find(typeNumber);
    if (it == byNumber.end())
        raiseRegistryError(QString::fromLatin1(failureText).arg(typeNumber));
    return it->second;
}

} // namespace registry_detail

void TypeRegistry::registerType(const TypeRegistration& registration)
{
    auto& byNumber = registry_detail::registryByNumber();
    // Checked before either map is touched, so a rejected duplicate leaves the table as it was.
    if (byNumber.count(registration.typeNumber))
        throw std::logic_error(QStringLiteral("Duplicate registration for code %1")
                                   .arg(registration.typeNumber)
                                   .toLatin1()
                                   .toStdString());
    byNumber.emplace(registration.typeNumber, registration);
    // A name shared by several numbers belongs to the lowest of them, whichever component
    // registers first: keeping the minimum makes the name map the same as one built after
    // every registration, independent of link and call order.
    auto& byName = registry_detail::registryByName();
    const auto [named, inserted] = byName.emplace(registration.name, registration.typeNumber);
    // With one name registered as 40, then 12, then 25, the entry goes from 40 to 12 and stays
    // there. The other numbers remain reachable by number.
    if (!inserted && registration.typeNumber < named->second)
        named->second = registration.typeNumber;
}

int32_t TypeRegistry::typeNumber(const QString& name)
{
    const auto& byName = registry_detail::registryByName();
    const auto it = byName.find(name);
    if (it == byName.end())
        registry_detail::raiseRegistryError(QStringLiteral("Bad registry lookup, string %1").arg(name));
    return it->second;
}

QString TypeRegistry::typeName(int32_t typeNumber)
{
    return registry_detail::registrationFor(typeNumber, "Bad registry lookup, number %1").name;
}

ObjectBase* TypeRegistry::create(int32_t typeNumber)
{
    const auto& registration = registry_detail::registrationFor(typeNumber, "Bad registry lookup, id %1");
    if (!registration.factory)
        registry_detail::raiseRegistryError(QStringLiteral("Trying to make an abstract object, id %1").arg(typeNumber));
    return registration.factory();
}

int32_t TypeRegistry::storedIn(int32_t typeNumber)
{
    return registry_detail::registrationFor(typeNumber, "Bad registry lookup, number %1").arrayId;
}

bool TypeRegistry::isStoredAt(int32_t typeNumber, int32_t arrayId, uint32_t objectId, uint16_t version)
{
    const auto& registration = registry_detail::registrationFor(typeNumber, "Bad registry lookup, number %1");
    // Without the NoArray test, an arrayId of -1 would match every type that has no array of its
    // own.
    if (registration.arrayId != TypeRegistration::NoArray && registration.arrayId == arrayId)
        return true;
    for (const OlderPlace& place : registration.olderPlaces) {
        // The last version is inclusive: a place with lastVersion 30 accepts a stream of version
        // 30 but not 31.
        if (place.arrayId == arrayId && (place.objectId == OlderPlace::AnyObject || place.objectId == objectId)
            && version <= place.lastVersion)
            return true;
    }
    return false;
}

bool TypeRegistry::isRegistered(int32_t typeNumber)
{
    return registry_detail::registryByNumber().count(typeNumber) != 0;
}

// Returns false for an unregistered number instead of raising. For a name shared by 12 and 40 it
// is true for 12 and false for 40, which then needs its number written beside the name.
bool TypeRegistry::ownsName(int32_t typeNumber)
{
    const auto& byNumber = registry_detail::registryByNumber();
    const auto it = byNumber.find(typeNumber);
    if (it == byNumber.end())
        return false;
    const auto& byName = registry_detail::registryByName();
    const auto named = byName.find(it->second.name);
    return named != byName.end() && named->second == typeNumber;
}

} // namespace Archive
