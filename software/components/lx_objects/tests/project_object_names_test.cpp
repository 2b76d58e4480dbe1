#include "device_types/device_model.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "naming/object_names.h"
#include "object_names_test_support.h"
#include "triggers/trigger.h"
#include "triggers/trigger_script.h"

namespace object_names_test {

using ObjectNamesTest = ObjectNamesDatabase;
constexpr Archive::ObjectId NONE = Archive::INVALID_OBJECT;

TEST_F(ObjectNamesTest, StoredNameOrNumberedDefaultOfEachKind)
{
    using namespace ObjectNames;
    const QString remoteType = deviceTypeDisplayName('r', 0);
    const QString ioType = deviceTypeDisplayName('e', 0);
    checkNames({
        {"unnamed timeline", [](bool* d) { return timelineName(3, false, d); }, "Timeline 4", Default::True},
        {"unnamed timeline, numbered", [](bool* d) { return timelineName(3, true, d); }, "4: Timeline 4", Default::True},
        {"named timeline", [](bool* d) { return timelineName(4, true, d); }, "5: Intro", Default::False},
        {"timeline -1", [](bool* d) { return timelineName(NONE, true, d); }, "", Default::Untouched},
        {"missing timeline", [](bool* d) { return timelineName(9, true, d); }, "", Default::Untouched},
        {"adjustment", [](bool* d) { return adjustmentName(1, true, d); }, "2: Adjustment 2", Default::True},
        {"composition", [](bool* d) { return compositionName(1, false, d); }, "Composition 3", Default::True},
        {"layout, never numbered", [](bool* d) { return layoutName(1, d); }, "Layout 7", Default::True},
        {"static scene", [](bool* d) { return staticSceneName(2, true, d); }, "5: Scene 5", Default::True},
        {"dynamic scene", [](bool* d) { return sceneName(1, true, d); }, "9: Dynamic 9", Default::True},
        {"the Off scene, whatever its name", [](bool* d) { return sceneName(2, true, d); }, "Off", Default::True},
        {"project space", [](bool* d) { return spaceName(0, false, d); }, "Project Space", Default::True},
        {"other space", [](bool* d) { return spaceName(4, true, d); }, "12: Space 12", Default::True},
        {"named space", [](bool* d) { return spaceName(5, false, d); }, "Foyer", Default::False},
        {"group of user number 0", [](bool* d) { return groupName(1, true, d); }, "All", Default::False},
        {"unnamed group", [](bool* d) { return groupName(2, true, d); }, "6: Group 6", Default::True},
        {"pseudo-group 65532", [](bool* d) { return groupName(65532, true, d); }, "Audio", Default::Untouched},
        {"pseudo-group 65533", [](bool* d) { return groupName(65533, true, d); }, "Controllers", Default::Untouched},
        {"pseudo-group 65534", [](bool* d) { return groupName(65534, true, d); }, "Scenes", Default::Untouched},
        {"pseudo-group 65535", [](bool* d) { return groupName(65535, true, d); }, "DALI", Default::Untouched},
        {"pixel group", [](bool* d) { return pixtureGroupName(1, true, d); }, "8: Group 8", Default::True},
        {"unnamed tag", [](bool* d) { return tagName(3, d); }, "Tag 5", Default::True},
        {"named tag", [](bool* d) { return tagName(4, d); }, "Morning", Default::False},
        {"tag placeholder of a named tag", [](bool*) { return tagDefaultName(4); }, "Tag 6"},
        {"clip: its file name", [](bool* d) { return mediaClipName(1, d); }, "sunrise.mp4", Default::True},
        {"clip without a file", [](bool* d) { return mediaClipName(2, d); }, "Media 3", Default::True},
        {"named supply", [](bool* d) { return kinetPowerSupplyName(1, true, true, d); }, "4: Roof", Default::False},
        {"supply, label", [](bool* d) { return kinetPowerSupplyName(2, false, true, d); }, "MPC8", Default::True},
        {"supply, no label", [](bool* d) { return kinetPowerSupplyName(2, false, false, d); }, "", Default::True},
        {"supply without text", [](bool* d) { return kinetPowerSupplyName(3, true, true, d); }, "6: ", Default::True},
        {"remote DMX", [](bool* d) { return remoteDeviceName(1, 0, false, false, d); }, "Remote DMX 2", Default::True},
        {"remote DMX, number and type", [](bool* d) { return remoteDeviceName(1, 0, true, true, d); },
         "2: Remote DMX 2 (" + remoteType + ")", Default::True},
        {"other device: its key", [](bool* d) { return remoteDeviceName(2, 0, false, false, d); },
         ioType + " number 3", Default::True},
        {"named device", [](bool* d) { return remoteDeviceName(3, 0, true, false, d); }, "1: Lobby", Default::False},
        {"DALI interface", [](bool* d) { return daliInterfaceName(1, d); }, "Interface 2", Default::True},
        {"named DALI group", [](bool* d) { return daliGroupName(1, 3, true, d); }, "3: Stairs", Default::False},
        {"unnamed DALI group", [](bool* d) { return daliGroupName(1, 4, false, d); }, "Group 4", Default::True},
        {"DALI group without entry", [](bool* d) { return daliGroupName(1, 5, true, d); }, "", Default::Untouched},
        {"fixture", [](bool*) { return fixtureName(1, true); }, "10: Spot"},
        {"unnamed fixture has no default", [](bool*) { return fixtureName(2, true); }, "11: "},
        {"missing fixture", [](bool*) { return fixtureName(7, true); }, ""},
    });
}

TEST_F(ObjectNamesTest, TagSetsByTheirKind)
{
    const auto custom = ObjectNames::tagSetName(1, true);
    EXPECT_EQ(custom.text, QStringLiteral("4: Custom 4"));
    EXPECT_TRUE(custom.usedDefault);
    EXPECT_EQ(ObjectNames::tagSetName(2).text, QStringLiteral("Occupancy"));
    EXPECT_TRUE(ObjectNames::tagSetName(7).text.isEmpty());
    EXPECT_FALSE(ObjectNames::tagSetName(NONE).usedDefault);

    const std::pair<uint8_t, const char*> kinds[] = {
        {0, "Occupancy"},    {1, "Day or night"}, {2, "24-hour rhythm"}, {3, "Type of day"},
        {4, "Opening times"}, {5, "Emergency"},   {6, "Season"},         {7, "Daylight"},
        {8, "Rotary dial"},  {9, ""},             {10, "kVessa Output"}, {11, ""},
        {254, "Custom"},     {255, ""},
    };
    for (const auto& [type, name] : kinds)
        EXPECT_EQ(ObjectNames::tagSetTypeName(type), QString::fromLatin1(name)) << int(type);
}

TEST_F(ObjectNamesTest, PixelsAndPatchPointsByTheirFixtureType)
{
    const uint32_t pixel = uint32_t(PIXEL_INDEX) << 8 | PIXEL_CONTAINER;
    EXPECT_EQ(ObjectNames::pixelName(pixel, false), QStringLiteral("RGB Bar"));
    EXPECT_EQ(ObjectNames::pixelName(pixel, true), QStringLiteral("77: RGB Bar"));
    EXPECT_EQ(ObjectNames::pixelName(uint32_t(PIXEL_INDEX) << 8 | 0xFF, true), QString()) << "container 255";
    EXPECT_EQ(ObjectNames::pixelName(0xFFFFFFu << 8 | PIXEL_CONTAINER, true), QString()) << "index all ones";
    EXPECT_EQ(ObjectNames::pixelName(uint32_t(PIXEL_INDEX) << 8 | 9, true), QString()) << "missing container";
    EXPECT_EQ(ObjectNames::pixelName(uint32_t(PIXEL_INDEX + 1) << 8 | PIXEL_CONTAINER, true), QString())
        << "unused pixel: no fixture type";

    EXPECT_EQ(ObjectNames::patchPointName(MODEL, 0, true), QStringLiteral("Main"));
    EXPECT_EQ(ObjectNames::patchPointName(MODEL, 1, false), QStringLiteral("Unknown"));
    EXPECT_EQ(ObjectNames::patchPointName(SINGLE_GROUP_MODEL, 0, true), QString()) << "single group hidden";
    EXPECT_EQ(ObjectNames::patchPointName(SINGLE_GROUP_MODEL, 0, false), QStringLiteral("Dimmer"));
    EXPECT_EQ(ObjectNames::patchPointName(77, 0, true), QStringLiteral("Unknown"));
}

TEST(ObjectNames, DeviceKeyTextNumbersTheType)
{
    const QString stationLink = deviceTypeDisplayName(112, 0);
    const QString io = deviceTypeDisplayName(101, 0);
    const struct
    {
        uint8_t code;
        uint8_t number;
        QString expected;
    } rows[] = {
        {100, 0, "??? number ???"},
        {255, 4, "??? number 4"},
        {112, 0, stationLink},
        {112, 3, stationLink + " number 3"},
        {101, 0, io + " number ???"},
        {101, 7, io + " number 7"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ObjectNames::deviceKeyText(row.code, row.number, 0), row.expected) << int(row.code);
}

TEST_F(ObjectNamesTest, UploadFileNameIsHiddenAndSafe)
{
    EXPECT_EQ(ObjectNames::uploadFileName(1, QStringLiteral("vnproj")), QStringLiteral(".Main_Hall.upload.vnproj"));
    EXPECT_EQ(ObjectNames::uploadFileName(2, QStringLiteral("vnproj")), QStringLiteral(".Controller 3.upload.vnproj"))
        << "unnamed: the display name without the model";
    EXPECT_EQ(ObjectNames::uploadFileName(9, QStringLiteral("vnproj")), QStringLiteral("..upload.vnproj"));
}

TEST_F(ObjectNamesTest, TriggersScriptsAndIoModuleInstances)
{
    Archive::EditContext context(Archive::currentDatabase());
    auto* trigger = new Trigger();
    trigger->id = UserObjectId(7, QString());
    addNewObject<Trigger>(2, trigger);
    trigger = new Trigger();
    trigger->id = UserObjectId(8, QStringLiteral("Doorbell"));
    addNewObject<Trigger>(3, trigger);
    auto* script = new TriggerScript();
    script->id = UserObjectId(4, QString());
    addNewObject<TriggerScript>(1, script);
    context.commit();

    using namespace ObjectNames;
    checkNames({
        {"unnamed trigger", [](bool* d) { return triggerName(2, true, d); }, "7: Trigger 7", Default::True},
        {"named trigger", [](bool* d) { return triggerName(3, false, d); }, "Doorbell", Default::False},
        {"missing trigger", [](bool* d) { return triggerName(5, true, d); }, "", Default::Untouched},
        {"held trigger", [](bool* d) { return triggerNameOf(Archive::getCurrent<Trigger>(2), false, d); },
         "Trigger 7", Default::True},
        {"null trigger handle", [](bool* d) { return triggerNameOf({}, true, d); }, "", Default::Untouched},
        {"script, never numbered", [](bool* d) { return triggerScriptName(1, d); }, "Trigger Script 4", Default::True},
        {"missing script", [](bool* d) { return triggerScriptName(NONE, d); }, "", Default::Untouched},
    });

    auto* module = new IoModule();
    module->name = QStringLiteral("Weather");
    const Archive::ConstObjectPtr<IoModule> heldModule = Archive::ObjectPtr<IoModule>::fromNewObject(module);
    auto* instance = new IoMInstance();
    instance->id = UserObjectId(3, QString());
    const Archive::ConstObjectPtr<IoMInstance> heldInstance = Archive::ObjectPtr<IoMInstance>::fromNewObject(instance);
    auto* named = new IoMInstance();
    named->id = UserObjectId(3, QStringLiteral("Roof sensor"));
    const Archive::ConstObjectPtr<IoMInstance> heldNamed = Archive::ObjectPtr<IoMInstance>::fromNewObject(named);
    EXPECT_EQ(ioModuleInstanceName(heldModule, heldInstance), QStringLiteral("Weather 3"));
    EXPECT_EQ(ioModuleInstanceName(heldModule, heldNamed), QStringLiteral("Roof sensor"));
    EXPECT_EQ(ioModuleInstanceName(heldModule, {}), QString());
    EXPECT_EQ(ioModuleInstanceName({}, heldInstance), QString());
}

TEST(ObjectNames, NoDatabaseGivesEmptyTexts)
{
    ASSERT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE);
    EXPECT_TRUE(ObjectNames::timelineName(1, true).isEmpty());
    EXPECT_TRUE(ObjectNames::spaceName(0).isEmpty());
    EXPECT_EQ(ObjectNames::groupName(65535), QStringLiteral("DALI"));
}

} // namespace object_names_test
