/*
 * Pins down the default values, order and stored form of the resource keys, which serve as map
 * keys and travel through QDataStream and QVariant. The two helpers turn a key into bytes and
 * back, so the tests can compare against literal hex.
 */
#include <gtest/gtest.h>

#include <map>

#include <QtCore/QBuffer>
#include <QtCore/QVariant>

#include "io_modules/iom_resource_keys.h"

namespace iom_resource_keys_test {

template <class T>
QByteArray streamed(const T& key)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << key;
    return bytes;
}

// Besides the status it checks that the key consumed all the bytes, so a reader that takes too few
// fails here.
template <class T>
T readBack(const QByteArray& bytes)
{
    QDataStream in(bytes);
    T key;
    in >> key;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    return key;
}

TEST(IoResourceKeys, DefaultsEqualityAndOrder)
{
    const SerialResource none;
    EXPECT_EQ(none.first(), 255);
    EXPECT_EQ(none.second(), 0);
    EXPECT_EQ(none, SerialResource());
    // The first byte decides before the second. With 255 as its default first byte, an unset key
    // sorts after one that starts with 254.
    EXPECT_TRUE(SerialResource(254, 7) < none);
    EXPECT_FALSE(none < SerialResource(254, 7));
    EXPECT_TRUE(SerialResource(3, 1) < SerialResource(3, 200));

    const DigitalInputResource input;
    EXPECT_EQ(input.first(), 255);
    EXPECT_EQ(input.number(), 0u);
    EXPECT_TRUE(DigitalInputResource(1, 2, 5) < DigitalInputResource(1, 2, 6));
    // The second byte outranks the number: 1 < 2 settles it, even with the largest number on the
    // left.
    EXPECT_TRUE(DigitalInputResource(1, 1, 4294967295u) < DigitalInputResource(1, 2, 5));
    EXPECT_FALSE(DigitalInputResource(1, 2, 5) < DigitalInputResource(1, 1, 4294967295u));
    // Read as signed, 4294967295 would be -1 and sort first, so the comparison has to be unsigned.
    EXPECT_TRUE(AnalogInputResource(1, 2, 5) < AnalogInputResource(1, 2, 4294967295u));

    // Equal keys share one entry, so 2 replaces 1 and two entries remain; (1, 9, 9) comes first
    // and holds 3.
    std::map<DigitalOutputResource, int> bound;
    bound[DigitalOutputResource(2, 1, 0)] = 1;
    bound[DigitalOutputResource(2, 1, 0)] = 2;
    bound[DigitalOutputResource(1, 9, 9)] = 3;
    EXPECT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound.begin()->second, 3);
}

TEST(IoResourceKeys, CopiesAndMovesKeepTheirOwnFields)
{
    SerialResource a(3, 4);
    SerialResource b(a);
    b = SerialResource(5, 6);
    EXPECT_EQ(a, SerialResource(3, 4));
    SerialResource moved(std::move(b));
    EXPECT_EQ(moved, SerialResource(5, 6));
    a = std::move(moved);
    EXPECT_EQ(a, SerialResource(5, 6));

    DigitalInputResource x(1, 2, 3);
    DigitalInputResource y = x;
    y = DigitalInputResource(7, 8, 9);
    EXPECT_EQ(x.number(), 3u);
    EXPECT_EQ(y.number(), 9u);
}

TEST(IoResourceKeys, DataStreamForms)
{
    EXPECT_EQ(streamed(SerialResource(3, 200)).toHex(), QByteArray("03c8"));
    const SerialResource serial = readBack<SerialResource>(QByteArray::fromHex("03c8"));
    EXPECT_EQ(serial, SerialResource(3, 200));

    // In the stream the number comes first, big-endian, and then the two bytes, unlike the order
    // of the constructor arguments.
    EXPECT_EQ(streamed(DigitalOutputResource(0xAB, 0x01, 0x01020304)).toHex(), QByteArray("01020304ab01"));
    const AnalogInputResource analog = readBack<AnalogInputResource>(QByteArray::fromHex("fffffffe ff00"));
    EXPECT_EQ(analog.first(), 255);
    EXPECT_EQ(analog.second(), 0);
    EXPECT_EQ(analog.number(), 0xFFFFFFFEu);

    // Through a QVariant and its data stream.
    registerIoResourceKeyMetaTypes();
    const QVariant value = QVariant::fromValue(SerialResource(9, 1));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
    }
    QVariant back;
    QDataStream in(bytes);
    in >> back;
    ASSERT_TRUE(back.canConvert<SerialResource>());
    EXPECT_EQ(back.value<SerialResource>(), SerialResource(9, 1));
    EXPECT_EQ(QMetaType::fromName("DigitalInputResource"), QMetaType::fromType<DigitalInputResource>());
}

} // namespace iom_resource_keys_test
