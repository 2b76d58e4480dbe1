#pragma once

#include <cstdint>

#include <QtCore/QString>

// Display names of project objects, protocols and ranges, as editors, lists and logs
// show them.
namespace ObjectNames {

// The name of an output protocol by its universe kind (UniverseAddress::Kind); the
// translated "Unknown" for any other value.
QString outputProtocolName(uint32_t universeKind);

} // namespace ObjectNames
