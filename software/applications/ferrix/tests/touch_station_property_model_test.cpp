#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "archive/typed_access.h"
#include "property_model_test_support.h"
#include "property_models/touch_station_property_model.h"
#include "stations/touch_station.h"

namespace touch_station_property_model_test {
namespace {

using Model = TouchStationPropertyModel;

class TouchStationPropertyModelTest : public property_model_test::EngineModelTest
{
protected:
    Archive::ObjectId addStation(uint8_t skin, const QString& code = QStringLiteral("1234"), bool required = true)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto* station = new TouchStation();
            station->model.modelClass = StationModel::TouchScreen;
            station->defaultSkin = skin;
            station->accessCodeRequired = required;
            EXPECT_TRUE(station->setAccessCode(code));
            auto handle = Archive::ObjectPtr<TouchStation>::fromNewObject(station);
            Archive::add(TouchStation::ARRAY_ID, id, handle);
        });
        return id;
    }

    static bitvector ids(std::initializer_list<Archive::ObjectId> list)
    {
        bitvector set(64);
        for (const Archive::ObjectId id : list)
            set.set(id);
        return set;
    }

    static uint8_t skinOf(Archive::ObjectId id) { return Archive::get<TouchStation>(id)->defaultSkin; }
};

TEST_F(TouchStationPropertyModelTest, LoadingGathersEveryStationAndAnnouncesWhatWasFilled)
{
    const Archive::ObjectId first = addStation(1);
    const Archive::ObjectId second = addStation(2);
    Model model(ids({first, second}), undo());
    EXPECT_FALSE(model.value(Model::DefaultSkin).isValid()) << "the stations differ";
    EXPECT_EQ(model.value(Model::ModelClass).value<StationModel::ModelClass>(), StationModel::TouchScreen);
    EXPECT_EQ(model.value(Model::AccessCode).toString(), QStringLiteral("1234"));
    EXPECT_EQ(model.value(Model::TagSetDisplayMode).value<Touch::TagSetDisplayMode>(), Touch::Popover);
    EXPECT_EQ(model.propertyIds(), (QList<int>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11}));
    for (const int unused : {5, 6, 12})
        EXPECT_FALSE(model.value(unused).isValid()) << unused;
    EXPECT_FALSE(model.setValue(Model::ModelClass, 1));
    EXPECT_FALSE(model.setValue(Model::ThemeVersion, 3));
    EXPECT_EQ(model.action(0), nullptr);
    EXPECT_FALSE(model.offsetValue(Model::DefaultSkin, 1));
}

TEST_F(TouchStationPropertyModelTest, CommittingChangesOnlyTheStationsThatDifferInOneStep)
{
    const Archive::ObjectId first = addStation(1);
    const Archive::ObjectId second = addStation(2);
    Model model(ids({first, second}), undo());
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model.setValue(Model::DefaultSkin, 2));
    EXPECT_FALSE(model.setValue(Model::DefaultSkin, 2)) << "staged already";
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(stack().count(), 0) << "staging pushes nothing";

    ASSERT_TRUE(model.commit());
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set Default Skin"));
    EXPECT_EQ(skinOf(first), 2);
    EXPECT_EQ(skinOf(second), 2);
    stack().undo();
    EXPECT_EQ(skinOf(first), 1);
    EXPECT_EQ(skinOf(second), 2);
}

TEST_F(TouchStationPropertyModelTest, CommittingTheStationsOwnValuesPushesNothing)
{
    const Archive::ObjectId station = addStation(1);
    Model model(ids({station}), undo());
    EXPECT_FALSE(model.commit());
    EXPECT_FALSE(model.setValue(Model::WakeOnProximity, false)) << "the station's own value";
    EXPECT_FALSE(model.commit());
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(TouchStationPropertyModelTest, SettingsCommitInTheirOrderWithTheirTitles)
{
    const Archive::ObjectId station = addStation(1, QStringLiteral("1234"), false);
    Model model(ids({station}), undo());
    EXPECT_TRUE(model.setValue(Model::TagSetDisplayMode, int(Touch::Paginated)));
    EXPECT_TRUE(model.setValue(Model::SettingsShortcutVisible, false));
    EXPECT_TRUE(model.setValue(Model::AccessCodeRequired, true));
    EXPECT_TRUE(model.setValue(Model::AccessCode, QStringLiteral("0042")));
    EXPECT_TRUE(model.setValue(Model::WakeOnProximity, true));
    EXPECT_TRUE(model.setValue(Model::SkinTagSet, 3u));
    EXPECT_TRUE(model.setValue(Model::DefaultSkin, 4));
    EXPECT_TRUE(model.setValue(Model::Theme, QUuid::createUuid())) << "staged, but the wizard writes it";
    ASSERT_TRUE(model.commit());
    const QStringList expected{QStringLiteral("Set Default Skin"),
                               QStringLiteral("Set Skin Tag Set"),
                               QStringLiteral("Set 'Wake on Proximity' on Device"),
                               QStringLiteral("Set Device Access Code Required"),
                               QStringLiteral("Set Device Access Code"),
                               QStringLiteral("Set Device Settings Shortcut Visible"),
                               QStringLiteral("Set Tag Set Display Mode")};
    ASSERT_EQ(stack().count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stack().text(i), expected[i]) << i;
        EXPECT_FALSE(stack().text(i).contains(QStringLiteral("0042"))) << "no title shows the code";
    }
    const auto stored = Archive::get<TouchStation>(station);
    EXPECT_EQ(stored->accessCode(), QStringLiteral("0042")) << "the leading zeros are kept";
    EXPECT_EQ(stored->accessCodeDigits(), 4);
    EXPECT_EQ(stored->tagSetDisplayMode, int32_t(Touch::Paginated));
    EXPECT_TRUE(stored->theme.first.isNull());
}

TEST_F(TouchStationPropertyModelTest, TheAccessCodeIsHiddenUnlessRequiredAndKeepsItsStagedText)
{
    const Archive::ObjectId station = addStation(1, QStringLiteral("0007"), true);
    Model model(ids({station}), undo());
    EXPECT_EQ(model.value(Model::AccessCode).toString(), QStringLiteral("0007"));
    EXPECT_EQ(int(model.flags(Model::AccessCode)), 3);
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    ASSERT_TRUE(model.setValue(Model::AccessCodeRequired, false));
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags[0][0].toInt(), int(Model::AccessCode));
    EXPECT_EQ(int(model.flags(Model::AccessCode)), int(AbstractPropertyModel::Enabled));
    EXPECT_EQ(model.value(Model::AccessCode).toString(), QStringLiteral("0007"));
}

TEST_F(TouchStationPropertyModelTest, AnAccessCodeIsFourToEightDigits)
{
    const Archive::ObjectId station = addStation(1);
    Model model(ids({station}), undo());
    const struct
    {
        const char* text;
        bool accepted;
    } rows[] = {
        {"0000", true},     {"12345678", true}, {"123", false},   {"123456789", false}, {"", false},
        {"12a4", false},    {"-123", false},    {" 1234", false}, {"１２３４", false},   {"99999999", true},
    };
    for (const auto& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(Model::isValidAccessCode(text), row.accepted) << row.text;
        const bool staged = model.setValue(Model::AccessCode, text);
        EXPECT_EQ(staged, row.accepted) << row.text;
        if (row.accepted) {
            EXPECT_EQ(model.value(Model::AccessCode).toString(), text) << row.text;
        }
    }
}

TEST_F(TouchStationPropertyModelTest, PlainStationsAndMissingIdsAreLeftOut)
{
    Archive::ObjectId plain = Archive::INVALID_OBJECT;
    inContext([&] {
        auto handle = Archive::ObjectPtr<Station>::fromNewObject(new Station());
        Archive::add(Station::ARRAY_ID, plain, handle);
    });
    const Archive::ObjectId station = addStation(5);
    Model model(ids({plain, station, 40}), undo());
    EXPECT_EQ(model.value(Model::DefaultSkin).toInt(), 5);
    EXPECT_TRUE(model.setValue(Model::DefaultSkin, 6));
    ASSERT_TRUE(model.commit());
    EXPECT_EQ(skinOf(station), 6);
}

} // namespace
} // namespace touch_station_property_model_test
