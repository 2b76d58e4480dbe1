#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_buses/audio_buses.h"
#include "project_settings_test_support.h"

namespace audio_buses_test {

using project_settings_test::reportedErrors;

TEST(AudioBuses, NewObjectWritesFourFreeBuses)
{
    const AudioBuses buses;
    // The count, then (isUsed, value) for each of the four buses.
    EXPECT_EQ(project_settings_test::bodyBytes(buses).toHex(), QByteArray("04" "0000" "0000" "0000" "0000"));
}

TEST(AudioBuses, ReaderTakesFourPairsWhateverTheCount)
{
    for (const char* count : {"02", "04", "09"}) {
        const QByteArray bytes = QByteArray::fromHex(QByteArray(count) + "0105" "0000" "01ff" "0000");
        const AudioBuses buses = project_settings_test::readBody<AudioBuses>(bytes);
        EXPECT_EQ(buses.settings[0], (AudioBuses::Bus{true, 5})) << count;
        EXPECT_EQ(buses.settings[2], (AudioBuses::Bus{true, 255})) << count;
        EXPECT_EQ(buses.settings[3], AudioBuses::Bus{}) << count;
        // Written again, the count is four.
        EXPECT_EQ(project_settings_test::bodyBytes(buses).toHex(), QByteArray("04" "0105" "0000" "01ff" "0000"));
    }
}

TEST(AudioBuses, ClaimAndRelease)
{
    AudioBuses buses;
    const unsigned bus201 = 201 - AudioBuses::FIRST_BUS_NUMBER;
    buses.acquire(bus201);
    buses.setValue(bus201, 8);
    EXPECT_EQ(buses.value(bus201), 8);

    EXPECT_EQ(reportedErrors([&] { buses.release(bus201); }), "");
    EXPECT_EQ(buses.settings[bus201], AudioBuses::Bus{});

    const std::string second = reportedErrors([&] { buses.release(bus201); });
    EXPECT_THAT(second, testing::StartsWith("Error Logic error: 'settings[index].isUsed' is FALSE at line "));
    EXPECT_THAT(second, testing::HasSubstr("audio_buses"));
    EXPECT_EQ(buses.settings[bus201], AudioBuses::Bus{});

    const unsigned bus202 = 202 - AudioBuses::FIRST_BUS_NUMBER;
    buses.setValue(bus202, 3);
    EXPECT_EQ(reportedErrors([&] { buses.acquire(bus202); }), "");
    const std::string twice = reportedErrors([&] { buses.acquire(bus202); });
    EXPECT_THAT(twice, testing::StartsWith("Error Logic error: 'settings[index].isUsed' is TRUE at line "));
    EXPECT_EQ(buses.settings[bus202], (AudioBuses::Bus{true, 3})) << "claiming leaves the value to the caller";
}

TEST(AudioBuses, IndexesBeyondTheFourBusesAreIgnored)
{
    AudioBuses buses;
    buses.setValue(3, 9);
    const QByteArray before = project_settings_test::bodyBytes(buses);
    for (unsigned index : {4u, 5u, 200u, 0xFFFFFFFFu}) {
        EXPECT_EQ(buses.value(index), 0) << index;
        const std::string reported = reportedErrors([&] {
            buses.setValue(index, 7);
            buses.acquire(index);
            buses.release(index);
        });
        EXPECT_EQ(reported, "") << index;
    }
    EXPECT_EQ(project_settings_test::bodyBytes(buses), before);
}

TEST(AudioBuses, RoundTripsAndCopies)
{
    AudioBuses buses;
    buses.acquire(1);
    buses.setValue(1, 200);
    buses.acquire(3);

    EXPECT_EQ(project_settings_test::binaryCopy(buses).settings, buses.settings);
    EXPECT_EQ(project_settings_test::textCopy(buses).settings, buses.settings);

    const std::unique_ptr<Archive::ObjectBase> clone(buses.clone());
    EXPECT_EQ(dynamic_cast<AudioBuses&>(*clone).settings, buses.settings);
}

} // namespace audio_buses_test
