#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "archive/persistent_class.h"
#include "io_modules/iom_configuration.h"
#include "io_modules/iom_package.h"
#include "io_modules/iom_type_key.h"

// A Lua package that the project carries to talk to outside equipment (array 40): its
// package description, what it offers, the project-wide type ids of its handlers and the
// values of its own properties. Nothing here runs its scripts.
class IoModule : public Archive::PersistentClass<IoModule, 276, "IoModule", 40>
{
public:
    static constexpr uint16_t NONE = 0xFFFF;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The template index of a handler type of this module; NONE when it has no such key.
    uint16_t templateIndexFor(const IoMTypeKey& key) const;
    // The name of the handler template of a type. A key the module does not hold, or one
    // whose index lies outside its array's list, breaks the module's invariant; it gives
    // an empty name rather than an error, so a damaged project still describes its
    // handlers.
    QString handlerName(const IoMTypeKey& key) const;
    // The type id under which a template of an array runs; NONE when there is none.
    uint16_t typeIdFor(uint32_t arrayId, uint16_t templateIndex) const;
    // A null QVariant when the module has no such property.
    QVariant propertyValue(const QString& name) const { return properties.value(name); }

    bool operator==(const IoModule& other) const
    {
        return name == other.name && package == other.package && configuration == other.configuration
            && typeIndex == other.typeIndex && typeIds == other.typeIds && properties == other.properties;
    }

    QString name;
    IoMPackage package;
    IoMConfiguration configuration;
    // For each handler type id of the module, the index of its template in the list of
    // its array in `configuration`.
    std::map<IoMTypeKey, uint16_t> typeIndex;
    // The reverse: per array, template index to type id.
    std::map<uint32_t, std::map<uint16_t, uint16_t>> typeIds;
    QVariantMap properties;
};
