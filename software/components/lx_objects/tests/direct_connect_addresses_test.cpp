/*
 * Checks a set of controller addresses kept as texts: editing it, streaming it, and reading the
 * older form that stored each address as a 32-bit number. Stream version 30 is read as numbers and
 * version 31 as texts, and whatever was read is written again as texts. A count larger than the
 * stream can hold must end the read with an error.
 */
#include <gtest/gtest.h>

#include "output/direct_connect_addresses.h"
#include "project_settings_test_support.h"

namespace direct_connect_addresses_test {

// Builds the expected set; order and repeats in the list do not matter.
std::set<QString> texts(std::initializer_list<const char*> list)
{
    std::set<QString> result;
    for (const char* text : list)
        result.insert(QString::fromLatin1(text));
    return result;
}

TEST(DirectConnectAddresses, AddRemoveContains)
{
    DirectConnectAddresses addresses;
    addresses.add(QStringLiteral("10.0.0.2"));
    addresses.add(QStringLiteral("10.0.0.2"));
    addresses.add(QStringLiteral("10.0.0.10"));
    addresses.add(QStringLiteral("controller.local"));
    // Four calls leave three entries because the repeated address is ignored.
    EXPECT_EQ(addresses.addresses.size(), 3u);
    // Ordered as texts, by UTF-16 code unit.
    EXPECT_EQ(*addresses.addresses.begin(), QStringLiteral("10.0.0.10"));
    EXPECT_TRUE(addresses.contains(QStringLiteral("10.0.0.2")));
    EXPECT_FALSE(addresses.contains(QStringLiteral("10.0.0.3")));

    // Removing an address that is not in the set changes nothing.
    addresses.remove(QStringLiteral("10.0.0.3"));
    EXPECT_EQ(addresses.addresses.size(), 3u);
    addresses.remove(QStringLiteral("10.0.0.2"));
    EXPECT_EQ(addresses.addresses, texts({"10.0.0.10", "controller.local"}));
}

TEST(DirectConnectAddresses, StreamFormIsASetOfTexts)
{
    DirectConnectAddresses addresses;
    addresses.add(QStringLiteral("b"));
    addresses.add(QStringLiteral("A"));
    const QByteArray bytes = project_settings_test::bodyBytes(addresses);
    // Set tag 0009, a count of 2, then each text as byte length and UTF-16 units. "A" (0041) comes
    // before "b" (0062) although it was added second.
    EXPECT_EQ(bytes.toHex(), QByteArray("0009" "00000002" "00000002" "0041" "00000002" "0062"));

    DirectConnectAddresses read;
    read.add(QStringLiteral("stale"));
    // 31 is the lowest version read here as texts. The result is not checked, so this call alone
    // would not report leftover bytes.
    lx_objects_test::readBinary(bytes, 31, [&](InStream& in) { read.read(in); });
    EXPECT_EQ(read.addresses, addresses.addresses) << "the reader starts from an empty set";

    EXPECT_EQ(project_settings_test::textCopy(addresses).addresses, addresses.addresses);
    const std::unique_ptr<Archive::ObjectBase> clone(addresses.clone());
    // Casting to a reference throws on a wrong type, so no null check is needed.
    EXPECT_EQ(dynamic_cast<DirectConnectAddresses&>(*clone).addresses, addresses.addresses);
}

TEST(DirectConnectAddresses, OlderStreamsHoldNumericAddresses)
{
    // Version 30: a set of two uint32 addresses, 10.0.0.9 and 192.168.10.5.
    const QByteArray bytes = QByteArray::fromHex("0009" "00000002" "0a000009" "c0a80a05");
    // The most significant byte is the first part of the address: 0a000009 starts with 0a = 10 and
    // ends with 09 = 9.
    const auto read = project_settings_test::readBody<DirectConnectAddresses>(bytes, 30);
    EXPECT_EQ(read.addresses, texts({"10.0.0.9", "192.168.10.5"}));

    // Written again in the text form.
    const auto again = project_settings_test::readBody<DirectConnectAddresses>(project_settings_test::bodyBytes(read));
    EXPECT_EQ(again.addresses, read.addresses);

    // Both ends of the range convert as unsigned values; zero is kept as an address and not taken
    // to mean "none".
    const auto extremes = project_settings_test::readBody<DirectConnectAddresses>(
        QByteArray::fromHex("0009" "00000002" "00000000" "ffffffff"), 30);
    EXPECT_EQ(extremes.addresses, texts({"0.0.0.0", "255.255.255.255"}));
}

TEST(DirectConnectAddresses, DamagedCountIsRefused)
{
    // The count claims 2147483647 texts, but only one follows.
    const QByteArray bytes = QByteArray::fromHex("0009" "7fffffff" "00000002" "0041");
    const std::string error = lx_objects_test::runtimeErrorText([&] {
        DirectConnectAddresses read;
        lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read.read(in); });
    });
    EXPECT_EQ(error, "Error reading from file");
}

} // namespace direct_connect_addresses_test
