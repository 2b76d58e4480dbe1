/*
 * Compares the texts for interactions, locations and tag set kinds with literal expected strings,
 * mostly through tables whose rows carry a label or the input for the failure message. The fixture
 * writes a small project into a scratch database, and the three tests built on it look up names
 * there by object id. The other three tests need no project, because they turn a flag word, a pair
 * of coordinates or a kind number into text. A failed table row does not stop the rows after it,
 * since the checks are EXPECT and not ASSERT.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include <QtGui/QStandardItemModel>

#include "appengine/brevan_flavour_definition.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "appengine/vornak_flavour_definition.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_definition.h"
#include "models/interaction_summary_texts.h"
#include "output/remote_device.h"
#include "property_models/location_summary_generator.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "widgets/tag_set_type_description.h"

namespace interaction_summary_texts_test {

using namespace LombaIntegration;
using Key = InteractionPropertyKey;

// Second argument of a Key: it tells which array the object number after it belongs to. An object
// number means nothing without it; 4 with SPACE is Lobby, while 3 with DALI is an interface.
constexpr uint32_t DALI = 12;
constexpr uint32_t CONTROLLER = 19;
constexpr uint32_t SPACE = 45;
constexpr uint32_t TAG_SET = 46;

// Project objects the texts name. The DALI interface 2 sits on port 0 of remote DALI
// device 1 (which has no name of its own); interface 3 has no owner.
class InteractionTextsTest : public ::testing::Test
{
protected:
    // Object ids have to differ only within one object type. SEASONS and REMOTE are both 1 and do
    // not collide, because one is stored as a TagSet and the other as a RemoteDevice.
    static constexpr Archive::ObjectId LOBBY = 4;
    static constexpr Archive::ObjectId ATRIUM = 5;
    static constexpr Archive::ObjectId SEASONS = 1;
    static constexpr Archive::ObjectId EVENING = 7;
    static constexpr Archive::ObjectId DAYTIME = 8;
    static constexpr Archive::ObjectId MORNING = 3;
    static constexpr Archive::ObjectId NIGHT = 6;
    static constexpr Archive::ObjectId REMOTE = 1;
    // Interface numbers are not object ids, and no archive object is added for them. SetUp
    // registers a provider for interface 2 but none for interface 3, which is why the texts for 3
    // start with "Vantix Control" and not with a remote device.
    static constexpr uint32_t REMOTE_INTERFACE = 2;
    static constexpr uint32_t OWN_INTERFACE = 3;
    static constexpr Archive::ObjectId BINDING = 9;

    void SetUp() override
    {
        // The context is opened before the first object is added and committed after the last one,
        // so each test starts from one finished edit.
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        addSpace(LOBBY, "Lobby");
        addSpace(ATRIUM, "Atrium");
        auto* tagSet = new CustomTagSet();
        // The user number 2 differs from the archive id 1. The expected texts quote the name, so
        // neither number appears in them.
        tagSet->userObjectId = UserObjectId(2, QStringLiteral("Seasons"));
        addNewObject<TagSet>(SEASONS, tagSet);
        addScene(EVENING, "Evening");
        addScene(DAYTIME, "Daytime");
        addTag(MORNING, "Morning");
        addTag(NIGHT, "Night");
        addNewObject<RemoteDevice>(REMOTE, new RemoteDevice(RDKey('s', 1)));
        // The port is counted from zero here and from one in the texts, so interface 2 on port 0
        // reads "Remote DALI 1 Port 1". The device is referred to by id and must match the one
        // added just above.
        UsageTracker::addDaliInterfaceProvider(int32_t(REMOTE_INTERFACE), DaliInterfaceProvider{20, REMOTE, 0});
        auto* binding = new InteractionBinding();
        // Source and target supply the two halves of the binding's description: the controller's
        // push button before the dash, Lobby's intensity master after it.
        binding->setSourceKey(Key(pushButtonPropertyId, CONTROLLER, 0));
        binding->setTargetKey(Key(intensityMasterPropertyId, SPACE, LOBBY));
        addNewObject<InteractionBinding>(BINDING, binding);
        context.commit();
    }

    // The id doubles as archive id and user number, so a space is found by the same number under
    // both. The object is handed on as a raw pointer and is not deleted here.
    static void addSpace(Archive::ObjectId id, const char* name)
    {
        auto* space = new Space();
        space->userId = UserObjectId(id, QString::fromLatin1(name));
        addNewObject<Space>(id, space);
    }
    static void addScene(Archive::ObjectId id, const char* name)
    {
        auto* scene = new Scene();
        scene->type = Scene::Dynamic;
        scene->userId = UserObjectId(id, QString::fromLatin1(name));
        addNewObject<Scene>(id, scene);
    }
    static void addTag(Archive::ObjectId id, const char* name)
    {
        auto* tag = new Tag();
        tag->userObjectId = UserObjectId(id, QString::fromLatin1(name));
        addNewObject<Tag>(id, tag);
    }

    // Members are constructed before SetUp runs, so the database exists by the time the edit
    // context is opened. GoogleTest builds a new fixture for each test, so changes do not carry
    // over.
    ScratchProjectDatabase database;
    OrvaneFlavourDefinition maker;
};

// Builds a definition with its default fields, lets the optional setter change some of them, and
// returns it as a pointer to the const base, the form the tables store. Callers name the
// Definition type themselves; std::function then fixes the argument type, which lets the setters
// be written with auto&.
template <class Definition>
std::shared_ptr<const InteractionTransformDefinition> transform(const std::function<void(Definition&)>& set = {})
{
    auto definition = std::make_shared<Definition>();
    // Calling an empty std::function throws std::bad_function_call, so without a setter the call
    // is skipped. Rows that pass none therefore check the text of the default values, such as
    // "Never" for a scene match without a scene.
    if (set)
        set(*definition);
    return definition;
}

TEST_F(InteractionTextsTest, TransformsDescribeThemselves)
{
    // Marker used in place of a level. It must come out as the words "no change" and not as a
    // percentage, on either side of the pair.
    constexpr double NO_CHANGE = FractionPairTransformDefinition::NO_CHANGE;
    // Levels are fractions and the text shows percent: 0.25 gives "25%" without padding, and one
    // third gives "33.3333%".
    const auto pair = [](double off, double on) {
        return transform<FractionPairTransformDefinition>([=](auto& d) {
            d.offLevel = off;
            d.onLevel = on;
        });
    };
    // Modes 0, 1 and 2 each have a sentence. Mode 3 stands for a value outside that set and must
    // give an empty text.
    const auto flip = [](uint8_t mode) { return transform<FlipBoolTransformDefinition>([=](auto& d) { d.triggerValue = mode; }); };
    // The sign of the step picks the verb and its size gives the percentage, so -0.1 reads "Lower
    // the current level by 10%" without a minus sign. Zero has a text of its own.
    const auto step = [](double s) { return transform<FractionRaiseLowerTransformDefinition>([=](auto& d) { d.step = s; }); };
    const struct
    {
        const char* what;
        std::shared_ptr<const InteractionTransformDefinition> definition;
        const char* expected;
    } rows[] = {
        {"flip on", flip(0), "When the input turns on"},
        {"flip off", flip(1), "When the input turns off"},
        {"flip on change", flip(2), "When the input value changes"},
        {"flip, unknown mode", flip(3), ""},
        {"pair of levels", pair(0.25, 1.0 / 3.0), "Toggle between 25% and 33.3333%"},
        {"pair leaving the off level", pair(NO_CHANGE, 0.5), "Toggle between no change and 50%"},
        {"pair leaving both levels", pair(NO_CHANGE, NO_CHANGE), "Toggle between no change and no change"},
        {"raise", step(0.05), "Raise the current level by 5%"},
        {"lower", step(-0.1), "Lower the current level by 10%"},
        {"no step", step(0.0), "No change"},
        {"above threshold", transform<FractionThresholdTransformDefinition>([](auto& d) { d.threshold = 0.75; }),
         "When the input is above 75%"},
        {"below threshold",
         transform<FractionThresholdTransformDefinition>([](auto& d) {
             // A fraction of a percent is kept: 0.125 reads "12.5%". The row before this one
             // leaves onAbove alone and expects "above", so it also checks the default.
             d.threshold = 0.125;
             d.onAbove = false;
         }),
         "When the input is below 12.5%"},
        {"scene advance", transform<SceneAdvanceTransformDefinition>(), "Advance to the next scene"},
        {"random scene", transform<SceneAdvanceTransformDefinition>([](auto& d) { d.mode = 1; }),
         "Randomly select a different scene"},
        {"tag advance", transform<TagAdvanceTransformDefinition>(), "Advance to the next tag"},
        {"random tag", transform<TagAdvanceTransformDefinition>([](auto& d) { d.mode = 1; }),
         "Randomly select a different tag"},
        {"scene match, none", transform<SceneEqualityTransformDefinition>(), "Never"},
        {"scene match", transform<SceneEqualityTransformDefinition>([](auto& d) { d.id = EVENING; }),
         "Input matches Evening"},
        {"tag match", transform<TagEqualityTransformDefinition>([](auto& d) { d.id = MORNING; }), "Input matches Morning"},
        {"tag match, none", transform<TagEqualityTransformDefinition>(), "Never"},
        {"scene lookup", transform<SceneLookupTransformDefinition>(), "Map the scene to a numbered list"},
        {"tag lookup", transform<TagLookupTransformDefinition>(), "Map the tag to a numbered list"},
        {"scene number", transform<SceneNumberTransformDefinition>(), "Assign a number to a scene"},
        {"tag level", transform<TagFractionTransformDefinition>(), "Get a level for a tag"},
        {"scene pair",
         transform<ScenePairTransformDefinition>([](auto& d) {
             // The text puts the off scene first and the on scene second. In the next row onId
             // keeps its default, which reads "no change".
             d.offId = EVENING;
             d.onId = DAYTIME;
         }),
         "Toggle between Evening and Daytime"},
        {"scene pair leaving the on scene", transform<ScenePairTransformDefinition>([](auto& d) { d.offId = DAYTIME; }),
         "Toggle between Daytime and no change"},
        {"tag pair",
         transform<TagPairTransformDefinition>([](auto& d) {
             // These ids are looked up among the tags, not the scenes, although both are plain
             // object ids; 6 is the tag Night and 3 the tag Morning.
             d.offId = NIGHT;
             d.onId = MORNING;
         }),
         "Toggle between Night and Morning"},
        {"no transform", nullptr, ""},
    };
    // The last row passes a null definition, which the function has to accept and answer with an
    // empty text.
    for (const auto& row : rows)
        EXPECT_EQ(transformDescriptionText(row.definition), QString::fromUtf8(row.expected)) << row.what;
}

TEST_F(InteractionTextsTest, PropertiesAreNamedByTheirProvider)
{
    // Editions label the controller's terminals differently: analog input 0 reads "CCI 1" with
    // brevan, while output 0 reads "Output 1" with vornak. Terminal numbers are counted from zero
    // in the key and from one in the text.
    const BrevanFlavourDefinition brevan;
    const VornakFlavourDefinition vornak;
    const struct
    {
        const char* what;
        // For DALI keys the fourth argument is the address: 192 reads "Broadcast", while 0, 3 and
        // 15 read as group numbers. Unlike terminals and ports, groups are not shifted by one, so
        // 0 stays "Group 0".
        Key key;
        // Held by reference, so the editions must outlive the table. The two locals above and the
        // fixture's maker do.
        const FlavourDefinition& edition;
        const char* summary;
        const char* instance;
    } rows[] = {
        {"DALI scene, broadcast", Key(daliScenePropertyId, DALI, REMOTE_INTERFACE, 192), maker,
         "DALI Scene from Broadcast", "Remote DALI 1 Port 1 - Broadcast"},
        {"DALI scene, group", Key(daliScenePropertyId, DALI, REMOTE_INTERFACE, 3), maker, "DALI Scene in Group 3",
         "Remote DALI 1 Port 1 - DALI Group 3"},
        {"DALI level up on the controller's own interface", Key(daliLevelUpPropertyId, DALI, OWN_INTERFACE, 0), maker,
         "DALI Level Up in Group 0", "Vantix Control - DALI Group 0"},
        {"DALI direct level", Key(daliDirectLevelPropertyId, DALI, OWN_INTERFACE, 15), maker,
         "DALI Direct Level in Group 15", "Vantix Control - DALI Group 15"},
        {"DALI level down", Key(daliLevelDownPropertyId, DALI, OWN_INTERFACE, 192), maker,
         "DALI Level Down from Broadcast", "Vantix Control - Broadcast"},
        {"DALI level off", Key(daliLevelOffPropertyId, DALI, OWN_INTERFACE, 1), maker, "DALI Level Off in Group 1",
         "Vantix Control - DALI Group 1"},
        {"not a DALI property", Key(intensityMasterPropertyId, DALI, OWN_INTERFACE, 1), maker, "???", "???"},
        {"emergency", Key(emergencyPropertyId, CONTROLLER, 0), maker, "Emergency", "Emergency"},
        {"suppress schedule", Key(suppressSchedulePropertyId, CONTROLLER, 0), maker, "Suppress Schedule",
         "Suppress Schedule"},
        {"push button", Key(pushButtonPropertyId, CONTROLLER, 0), maker, "Vantix Control Push Button",
         "Vantix Control"},
        {"digital input", Key(digitalInputPropertyId, CONTROLLER, 0, 2), maker, "Vantix Control Input 3",
         "Vantix Control Input 3"},
        {"analog input", Key(analogInputPropertyId, CONTROLLER, 0, 0), brevan, "Vantix Control CCI 1",
         "Vantix Control CCI 1"},
        {"digital output", Key(digitalOutputPropertyId, CONTROLLER, 0, 1), brevan, "Vantix Control CCO 2",
         "Vantix Control CCO 2"},
        {"output of an edition without labels", Key(digitalOutputPropertyId, CONTROLLER, 0, 0), vornak,
         "Vantix Control Output 1", "Vantix Control Output 1"},
        {"scene on the controller", Key(activeScenePropertyId, CONTROLLER, 0), maker, "???", "???"},
        {"space", Key(intensityMasterPropertyId, SPACE, LOBBY), maker, "Intensity Master in Lobby", "Lobby"},
        {"tag set", Key(activeTagPropertyId, TAG_SET, SEASONS), maker, "Active Tag in Seasons", "Seasons"},
        {"another array", Key(activeTagPropertyId, 48, 1), maker, "???", "???"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(interactionSummaryText(row.key, row.edition), QString::fromUtf8(row.summary)) << row.what;
        EXPECT_EQ(interactionOutputSummaryText(row.key, row.edition), QString::fromUtf8(row.instance)) << row.what;
    }
}

TEST_F(InteractionTextsTest, ProvidersAndBindingDescriptions)
{
    const struct
    {
        const char* what;
        QUuid property;
        int32_t array;
        int32_t object;
        const char* expected;
    } rows[] = {
        {"DALI interface on a remote device", daliScenePropertyId, DALI, REMOTE_INTERFACE, "Remote DALI 1 Port 1"},
        {"DALI interface on the controller", daliLevelOffPropertyId, DALI, OWN_INTERFACE, "Vantix Control"},
        {"DALI interface, not a DALI property", emergencyPropertyId, DALI, OWN_INTERFACE, "???"},
        {"controller", digitalInputPropertyId, CONTROLLER, 0, "Vantix Control"},
        {"space", intensityMasterPropertyId, SPACE, ATRIUM, "Atrium"},
        {"tag set", activeTagPropertyId, TAG_SET, SEASONS, "Seasons"},
        {"another array", activeTagPropertyId, 20, REMOTE, "???"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(interactionInputSourceText(row.property, row.array, row.object), QString::fromUtf8(row.expected))
            << row.what;

    // The binding is found by id, and its two summaries are joined as source, dash, target.
    EXPECT_EQ(interactionDescriptionText(BINDING, maker), QStringLiteral("Vantix Control Push Button - Intensity Master in Lobby"));
    EXPECT_EQ(interactionDescriptionText(BINDING + 1, maker), QString()) << "no such binding";
    EXPECT_EQ(interactionDescriptionText(0xFFFFFFFFu, maker), QString());
}

// Bits 1 and 2 report a missing input or output and silence the rest: 1 | 16 gives just "No
// input.". Without them the sentences follow a fixed order that is not the bit order: 16 comes
// first, then 32, then the two for 4 and 8.
TEST(InteractionValidationText, NamesTheProblemsInOrder)
{
    const struct
    {
        uint32_t flags;
        const char* expected;
    } rows[] = {
        {0, ""},
        {1, "No input."},
        {2, "No output."},
        {1 | 2, "No input. No output."},
        {1 | 16, "No input."},
        {2 | 4 | 8 | 32, "No output."},
        {4 | 8 | 16 | 32,
         "The input and output are the same. This output will always ignore this input. Missing properties. Invalid "
         "properties."},
        {8 | 4, "Missing properties. Invalid properties."},
        {32, "This output will always ignore this input."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(interactionValidationText(row.flags), QString::fromUtf8(row.expected)) << "flags " << row.flags;
}

TEST(LocationSummaryGenerator, CityCoordinatesOrUnset)
{
    // Stands in for the city list. The name is the item's text, and both coordinates sit on the
    // same item under their own roles, because a city matches only when latitude and longitude
    // come from one row.
    QStandardItemModel cities;
    const auto addCity = [&](const char* name, GeoCoord latitude, GeoCoord longitude) {
        auto* item = new QStandardItem(QString::fromUtf8(name));
        item->setData(QVariant::fromValue(latitude), LocationSummaryGenerator::LATITUDE_ROLE);
        item->setData(QVariant::fromValue(longitude), LocationSummaryGenerator::LONGITUDE_ROLE);
        cities.appendRow(item);
    };
    addCity("London, United Kingdom", GeoCoord{0, 51, 30, 26}, GeoCoord{1, 0, 7, 39});
    addCity("Sydney, Australia", GeoCoord{1, 33, 52, 0}, GeoCoord{0, 151, 12, 0});
    // Same coordinates as the row above. The lookup must return the first match, so the order of
    // these two calls matters.
    addCity("Sydney again", GeoCoord{1, 33, 52, 0}, GeoCoord{0, 151, 12, 0});
    // This item has no data under either coordinate role. It stays in the list for the table
    // below, so the search has to cope with such a row.
    cities.appendRow(new QStandardItem(QStringLiteral("A row without coordinates")));

    // The first field gives the side, 0 for north or east and 1 for south or west, and 255 marks a
    // coordinate as unset. One unset coordinate is enough to give the "not set" text.
    const GeoCoord unset{255, 0, 0, 0};
    const struct
    {
        const char* what;
        GeoCoord latitude;
        GeoCoord longitude;
        QString expected;
    } rows[] = {
        {"a city", GeoCoord{0, 51, 30, 26}, GeoCoord{1, 0, 7, 39}, QStringLiteral("London, United Kingdom")},
        {"the first of two cities", GeoCoord{1, 33, 52, 0}, GeoCoord{0, 151, 12, 0}, QStringLiteral("Sydney, Australia")},
        {"a second off", GeoCoord{0, 51, 30, 27}, GeoCoord{1, 0, 7, 39},
         QStringLiteral("51° 30′ 27″ N, 0° 7′ 39″ W")},
        {"latitude and longitude of different cities", GeoCoord{0, 51, 30, 26}, GeoCoord{0, 151, 12, 0},
         QStringLiteral("51° 30′ 26″ N, 151° 12′ 0″ E")},
        {"latitude unset", unset, GeoCoord{1, 0, 7, 39}, QStringLiteral("The location is not set")},
        {"longitude unset", GeoCoord{0, 51, 30, 26}, unset, QStringLiteral("The location is not set")},
    };
    // The match is exact to the second: 51° 30′ 27″ misses London's 26″ and falls back to degrees,
    // minutes, seconds and a compass letter.
    for (const auto& row : rows)
        EXPECT_EQ(LocationSummaryGenerator::summary(row.latitude, row.longitude, cities), row.expected) << row.what;
    // Sydney's coordinates again, but with no cities to search, so the result is the coordinate
    // text and not a name.
    EXPECT_EQ(LocationSummaryGenerator::summary(GeoCoord{1, 33, 52, 0}, GeoCoord{0, 151, 12, 0}, QStandardItemModel()),
              QStringLiteral("33° 52′ 0″ S, 151° 12′ 0″ E"))
        << "an empty city list";
}

TEST(TagSetTypeDescription, OneSentencePerKind)
{
    const struct
    {
        // Kinds without a sentence must give an empty text, including gaps such as 7 and both
        // neighbours of 254.
        uint8_t kind;
        const char* expected;
    } rows[] = {
        {0, ""},
        {1, "Activated by the position of the sun"},
        {2, "Activated at fixed or astronomical times"},
        {3, "Activated on different days of the week"},
        {4, "Activated during specific periods of the day"},
        {5, "Activated in an emergency situation"},
        {6, "Activated in different periods of the year"},
        {7, ""},
        {8, "Activated by turning the dial on Vantix Control"},
        {9, ""},
        {10, ""},
        {254, "Activated by the user"},
        {255, ""},
    };
    // The cast makes the failure message print a number; a uint8_t would be streamed as a
    // character.
    for (const auto& row : rows)
        EXPECT_EQ(tagSetTypeDescription(row.kind), QString::fromUtf8(row.expected)) << "kind " << int(row.kind);
}

} // namespace interaction_summary_texts_test
