#pragma once

#include <cstdint>

#include <QtCore/QString>

// Display names of project objects, protocols and ranges, as editors, lists and logs
// show them.
namespace ObjectNames {

// The name of an output protocol by its universe kind (UniverseAddress::Kind); the
// translated "Unknown" for any other value.
QString outputProtocolName(uint32_t universeKind);

// The name of a KiNET power supply (array 21) as the calling thread sees it: its stored
// name; with useLabel, its type text when the name is empty; with withNumber, its user
// number and ": " in front. A missing supply gives an empty text. usedDefault, when
// given, tells whether the stored name was empty.
QString kinetPowerSupplyName(uint32_t objectId, bool withNumber = false, bool useLabel = false,
                             bool* usedDefault = nullptr);

} // namespace ObjectNames
