#pragma once

#include <cstdint>
#include <variant>

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "output/fixture_model_key.h"

namespace FixtureLibraryTypes {

// Where a stored version of a fixture type comes from; lower values take precedence.
enum LibrarySource : int
{
    Project = 0,
    Alias = 2,
    CustomFixture = 3,
    Downloaded = 4,
    SystemFolder = 5,
    SystemLibrary = 6,
};

struct Manufacturer
{
    static constexpr uint16_t NO_ESTA_ID = 0xFFFF;

    bool operator==(const Manufacturer&) const = default;

    uint16_t id = 0;
    uint16_t estaId = NO_ESTA_ID;
    QString name;
};

} // namespace FixtureLibraryTypes

using LibrarySource = FixtureLibraryTypes::LibrarySource;

// A fixture type named by its key (alternative 0) or by its UUID (alternative 1).
using GlobalFixtureModelKey = std::variant<FixtureModelKey, QUuid>;

Q_DECLARE_METATYPE(GlobalFixtureModelKey)

// Registers the fixture library's value types with Qt's meta-type system; called once at
// start-up, before any of them travels in a QVariant or a queued signal.
void registerFixtureLibraryTypes();
