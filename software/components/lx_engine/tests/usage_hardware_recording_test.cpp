/*
 * Stores controllers, buses, layouts and integration settings in a project, runs activation over
 * them and checks the usage records that come out. The fixture's static builders return plain
 * values, which a test hands to store(), or to add() within inContext(). Activation works from
 * stored objects, so each test stores first, calls activate() next and queries last. Objects added
 * without an explicit id are expected at 0, 1, 2 in the order of adding, and many expected owners
 * rest on that. Tests that walk a table call SetUp() again for each row, because the expected
 * counts are those of one row alone.
 */
#include <gtest/gtest.h>

#include "dali/dali_integration_settings.h"
#include "integrations/brevan_config_data.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "output/controller.h"
#include "output/edmx_pass_through_bus.h"
#include "output/layout.h"
#include "project/gui_features.h"
#include "usage_activation_test_support.h"

namespace usage_hardware_recording_test {

using namespace UsageTracker;

class UsageHardwareRecordingTest : public usage_activation_test::ActivationFixture
{
protected:
    // Sets the kind before touching the kind block: std::get throws std::bad_variant_access unless
    // the variant holds the block asked for, so the order matters to the builders below as well.
    static Controller controller(uint8_t kind, int32_t number = 0)
    {
        Controller c;
        c.setKind(kind);
        c.id().setNumber(number);
        // NONE keeps a plain kind 1 controller from registering a kind 1 value; the first test
        // relies on it when it expects kind1ControllerValues() to be empty.
        if (kind == Controller::Hvs)
            std::get<Controller::Kind1Block>(c.kindBlock()).secondDmxPortController = Controller::NONE;
        return c;
    }
    // Replaces the NONE that controller() put in with a real value, which activation then records
    // for this controller.
    static Controller kind1(uint32_t value)
    {
        Controller c = controller(Controller::Hvs);
        std::get<Controller::Kind1Block>(c.kindBlock()).secondDmxPortController = value;
        return c;
    }
    // Valid for Zmv and ZmvPlus, whose block holds the layout id; with another kind std::get would
    // throw.
    static Controller video(uint8_t kind, uint32_t layout)
    {
        Controller c = controller(kind);
        std::get<Controller::Kind4Or5Block>(c.kindBlock()).pixtureContainerId = layout;
        return c;
    }
    // The interface is set on the controller itself and not through a kind block, so the same
    // builder serves both Kxr and Vgk.
    static Controller dali(uint8_t kind, uint32_t daliInterface)
    {
        Controller c = controller(kind);
        c.setDaliInterface(daliInterface);
        return c;
    }
    // The space travels in the layout's extra integer. Without elements the layout owns no
    // background element.
    static Layout layout(int32_t space, std::vector<uint32_t> elements = {})
    {
        Layout l;
        l.setExtraInt(space);
        l.properties().backgroundElements = std::move(elements);
        return l;
    }
    // Builds the expected map by counting, so a feature listed twice would be expected with count
    // 2. Features that are not listed are absent rather than zero, which matters because whole
    // maps are compared.
    static std::map<int32_t, int32_t> featureCounts(std::initializer_list<int32_t> features)
    {
        std::map<int32_t, int32_t> counts;
        for (const int32_t feature : features)
            ++counts[feature];
        return counts;
    }
};

TEST_F(UsageHardwareRecordingTest, OneKind1ControllerWithoutValueNotesItsFeatures)
{
    store(controller(Controller::Hvs, 3));
    activate();
    const auto record = committedRecord<GuiFeatureUsage>();
    EXPECT_EQ(record->notedCounts, featureCounts({33, 39, 9, 10, 11, 21, 47, 0, 1, 2, 3}));
    EXPECT_TRUE(record->inUseCounts.empty());
    // Activation also claims the controller's own number, here 3, in the pool of kind 19.
    EXPECT_FALSE(isNumberFree(19, 3, -1));
    EXPECT_TRUE(kind1ControllerValues().none());
}

// The rows compare complete maps, so a feature too many fails as surely as one too few. Features 0
// to 3 are noted in each row; the rest depends on the kind. Kxr and Vgk both carry interface 2
// here, yet only Kxr puts feature 8 in use.
TEST_F(UsageHardwareRecordingTest, FeaturesByControllerKind)
{
    struct Row
    {
        const char* what;
        Controller controller;
        std::map<int32_t, int32_t> noted;
        std::map<int32_t, int32_t> inUse;
    };
    Controller wide = controller(Controller::Hvs);
    // A capacity of 512 adds feature 53 to what a plain kind 1 controller notes, and changes
    // nothing else.
    wide.setPatchCapacity(512);
    Controller kxrWithFlag = dali(Controller::Kxr, 2);
    // The flag adds features 9, 10 and 21 to those of the unflagged kind 3 row; the features in
    // use stay the same.
    std::get<Controller::Kind3Block>(kxrWithFlag.kindBlock()).kind3Flag = true;
    const Row rows[] = {
        {"kind 1 of interface type 512", wide, featureCounts({33, 39, 9, 10, 11, 21, 47, 53, 0, 1, 2, 3}), {}},
        {"kind 2", controller(Controller::HvsX), featureCounts({33, 39, 10, 12, 29, 47, 0, 1, 2, 3}), {}},
        {"kind 3", dali(Controller::Kxr, 2), featureCounts({33, 39, 54, 47, 0, 1, 2, 3}), featureCounts({8})},
        {"kind 3 with its flag", kxrWithFlag, featureCounts({33, 39, 54, 47, 9, 10, 21, 0, 1, 2, 3}),
         featureCounts({8})},
        {"kind 4", video(Controller::Zmv, 0), featureCounts({10, 12, 29, 0, 1, 2, 3}), featureCounts({25})},
        {"kind 5", video(Controller::ZmvPlus, 0), featureCounts({35, 10, 12, 29, 0, 1, 2, 3}), featureCounts({26})},
        {"kind 7", dali(Controller::Vgk, 2), featureCounts({0, 1, 2, 3}), {}},
        {"kind 6", controller(Controller::LegacyStation), featureCounts({0, 1, 2, 3}), {}},
    };
    for (const Row& row : rows) {
        // GoogleTest runs SetUp() once per test, so the loop calls it by hand; otherwise the
        // controllers of earlier rows would add to the counts.
        SetUp();
        store(row.controller);
        activate();
        EXPECT_EQ(committedRecord<GuiFeatureUsage>()->notedCounts, row.noted) << row.what;
        EXPECT_EQ(committedRecord<GuiFeatureUsage>()->inUseCounts, row.inUse) << row.what;
    }
}

// Three controllers give 2 for multi-controller use, as the first one does not count, while
// feature 0 is noted by each of them and reaches 3.
TEST_F(UsageHardwareRecordingTest, EveryControllerAfterTheFirstCountsMultiControllerUse)
{
    inContext([] {
        for (int number = 1; number <= 3; ++number)
            add(controller(Controller::HvsX, number));
    });
    activate();
    EXPECT_EQ(inUse(int32_t(GuiFeature::MultiControllerProject)), 2);
    EXPECT_EQ(noted(0), 3);
}

// Controllers 0 and 1 share value 7 and controller 2 has 39. Two distinct values are recorded and
// 7 stays with controller 0, but DmxProxy counts controllers, not values, and so reaches 3.
TEST_F(UsageHardwareRecordingTest, SharedKind1ValuesKeepTheLowerController)
{
    inContext([] {
        add(kind1(7));
        add(kind1(7));
        add(kind1(39));
    });
    activate();
    const bitvector values = kind1ControllerValues();
    EXPECT_TRUE(values.test(7) && values.test(39));
    EXPECT_EQ(values.count(), 2u);
    EXPECT_EQ(controllerWithKind1Value(7, false), 0);
    EXPECT_EQ(controllerWithKind1Value(39, false), 2);
    EXPECT_EQ(inUse(int32_t(GuiFeature::DmxProxy)), 3);
}

// A provider is written as kind 19, controller id, line. Interface 4 comes from controllers 0 and
// 1 and stays with 0; interface 5 comes from controller 2. The fourth controller has NONE and must
// not create an entry, hence a size of 2.
TEST_F(UsageHardwareRecordingTest, DaliInterfaceProvidersKeepTheFirstController)
{
    inContext([] {
        add(dali(Controller::Kxr, 4));
        add(dali(Controller::Vgk, 4));
        add(dali(Controller::Vgk, 5));
        add(dali(Controller::Kxr, Controller::NONE));
    });
    activate();
    EXPECT_EQ(daliInterfaceHost(4), (DaliInterfaceProvider{19, 0, 0}));
    EXPECT_EQ(daliInterfaceHost(5), (DaliInterfaceProvider{19, 2, 0}));
    EXPECT_EQ(daliInterfaceRange(5), (DaliInterfaceProvider{19, 2, 0})) << "a controller carries its interface on line 0";
    EXPECT_EQ(committedRecord<DaliInterfaceUsage>()->interfaceProviders->size(), 2u);
}

TEST_F(UsageHardwareRecordingTest, BusesClaimInTheirControllersPoolAndCountWhenSwitchedOn)
{
    inContext([] {
        EdmxPassThroughBus on;
        on.setId(UserObjectId(5, QString()));
        on.setReceiveMode(1);
        add(on, 0);
        EdmxPassThroughBus off;
        off.setId(UserObjectId(6, QString()));
        // This bus keeps its default receive mode. It still claims number 6, but does not count as
        // pass-through in use.
        add(off, 1);
        Controller owner = controller(Controller::HvsX, 1);
        owner.setEdmxBus(0, true);
        owner.setEdmxBus(1, true);
        owner.setEdmxBus(9, true); // no such bus
        add(owner);
    });
    activate();
    EXPECT_FALSE(isNumberFree(57, 5, 0));
    EXPECT_FALSE(isNumberFree(57, 6, 0));
    // Numbers 5 and 6 plus number 0, which a pool holds from the start, make 3. Slot 9 has no bus
    // object behind it and claims nothing.
    EXPECT_EQ(findNumberPool(57, 0)->usedCount(), 3u);
    EXPECT_EQ(inUse(int32_t(GuiFeature::EdmxPassThrough)), 1);
}

// Layout 0 is driven by the video controller, so space 3 is not shown and only layouts 1 and 2 are
// counted. Being driven does not stop it from owning background elements: it comes before layout 1
// and keeps element 7, while 8 goes to layout 1.
TEST_F(UsageHardwareRecordingTest, LayoutsDrivenByVideoControllersShowNoSpace)
{
    inContext([] {
        add(video(Controller::ZmvPlus, 0));
        add(layout(3, {7}), 0); // driven by the controller
        add(layout(4, {7, 8}), 1);
        add(layout(4), 2);
    });
    activate();
    EXPECT_TRUE(isLayoutOfController(0));
    const auto& shown = *committedRecord<SpaceUsage>()->layoutOfTopLevelSpace;
    EXPECT_FALSE(shown.contains(3)) << "a driven layout shows no space";
    EXPECT_EQ(shown.at(4), 2) << "the layout with the higher id wins";
    EXPECT_EQ(inUse(int32_t(GuiFeature::Layouts)), 2);
    EXPECT_EQ(noted(int32_t(GuiFeature::Scene)), 2);
    EXPECT_EQ(ownerOfBackgroundElement(7), (ObjectAddress{0, 23, 0})) << "the first owner stays";
    EXPECT_EQ(ownerOfBackgroundElement(8), (ObjectAddress{0, 23, 1}));
}

// The order of precedence is not the order of the values: simple gives 1, DALI 2, MQTT 4, Brevan 3
// and Ethernet 5. The row with MQTT and Brevan both on expects 4, which shows that MQTT is asked
// before Brevan.
TEST_F(UsageHardwareRecordingTest, TheFirstIntegrationSwitchedOnIsInForce)
{
    struct Row
    {
        bool simple, daliOn, mqtt, brevan, ethernet;
        int32_t expected;
    };
    const Row rows[] = {
        {false, false, false, false, false, 0}, {true, true, true, true, true, 1}, {false, true, true, false, false, 2},
        {false, false, true, true, false, 4},   {false, false, false, true, true, 3}, {false, false, false, false, true, 5},
    };
    for (const Row& row : rows) {
        SetUp();
        // All five settings objects are stored in each row, the disabled ones too, so the rows
        // differ in the enabled flags alone.
        inContext([&] {
            SimpleEthernetApiSettings simple;
            simple.enabled = row.simple;
            add(simple, SimpleEthernetApiSettings::OBJECT_ID);
            DaliIntegrationSettings daliSettings;
            daliSettings.enabled = row.daliOn;
            add(daliSettings, DaliIntegrationSettings::OBJECT_ID);
            MqttIntegrationSettings mqtt;
            mqtt.enabled = row.mqtt;
            add(mqtt, MqttIntegrationSettings::OBJECT_ID);
            BrevanConfigData brevan;
            brevan.enabled = row.brevan;
            add(brevan, BrevanConfigData::OBJECT_ID);
            EthernetOutputIntegrationSettings ethernet;
            ethernet.enabled = row.ethernet;
            add(ethernet, EthernetOutputIntegrationSettings::OBJECT_ID);
        });
        activate();
        EXPECT_EQ(integrationValue(), row.expected);
    }
}

} // namespace usage_hardware_recording_test
