/*
 * Pins the type registry to a literal table in both directions: a listed number must answer with
 * its name and its object or refusal, and an unlisted one must be refused. The tests share only
 * constant data and two helpers, one that finds a row by number and one that turns a raised
 * runtime error into text, so they can run in any order. The last test reads the source tree from
 * disk and holds the declarations it finds there against the same table. Adding a type therefore
 * means a new row and, for numbers outside 40 to 99, new totals in the counting test.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "archive/object_base.h"
#include "archive/persistent_class.h"
#include "event/recurrence_rule.h"
#include "lx_objects_registration.h"
#include "output/fixture_element.h"
#include "stream/type_registry.h"

// The whole table of persistent types: every number the program registers, its name and
// whether the registry can make an object of it. Stored projects carry these numbers and
// names, so the table is checked number by number.
namespace persistent_type_table_test {

// What the registry is expected to answer for one number. The number is the key and may occur only
// once, while a name may repeat: 104 and 117 are both "TimecodeBuses".
struct TypeRow
{
    int32_t number;
    const char* name;
    // False means that the number and name are registered but create() raises the "abstract
    // object" error, as for 137; true means that create() has to return an object.
    bool factory;
};

// Gaps carry meaning here: a number without a row, such as 15, is expected to be unregistered. The
// rows ascend, but no test depends on that order, since lookups scan the whole array and the
// lowest number for a name is computed with min.
const TypeRow kTypeTable[] = {
    {0, "int32", false},
    {1, "int16", false},
    {2, "int8", false},
    {3, "uint32", false},
    {4, "uint16", false},
    {5, "uint8", false},
    {6, "vector", false},
    {7, "list", false},
    {8, "map", false},
    {9, "set", false},
    {10, "float", false},
    {11, "double", false},
    {12, "bool", false},
    {13, "string", false},
    {14, "QUuid", false},
    {16, "pair", false},
    {17, "QPoint", false},
    {18, "NULL", false},
    {19, "bitset", false},
    {20, "QHash", false},
    {21, "QByteArray", false},
    {22, "QDateTime", false},
    {23, "QDate", false},
    {24, "bitvector", false},
    {25, "QTime", false},
    {26, "QRect", false},
    {27, "QSize", false},
    {28, "uint64", false},
    {29, "QPointF", false},
    {30, "QSizeF", false},
    {31, "QList", false},
    {32, "QVariant", false},
    {33, "QStringList", false},
    {34, "array", false},
    {35, "DateTime", false},
    {36, "int64", false},
    {37, "optional", false},
    {38, "QRectF", false},
    {39, "variant", false},
    {50, "OldFormatArchiveDatabase", false},
    {51, "ArchiveArray", false},
    {52, "ObjectBase", true},
    {53, "DirectoryBase", true},
    {54, "ArchiveFileObjectPtr", false},
    {55, "ObjectTag", true},
    {56, "ArchiveDatabase", false},
    {100, "GuiFeatures", true},
    {101, "ProjectProperties", true},
    {102, "TimelineProperties", true},
    {103, "UserInterfaceState", true},
    {104, "TimecodeBuses", true},
    {105, "AudioBuses", true},
    {106, "EthernetSources", true},
    {107, "Trigger", true},
    {108, "TriggerCondition", true},
    {109, "TriggerAction", true},
    {110, "Timeline", true},
    {111, "Controller", true},
    {112, "RangeMode", true},
    {113, "ParamRange", true},
    {114, "Parameter", true},
    {115, "ConstChanInfo", true},
    {116, "PatchPointData", true},
    {117, "TimecodeBuses", true},
    {118, "GeoCoord", true},
    {119, "DaylightSavingRule", true},
    {120, "Fixture", true},
    {121, "FixtureModelSpec", true},
    {122, "FixtureInstance", true},
    {123, "Function", true},
    {124, "PatchMapEntry", true},
    {125, "FixtureElement", true},
    {126, "Group", true},
    {127, "FixOrGroupKey", true},
    {128, "PixelMatrix", true},
    {129, "LegacyStreamedData", true},
    {130, "FixtureModelElement", true},
    {131, "Layout", true},
    {132, "DaliGroup", true},
    {133, "DaliScene", true},
    {134, "DaliInterface", true},
    {135, "InterfaceConfigurationHeader", true},
    {136, "InterfaceConfiguration", true},
    {137, "InterfaceControl", false},
    {138, "InterfaceButton", true},
    {139, "InterfaceSlider", true},
    {140, "InterfaceColourPicker", true},
    {141, "InterfaceKeypad", true},
    {142, "InterfaceLabel", true},
    {143, "InterfaceClock", true},
    {144, "NavigationButtons", true},
    {145, "InterfacePage", true},
    {146, "InterfacePageSwitcher", true},
    {147, "SkinTransition", true},
    {148, "InterfaceSkin", true},
    {149, "InterfaceSkinSet", true},
    {150, "SkinPropertyKey", true},
    {151, "SkinProperty", false},
    {152, "IntSkinProperty", true},
    {153, "DoubleSkinProperty", true},
    {154, "BoolSkinProperty", true},
    {155, "StringSkinProperty", true},
    {156, "ColourSkinProperty", true},
    {157, "ImageSkinProperty", true},
    {158, "ImageData", true},
    {159, "SharedImageData", true},
    {160, "InterfaceTheme", true},
    {161, "DateTimeMask", true},
    {162, "RDKey", true},
    {163, "MidiMessage", true},
    {164, "SerialString", true},
    {165, "PlanTransformData", true},
    {166, "RemoteDevice", true},
    {167, "FrameArray", true},
    {168, "TriggerWildcard", true},
    {169, "LayoutProperties", true},
    {170, "TriggerDirectory", true},
    {171, "Lkel", true},
    {172, "LookSequence", true},
    {173, "Look", true},
    {174, "Cue", true},
    {175, "TimelineOptions", true},
    {176, "Cuelist", true},
    {177, "WebInterfaceProperties", true},
    {178, "PixmatFixtureInfo", true},
    {179, "ObjectFolder", true},
    {180, "MediaClip", true},
    {181, "DaliProjectProperties", true},
    {182, "CustomPreset", true},
    {183, "CustomPreset", true},
    {184, "CustomPreset", true},
    {185, "ColourGradient", true},
    {186, "RGBData", true},
    {187, "TriggerScript", true},
    {188, "DaliTestSchedule", true},
    {189, "Universe", true},
    {190, "Universe", true},
    {191, "StaticScene", true},
    {192, "TimelineTransformData", true},
    {193, "TimelineEl", true},
    {194, "ContourParameters", true},
    {195, "TextProperties", true},
    {196, "TimelineFragment", true},
    {197, "DynamicText", true},
    {198, "DynamicTextPart", true},
    {199, "DaliFixtureProperties", true},
    {200, "KinetPowerSupply", true},
    {201, "DaliSceneDirectory", true},
    {202, "FontData", true},
    {203, "CustomProperties", true},
    {204, "BitmapFont", true},
    {205, "LegacyBitmapFontMetrics", true},
    {206, "DaliTestSettings", true},
    {207, "TextSlotValues", true},
    {208, "CrossfadePath", true},
    {209, "FxTable", true},
    {210, "DimmerCurve", true},
    {211, "ResourceKeys", true},
    {212, "DirectConnectAddresses", true},
    {213, "DaliMonitoring", true},
    {214, "DaliMonitoring", false},
    {215, "DaliMonitoring", true},
    {216, "DaliMonitoring", true},
    {230, "FixtureModel", true},
    {250, "Composition", true},
    {251, "LookFragment", true},
    {252, "ZmvPatchRecord", true},
    {253, "ContentTarget", true},
    {254, "FreeUserNumbers", true},
    {255, "PixtureContainer", true},
    {256, "Pixture", true},
    {257, "ContentTargetInstance", true},
    {258, "LegacyStreamedData", true},
    {259, "ColourDataState", true},
    {260, "BrowserState", true},
    {261, "LayoutManagerState", true},
    {262, "InterfaceManagerState", true},
    {263, "ReportWidgetState", true},
    {264, "ExportWizardState", true},
    {265, "PixelMatrixViewState", true},
    {266, "DaliViewState", true},
    {267, "TimelineViewState", true},
    {268, "TriggerViewState", true},
    {269, "BrowserModelPath", true},
    {270, "HueTable", true},
    {271, "NewInterfacePageData", true},
    {272, "NavigationButtonData", true},
    {273, "ParticleSystem", true},
    {274, "CueMacro", true},
    {275, "DaliEl", true},
    {276, "IoModule", true},
    {277, "IoMPropertyEditorTemplate", true},
    {278, "IoMPropertyTemplate", true},
    {279, "IoMTriggerConditionActionTemplate", true},
    {280, "IoMConfiguration", true},
    {281, "IoMInstance", true},
    {282, "IoMContributor", true},
    {283, "IoMPackage", true},
    {284, "IoMTypeTracker", true},
    {285, "SourceCodeEditorData", true},
    {295, "InterfaceFont", true},
    {296, "NewInterfaceData", true},
    {297, "RdmKey", true},
    {298, "Look", true},
    {299, "DuplicateChanInfo", true},
    {330, "IoMManagerState", true},
    {331, "IoMTypeKey", true},
    {332, "WaypointSection", true},
    {333, "WaypointSection", true},
    {334, "PatchViewState", true},
    {335, "BitmapFont", true},
    {336, "ProjectReplication", true},
    {350, "Pivra", true},
    {351, "Pivra", true},
    {352, "Pivra", true},
    {353, "Pivra", true},
    {354, "Scheduling", true},
    {355, "Pivra", true},
    {356, "Pivra", false},
    {357, "Pivra", true},
    {358, "Pivra", true},
    {359, "Pivra", true},
    {360, "Pivra", true},
    {361, "Pivra", true},
    {362, "Pivra", true},
    {363, "Pivra", true},
    {364, "Scheduling", true},
    {365, "ProjectProvenance", true},
    {366, "ProvenanceRecord", true},
    {376, "Pivra", true},
    {377, "Pivra", true},
    {378, "LocationData", true},
    {379, "Pivra", true},
    {380, "NodeKey", true},
    {381, "Pivra", true},
    {382, "Pivra", true},
    {400, "LegacyStreamedData", true},
    {401, "Adjustment", true},
    {402, "OutputMask", true},
    {403, "DaliMacro", true},
    {404, "Pivra", true},
    {405, "Pivra", true},
    {406, "PixtureGroup", true},
    {407, "Controller", true},
    {408, "DaliEl", true},
    {420, "IoMInstanceStatusVariable", true},
    {421, "FixtureModelKey", true},
    {441, "UserObjectId", true},
    {442, "Space", true},
    {443, "Tag", true},
    {444, "TagSet", true},
    {445, "SpaceLocation", true},
    {446, "Scene", true},
    {447, "FixtureSampler", true},
    {448, "FixtureSamplerGeometry", true},
    {449, "StationModelClass", true},
    {450, "StationModel", true},
    {451, "Station", true},
    {452, "PageTemplateType", true},
    {453, "PageSet", true},
    {454, "TouchStation", true},
    {456, "LegacyStreamedData", true},
    {457, "CustomTagSet", true},
    {458, "DayNightTagSet", true},
    {459, "AstroOrActualTimeTag", true},
    {460, "BackgroundElement", true},
    {461, "Theme", true},
    {462, "EmergencyTagSet", true},
    {463, "TwentyFourHourRhythmTagSet", true},
    {500, "BrevanConfigData", true},
    {501, "OccupancyTagSet", true},
    {502, "PresetTemplateState", true},
    {503, "RotaryDialTagSet", true},
    {504, "LegacyStreamedData", true},
    {505, "DaysOfWeekTag", true},
    {506, "TypeOfDayTagSet", true},
    {507, "AnnualEventTag", true},
    {508, "SeasonTagSet", true},
    {509, "Zelvo", true},
    {510, "PatchRecord", true},
    {511, "Pivra", true},
    {512, "OpeningTimesTagSet", true},
    {513, "OpenPeriod", true},
    {514, "ScheduleViewState", true},
    {515, "ComplexScheduleTag", true},
    {516, "Scheduling", true},
    {517, "OnboardingState", true},
    {518, "Scheduling", true},
    {519, "HardwareInputTagSet", true},
    {520, "PlanItemMaskState", true},
    {521, "InteractionPropertyKey", true},
    {522, "InteractionBinding", true},
    {523, "LocaleData", true},
    {524, "FractionPairTransformDefinition", true},
    {525, "FractionThresholdTransformDefinition", true},
    {526, "SceneEqualityTransformDefinition", true},
    {527, "ScenePairTransformDefinition", true},
    {528, "TagEqualityTransformDefinition", true},
    {529, "TagPairTransformDefinition", true},
    {530, "FractionRaiseLowerTransformDefinition", true},
    {550, "PageIdentifier", true},
    {551, "TagAdvanceTransformDefinition", true},
    {552, "SceneAdvanceTransformDefinition", true},
    {553, "SimpleEthernetApiSettings", true},
    {554, "WelcomePageSettings", true},
    {555, "WelcomePageZoneSettings", true},
    {570, "SceneLookupTransformDefinition", true},
    {571, "TouchStation", true},
    {572, "SceneNumberTransformDefinition", true},
    {585, "TagFractionTransformDefinition", true},
    {620, "PlaybackGroup", true},
    {621, "DmxRecording", true},
    {622, "TagLookupTransformDefinition", true},
    {623, "AbLoopRegion", true},
    {650, "KVessaOutputs", true},
    {651, "KVessaOutputs", true},
    {652, "Scheduling", true},
    {653, "TestSchedule", true},
    {654, "RdmProjectProperties", true},
    {655, "KVessaScenes", true},
    {656, "KVessaOutputTagSet", true},
    {670, "FixtureOverrides", true},
    {671, "DaliDeviceInstances", true},
    {672, "DaliDeviceInstances", true},
    {673, "TaggableObject", true},
    {674, "FixtureToolTipOptionsState", true},
    {690, "KVessaScene", true},
    {691, "FlipBoolTransformDefinition", true},
    {692, "FixtureOverrides", true},
    {710, "EdmxPassThroughBus", true},
    {711, "ThemeImageSourceLookup", true},
    {712, "Group", true},
    {750, "DaliIntegrationSettings", true},
    {751, "DaliIntegrationSettings", true},
    {752, "ThirdPartyDevice", true},
    {753, "ThirdPartyDeviceKey", true},
    {754, "ThirdPartyDevices", true},
    {755, "Advatek", true},
    {756, "MqttIntegrationSettings", true},
    {757, "ThirdPartyDevices", true},
    {770, "EthernetOutputIntegrationSettings", true},
    {771, "EthernetOutputIntegrationSettings", true},
};

// Numbers of the table whose classes are not built yet, with the class each awaits. A
// number leaves this list when its class is registered (the test below fails until it
// does).
const std::map<int32_t, const char*> kAwaitingClasses = {
    {158, "ImageData"},
    {159, "SharedImageData"},
};

// Runs the call and hands back the message of the std::runtime_error it raises, so a test can
// compare the exact text and not merely the fact of a failure. That matters because the registry
// refuses in two ways, told apart here only by their wording.
template <typename Call>
std::string runtimeErrorText(Call call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        // Only std::runtime_error and classes derived from it end up here. An exception of another
        // kind leaves the helper and fails the calling test. The text is copied into the returned
        // string before the error object goes away.
        return error.what();
    }
    // A marker that equals neither expected message, so a call that unexpectedly succeeds shows up
    // as a readable mismatch in the comparison.
    return "(nothing raised)";
}

// Finds the row by a linear scan and returns a pointer into the constant table, which stays valid
// for the whole run. The result is null for a number without a row, so callers check it before
// reading the name.
const TypeRow* rowOf(int32_t number)
{
    for (const TypeRow& row : kTypeTable)
        if (row.number == number)
            return &row;
    return nullptr;
}

// Compares the table with fixed totals, without asking the registry. If a row and its registration
// disappeared together, the tests that compare the two could still agree; the totals are what
// would then fail.
TEST(PersistentTypeTable, TheTableHasTheCountsOfTheNumberSpace)
{
    int application = 0;
    int applicationWithFactory = 0;
    int upperRange = 0;
    int upperRangeWithFactory = 0;
    int valueTags = 0;
    std::set<int32_t> numbers;
    for (const TypeRow& row : kTypeTable) {
        // insert() reports false in second when the number is already in the set, which catches a
        // row pasted twice. rowOf() would otherwise keep answering with the first of the two.
        EXPECT_TRUE(numbers.insert(row.number).second) << row.number << " listed twice";
        if (row.number < 40)
            ++valueTags;
        // The ranges overlap: a number from 300 up is counted here and again below. Row 350 raises
        // all four of these counters, while row 356, which has no factory, raises only application
        // and upperRange. Rows 50 to 56 fall in no counted range.
        if (row.number >= 100) {
            ++application;
            // The bool adds as 0 or 1, so the sum is the number of rows with a factory.
            applicationWithFactory += row.factory;
        }
        if (row.number >= 300) {
            ++upperRange;
            upperRangeWithFactory += row.factory;
        }
    }
    EXPECT_EQ(valueTags, 39); // 0-39 without 15
    EXPECT_EQ(application, 296);
    // The 296 rows less the four without a factory (137, 151, 214 and 356) give 292. Only 356 of
    // those lies at 300 or above, hence 137 and 136 below. Giving one of them a factory changes
    // these totals too.
    EXPECT_EQ(applicationWithFactory, 292);
    EXPECT_EQ(upperRange, 137);
    EXPECT_EQ(upperRangeWithFactory, 136);
    for (const auto& [number, className] : kAwaitingClasses)
        EXPECT_NE(rowOf(number), nullptr) << number << " " << className;
}

// Walks the table and asks the registry about each row in turn: is the number known, does it carry
// the name, and does create() return an object or refuse as the factory flag says. Rows on the
// awaiting list must still be unknown and are checked no further.
TEST(PersistentTypeTable, EveryNumberIsRegisteredUnderItsNameAndMakesItsObject)
{
    for (const TypeRow& row : kTypeTable) {
        // Adds the row's number and name to a failure raised during this pass of the loop; the
        // expectations below do not all print them.
        SCOPED_TRACE(testing::Message() << row.number << " \"" << row.name << "\"");
        if (kAwaitingClasses.count(row.number)) {
            // Registered now: take the number off the awaiting list.
            EXPECT_FALSE(Archive::TypeRegistry::isRegistered(row.number));
            continue;
        }
        // An assertion and not an expectation, because the name and object checks below make sense
        // only for a registered number. The first row that fails it ends the test, so later rows
        // are then not looked at.
        ASSERT_TRUE(Archive::TypeRegistry::isRegistered(row.number));
        EXPECT_EQ(Archive::TypeRegistry::typeName(row.number), QLatin1StringView(row.name));
        if (!row.factory) {
            // The delete frees the object should create() return one after all, so a failing row
            // does not also leak. For row 137 the expected text is "Trying to make an abstract
            // object, id 137".
            EXPECT_EQ(runtimeErrorText([&] { delete Archive::TypeRegistry::create(row.number); }),
                      "Trying to make an abstract object, id " + std::to_string(row.number));
            continue;
        }
        const std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(row.number));
        // Stops before the dereference below, which would be undefined on a null pointer.
        ASSERT_NE(object, nullptr);
        // The old recurrence block builds the current rule, which answers its own number.
        EXPECT_EQ(object->typeNumber(), row.number == 364 ? 652 : row.number);
    }
}

// The reverse of the previous test: probes each number from -1 to 5000 that has no row. The span
// covers the gaps in the table, such as 15 and 57 to 99, and goes well past its highest number,
// 771. A type registered in that span without a row fails here.
TEST(PersistentTypeTable, NothingOutsideTheTableIsRegistered)
{
    for (int32_t number = -1; number <= 5000; ++number) {
        // Rows on the awaiting list are skipped as well, since they are in the table; the previous
        // test checks that they are unregistered.
        if (rowOf(number))
            continue;
        EXPECT_FALSE(Archive::TypeRegistry::isRegistered(number)) << number;
        // An unknown number has its own message, different from the one for a known type without a
        // factory. For 15 it is "Bad registry lookup, id 15".
        EXPECT_EQ(runtimeErrorText([&] { delete Archive::TypeRegistry::create(number); }),
                  "Bad registry lookup, id " + std::to_string(number));
    }
}

// Looking up by name cannot undo looking up by number when several numbers share a name, so the
// registry has to settle on one of them, the lowest. The rule is checked twice: against the
// literal pairs below and against minimums computed from the table.
TEST(PersistentTypeTable, SharedNamesMapToTheirLowestNumber)
{
    struct Row
    {
        const char* name;
        int32_t number;
    };
    const Row shared[] = {
        {"BitmapFont", 204},          {"Controller", 111},
        {"CustomPreset", 182},        {"DaliDeviceInstances", 671},
        {"DaliEl", 275},              {"DaliIntegrationSettings", 750},
        {"DaliMonitoring", 213},      {"EthernetOutputIntegrationSettings", 770},
        {"FixtureOverrides", 670},    {"Group", 126},
        {"KVessaOutputs", 650},       {"LegacyStreamedData", 129},
        {"Look", 173},                {"Pivra", 350},
        {"Scheduling", 354},          {"ThirdPartyDevices", 754},
        {"TimecodeBuses", 104},       {"TouchStation", 454},
        {"Universe", 189},            {"WaypointSection", 332},
    };
    for (const Row& row : shared)
        EXPECT_EQ(Archive::TypeRegistry::typeNumber(QLatin1StringView(row.name)), row.number) << row.name;

    // And every other name of the table maps back to its own number.
    std::map<std::string, int32_t> lowest;
    // Collects the lowest number for each name, shared or not. Awaited rows are left out because
    // their names are not registered yet and would have no number to compare.
    for (const TypeRow& row : kTypeTable) {
        if (kAwaitingClasses.count(row.number))
            continue;
        const auto [it, inserted] = lowest.emplace(row.name, row.number);
        // emplace() leaves an existing entry alone, so a repeated name needs the min. For "Look"
        // the entry starts at 173 and stays there when row 298 arrives; with the rows in another
        // order the result would be the same.
        if (!inserted)
            it->second = std::min(it->second, row.number);
    }
    for (const auto& [name, number] : lowest)
        EXPECT_EQ(Archive::TypeRegistry::typeNumber(QString::fromStdString(name)), number) << name;
    // The higher numbers keep their name even though the name leads elsewhere: 355 and 511 both
    // answer "Pivra", while "Pivra" answers 350.
    EXPECT_EQ(Archive::TypeRegistry::typeName(355), QStringLiteral("Pivra"));
    EXPECT_EQ(Archive::TypeRegistry::typeName(511), QStringLiteral("Pivra"));
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(QStringLiteral("Zelvo")), 509);
}

// Checks the C++ class behind some numbers, which the table cannot express: it holds only a name
// and a flag, and several numbers can lead to one class.
TEST(PersistentTypeTable, RecordsThatShareAClassOrAreOnlyReadAreMadeAsTheirClass)
{
    // The old recurrence block and the current one both build a recurrence rule.
    for (const int32_t number : {364, 652}) {
        const std::unique_ptr<Archive::ObjectBase> rule(Archive::TypeRegistry::create(number));
        // dynamic_cast gives null for an object of another class and also for a null pointer, so
        // either case fails the expectation without a crash.
        EXPECT_NE(dynamic_cast<Archive::ValueObject<Scheduling::RecurrenceRule>*>(rule.get()), nullptr) << number;
    }
    // A legacy record, although nothing writes one any more.
    const std::unique_ptr<Archive::ObjectBase> legacy(Archive::TypeRegistry::create(129));
    EXPECT_NE(dynamic_cast<Archive::ValueObject<FixtureElementLegacyPatch>*>(legacy.get()), nullptr);
    // The plain base.
    const std::unique_ptr<Archive::ObjectBase> plain(Archive::TypeRegistry::create(52));
    // Has to come before the reference below is bound, as that dereferences the pointer.
    ASSERT_NE(plain, nullptr);
    const Archive::ObjectBase& plainObject = *plain;
    // typeid on a reference to a polymorphic class gives the class of the actual object, so this
    // demands exactly ObjectBase. A dynamic_cast to the base would also accept any class derived
    // from it.
    EXPECT_EQ(typeid(plainObject), typeid(Archive::ObjectBase));
    // These are the rows from 100 up whose factory flag is false. The list is separate from the
    // table, so a change to one of these flags has to be made in both places.
    for (const int32_t number : {137, 151, 214, 356})
        EXPECT_EQ(runtimeErrorText([&] { delete Archive::TypeRegistry::create(number); }),
                  "Trying to make an abstract object, id " + std::to_string(number));
}

// Every class the sources declare with a type number (a persistent class, a registered
// value, a record carrying TYPE_NUMBER) is in the table under that number and, where the
// declaration names it, under that name. Test code and fuzz targets are left out.
TEST(PersistentTypeTable, EveryClassTheProjectDeclaresIsInTheTable)
{
    namespace fs = std::filesystem;
    const fs::path root(KORVEL_SOFTWARE_DIR);
    // Iterating over a directory that does not exist would throw; this ends the test first and
    // prints the path that was tried.
    ASSERT_TRUE(fs::is_directory(root)) << root;
    // Group 1 captures the number and group 2 the name. The re delimiter is needed because the
    // pattern itself contains a closing parenthesis followed by a quote, which would end a plain
    // raw string early.
    const std::regex persistentClass(R"re(PersistentClass<\s*[\w:]+\s*,\s*(\d+)\s*,\s*"(\w+)")re");
    const std::regex persistentValue(R"re(PersistentValue<\s*(\d+)\s*,\s*"(\w+)")re");
    // This form has no name to capture, so it yields group 1 only. A line with "TYPE_NUMBER =
    // 129;" gives the number 129 and leaves the name unchecked.
    const std::regex typeNumber(R"(TYPE_NUMBER\s*=\s*(\d+)\s*;)");

    int declarations = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
            continue;
        // The generic form uses forward slashes on every platform, so the directory names searched
        // for below also match on Windows.
        const std::string text = path.generic_string();
        if (text.find("/tests/") != std::string::npos || text.find("/fuzz/") != std::string::npos)
            continue;
        std::ifstream file(path);
        std::string line;
        int lineNumber = 0;
        while (std::getline(file, line)) {
            // Counted before blank and comment lines are skipped, so the position printed in a
            // failure is the real line of the source file.
            ++lineNumber;
            const auto first = line.find_first_not_of(" \t");
            // The npos test must come first: compare() throws std::out_of_range when its start
            // position lies past the end of the string. Only lines that begin with // are passed
            // over as comments.
            if (first == std::string::npos || line.compare(first, 2, "//") == 0)
                continue;
            const std::string where = text + ":" + std::to_string(lineNumber);
            std::smatch match;
            // Tries the patterns in this order and stops at the first that matches, so one source
            // line counts as one declaration at most. Matching goes line by line, so a declaration
            // is recognised when its number, and its name if it has one, stand on the same line.
            for (const std::regex* pattern : {&persistentClass, &persistentValue, &typeNumber}) {
                if (!std::regex_search(line, match, *pattern))
                    continue;
                ++declarations;
                const int32_t number = std::stoi(match[1].str());
                const TypeRow* row = rowOf(number);
                // Ends the whole test at the first number without a row, because the name check
                // below reads through the pointer.
                ASSERT_NE(row, nullptr) << where << ": " << number << " is not in the table";
                // size() counts the full match plus the groups of the pattern: 3 for the two forms
                // with a name, 2 for the plain number.
                if (match.size() > 2 && match[2].matched) {
                    EXPECT_STREQ(row->name, match[2].str().c_str()) << where;
                }
                // A row alone is not enough: the number must also be registered. A class declared
                // in the sources under an awaited number such as 158 fails here until it is
                // registered.
                EXPECT_TRUE(Archive::TypeRegistry::isRegistered(number)) << where << ": " << number;
                break;
            }
        }
    }
    // Without a lower bound the test would pass when nothing matched, for instance after a change
    // in how types are declared or with a root whose own path contains /tests/. The count is of
    // matching lines, not of distinct numbers.
    EXPECT_GT(declarations, 200);
}

} // namespace persistent_type_table_test
