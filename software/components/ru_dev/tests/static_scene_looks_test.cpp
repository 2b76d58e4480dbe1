/*
 * Checks how refreshStaticSceneLooks rewrites the stored looks of static scenes after a fixture
 * has been switched to a type with fewer parameters. The setup builds two spot fixtures, a dimmer
 * type and two scenes in the archive, and keeps their object ids as the state that the tests
 * share. A test copies the looks first, refreshes inside an edit context and then reads the
 * archive again to compare. A type change has to come before the refresh, because the refresh goes
 * by the type the fixture has at that moment.
 */
#include <gtest/gtest.h>

#include "archive/typed_access.h"
#include "command_test_support.h"
#include "editor/param_state.h"
#include "operation_test_support.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/static_scene_looks.h"
#include "scenes/static_scene.h"

namespace static_scene_looks_test {
namespace {

using namespace PellixOperations;

constexpr FixtureModelKey SPOT_KEY(7, 1, 0);
constexpr FixtureModelKey DIMMER_KEY(7, 2, 0);
// DIM and PAN index the parameters of an element and also serve as the function number in a look
// value, so a value finds its parameter by the same number.
constexpr uint8_t DIM = 0;
constexpr uint8_t PAN = 8;

Parameter parameter(const char* label)
{
    Parameter p;
    p.type = Ltp8Bit;
    p.patchOffset = 0;
    p.ranges = {ParamRange(0, 255, QString::fromLatin1(label), ParamRange::Proportional)};
    return p;
}

// Goes through ParamState, so the look value is encoded by its toLkel conversion. The element id
// is cut to 16 bits and has to stay below 65536.
Lkel valueElement(Archive::ObjectId elementId, uint8_t function, uint16_t value)
{
    ParamState state;
    state.value = value;
    Lkel lkel;
    state.toLkel(uint16_t(elementId), function, lkel);
    return lkel;
}

// Two spots (one element with a dimmer and a pan each) and a dimmer type whose one
// element has the same dimmer but no pan. Scene "both" sets dimmer and pan of the first
// spot, with a fade, a spread, DALI values and a whole-look reference; scene "other" sets
// the pan of the second spot only.
class StaticSceneLooksTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            operation_test::addRootGroups();
            const Archive::ObjectId spot = operation_test::addFixtureType(SPOT_KEY, QStringLiteral("Spot"), 0, 1);
            dimmerType = operation_test::addFixtureType(DIMMER_KEY, QStringLiteral("Dimmer"), 0, 1);
            auto spotType = Archive::edit<FixtureModel>(spot);
            spotType->elements[0].parameters[DIM] = parameter("Dim");
            spotType->elements[0].parameters[PAN] = parameter("Pan");
            // The dimmer has the same parameter at the same index as the spot, so a DIM value fits
            // both types. PAN is not filled in, which is what makes a pan value lose its place
            // after the type change.
            Archive::edit<FixtureModel>(dimmerType)->elements[0].parameters[DIM] = parameter("Dim");
            changed = createFixture(spot)->objectId();
            kept = createFixture(spot)->objectId();
        });
        // The element ids come into being with the fixtures, so they are read after the first
        // context and the scenes are built on them in a second one.
        const Archive::ObjectId changedElement = Archive::get<Fixture>(changed)->elementIds.at(0);
        const Archive::ObjectId keptElement = Archive::get<Fixture>(kept)->elementIds.at(0);
        inContext([&] {
            auto scene = Archive::create<StaticScene>();
            both = scene->objectId();
            Look& look = scene->look;
            look.elements = {valueElement(changedElement, DIM, 200), valueElement(changedElement, PAN, 100)};
            Lkel reference;
            reference.setType(Lkel::LKEL_REFERENCE);
            // With NO_FIXEL the reference is tied to no single element, so a type change of one
            // fixture must not remove it.
            reference.setFixelId(Lkel::NO_FIXEL);
            look.elements.push_back(reference);
            // These settings lie beside the elements. A refresh that rebuilt the look from its
            // elements alone would lose them.
            look.setFadeTime(150);
            look.spreadMode = 2;
            look.spreadOrder = Look::Reverse;
            look.spreadSteps = 3;
            DaliEl dali;
            dali.setValue(DaliEl::LEVEL, 40);
            look.setDaliValues(1999, dali);

            auto other = Archive::create<StaticScene>();
            // The local variable hides the member of the same name, hence this->.
            this->other = other->objectId();
            other->look.elements = {valueElement(keptElement, PAN, 60)};
        });
    }

    Archive::ObjectId dimmerType = 0;
    Archive::ObjectId changed = 0;
    Archive::ObjectId kept = 0;
    Archive::ObjectId both = 0;
    Archive::ObjectId other = 0;
};

TEST_F(StaticSceneLooksTest, ParametersTheNewTypeLacksLeaveEveryLookAndTheRestStays)
{
    // Both looks are copied by value, so they still hold the old contents once the refresh has
    // changed the scenes.
    const Look bothBefore = Archive::get<StaticScene>(both)->look;
    const Look otherBefore = Archive::get<StaticScene>(other)->look;
    FormerLooks former;
    TimelineBuildMap builds;
    inContext([&] {
        editExisting<Fixture>(changed)->changeFixtureType(dimmerType);
        former = refreshStaticSceneLooks(builds);
    });

    // The scene whose look stays equal has an entry too, which makes the size 2 and not 1.
    ASSERT_EQ(former.size(), 2u) << "one former look per static scene";
    EXPECT_EQ(former.at(both), bothBefore);
    EXPECT_EQ(former.at(other), otherBefore);

    const Look& after = Archive::get<StaticScene>(both)->look;
    // Three elements become two: the pan value at index 1 goes, the dimmer keeps index 0 and the
    // reference moves from index 2 to 1.
    ASSERT_EQ(after.elements.size(), 2u);
    EXPECT_EQ(after.elements[0], bothBefore.elements[0]) << "the dimmer stays as it was";
    EXPECT_EQ(after.elements[1], bothBefore.elements[2]) << "the whole-look reference stays last";
    EXPECT_EQ(after.fadeTime(), 150u);
    EXPECT_EQ(after.spreadMode, 2);
    EXPECT_EQ(after.spreadOrder, Look::Reverse);
    EXPECT_EQ(after.spreadSteps, 3);
    EXPECT_EQ(after.daliValues, bothBefore.daliValues);

    EXPECT_EQ(Archive::get<StaticScene>(other)->look, otherBefore)
        << "a scene that does not address the changed fixture keeps an equal look";
}

TEST_F(StaticSceneLooksTest, WithoutATypeChangeEveryLookStaysEqual)
{
    const Look bothBefore = Archive::get<StaticScene>(both)->look;
    TimelineBuildMap builds;
    // Both fixtures are still spots, so each value finds its parameter and the refresh has nothing
    // to take out.
    inContext([&] { refreshStaticSceneLooks(builds); });
    EXPECT_EQ(Archive::get<StaticScene>(both)->look, bothBefore);
}

} // namespace
} // namespace static_scene_looks_test
