/*
 * Checks the display names that ObjectNames derives from packed target keys. The first two tests
 * run against the objects of the ObjectNamesDatabase fixture and hand checkNames a table of
 * closures, each paired with the expected text and, in some rows, an expected Default value. The
 * last test needs no fixture, since a layer name follows from its one byte.
 */
#include "naming/object_names.h"
#include "object_names_test_support.h"
#include "output/fix_or_group_key.h"

namespace object_names_test {

namespace {

// Puts the kind in byte 0 and the id in bytes 1 and 2, high byte first: id 300 is 0x012c and
// becomes 0x01, 0x2c. Byte 7 stays 0.
FixOrGroupKey keyOf(uint8_t kind, uint16_t id, uint8_t b3 = 0, uint8_t b4 = 0, uint8_t b5 = 0, uint8_t b6 = 0)
{
    return FixOrGroupKey::fromBytes({kind, uint8_t(id >> 8), uint8_t(id), b3, b4, b5, b6, 0});
}

} // namespace

using TargetKeyNamesTest = ObjectNamesDatabase;

TEST_F(TargetKeyNamesTest, EveryKindOfTimelineRow)
{
    // The inner closure captures by value because key and the two flags are parameters that are
    // gone once name returns.
    const auto name = [](FixOrGroupKey key, bool qualify, bool nameOnly) {
        return [=](bool* d) { return ObjectNames::fixOrGroupKeyName(key, qualify, nameOnly, d); };
    };
    const uint8_t elementB = uint8_t(ELEMENT_B);
    const uint8_t pixel = uint8_t(PIXEL_INDEX);
    // What follows the id depends on the kind. Byte 3 holds the patch point for kinds 9 and 20 and
    // the target for kind 13, byte 4 the element for kind 2 and the layer for kind 14, and byte 5
    // the pixel for kinds 11 and 18. An object that is not found gives an empty name, but a
    // qualified key with a missing element falls back to its fixture's name.
    checkNames({
        {"fixture", name(keyOf(1, FIXTURE), false, false), "10: Spot"},
        {"fixture, name only", name(keyOf(1, FIXTURE), false, true), "Spot"},
        {"DALI fixture: its element index is not shown", name(keyOf(7, FIXTURE, 5), false, false), "10: Spot"},
        {"element", name(keyOf(2, FIXTURE, 0, elementB), false, false), "Cell 2"},
        {"element with its fixture", name(keyOf(2, FIXTURE, 0, elementB), true, true), "10: Spot - Cell 2"},
        {"qualified, missing element", name(keyOf(2, FIXTURE, 0, 7), true, false), "10: Spot"},
        {"qualified, missing fixture", name(keyOf(2, 9, 0, elementB), true, false), ""},
        {"group", name(keyOf(3, 2), false, false), "6: Group 6", Default::True},
        {"group, name only", name(keyOf(3, 2), false, true), "Group 6", Default::True},
        {"missing pixel matrix", name(keyOf(4, 3), false, false), ""},
        {"all scenes", name(keyOf(5, 0), false, false), "Scenes"},
        {"DALI interface", name(keyOf(6, 1), false, false), "Interface 2", Default::True},
        {"DALI group", name(keyOf(8, 1, 3), false, false), "3: Stairs", Default::False},
        {"fixture patch point", name(keyOf(9, FIXTURE, 0), false, false), "Main"},
        {"unnamed patch point: no fallback", name(keyOf(20, FIXTURE, 1), false, false), ""},
        {"controller, always numbered", name(keyOf(10, 1), false, true), "1: Main/Hall", Default::False},
        {"pixel", name(keyOf(11, PIXEL_CONTAINER, 0, 0, pixel), false, true), "77: RGB Bar"},
        {"pixel of container 300: clamped to 255", name(keyOf(11, 300, 0, 0, pixel), false, false), ""},
        {"composition", name(keyOf(12, 1), false, false), "3: Composition 3", Default::True},
        {"content target", name(keyOf(13, 0, 1), false, false), "Secondary"},
        {"content-target layer", name(keyOf(14, 0, 0, 0x12), false, false), "Secondary [3]"},
        {"all adjustments", name(keyOf(15, 0), false, false), "Adjustments"},
        {"adjustment", name(keyOf(16, 1), false, true), "Adjustment 2", Default::True},
        {"all fixtures", name(keyOf(17, 0), false, false), "All Fixtures"},
        {"pixel patch point", name(keyOf(18, PIXEL_CONTAINER, 0, 0, pixel, 0), false, false), "Main"},
        {"simulation audio", name(keyOf(19, 40), false, false), "Simulation audio"},
        {"controller audio", name(keyOf(19, 2), false, false), "3: Controller 3 audio", Default::True},
        {"audio of a missing controller", name(keyOf(19, 9), false, false), ""},
        {"pixel group, always numbered", name(keyOf(21, 1), false, true), "8: Group 8", Default::True},
        {"space", name(keyOf(22, 5), false, false), "13: Foyer", Default::False},
        {"unknown kind", name(keyOf(23, 1), false, false), ""},
    });
}

TEST_F(TargetKeyNamesTest, GroupFaderKeys)
{
    const auto name = [](uint32_t key) {
        return [=](bool* d) { return ObjectNames::groupFaderKeyName(key, true, d); };
    };
    // The low byte is the kind. In the row for 260 the key is 0x00010403, where byte 1 alone would
    // read as 4 and wrongly give "12: Space 12".
    checkNames({
        {"group id in bytes 2-3", name(1u | 2u << 16), "6: Group 6", Default::True},
        {"content target in byte 3", name(2u | 1u << 24), "Secondary"},
        {"space id in byte 1", name(3u | 4u << 8), "12: Space 12", Default::True},
        {"space id 260 is not read as space 4", name(3u | 260u << 8), ""},
        {"kind 4", name(4u), "Invalid GroupFaderKey"},
        {"kind 0", name(0u), "Invalid GroupFaderKey"},
    });
}

TEST(TargetKeyNames, ContentTargetLayers)
{
    // The high four bits are the target and the low four the layer, both counted from 0 but shown
    // from 1: 0x12 is target 1, "Secondary", with layer 2 shown as [3]. Targets from 8 up are
    // unknown.
    const std::pair<uint8_t, const char*> rows[] = {
        {0x00, "Primary [1]"},
        {0x12, "Secondary [3]"},
        {0x7F, "Target 8 [16]"},
        {0x80, "Unknown [1]"},
        {0xF0, "Unknown [1]"},
    };
    // The cast to int makes a failure print the number; a uint8_t would print as a character.
    for (const auto& [layer, expected] : rows)
        EXPECT_EQ(ObjectNames::contentTargetLayerName(layer), QString::fromLatin1(expected)) << int(layer);
}

} // namespace object_names_test
