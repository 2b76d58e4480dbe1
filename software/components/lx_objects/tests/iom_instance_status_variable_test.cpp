#include <gtest/gtest.h>

#include "archive/persistent_class.h"
#include "io_modules/iom_instance_status_variable.h"
#include "lx_objects_test_support.h"

namespace iom_instance_status_variable_test {

TEST(IoMInstanceStatusVariable, TwoTextsAndASignedByte)
{
    IoMInstanceStatusVariable variable;
    EXPECT_EQ(variable.value, 0);
    variable.name = QStringLiteral("n");
    variable.text = QStringLiteral("t");
    variable.value = -2;
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, variable); });
    EXPECT_EQ(bytes.toHex(), QByteArray("01a4" "00000002" "006e" "00000002" "0074" "fe"));

    IoMInstanceStatusVariable binary;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, binary); }));
    EXPECT_EQ(binary, variable);

    IoMInstanceStatusVariable text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, variable); },
                                   [&](InStream& in) { Archive::readFramed(in, text); });
    EXPECT_EQ(text, variable);
}

} // namespace iom_instance_status_variable_test
