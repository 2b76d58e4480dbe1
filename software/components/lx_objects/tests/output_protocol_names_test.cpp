/*
 * Checks the texts that ObjectNames gives for output universes: the protocol name of a kind, the
 * description of an address, the name of a stored universe, and the pattern that validates a typed
 * list of universe numbers. The protocol and pattern tests need no objects, while the address
 * tests look up power supplies and remote devices in the database that ObjectNamesDatabase fills.
 * Universe numbers and ports are stored from zero and shown from one, except that Art-Net is shown
 * from zero.
 */
#include <QtCore/QRegularExpression>

#include "device_types/device_model.h"
#include "naming/object_names.h"
#include "object_names_test_support.h"
#include "output/universe_address.h"

namespace object_names_test {

TEST(ObjectNames, OutputProtocolNameOfEveryUniverseKind)
{
    struct Row
    {
        // Held as a plain integer, so that rows can also pass values that name no protocol.
        uint32_t kind;
        const char* name;
    };
    const Row rows[] = {
        {UniverseAddress::Dmx, "DMX"},
        {UniverseAddress::Velloc, "Velloc"},
        {UniverseAddress::ArtNet, "Art-Net"},
        {UniverseAddress::Kinet, "KiNET"},
        {UniverseAddress::Sacn, "sACN"},
        {UniverseAddress::Dvi, "DVI"},
        {UniverseAddress::KuvDmx, "KUV DMX"},
        {UniverseAddress::WykDmx, "WYK DMX"},
        {UniverseAddress::WykSdi, "WYK SDI"},
        {UniverseAddress::Dali, "DALI"},
        {UniverseAddress::KVessaQuibbet, "kVessa Quibbet"},
        // Not single bits, or bits without an output type.
        {0, "Unknown"},
        {3, "Unknown"},
        {2048, "Unknown"},
        {0x10001, "Unknown"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ObjectNames::outputProtocolName(row.kind), QString::fromLatin1(row.name)) << row.kind;
        EXPECT_EQ(ObjectNames::outputProtocolName(row.kind, 3), QString::fromLatin1(row.name)) << "brand ignored";
    }
}

using UniverseTextsTest = ObjectNamesDatabase;

TEST_F(UniverseTextsTest, DescriptionOfEachKindOfAddress)
{
    // The value of an address with nothing assigned. KiNET, KUV DMX and WYK DMX then give a
    // sentence, DALI an empty text.
    constexpr uint32_t NONE = 0xFFFFFFFFu;
    // Device 4 in the database has this key and no name, so its text comes from the key. Asking
    // deviceKeyText() for it keeps the wording out of this table.
    const QString unnamedWyk = ObjectNames::deviceKeyText(RemoteDevice::Wyk10, 2, 0);
    const struct
    {
        // Kind, value and, for some kinds, a port. For KiNET, WYK DMX and WYK SDI the value is an
        // object id: {Kinet, 2, 3} finds supply 2, with number 5 and type MPC8, and port 3 reads
        // as port 4. No device has id 9, which gives an empty text.
        UniverseAddress address;
        // Art-Net splits the value into bit fields: 0x123 is net 1, sub-net 2, universe 3. The net
        // has 7 bits, so 0xFFFF shows net 127 and its top bit is dropped. DVI drops the high part:
        // 0x10004 leaves 4, shown as 5.
        QString text;
        // Expected when the second argument is true: the bare number, which for Art-Net is the
        // whole undivided value (0x123 is 291). Texts built from a device are the same either way.
        QString numberOnly;
    } rows[] = {
        {{UniverseAddress::ArtNet, 0x123}, "Art-Net Net 1 Sub-Net 2 Universe 3", "291"},
        {{UniverseAddress::ArtNet, 0xFFFF}, "Art-Net Net 127 Sub-Net 15 Universe 15", "65535"},
        {{UniverseAddress::Sacn, 0}, "sACN universe 1", "1"},
        {{UniverseAddress::Dmx, 2}, "DMX universe 3", "3"},
        {{UniverseAddress::Velloc, 63}, "Velloc universe 64", "64"},
        {{UniverseAddress::Dvi, 0x10004}, "DVI universe 5", "5"},
        {{2048, 0}, "Unknown universe 1", "1"},
        {{UniverseAddress::Kinet, NONE}, "No power supply assigned", "No power supply assigned"},
        {{UniverseAddress::Kinet, 1, 0}, "4: Roof (port 1)", "4: Roof (port 1)"},
        {{UniverseAddress::Kinet, 2, 3}, "5: MPC8 (port 4)", "5: MPC8 (port 4)"},
        {{UniverseAddress::KuvDmx, NONE}, "No remote device assigned", "No remote device assigned"},
        {{UniverseAddress::KuvDmx, 1}, "Remote DMX 2", "Remote DMX 2"},
        {{UniverseAddress::WykDmx, NONE}, "No remote device assigned", "No remote device assigned"},
        {{UniverseAddress::WykDmx, 4, 1}, unnamedWyk + " (DMX port 2)", unnamedWyk + " (DMX port 2)"},
        {{UniverseAddress::WykSdi, 3, 0}, "Lobby (UltraDMX port 1)", "Lobby (UltraDMX port 1)"},
        {{UniverseAddress::WykSdi, 4, 0}, unnamedWyk + " (SDI port 1)", unnamedWyk + " (SDI port 1)"},
        {{UniverseAddress::WykSdi, 9, 0}, "", ""},
        {{UniverseAddress::Dali, 1}, "Interface 2", "Interface 2"},
        {{UniverseAddress::Dali, NONE}, "", ""},
        {{UniverseAddress::KVessaQuibbet, 3}, "kVessa Quibbet", "kVessa Quibbet"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ObjectNames::universeOutputDescription(row.address), row.text)
            << row.address.kind() << " " << row.address.value();
        EXPECT_EQ(ObjectNames::universeOutputDescription(row.address, true), row.numberOnly)
            << row.address.kind() << " " << row.address.value();
    }
}

TEST_F(UniverseTextsTest, UniverseNameDescribesItsAddress)
{
    {
        // populate() adds no universe, so this test adds one; the block closes its edit context
        // before the names are read.
        Archive::EditContext context(m_scratch.id());
        addNewObject<Universe>(1, new Universe(0, UniverseAddress(UniverseAddress::Sacn, 6)));
        context.commit();
    }
    EXPECT_EQ(ObjectNames::universeName(1), QStringLiteral("sACN universe 7"));
    EXPECT_EQ(ObjectNames::universeName(1, true), QStringLiteral("7"));
    // A null and an empty QString compare equal, so this asks only that an id with no universe
    // gives no text.
    EXPECT_EQ(ObjectNames::universeName(2), QString());
    EXPECT_EQ(ObjectNames::universeName(Archive::INVALID_OBJECT), QString());
}

TEST(ObjectNames, RangeListValidatorsAcceptTheProtocolsNumbers)
{
    const struct
    {
        // Sets the number range: Art-Net takes 0 to 32767, the largest 15-bit value, while Velloc,
        // DMX and KiNET reject 0.
        uint32_t kind;
        // Spaces may follow a number, a dash or a comma, so "1 -4,  8" passes. A dash or comma
        // needs a number after it, so "1-" and "1,,2" fail.
        const char* text;
        bool accepted;
    } rows[] = {
        {UniverseAddress::ArtNet, "0", true},
        {UniverseAddress::ArtNet, "32767", true},
        {UniverseAddress::ArtNet, "32768", false},
        {UniverseAddress::ArtNet, "1-4, 8,10", true},
        {UniverseAddress::ArtNet, "1 -4,  8", true},
        {UniverseAddress::ArtNet, "1-", false},
        {UniverseAddress::ArtNet, "1,,2", false},
        {UniverseAddress::Velloc, "1", true},
        {UniverseAddress::Velloc, "64", true},
        {UniverseAddress::Velloc, "0", false},
        {UniverseAddress::Velloc, "65", false},
        {UniverseAddress::Sacn, "63999", true},
        {UniverseAddress::Sacn, "64000", false},
        {UniverseAddress::Dmx, "0", false},
        {UniverseAddress::KuvDmx, "1-63999", true},
        {UniverseAddress::Kinet, "65536", true},
        {UniverseAddress::Kinet, "65537", false},
        {UniverseAddress::Kinet, "0", false},
        {UniverseAddress::WykDmx, "1-4, 8, 20", true},
        {UniverseAddress::WykSdi, "21", false},
    };
    for (const auto& row : rows) {
        const QRegularExpression expression(ObjectNames::rangeListValidator(row.kind));
        // An invalid expression matches nothing, so without this stop the rows that expect a
        // rejection would pass for the wrong reason.
        ASSERT_TRUE(expression.isValid()) << row.kind;
        EXPECT_EQ(expression.match(QString::fromLatin1(row.text)).hasMatch(), row.accepted)
            << row.kind << " '" << row.text << "'";
    }
    // These kinds have no number list. "*" is not a valid regular expression, as it has nothing to
    // repeat, so it is compared as text and not compiled.
    for (const uint32_t kind : {uint32_t(UniverseAddress::Dvi), uint32_t(UniverseAddress::Dali), uint32_t(UniverseAddress::KVessaQuibbet), 2048u})
        EXPECT_EQ(ObjectNames::rangeListValidator(kind), QStringLiteral("*")) << kind;
    // The three alternatives cover 1-9, 10-59 and 60-64, and the same group stands at the start,
    // after a dash and after each comma. The ^ and $ are needed because hasMatch() also accepts a
    // partial match: without them "65" would pass on its 6.
    EXPECT_EQ(ObjectNames::rangeListValidator(UniverseAddress::Velloc),
              QStringLiteral(R"(^([1-9]|[1-5][0-9]|6[0-4])\s*(-\s*([1-9]|[1-5][0-9]|6[0-4]))?)"
                             R"((,\s*([1-9]|[1-5][0-9]|6[0-4])\s*(-\s*([1-9]|[1-5][0-9]|6[0-4]))?)*$)"));
}

} // namespace object_names_test
