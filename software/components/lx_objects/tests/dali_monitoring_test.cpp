#include <gtest/gtest.h>

#include <memory>

#include "dali/dali_monitoring.h"
#include "devices_test_support.h"

namespace dali_monitoring_test {

using DaliMonitoring::BallastData;
using DaliMonitoring::EmergencyBallastData;

TEST(DaliMonitoring, BallastStatusTexts)
{
    struct Row
    {
        bool communicationError;
        uint8_t status;
        const char* text;
    };
    const Row rows[] = {
        {true, 0x03, "Communication Error"},
        {true, 0x00, "Communication Error"},
        {false, 0x03, "Control Gear Fault, Lamp Failure"},
        {false, 0x00, "OK"},
        {false, 0x20, "OK"}, // bit 5 has no text
        {false, 0xFF, "Control Gear Fault, Lamp Failure, Arc Power On, Arc Power Outside Limits, Fade Running, "
                      "Missing Short Address, Awaiting Arc Power Command"},
        {false, 0x14, "Arc Power On, Fade Running"},
    };
    for (const Row& row : rows) {
        BallastData ballast;
        ballast.communicationError = row.communicationError;
        ballast.status = row.status;
        EXPECT_EQ(ballast.statusText(), QString::fromLatin1(row.text)) << int(row.status);
    }
}

TEST(DaliMonitoring, EmergencyBallastStatusTexts)
{
    struct Row
    {
        bool communicationError;
        uint8_t status;
        uint8_t testFlags;
        uint8_t emergencyMode;
        const char* text;
    };
    const Row rows[] = {
        {false, 0x00, 0x03, 0x00, "Function Test Running"}, // at most one of the running tests
        {false, 0x00, 0x02, 0x00, "Duration Test Running"},
        {false, 0x00, 0x0C, 0x00, "Function Test Pending, Duration Test Pending"},
        {false, 0x00, 0x0C, 0x04, "Function Test Pending, Duration Test Pending"}, // tests before the mode
        {false, 0x00, 0x00, 0x04, "Emergency"},
        {false, 0x00, 0x00, 0xFB, "OK"},
        {false, 0x02, 0x00, 0x00, "Lamp Failure"},
        {false, 0x02, 0x00, 0x04, "Lamp Failure, Emergency"},
        {true, 0x00, 0x05, 0x00, "Communication Error, Function Test Running, Function Test Pending"},
        {false, 0x00, 0x10, 0x04, ""}, // test flags set, none of them known
    };
    for (const Row& row : rows) {
        EmergencyBallastData ballast;
        ballast.communicationError = row.communicationError;
        ballast.status = row.status;
        ballast.testFlags = row.testFlags;
        ballast.emergencyMode = row.emergencyMode;
        EXPECT_EQ(ballast.statusText(), QString::fromLatin1(row.text)) << row.text;
    }
}

TEST(DaliMonitoring, NewRecords)
{
    const BallastData ballast;
    EXPECT_FALSE(ballast.communicationError);
    EXPECT_EQ(ballast.reservedNumber, -1);
    EXPECT_EQ(ballast.reservedBytes, (std::array<uint8_t, 8>{0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(ballast.status, 0);
    EXPECT_FALSE(ballast.reservedTime.isValid());
    EXPECT_EQ(ballast.reservedByte, 255);

    const EmergencyBallastData emergency;
    EXPECT_EQ(emergency.reservedD, 255);
    EXPECT_EQ(emergency.testFlags, 0);
    EXPECT_EQ(emergency.emergencyMode, 0);

    const DaliMonitoring::InterfaceRecord record;
    EXPECT_EQ(record.addressWords, std::vector<uint64_t>(64, 0));
    EXPECT_TRUE(record.ballasts.empty());
    EXPECT_TRUE(record.emergencyBallasts.empty());
    EXPECT_EQ(record.testSettings, DaliTestSettings());
    EXPECT_TRUE(record.pending.empty());
    EXPECT_EQ(record.reservedIndex, -1);
    EXPECT_EQ(record.firstMark, std::make_pair(int64_t(-1), uint8_t(64)));
    EXPECT_EQ(record.secondMark, std::make_pair(int64_t(-1), uint8_t(64)));
}

TEST(DaliMonitoring, StreamForms)
{
    BallastData ballast;
    ballast.communicationError = true;
    ballast.status = 0x55; // not streamed
    const QByteArray ballastBytes = devices_test::bytesOf(ballast);
    EXPECT_EQ(ballastBytes.toHex(), QByteArray("01"));
    EXPECT_EQ(devices_test::readAs<BallastData>(ballastBytes).status, 0);

    EmergencyBallastData emergency;
    emergency.secondTime.year = 24;
    emergency.reservedA = 1;
    emergency.testFlags = 0x0C;
    emergency.reservedFlag = true;
    emergency.reservedB = 2;
    emergency.reservedWordA = 0x0304;
    emergency.reservedC = 5;
    emergency.reservedWordB = 0x0607;
    emergency.reservedD = 8;
    emergency.emergencyMode = 0x04; // not streamed
    const QByteArray bytes = devices_test::bytesOf(emergency);
    EXPECT_EQ(bytes.toHex(), QByteArray("00"
                                        "0023" "ffffff07ffffff" // first time, unset
                                        "0023" "ffffff07ffff18" // second time, year 2024
                                        "01" "0c" "01" "02" "0304" "05" "0607" "08"));
    const auto read = devices_test::readAs<EmergencyBallastData>(bytes);
    EXPECT_EQ(devices_test::bytesOf(read), bytes);
    EXPECT_EQ(read.emergencyMode, 0);
    EXPECT_EQ(devices_test::bytesOf(devices_test::textCopy(emergency)), bytes);
}

TEST(DaliMonitoring, RegistryMakesTheRecordsButCannotCloneThem)
{
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(QStringLiteral("DaliMonitoring")), 213);
    for (int32_t number : {213, 214, 215, 216})
        EXPECT_EQ(Archive::TypeRegistry::typeName(number), QStringLiteral("DaliMonitoring")) << number;

    // A ballast record held through a pointer is made from its number while reading.
    const std::shared_ptr<DaliMonitoring::AbstractBallastData> written = std::make_shared<EmergencyBallastData>();
    std::shared_ptr<DaliMonitoring::AbstractBallastData> read;
    lx_objects_test::readBinary(lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, written); }),
                                currentStreamVersion, [&](InStream& in) { readStreamValue(in, read); });
    ASSERT_NE(dynamic_cast<EmergencyBallastData*>(read.get()), nullptr);
    EXPECT_EQ(read->statusText(), QStringLiteral("OK"));

    const std::unique_ptr<Archive::ObjectBase> ballast(Archive::TypeRegistry::create(215));
    ASSERT_NE(dynamic_cast<BallastData*>(ballast.get()), nullptr);
    EXPECT_EQ(ballast->clone(), nullptr);
    EXPECT_EQ(EmergencyBallastData().clone(), nullptr);
    EXPECT_EQ(lx_objects_test::runtimeErrorText([] { delete Archive::TypeRegistry::create(214); }),
              "Trying to make an abstract object, id 214");
}

} // namespace dali_monitoring_test
