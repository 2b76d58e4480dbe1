#pragma once

#include <cstdint>
#include <optional>

#include "script/binding/lua_binding.h"

// The output universes scripts reach: found by protocol and number in the script
// runtime's universe table; their channels parked, released and read through the
// playback engine's queue and locked queries.
namespace ScriptApi {

// A universe by its index in the engine's universe table.
struct Universe
{
    int32_t index = -1;
};

// The protocol kinds of the universe keys.
enum UniverseKind : uint16_t
{
    DmxUniverse = 1,
    VellocUniverse = 2,
    ArtNetUniverse = 4,
    KinetUniverse = 8,
    SacnUniverse = 16,
    DviUniverse = 32,
    KuvDmxUniverse = 64,
    WykDmxUniverse = 128,
    WykSpiUniverse = 256,
    DaliUniverse = 512,
};

// The universe of a one-number protocol (DMX, VELLOC and sACN count from 1, Art-Net from
// 0); logs and answers nothing when the table holds none.
std::optional<Universe> findUniverseByIndex(uint16_t kind, int32_t index);
// The DMX or SPI universe of a port of a WYK10, WYK20 or KUVG4 (ports count from 1).
std::optional<Universe> findWykUniverse(int32_t type, int32_t number, int32_t port);

void registerUniverseClass(Binding::Namespace& target, uint16_t version);
void registerUniverseFunctions(Binding::Namespace& target, uint16_t version);

} // namespace ScriptApi
