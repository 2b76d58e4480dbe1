#include <gtest/gtest.h>

#include "device_types/device_model.h"
#include "project/gui_features.h"
#include "project_settings_test_support.h"
#include "stream/stream_errors.h"

namespace gui_features_test {

using State = GuiFeatures::State;

GuiFeatures readPairs(const QByteArray& hex)
{
    return project_settings_test::readBody<GuiFeatures>(QByteArray::fromHex(hex));
}

TEST(GuiFeatures, DefaultsAndTheAutoRule)
{
    const GuiFeatures features;
    ASSERT_EQ(features.states().size(), 52u);
    // A feature may be Auto exactly when its default is Auto.
    for (const auto& [feature, state] : features.states())
        EXPECT_EQ(GuiFeatures::hasAuto(feature), state == State::Auto) << feature;
    struct Row
    {
        int32_t feature;
        State state;
    };
    const Row rows[] = {{0, State::Auto},      {13, State::Auto},     {14, State::Enabled}, {15, State::Enabled},
                        {16, State::Auto},     {18, State::Disabled}, {19, State::Enabled}, {23, State::Disabled},
                        {35, State::Disabled}, {38, State::Auto},     {42, State::Disabled}, {49, State::Enabled},
                        {50, State::Disabled}, {51, State::Auto}};
    for (const Row& row : rows)
        EXPECT_EQ(features.state(row.feature), row.state) << row.feature;
    EXPECT_TRUE(GuiFeatures::hasAuto(-1));
    EXPECT_TRUE(GuiFeatures::hasAuto(60));
    EXPECT_EQ(features.state(61), State::Disabled);
}

TEST(GuiFeatures, WritesEveryPairInFeatureOrder)
{
    QByteArray expected = QByteArray::fromHex("34"); // 52 pairs
    const GuiFeatures features;
    for (const auto& [feature, state] : features.states())
        expected += char(feature), expected += char(state);
    const QByteArray written = project_settings_test::bodyBytes(features);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written.mid(1 + 2 * 42, 2).toHex(), QByteArray("2a00")) << "Tags: Disabled";
    EXPECT_EQ(written.mid(1 + 2 * 51, 2).toHex(), QByteArray("3301")) << "Advatek PixLite: Auto";
}

TEST(GuiFeatures, ReadingStartsFromTheDefaults)
{
    const GuiFeatures tags = readPairs("01" "2a02");
    EXPECT_EQ(tags.states().size(), 52u);
    EXPECT_EQ(tags.state(42), State::Enabled);
    GuiFeatures expected;
    expected.setState(42, State::Enabled);
    EXPECT_EQ(tags.states(), expected.states());

    struct Row
    {
        const char* pairs;
        int32_t feature;
        State state;
        const char* what;
    };
    const Row rows[] = {
        {"01" "2a01", 42, State::Disabled, "Tags has no Auto"},
        {"01" "1001", 16, State::Auto, "the button station has Auto"},
        {"01" "3301", 51, State::Auto, "above 50 every feature has Auto"},
        {"01" "0e01", 14, State::Disabled, "Ethernet has no Auto"},
        {"01" "3201", 50, State::Disabled, "50 has no Auto"},
        {"01" "0000", 0, State::Disabled, "a known feature switched off"},
        {"02" "2a02" "2a00", 42, State::Disabled, "a repeated number keeps the later state"},
        {"01" "3c02", 60, State::Enabled, "an unknown number adds an entry"},
        {"01" "3c07", 60, State(7), "an unknown state is kept as read"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(readPairs(row.pairs).state(row.feature), row.state) << row.what;
    EXPECT_EQ(readPairs("01" "3c02").states().size(), 53u);
}

TEST(GuiFeatures, SetStateOnlyChangesExistingEntries)
{
    GuiFeatures features;
    features.setState(61, State::Enabled);
    EXPECT_EQ(features.states().size(), 52u);
    EXPECT_EQ(features.state(61), State::Disabled);
    features.setState(42, State::Enabled);
    EXPECT_EQ(features.state(42), State::Enabled);

    const std::unique_ptr<Archive::ObjectBase> clone(features.clone());
    features.setState(42, State::Disabled);
    EXPECT_EQ(dynamic_cast<GuiFeatures&>(*clone).state(42), State::Enabled);
    EXPECT_EQ(project_settings_test::textCopy(dynamic_cast<GuiFeatures&>(*clone)).states(),
              dynamic_cast<GuiFeatures&>(*clone).states());
}

TEST(GuiFeatures, CountStaysWithinItsByte)
{
    // A stream naming every number from 52 to 255 would make 256 entries, which a
    // one-byte count cannot hold: the last new number is dropped, and what is written
    // reads back whole.
    QByteArray stream(1, char(204));
    for (int feature = 52; feature <= 255; ++feature)
        stream += char(feature), stream += char(2);
    const auto features = project_settings_test::readBody<GuiFeatures>(stream);
    EXPECT_EQ(features.states().size(), 255u);
    EXPECT_EQ(features.state(254), State::Enabled);
    EXPECT_EQ(features.state(255), State::Disabled);

    const QByteArray written = project_settings_test::bodyBytes(features);
    EXPECT_EQ(uint8_t(written[0]), 255);
    EXPECT_EQ(written.size(), 1 + 2 * 255);
    EXPECT_EQ(project_settings_test::readBody<GuiFeatures>(written).states(), features.states());

    // Known features are always there, so a full map still takes their changes.
    GuiFeatures full = features;
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("01" "2a02"), currentStreamVersion,
                                            [&](InStream& in) { full.read(in); }));
    EXPECT_EQ(full.state(42), State::Enabled);
}

TEST(GuiFeatures, Names)
{
    EXPECT_EQ(GuiFeatures::displayName(0, 0), QStringLiteral("Velloc"));
    EXPECT_EQ(GuiFeatures::displayName(42, 0), QStringLiteral("Tags"));
    EXPECT_EQ(GuiFeatures::displayName(51, 0), QStringLiteral("Advatek PixLite"));
    EXPECT_EQ(GuiFeatures::displayName(38, 0), QStringLiteral("Unknown"));
    EXPECT_EQ(GuiFeatures::displayName(99, 0), QStringLiteral("Unknown"));
    EXPECT_EQ(GuiFeatures::displayName(16, 0), deviceTypeDisplayName(104, 0));
    EXPECT_EQ(GuiFeatures::displayName(25, 0), deviceTypeDisplayName(4, 0));
    EXPECT_EQ(GuiFeatures::displayName(35, 0),
              QStringLiteral("Additional %1 targets").arg(deviceTypeDisplayName(5, 0)));
    EXPECT_EQ(GuiFeatures::description(16, 0),
              QStringLiteral("Configure %1 button station triggers").arg(deviceTypeDisplayName(104, 0)));
    EXPECT_EQ(GuiFeatures::description(26, 0),
              QStringLiteral("Enable Composition editor and triggers for %1 controllers").arg(deviceTypeDisplayName(5, 0)));
    EXPECT_TRUE(GuiFeatures::description(42, 0).isEmpty());
    EXPECT_EQ(GuiFeatures::stateName(State::Auto), QStringLiteral("Auto"));
    EXPECT_EQ(GuiFeatures::stateName(State(3)), QString());
}

} // namespace gui_features_test
