/*
 * Drives SpacePropertyModel through its generic interface (values, flags, setValue and actions)
 * for selections of none, one and several spaces. The fixture builds spaces, fixture instances and
 * scenes directly in the archive, and forwards changes of the space and fixture instance arrays to
 * the models. A test then selects spaces and reads what the model derives from them. Edits go the
 * other way: setValue or an action changes the selected spaces through the undo stack, and the
 * tests check both the archive and what the model reports afterwards. Object 0 is the project
 * space in these tests, and many expectations turn on it being treated differently from the spaces
 * inside it.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture_instance.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "property_model_test_support.h"
#include "property_models/space_property_model.h"
#include "ru_dev/operations/space_operations.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"

namespace space_property_model_test {
namespace {

using Model = SpacePropertyModel;
using Flags = AbstractPropertyModel::Flags;
// The tests compare flags for equality, so an additional bit such as Placeholder would fail a
// comparison with either constant.
constexpr Flags EDITABLE = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
constexpr Flags READ_ONLY = Flags(AbstractPropertyModel::Visible);

// Holds the project with its project space and the helpers that fill it. The helpers write inside
// inContext and bypass the model, so what the model shows afterwards comes from the archive, the
// usage index and the selection.
class SpacePropertyModelTest : public property_model_test::EngineModelTest
{
protected:
    SpacePropertyModelTest()
    {
        // The transponders live in the fixture and hand their signals to models(). Through them a
        // space or instance that is changed outside the model, or by an undo, can reach a model
        // that already shows the selection.
        for (const Archive::ArrayId array : {Space::ARRAY_ID, FixtureInstance::ARRAY_ID}) {
            arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
                array, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        }
        // The project space covers the plan; the others are placed in it unless told.
        addSpace(0, QStringLiteral("Site"), 0xFF000000u, Archive::INVALID_OBJECT, {0, 0}, 1000);
    }

    Model& model() { return *models().spacePropertyModel(); }

    // Returns the new object's id. INVALID_OBJECT as parent marks the project space, which is
    // created bare; with another parent the regular operation creates the space. The default
    // parent 0 is the id the tests expect the project space to have, so the constructor has to add
    // that space before any other.
    static Archive::ObjectId addSpace(uint32_t number, const QString& name, uint32_t colour,
                                      Archive::ObjectId parent = 0, QPointF at = {100, 100}, double size = 50)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        // The id is captured by reference because it is known only once the object exists inside
        // the context; the return below hands it out.
        inContext([&] {
            if (parent == Archive::INVALID_OBJECT) {
                id = Archive::create<Space>().objectId();
            } else {
                id = Archive::ObjectId(PellixOperations::createSpace(at, QPolygonF(QRectF(0, 0, size, size)),
                                                                     int32_t(parent)));
            }
            auto space = Archive::edit<Space>(id);
            // These writes apply to both ways of creation, so number, name, colour and place are
            // the ones the test asked for, whatever the operation chose.
            space->userId = UserObjectId(int32_t(number), name);
            // Claiming the number is what lets a later edit find it taken, as when the hall asks
            // for the foyer's 4. The project space's 0 is not claimed.
            if (number != 0)
                UsageTracker::claimNumber(Space::ARRAY_ID, number, false, -1);
            space->colour = colour;
            space->location = SpaceLocation(parent, at);
            // The corners are the same as those of the polygon given to the operation: a size of
            // 50 yields (0,0), (50,0), (50,50) and (0,50), with the position kept apart in the
            // location.
            space->outline = {{0, 0}, {size, 0}, {size, size}, {0, size}};
        });
        return id;
    }
    static void addInstanceIn(Archive::ObjectId space)
    {
        inContext([&] {
            auto instance = Archive::create<FixtureInstance>();
            instance->location = SpaceLocation(space, QPointF(5, 5));
            // The placing operations keep the usage index; a bare object tells it itself.
            UsageTracker::updateFixtureInstance(*instance);
        });
    }
    // Builds a static scene from two objects, the scene and its content, and then reports it to
    // the usage index as addInstanceIn does for an instance.
    static void addSceneIn(Archive::ObjectId space)
    {
        inContext([&] {
            auto scene = Archive::create<Scene>();
            scene->type = Scene::Static;
            auto content = Archive::create<StaticScene>();
            // The scene refers to its content by object id, so the content has to exist before
            // this line.
            scene->contentId = int32_t(content.objectId());
            scene->location = SpaceLocation(space, QPointF(5, 5));
            UsageTracker::updateScene(*scene);
        });
    }
    // Replaces the selection of spaces instead of adding to it. An empty list therefore leaves no
    // space selected.
    void select(std::initializer_list<Archive::ObjectId> ids)
    {
        engine.editingContext().selectionManager()->clearArray(Space::ARRAY_ID);
        for (const Archive::ObjectId id : ids)
            engine.editingContext().selectionManager()->selectObject(Space::ARRAY_ID, id, SelectionManager::Select);
    }
    // Yields a null pointer when no space has this id, which the deletion test uses to see that
    // the hall is gone.
    static Archive::ConstObjectPtr<Space> spaceAt(Archive::ObjectId id) { return Archive::get<Space>(id); }
};

TEST_F(SpacePropertyModelTest, NoSpaceSelectedShowsEverythingReadOnly)
{
    select({});
    // The ids run from 0 to 5, so the 6 asked for below is the first one outside and has to give
    // an invalid value. The action lookup with 7 likewise has to return null.
    EXPECT_EQ(model().propertyIds(), QList<int>({0, 1, 2, 3, 4, 5}));
    for (int id : model().propertyIds())
        EXPECT_EQ(model().flags(id), READ_ONLY) << "property " << id;
    EXPECT_FALSE(model().action(Model::Delete)->isEnabled());
    EXPECT_FALSE(model().action(Model::EffectOrder)->isEnabled());
    EXPECT_FALSE(model().value(6).isValid());
    EXPECT_EQ(model().action(7), nullptr);
}

TEST_F(SpacePropertyModelTest, TheProjectSpaceAloneOffersOnlyItsNameAndNumber)
{
    select({0});
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Site"));
    EXPECT_EQ(model().flags(Model::Name), EDITABLE);
    EXPECT_EQ(model().flags(Model::Number), EDITABLE);
    EXPECT_EQ(model().flags(Model::Colour), READ_ONLY);
    // The type has no flags at all, not even Visible, whereas the colour above stays visible
    // without being editable.
    EXPECT_EQ(model().flags(Model::Type), Flags());
    EXPECT_EQ(model().flags(Model::X), READ_ONLY);
    EXPECT_EQ(model().flags(Model::Y), READ_ONLY);
    EXPECT_FALSE(model().value(Model::Colour).isValid()) << "the project space has no colour of its own";
    EXPECT_FALSE(model().action(Model::Delete)->isEnabled());

    // Unnamed, it shows its generated name as a placeholder.
    EXPECT_TRUE(model().setValue(Model::Name, QString()));
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Project Space"));
    // Tested with a mask because the name carries other flags besides Placeholder.
    EXPECT_TRUE(model().flags(Model::Name) & AbstractPropertyModel::Placeholder);
}

TEST_F(SpacePropertyModelTest, ValuesOfOneAndOfSeveralSpaces)
{
    // The two spaces share colour and x but differ in name, number and y, so one selection shows
    // both a common value and a mixed one.
    const auto hall = addSpace(3, QStringLiteral("Hall"), 0xFF102030u, 0, {100, 100});
    const auto foyer = addSpace(4, QStringLiteral("Foyer"), 0xFF102030u, 0, {100, 300});
    select({hall});
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Hall"));
    EXPECT_EQ(model().value(Model::Number).toUInt(), 3u);
    EXPECT_EQ(model().value(Model::Colour).value<QColor>(), QColor::fromRgba(0xFF102030u));
    EXPECT_EQ(model().value(Model::Type).value<SpaceType>(), SpaceType::Dependent);
    EXPECT_EQ(model().value(Model::Type).toString(), QStringLiteral("Dependent"));
    EXPECT_DOUBLE_EQ(model().value(Model::X).toDouble(), 100);
    EXPECT_TRUE(model().action(Model::Delete)->isEnabled());

    // Created after the first selection, so the spy records only signals caused by going from one
    // space to two.
    QSignalSpy flagsSpy(&model(), &AbstractPropertyModel::flagsChanged);
    select({hall, foyer});
    // Mixed values are reported as an invalid QVariant, not as the value of the first space.
    EXPECT_FALSE(model().value(Model::Name).isValid()) << "names differ";
    EXPECT_FALSE(model().value(Model::Number).isValid());
    EXPECT_EQ(model().flags(Model::Number), READ_ONLY) << "two spaces never share a number";
    EXPECT_TRUE(model().value(Model::Colour).isValid());
    EXPECT_DOUBLE_EQ(model().value(Model::X).toDouble(), 100);
    EXPECT_FALSE(model().value(Model::Y).isValid());
    EXPECT_EQ(model().flags(Model::X), EDITABLE) << "both lie in the project space";
    EXPECT_FALSE(flagsSpy.isEmpty());
    // No space here uses 9, so the refusal comes from two spaces being selected and not from a
    // number that is taken.
    EXPECT_FALSE(model().setValue(Model::Number, 9u)) << "a number is given to one space only";
}

TEST_F(SpacePropertyModelTest, PositionsInDifferentParentsAreReadOnly)
{
    // A lies directly in the project space and B in Outer. X is compared as stored in each
    // location, 20 for both, so it still has a common value; the differing parents take away the
    // right to edit it, and Y, where 30 and 40 differ, loses it as well.
    const auto outer = addSpace(1, QStringLiteral("Outer"), 0xFF00FF00u, 0, {100, 100}, 400);
    const auto a = addSpace(2, QStringLiteral("A"), 0xFF00FF00u, 0, {20, 30});
    const auto b = addSpace(3, QStringLiteral("B"), 0xFF00FF00u, outer, {20, 40});
    select({a, b});
    EXPECT_DOUBLE_EQ(model().value(Model::X).toDouble(), 20) << "the same x";
    EXPECT_EQ(model().flags(Model::X), READ_ONLY);
    EXPECT_EQ(model().flags(Model::Y), READ_ONLY);
}

TEST_F(SpacePropertyModelTest, ColourSkipsTheProjectSpace)
{
    const auto hall = addSpace(3, QStringLiteral("Hall"), 0xFF102030u);
    // The project space is stored with black and the hall with another colour. If the model
    // counted both, the colour would be mixed and the value read further down would be invalid.
    select({0, hall});
    EXPECT_EQ(model().flags(Model::Colour), EDITABLE);
    EXPECT_TRUE(model().action(Model::Delete)->isEnabled());
    EXPECT_TRUE(model().setValue(Model::Colour, QColor(Qt::red)));
    EXPECT_EQ(spaceAt(hall)->colour, QColor(Qt::red).rgba());
    EXPECT_EQ(spaceAt(0)->colour, 0xFF000000u);
    EXPECT_EQ(model().value(Model::Colour).value<QColor>(), QColor(Qt::red));
    // The hall is red already, so setValue returns false, as it does for any edit here that would
    // change nothing.
    EXPECT_FALSE(model().setValue(Model::Colour, QColor(Qt::red))) << "nothing to change";
}

TEST_F(SpacePropertyModelTest, EditsAreUndoCommandsOnTheSelectedSpaces)
{
    const auto hall = addSpace(3, QStringLiteral("Hall"), 0xFF102030u);
    const auto foyer = addSpace(4, QStringLiteral("Foyer"), 0xFF102030u, 0, {100, 300});
    select({hall, foyer});
    // The count before the edit is also the index of the next command, which is how the text is
    // looked up below. Two spaces are renamed by a single command, so one undo would take back
    // both.
    const int before = stack().count();
    EXPECT_TRUE(model().setValue(Model::Name, QStringLiteral("Wing")));
    EXPECT_EQ(spaceAt(hall)->userId.name(), QStringLiteral("Wing"));
    EXPECT_EQ(spaceAt(foyer)->userId.name(), QStringLiteral("Wing"));
    EXPECT_EQ(stack().count(), before + 1);
    EXPECT_EQ(stack().command(before)->text(), QStringLiteral("Set Space Name"));

    EXPECT_TRUE(model().setValue(Model::Type, QVariant::fromValue(SpaceType::IndependentExceptOff)));
    EXPECT_EQ(spaceAt(hall)->spaceType, uint8_t(SpaceType::IndependentExceptOff));
    EXPECT_EQ(model().value(Model::Type).value<SpaceType>(), SpaceType::IndependentExceptOff);
    // The type can be set from the enum or from a plain integer; 1 ends up as
    // SpaceType::Independent in the archive.
    EXPECT_TRUE(model().setValue(Model::Type, 1)) << "a number from a combo box";
    EXPECT_EQ(spaceAt(foyer)->spaceType, uint8_t(SpaceType::Independent));

    // Moves both spaces to y 200, the hall from 100 and the foyer from 300. Y was mixed before and
    // has a common value afterwards, so the repeated call finds nothing to do.
    EXPECT_TRUE(model().setValue(Model::Y, 200.0));
    EXPECT_DOUBLE_EQ(spaceAt(hall)->location.position.y(), 200);
    EXPECT_DOUBLE_EQ(spaceAt(hall)->location.position.x(), 100) << "x stays";
    EXPECT_DOUBLE_EQ(model().value(Model::Y).toDouble(), 200);
    EXPECT_FALSE(model().setValue(Model::Y, 200.0)) << "where they are already";

    // Numbers can be set for a single space only, so the selection is narrowed first.
    select({hall});
    EXPECT_TRUE(model().setValue(Model::Number, 12u));
    EXPECT_EQ(spaceAt(hall)->userId.number(), 12);
    EXPECT_FALSE(model().setValue(Model::Number, 4u)) << "the foyer's number is taken";
    EXPECT_FALSE(model().setValue(9, 1));

    // Takes back the change from 3 to 12. The two refused calls just above must not have pushed a
    // command, or this undo would revert something else and the number would still be 12.
    stack().undo();
    EXPECT_EQ(spaceAt(hall)->userId.number(), 3);
    EXPECT_EQ(model().value(Model::Number).toUInt(), 3u) << "the model follows the undo";
}

TEST_F(SpacePropertyModelTest, AnEmptyNameIsRefusedWhereNamesDiffer)
{
    const auto hall = addSpace(3, QStringLiteral("Hall"), 0xFF102030u);
    const auto foyer = addSpace(4, QStringLiteral("Foyer"), 0xFF102030u);
    select({hall, foyer});
    // The project space on its own accepts an empty name and then shows a generated one. Here the
    // selected names are mixed, so the same value is turned down and both spaces keep their names.
    EXPECT_FALSE(model().setValue(Model::Name, QString()));
    EXPECT_EQ(spaceAt(hall)->userId.name(), QStringLiteral("Hall"));
}

TEST_F(SpacePropertyModelTest, EffectOrderNeedsOneSpaceWithFixtures)
{
    const auto hall = addSpace(3, QStringLiteral("Hall"), 0xFF102030u);
    const auto foyer = addSpace(4, QStringLiteral("Foyer"), 0xFF102030u);
    select({hall});
    EXPECT_FALSE(model().holdsFixtures());
    EXPECT_FALSE(model().action(Model::EffectOrder)->isEnabled());
    // The hall stays selected while the instance is added, so the checks below see the model react
    // to the archive and not to a new selection.
    addInstanceIn(hall);
    EXPECT_TRUE(model().holdsFixtures()) << "a new instance refreshes the model";
    EXPECT_TRUE(model().action(Model::EffectOrder)->isEnabled());
    select({hall, foyer});
    EXPECT_FALSE(model().action(Model::EffectOrder)->isEnabled());
}

TEST_F(SpacePropertyModelTest, TagScenesShowsForSpacesThatHoldScenes)
{
    // The pointer is fetched once, before any space is selected. The same action object has to
    // change its visibility later for the last check to hold.
    QAction* tagScenes = model().action(Model::TagScenes);
    ASSERT_NE(tagScenes, nullptr);
    const auto hall = addSpace(3, QStringLiteral("Hall"), 0xFF102030u);
    select({hall});
    EXPECT_FALSE(tagScenes->isVisible());
    addSceneIn(hall);
    EXPECT_TRUE(model().holdsScenes());
    EXPECT_TRUE(tagScenes->isVisible());
}

TEST_F(SpacePropertyModelTest, DeleteRemovesTheSelectedSpacesButNotTheProjectSpace)
{
    const auto hall = addSpace(3, QStringLiteral("Hall"), 0xFF102030u);
    select({0, hall});
    // Runs the deletion through the action, with the project space in the selection too. The
    // action stays enabled because the hall can be deleted, and object 0 has to survive.
    model().action(Model::Delete)->trigger();
    EXPECT_FALSE(spaceAt(hall));
    EXPECT_TRUE(spaceAt(0));
    // The newest command sits at count - 1. Its text is plural even though just one space was
    // removed.
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Delete Spaces"));
}

TEST_F(SpacePropertyModelTest, ActionTextsAndStates)
{
    EXPECT_EQ(model().action(Model::SpaceEdits)->text(), QStringLiteral("Enable space edits"));
    EXPECT_EQ(model().action(Model::Delete)->text(), QStringLiteral("Delete"));
    EXPECT_EQ(model().action(Model::EffectOrder)->text(), QStringLiteral("Edit effect order..."));
    EXPECT_TRUE(model().action(Model::SpaceEdits)->isCheckable());
    EXPECT_TRUE(model().action(Model::EffectOrder)->isCheckable());
    // Compares pointers: the model passes on the sampler editor's own action instead of making a
    // second one that would have to be kept in step.
    EXPECT_EQ(model().action(Model::EditPixelGrid), engine.canvasServices().fixtureSamplerEditor()->editAction());
}

} // namespace
} // namespace space_property_model_test
