/*
 * Drives the fixture painter through its gestures: drags and clicks from the library, cloning, and
 * drags from the browser, the fixture list, the patch and the canvas. In the drag tests a script
 * lambda plays the user's part: it runs while the drag is under way, sends enter, move, leave and
 * drop events and inspects the policy installed at that time. The painter's policy says which
 * gesture is running, and null means none; the mode of the state machine follows once events are
 * flushed. Results are read back from the archive in the coordinates of the space an instance lies
 * in. With space B starting at (100, 100) on the plan, a drop at (150, 150) is stored there as
 * 50,50.
 */
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>

#include "appengine/zelvo_mime_data.h"
#include "commands/fixture_type_commands.h"
#include "fixture_painter_test_support.h"
#include "kit_test_support.h"
#include "naming/object_names.h"
#include "output/universe_address.h"
#include "review_pictures.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/patch/zelvo_universe_patch_model.h"

namespace fixture_painter_test {
namespace {

using fixture_commands_test::BAR_KEY;
using fixture_commands_test::DALI_KEY;
using fixture_commands_test::SPOT_KEY;

// The instance's space and its position there, as "space x,y".
std::string whereIs(Archive::ObjectId instance)
{
    // A missing instance gets a text of its own, so a comparison fails with a readable value
    // instead of reading through an empty result.
    const auto stored = Archive::get<FixtureInstance>(instance);
    if (!stored)
        return "gone";
    return QStringLiteral("%1 %2,%3")
        .arg(int32_t(stored->location.spaceId))
        .arg(stored->location.position.x())
        .arg(stored->location.position.y())
        .toStdString();
}

// Scans all stored instances. The tests take entry 1 as the one just added, so they count on the
// archive giving older objects first.
std::vector<Archive::ObjectId> instancesOf(Archive::ObjectId fixture)
{
    std::vector<Archive::ObjectId> found;
    for (auto it = Archive::iterate<FixtureInstance>(); it.advance();) {
        if (it->fixtureId == fixture)
            found.push_back(it.current().objectId());
    }
    return found;
}

// As with the instances, the order of iteration matters: the drag test takes the last entry as the
// fixture it has just created.
std::vector<Archive::ObjectId> fixturesOfType(Archive::ObjectId type)
{
    std::vector<Archive::ObjectId> found;
    for (auto it = Archive::iterate<Fixture>(); it.advance();) {
        if (it->fixtureType == type)
            found.push_back(it.current().objectId());
    }
    return found;
}

QString name(Archive::ObjectId fixture)
{
    return ObjectNames::fixtureName(fixture);
}

// --- Library ---------------------------------------------------------------------------------

TEST_F(FixturePainterTest, LibraryDragDropsWhereThePointerWasLastTracked)
{
    // The long drag has to come first. It ends with painting off, while the short one leaves the
    // type armed, and a pass after that would start with a policy already installed.
    for (const bool isLong : {true, false}) {
        SCOPED_TRACE(isLong ? "long drag" : "short drag");
        longDrag = isLong;
        std::vector<DragResult> results;
        QString titleDuringDrag;
        // Each pass has its own place. At x = 40 the second drag would be over the bar dropped by
        // the first, and a type painted onto a fixture of the same type does nothing.
        const double x = isLong ? 40 : 80;
        script = [&](QMimeData* data) {
            EXPECT_TRUE(data->hasFormat(QLatin1String(ZelvoMimeTypes::FixtureType)));
            results.push_back(sendEnter(data, QPointF(x, 150)));
            // A move by a fraction: the place expected below is still x,150, so the 0.4 and 0.2
            // must not reach the stored position.
            results.push_back(sendMove(data, QPointF(x + 0.4, 150.2)));
            // Read while the drag runs, since a long drag leaves no policy behind whose title
            // could be asked for later.
            titleDuringDrag = title();
            // The drop event's own position is not where the fixture goes.
            results.push_back(sendDrop(data, QPointF(150, 30)));
        };
        // The second pass finds the bar of the first one in the archive, so the check is for one
        // more than before, not for one.
        const size_t before = fixturesOfType(barType).size();
        painter->dragFromLibrary(BAR_KEY, view.get());
        flush();
        // An assertion, because the entries are indexed below; it also fails if the script did not
        // run at all.
        ASSERT_EQ(results.size(), 3u);
        EXPECT_TRUE(results[0].accepted);
        EXPECT_TRUE(results[1].accepted);
        EXPECT_EQ(results[1].action, Qt::CopyAction);
        EXPECT_TRUE(results[2].accepted);
        EXPECT_EQ(titleDuringDrag, QStringLiteral("Adding Bar"));

        const std::vector<Archive::ObjectId> bars = fixturesOfType(barType);
        ASSERT_EQ(bars.size(), before + 1);
        const std::vector<Archive::ObjectId> placed = instancesOf(bars.back());
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(whereIs(placed[0]), QStringLiteral("%1 %2,150").arg(space).arg(x).toStdString());

        // Half a second or more: the drag placed it and painting ends; a shorter one was a
        // click, and the type stays armed.
        EXPECT_EQ(painter->policy() == nullptr, isLong);
        EXPECT_EQ(painting(), !isLong);
        if (!isLong) {
            EXPECT_EQ(tip(),
                      QStringLiteral("Drop on the canvas or patch to create a fixture. Press Escape to cancel."));
            ASSERT_NE(painter->fixtureModelKey(), nullptr);
            EXPECT_EQ(*painter->fixtureModelKey(), BAR_KEY);
        }
    }
}

TEST_F(FixturePainterTest, LibraryDragWithInvalidKeyDoesNothing)
{
    // The spy counts changes from before the drag, so it would also catch a policy that is
    // installed and dropped again, which the null policy at the end could not show.
    QSignalSpy changes(painter, &FixturePainter::policyChanged);
    bool dragged = false;
    script = [&](QMimeData*) { dragged = true; };
    painter->dragFromLibrary(FixtureModelKey(3, FixtureModelKey::NO_MODEL, 0), view.get());
    flush();
    EXPECT_FALSE(dragged);
    EXPECT_EQ(painter->policy(), nullptr);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(FixturePainterTest, LibraryClicksPlaceFixturesUntilFinished)
{
    painter->startFromLibrary(BAR_KEY, false);
    flush();
    ASSERT_TRUE(painting());
    // Compares addresses, not texts: the mode has to hand out the painter's own object, so that it
    // cannot show an outdated copy.
    EXPECT_EQ(&machine->fixturePainter()->stateText(), &painter->stateText()) << "the mode shows the painter's texts";
    EXPECT_EQ(title(), QStringLiteral("Adding Bar"));
    EXPECT_EQ(tip(), QStringLiteral("Click on the canvas or patch to create a fixture. Click and drag to create "
                                    "multiple fixtures. Press Escape to finish."));
    EXPECT_EQ(painter->dropAction(), 0) << "nowhere yet";

    hover(QPointF(150, 150));
    EXPECT_EQ(painter->dropAction(), 1);
    ASSERT_EQ(painter->policy()->previewCount(), 1u);
    EXPECT_TRUE(painter->policy()->preview(0)->isVisible());
    // No instance is under the pointer here, so the preview sits at the pointer itself; over an
    // instance it would snap to that instance's position.
    EXPECT_EQ(painter->policy()->preview(0)->pos(), QPointF(150, 150));
    click(QPointF(150, 150));
    const std::vector<Archive::ObjectId> bars = fixturesOfType(barType);
    ASSERT_EQ(bars.size(), 1u);
    // Into the deepest space under the pointer, in its own coordinates.
    EXPECT_EQ(whereIs(instancesOf(bars[0]).at(0)), QStringLiteral("%1 50,50").arg(spaceB).toStdString());
    EXPECT_EQ(painter->dropAction(), 0) << "the next click needs a fresh move";

    // Outside every space nothing can be dropped, and the cursor says so.
    hover(QPointF(210, 210));
    EXPECT_EQ(painter->dropAction(), 0);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ForbiddenCursor);
    click(QPointF(210, 210));
    EXPECT_EQ(fixturesOfType(barType).size(), 1u);

    // Here the mode is left first and the policy has to follow. The opposite direction, a policy
    // that ends and takes the mode with it, is covered by the test for removed sources. The
    // request is posted, so it takes effect in the flush.
    machine->postExitCurrentMode();
    flush();
    EXPECT_FALSE(painting());
    EXPECT_EQ(painter->policy(), nullptr) << "leaving the mode ends the policy";
}

// Painting a type onto an instance: a new type for a fixture with one instance, a new
// fixture in place of one of several instances, nothing onto a fixture of the same type.
TEST_F(FixturePainterTest, LibraryModesOverInstances)
{
    Archive::ObjectId lone = 0;
    // One fixture for each case: a spot with a single instance, a spot with two, and one that
    // already has the painted type.
    const Archive::ObjectId single = placeIn(spotType, space, QPoint(40, 150), &lone);
    Archive::ObjectId first = 0;
    const Archive::ObjectId several = placeIn(spotType, space, QPoint(150, 40), &first);
    addInstance(several, space, QPointF(40, 40));
    Archive::ObjectId washInstance = 0;
    placeIn(washType, space, QPoint(100, 60), &washInstance);
    projectChanged();

    painter->startFromLibrary(WASH_KEY, false);
    flush();
    struct Row
    {
        const char* what;
        QPointF at;
        int mode;
        QString title;
    };
    // The type is stored with the fixture and not with the instance. Changing it for a fixture
    // with two instances would alter both, so in that case the instance under the pointer is given
    // a new fixture instead.
    const Row rows[] = {
        {"one instance, other type", QPointF(40, 150), FromLibraryFixturePainterPolicy::ChangeType,
         QStringLiteral("Change type of fixture to Wash")},
        {"several instances", QPointF(150, 40), FromLibraryFixturePainterPolicy::ReplaceWithNew,
         QStringLiteral("Replace fixture with a new Wash")},
        {"same type", QPointF(100, 60), FromLibraryFixturePainterPolicy::None, QStringLiteral("Adding Wash")},
        {"empty place", QPointF(150, 150), FromLibraryFixturePainterPolicy::Create, QStringLiteral("Adding Wash")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        hover(row.at);
        // Fetched again for each row and checked for null, so a hover that ended or exchanged the
        // policy would stop the test here.
        const auto* policy = dynamic_cast<FromLibraryFixturePainterPolicy*>(painter->policy());
        ASSERT_NE(policy, nullptr);
        EXPECT_EQ(policy->mode(), row.mode);
        EXPECT_EQ(title(), row.title);
        // Relies on None being the mode with the value 0; the other three modes offer a drop.
        EXPECT_EQ(painter->dropAction(), row.mode == 0 ? 0 : 1);
    }

    // Over an instance the preview sits exactly on it.
    hover(QPointF(43, 147));
    // The pointer is 3 off on both axes, yet the tracked position is the instance's own, so a drop
    // acts on that place and not beside it.
    EXPECT_EQ(painter->trackedPosition(), std::optional<QPointF>(QPointF(40, 150)));
    EXPECT_EQ(engine->canvasServices().itemUnderMouse()->id(), single);
    click(QPointF(43, 147));
    // ChangeType keeps the fixture and its id; what changes is the type stored in it.
    EXPECT_EQ(Archive::get<Fixture>(single)->fixtureType, washType);

    click(QPointF(150, 40));
    // ReplaceWithNew works the other way round: the instance keeps its id and points to a new
    // fixture. The second instance, at (40, 40), stays with the old one, which is why one remains
    // there.
    const auto replaced = Archive::get<FixtureInstance>(first);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->fixtureId, several);
    EXPECT_EQ(Archive::get<Fixture>(replaced->fixtureId)->fixtureType, washType);
    EXPECT_EQ(instancesOf(several).size(), 1u);
    // No move follows the click, so the item under the mouse has to be brought up to date by the
    // command itself; the old fixture's id would be stale here.
    EXPECT_EQ(engine->canvasServices().itemUnderMouse()->id(), replaced->fixtureId);
    EXPECT_TRUE(painting());
}

// A command that the undo manager refuses changes nothing, and the gesture goes on in the
// mode it was in.
TEST_F(FixturePainterTest, RefusedCommandLeavesPolicyAndMode)
{
    Archive::ObjectId instance = 0;
    const Archive::ObjectId spot = placeIn(spotType, space, QPoint(40, 150), &instance);
    projectChanged();
    painter->startFromLibrary(BAR_KEY, false);
    flush();
    hover(QPointF(40, 150));
    ASSERT_EQ(title(), QStringLiteral("Change type of fixture to Bar"));
    // Taken after the hover, so the comparison covers the click alone.
    const std::string before = state();
    click(QPointF(40, 150));
    EXPECT_EQ(state(), before) << "a bar has two elements, a spot one";
    EXPECT_EQ(Archive::get<Fixture>(spot)->fixtureType, spotType);
    ASSERT_NE(painter->policy(), nullptr);
    EXPECT_EQ(title(), QStringLiteral("Change type of fixture to Bar"));
    // After a click that placed something the action falls back to 0 until the next move. A
    // refused one leaves it at 1, as the tracked place has not been used up.
    EXPECT_EQ(painter->dropAction(), 1);
}

// --- Clone -----------------------------------------------------------------------------------

TEST_F(FixturePainterTest, CloneCreatesInstancesOnlyInTheSourceSpace)
{
    Archive::ObjectId source = 0;
    const Archive::ObjectId fixture = placeIn(spotType, spaceB, QPoint(10, 10), &source);
    // Angle, size and shape are set on the source itself, so that they can be followed from there
    // into the preview and then into the stored clone.
    fixture_commands_test::inContext([&] {
        auto instance = Archive::edit<FixtureInstance>(source);
        instance->angle = 45;
        instance->width = 30;
        instance->height = 16;
        // The stored value 1 is what the preview reports as CIRCULAR.
        instance->shape = 1;
    });
    projectChanged();

    painter->startClone(int32_t(source));
    flush();
    ASSERT_TRUE(painting());
    EXPECT_EQ(title(), QStringLiteral("Cloning %1").arg(name(fixture)));
    EXPECT_EQ(tip(), QStringLiteral("Click in %1 to create a clone. Press Escape to finish.")
                         .arg(ObjectNames::spaceName(Archive::ObjectId(spaceB))));
    const PlanFixture* preview = painter->policy()->preview(0);
    EXPECT_EQ(preview->rotation(), 45);
    EXPECT_EQ(preview->planSize(), QSize(30, 16));
    EXPECT_EQ(preview->shapeKind(), PlanFixture::CIRCULAR);

    // This point is inside the outer space but left of B, which starts at x = 100. It is refused
    // because it is in the wrong space, not because there is no space.
    hover(QPointF(40, 150));
    EXPECT_EQ(painter->dropAction(), 0) << "outside the source's space";
    click(QPointF(40, 150));
    EXPECT_EQ(instancesOf(fixture).size(), 1u);

    click(QPointF(150, 150));
    // A clone is a further instance of the same fixture, unlike a click from the library, which
    // creates a fixture of its own.
    const std::vector<Archive::ObjectId> instances = instancesOf(fixture);
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(whereIs(instances[1]), QStringLiteral("%1 50,50").arg(spaceB).toStdString());
    const auto clone = Archive::get<FixtureInstance>(instances[1]);
    EXPECT_EQ(clone->angle, 45);
    EXPECT_EQ(clone->width, 30);
    EXPECT_EQ(clone->height, 16);
    EXPECT_EQ(clone->shape, 1);
}

// Removing what a gesture carries, while it runs, ends it; other removals do not.
TEST_F(FixturePainterTest, RemovedSourcesEndTheGesture)
{
    Archive::ObjectId source = 0;
    const Archive::ObjectId fixture = placeIn(spotType, spaceB, QPoint(10, 10), &source);
    const Archive::ObjectId other = placeIn(spotType, space, QPoint(40, 40));
    projectChanged();

    painter->startClone(int32_t(source));
    flush();
    // Created after the clone has started, so installing the policy is not counted and the single
    // change expected below is its end.
    QSignalSpy changes(painter, &FixturePainter::policyChanged);
    // The change messages are filled by hand and nothing is deleted from the archive, so what is
    // tested is the painter's answer to the message alone.
    Archive::ArrayChange<FixtureInstance> unrelated;
    unrelated.removed.push_back(Archive::get<FixtureInstance>(instancesOf(other).at(0)));
    painter->onFixtureInstancesChanged(unrelated);
    EXPECT_NE(painter->policy(), nullptr);
    Archive::ArrayChange<FixtureInstance> removed;
    removed.removed.push_back(Archive::get<FixtureInstance>(source));
    painter->onFixtureInstancesChanged(removed);
    EXPECT_EQ(painter->policy(), nullptr);
    EXPECT_EQ(changes.count(), 1);
    // The policy is gone as soon as the message has been handled, but the mode is left with the
    // posted events, so painting() may be asked after the flush and not before.
    flush();
    EXPECT_FALSE(painting());

    // A fixture dragged from the browser.
    engine->editingContext().selectionManager()->selectFixture(fixture, SelectionManager::SelectExclusive);
    // Two fixtures are carried and just the second is reported as removed: losing one of them ends
    // the gesture for both.
    engine->editingContext().selectionManager()->selectFixture(other, SelectionManager::Select);
    script = [&](QMimeData*) {
        // An assertion inside the script leaves the lambda and not the test, so the checks after
        // the drag still run.
        ASSERT_NE(dynamic_cast<FromBrowserFixturePainterPolicy*>(painter->policy()), nullptr);
        Archive::ArrayChange<Fixture> fixtures;
        fixtures.removed.push_back(Archive::get<Fixture>(other));
        painter->onFixturesChanged(fixtures);
        EXPECT_EQ(painter->policy(), nullptr);
    };
    // Starts the count afresh, as the end of the clone gesture has already been recorded.
    changes.clear();
    painter->dragFromBrowser(view.get());
    flush();
    EXPECT_EQ(changes.count(), 2) << "installed, then ended by the removal; the drag's end finds none";

    // The fixture type being painted.
    painter->startFromLibrary(BAR_KEY, false);
    flush();
    // The removed type is the spot's while a bar is being painted, so the policy has to compare
    // the ids and not react to just any removal.
    Archive::ArrayChange<FixtureModel> otherType;
    otherType.removed.push_back(Archive::get<FixtureModel>(spotType));
    painter->onFixtureModelsChanged(otherType);
    EXPECT_NE(painter->policy(), nullptr);
    Archive::ArrayChange<FixtureModel> paintedType;
    paintedType.removed.push_back(Archive::get<FixtureModel>(barType));
    painter->onFixtureModelsChanged(paintedType);
    EXPECT_EQ(painter->policy(), nullptr);
    flush();
    EXPECT_FALSE(painting());
}

// --- Browser and fixture list ---------------------------------------------------------------

TEST_F(FixturePainterTest, BrowserAndFixtureListDragsInstallTheirPolicies)
{
    const Archive::ObjectId a = addPatchedFixture(spotType, 1, 1);
    const Archive::ObjectId b = addPatchedFixture(daliType, 2, 10);
    int drags = 0;
    script = [&](QMimeData*) { ++drags; };

    painter->dragFromBrowser(view.get());
    flush();
    EXPECT_EQ(drags, 0) << "nothing selected: no policy and no drag";
    EXPECT_EQ(painter->policy(), nullptr);

    // One row of the fixture list: the patch policy for it.
    std::vector<int32_t> carried;
    script = [&](QMimeData* data) {
        ++drags;
        auto* fixtureData = dynamic_cast<FixtureIdMimeData*>(data);
        ASSERT_NE(fixtureData, nullptr);
        EXPECT_EQ(fixtureData->fixtureId, b);
        ASSERT_NE(dynamic_cast<FromPatchFixturePainterPolicy*>(painter->policy()), nullptr);
        // Copied during the drag, because afterwards the policy is gone and there are no ids left
        // to read.
        carried = *painter->fixtureIds();
        EXPECT_EQ(title(), QStringLiteral("Adding %1").arg(name(b)));
        EXPECT_EQ(tip(), QStringLiteral("Drop on the canvas to create a fixture. Press Escape to cancel."));
    };
    // The script sends no drop, so this drag ends without a result, and the policy must not
    // outlive it.
    painter->dragFixture(int32_t(b), view.get());
    flush();
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(carried, std::vector<int32_t>{int32_t(b)});
    EXPECT_EQ(painter->policy(), nullptr) << "the drag's end cancels the policy";

    // Several rows: the browser policy with the fixtures in the order they were selected.
    engine->editingContext().selectionManager()->selectFixture(b, SelectionManager::SelectExclusive);
    // b is selected before a, the reverse of the order in which they were created, so a list in
    // creation order would fail.
    engine->editingContext().selectionManager()->selectFixture(a, SelectionManager::Select);
    script = [&](QMimeData* data) {
        ++drags;
        EXPECT_TRUE(data->hasFormat(QLatin1String(ZelvoMimeTypes::FixtureSelection)));
        ASSERT_NE(dynamic_cast<FromBrowserFixturePainterPolicy*>(painter->policy()), nullptr);
        carried = *painter->fixtureIds();
        EXPECT_EQ(title(), QStringLiteral("Patching fixtures"));
        EXPECT_EQ(painter->dropAction(), 1);
    };
    painter->dragFromBrowser(view.get());
    flush();
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(carried, (std::vector<int32_t>{int32_t(b), int32_t(a)}));
    // A drag from the browser offers copying alone; one from the canvas offers moving as well.
    EXPECT_EQ(dragActions, Qt::CopyAction);
}

TEST_F(FixturePainterTest, PatchRuleByFixtureClass)
{
    const auto spot = int32_t(addPatchedFixture(spotType, 1, 1));
    const auto dali = int32_t(addPatchedFixture(daliType, 2, 10));
    int32_t node = -1;
    // This fixture is created without a patch and still fits its own kind below, so the rule goes
    // by the type and not by existing addresses.
    fixture_commands_test::inContext([&] { node = int32_t(PellixOperations::createFixture(kvessaType)->objectId()); });
    struct Row
    {
        std::vector<int32_t> fixtures;
        uint16_t kind;
        bool fits;
    };
    // Kinds are bits, and one shared bit is enough: Dali | Dmx takes the spot because of Dmx. All
    // fixtures of a list have to fit, so {dali, spot} fails for Dali because of the spot and for
    // Dmx because of the other. An empty list fits, while an id without a fixture fails the whole
    // list; the last row relies on 1999 being such an id.
    const Row rows[] = {
        {{dali}, UniverseAddress::Dali, true},
        {{dali}, UniverseAddress::Dmx, false},
        {{dali}, UniverseAddress::KVessaQuibbet, false},
        {{spot}, UniverseAddress::Dmx, true},
        {{spot}, UniverseAddress::Sacn, true},
        {{spot}, UniverseAddress::Dali, false},
        {{spot}, UniverseAddress::KVessaQuibbet, false},
        {{spot}, uint16_t(UniverseAddress::Dali | UniverseAddress::Dmx), true},
        {{node}, UniverseAddress::KVessaQuibbet, true},
        {{node}, UniverseAddress::Dmx, false},
        {{dali, spot}, UniverseAddress::Dali, false},
        {{dali, spot}, UniverseAddress::Dmx, false},
        {{}, UniverseAddress::Dmx, true},
        {{spot, 1999}, UniverseAddress::Dmx, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FixturePainterPolicy::fixturesFitKind(row.fixtures, row.kind), row.fits)
            << row.fixtures.size() << " fixtures, kind " << row.kind;
    }
    // Through the painter: a library type follows the same rule.
    painter->startFromLibrary(DALI_KEY, false);
    // Asked without a flush: the policy is in place as soon as startFromLibrary returns, and the
    // rule needs nothing but the policy.
    EXPECT_TRUE(painter->canPatchTo(UniverseAddress::Dali));
    EXPECT_FALSE(painter->canPatchTo(UniverseAddress::Dmx));
    painter->finish();
    // Not to be confused with the empty list above, which fits: without a policy there is nothing
    // to patch and the answer is no.
    EXPECT_FALSE(painter->canPatchTo(UniverseAddress::Dali)) << "no policy";
}

// --- Patch -----------------------------------------------------------------------------------

TEST_F(FixturePainterTest, PatchDragModesOverInstances)
{
    // The target has one instance. Of the two that are dragged, one has a patch but no instance
    // yet, the other has both.
    const Archive::ObjectId target = placeIn(spotType, space, QPoint(40, 150));
    const Archive::ObjectId unplaced = addPatchedFixture(spotType, 5, 20);
    const Archive::ObjectId placed = placeIn(spotType, space, QPoint(150, 40));
    patchFixture(placed, 40);
    projectChanged();

    struct Row
    {
        const char* what;
        Archive::ObjectId dragged;
        QPointF at;
        int mode;
        QString title;
    };
    // The mode depends on what is under the pointer and on whether the dragged fixture has an
    // instance already. Without one it passes its address to a fixture of the same type; with one
    // it takes that fixture's place, except on its own instance, where nothing happens. On an
    // empty place both add an instance, and the title speaks of a clone once there is one.
    const Row rows[] = {
        {"no instances yet, same type", unplaced, QPointF(40, 150), FromPatchFixturePainterPolicy::SetAddress,
         QStringLiteral("Set address of %1.").arg(name(target))},
        {"placed already", placed, QPointF(40, 150), FromPatchFixturePainterPolicy::Replace,
         QStringLiteral("Replace fixture with %1").arg(name(placed))},
        {"its own instance", placed, QPointF(150, 40), FromPatchFixturePainterPolicy::None,
         QStringLiteral("Adding %1").arg(name(placed))},
        {"empty place", unplaced, QPointF(150, 150), FromPatchFixturePainterPolicy::Add,
         QStringLiteral("Add %1 to %2.").arg(name(unplaced), ObjectNames::spaceName(Archive::ObjectId(spaceB)))},
        {"empty place, placed", placed, QPointF(100, 60), FromPatchFixturePainterPolicy::Add,
         QStringLiteral("Add clone of %1 to %2.").arg(name(placed), ObjectNames::spaceName(Archive::ObjectId(space)))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A value that none of the modes expected here has, so a script that did not run shows up
        // as a wrong mode.
        int mode = -1;
        DragResult moved;
        script = [&](QMimeData* data) {
            sendEnter(data, row.at);
            moved = sendMove(data, row.at);
            mode = dynamic_cast<FromPatchFixturePainterPolicy*>(painter->policy())->mode();
            EXPECT_EQ(title(), row.title);
            // Leaves instead of dropping, so all five rows look at the same unchanged project.
            sendLeave();
        };
        painter->dragFixture(int32_t(row.dragged), view.get());
        flush();
        EXPECT_EQ(mode, row.mode);
        // As in the library test, None has to be the mode with the value 0: it is the one in which
        // the move is not accepted.
        EXPECT_EQ(moved.accepted, row.mode != 0);
    }

    // Setting the address: the fixture under the pointer takes over the dragged one's patch.
    const PatchIndex before = recordsOf(unplaced);
    // Without records at the start, finding none after the drop would prove nothing.
    ASSERT_FALSE(before.empty());
    script = [&](QMimeData* data) {
        sendEnter(data, QPointF(40, 150));
        sendMove(data, QPointF(40, 150));
        EXPECT_TRUE(sendDrop(data, QPointF(40, 150)).accepted);
    };
    painter->dragFixture(int32_t(unplaced), view.get());
    flush();
    EXPECT_TRUE(recordsOf(unplaced).empty());
    EXPECT_FALSE(recordsOf(target).empty());

    // Adding: an instance in the space under the pointer, sized by the type's defaults.
    const Archive::ObjectId fresh = addPatchedFixture(spotType, 6, 60);
    script = [&](QMimeData* data) {
        sendEnter(data, QPointF(150, 150));
        sendMove(data, QPointF(150, 150));
        sendDrop(data, QPointF(150, 150));
    };
    painter->dragFixture(int32_t(fresh), view.get());
    flush();
    const std::vector<Archive::ObjectId> instances = instancesOf(fresh);
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(whereIs(instances[0]), QStringLiteral("%1 50,50").arg(spaceB).toStdString());
    EXPECT_EQ(Archive::get<FixtureInstance>(instances[0])->width,
              Archive::get<FixtureModel>(spotType)->spec.elementWidth);
}

TEST_F(FixturePainterTest, PatchRecordDragNeedsAKnownRecord)
{
    int drags = 0;
    script = [&](QMimeData*) { ++drags; };
    // The record is looked up before the drag begins. As none is found, no policy is installed and
    // the script does not run.
    painter->dragFromPatch(12345, 0, view.get());
    flush();
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(painter->policy(), nullptr);
}

// --- Canvas ----------------------------------------------------------------------------------

TEST_F(FixturePainterTest, MovingOntoAnotherInstanceReplacesUnlessControlIsHeld)
{
    Archive::ObjectId dragged = 0;
    const Archive::ObjectId mover = placeIn(spotType, space, QPoint(40, 150), &dragged);
    Archive::ObjectId other = 0;
    placeIn(spotType, space, QPoint(150, 40), &other);
    projectChanged();
    // The selection decides what is carried. The point given to dragFromCanvas below is where the
    // drag takes hold, and with nothing selected no drag would start.
    engine->editingContext().selectionManager()->selectFixtureInstance(dragged, SelectionManager::SelectExclusive);

    struct Step
    {
        QPointF at;
        Qt::KeyboardModifiers modifiers;
        int mode;
        QString title;
        Qt::DropAction action;
    };
    // The last three steps stay on one point, 2 off the other instance on both axes, and change
    // just the Control key. The mode goes to Copy and back to Replace, so it is worked out from
    // the modifiers of each move and not kept from an earlier one.
    const Step steps[] = {
        {QPointF(60, 150), {}, FromCanvasFixturePainterPolicy::Move, QStringLiteral("Move fixtures"), Qt::MoveAction},
        {QPointF(152, 42), {}, FromCanvasFixturePainterPolicy::Replace, QStringLiteral("Replace fixture"),
         Qt::CopyAction},
        {QPointF(152, 42), Qt::ControlModifier, FromCanvasFixturePainterPolicy::Copy, QStringLiteral("Copy fixtures"),
         Qt::CopyAction},
        {QPointF(152, 42), {}, FromCanvasFixturePainterPolicy::Replace, QStringLiteral("Replace fixture"),
         Qt::CopyAction},
    };
    script = [&](QMimeData* data) {
        EXPECT_TRUE(data->hasFormat(QLatin1String(ZelvoMimeTypes::FixtureInstanceSelection)));
        // The state is on for the length of the drag; the end of the test checks that it has been
        // left again.
        EXPECT_TRUE(machine->moveFixtures()->active());
        sendEnter(data, QPointF(40, 150));
        for (const Step& step : steps) {
            const DragResult result = sendMove(data, step.at, step.modifiers);
            const auto* policy = dynamic_cast<FromCanvasFixturePainterPolicy*>(painter->policy());
            ASSERT_NE(policy, nullptr);
            EXPECT_EQ(policy->mode(), step.mode) << step.at.x();
            EXPECT_EQ(title(), step.title);
            EXPECT_TRUE(result.accepted);
            EXPECT_EQ(result.action, step.action);
        }
        // The last move was to (152, 42), but the instance there is at (150, 40), and its position
        // wins.
        EXPECT_EQ(painter->trackedPosition(), std::optional<QPointF>(QPointF(150, 40))) << "snapped onto it";
        sendDrop(data, QPointF(152, 42));
    };
    painter->dragFromCanvas(QPointF(40, 150), view.get());
    flush();
    EXPECT_EQ(dragActions, Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(Archive::get<FixtureInstance>(other)->fixtureId, mover)
        << "the hovered instance joins the dragged fixture";
    EXPECT_FALSE(machine->moveFixtures()->active());
}

TEST_F(FixturePainterTest, WholeFixturesMayChangeSpacePartsStayInTheirs)
{
    Archive::ObjectId first = 0;
    const Archive::ObjectId pair = placeIn(spotType, space, QPoint(40, 150), &first);
    const Archive::ObjectId second = addInstance(pair, space, QPointF(60, 150));
    projectChanged();

    // Both instances of the fixture: any space will do, the deepest under the pointer.
    bitvector both(4000);
    // Bits are indexed by instance id. With both set the selection covers the whole fixture, which
    // is what permits the change of space.
    both.set(first);
    both.set(second);
    engine->editingContext().selectionManager()->selectFixtureInstances(both, SelectionManager::SelectExclusive);
    std::vector<std::pair<int, QString>> seen;
    script = [&](QMimeData* data) {
        sendEnter(data, QPointF(40, 150));
        const auto* policy = dynamic_cast<FromCanvasFixturePainterPolicy*>(painter->policy());
        EXPECT_TRUE(policy->wholeFixtures());
        EXPECT_EQ(policy->commonSpace(), space);
        // The drag takes hold at the first instance, and the second is 20 to the right of it. At
        // (140, 140) they land at x = 140 and 160, both within B; at (170, 140) the second lands
        // at 190 and no longer fits.
        for (const QPointF at : {QPointF(140, 140), QPointF(170, 140)}) {
            const DragResult result = sendMove(data, at);
            seen.emplace_back(policy->mode(), title());
            EXPECT_EQ(result.accepted, policy->mode() != 0);
            // The instances themselves fade while a drop would move them.
            EXPECT_EQ(canvasItems->fixtureItem(int32_t(first))->opacity(),
                      policy->mode() == FromCanvasFixturePainterPolicy::Reparent ? PlanFixture::DIMMED_OPACITY : 1.0);
        }
        sendLeave();
        EXPECT_FALSE(painter->policy()->preview(0)->isVisible()) << "a drag that leaves takes the previews along";
        EXPECT_EQ(policy->mode(), FromCanvasFixturePainterPolicy::None);
        EXPECT_EQ(title(), QStringLiteral("Move fixtures"));
        // The leave has reset the mode to None, so the drag has to enter and move again before a
        // drop can do anything.
        sendEnter(data, QPointF(140, 140));
        // Back inside B, then dropped there.
        sendMove(data, QPointF(140, 140));
        sendDrop(data, QPointF(140, 140));
    };
    painter->dragFromCanvas(QPointF(40, 150), view.get());
    flush();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, FromCanvasFixturePainterPolicy::Reparent);
    EXPECT_EQ(seen[0].second,
              QStringLiteral("Reparent fixtures in %1").arg(ObjectNames::spaceName(Archive::ObjectId(spaceB))));
    EXPECT_EQ(seen[1].first, FromCanvasFixturePainterPolicy::None) << "the group straddles B's edge";
    // The drop at (140, 140) less B's origin gives 40,40. The second instance keeps its distance
    // of 20 and is stored at 60,40.
    EXPECT_EQ(whereIs(first), QStringLiteral("%1 40,40").arg(spaceB).toStdString());
    EXPECT_EQ(whereIs(second), QStringLiteral("%1 60,40").arg(spaceB).toStdString());

    // One instance of the two: it stays in its space, so outside B nothing can be dropped.
    engine->editingContext().selectionManager()->selectFixtureInstance(first, SelectionManager::SelectExclusive);
    seen.clear();
    script = [&](QMimeData* data) {
        sendEnter(data, QPointF(140, 140));
        const auto* policy = dynamic_cast<FromCanvasFixturePainterPolicy*>(painter->policy());
        EXPECT_FALSE(policy->wholeFixtures());
        // Both instances have been in B since the first drag, so B is the space that this one is
        // tied to.
        EXPECT_EQ(policy->fixedSpace(), spaceB) << "the previews keep B's colour";
        // The first point is in the outer space, where both instances came from: one of the two
        // may not go back alone. The second is within B and is a plain move.
        for (const QPointF at : {QPointF(40, 150), QPointF(150, 150)}) {
            sendMove(data, at);
            seen.emplace_back(policy->mode(), title());
        }
        sendDrop(data, QPointF(150, 150));
    };
    // Takes hold at (140, 140), where the first drag has put the instance. Dropping at (150, 150)
    // shifts it by 10 both ways, from 40,40 to 50,50.
    painter->dragFromCanvas(QPointF(140, 140), view.get());
    flush();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, FromCanvasFixturePainterPolicy::None);
    EXPECT_EQ(seen[1].first, FromCanvasFixturePainterPolicy::Move);
    EXPECT_EQ(whereIs(first), QStringLiteral("%1 50,50").arg(spaceB).toStdString());
}

TEST_F(FixturePainterTest, CanvasDragWithNothingSelectedDoesNothing)
{
    int drags = 0;
    script = [&](QMimeData*) { ++drags; };
    painter->dragFromCanvas(QPointF(40, 150), view.get());
    flush();
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(painter->policy(), nullptr);
}

// --- Universe patch model --------------------------------------------------------------------

TEST_F(FixturePainterTest, UniversePatchModelDisablesUniversesTheFixturesCannotUse)
{
    QStandardItemModel universes;
    // Two rows share the Dali kind, so the check below shows that the rule is applied by kind and
    // not to a single matching row.
    const uint16_t kinds[] = {UniverseAddress::Dmx, UniverseAddress::Dali, UniverseAddress::ArtNet,
                              UniverseAddress::Dali, UniverseAddress::KVessaQuibbet};
    for (const uint16_t kind : kinds) {
        auto* row = new QStandardItem(QString::number(kind));
        row->setData(kind, UniverseModel::KindRole);
        universes.appendRow(row);
    }
    // Disabled in the source: the patch model may take the enabled flag away but must not give it
    // back, so this row stays off throughout.
    universes.item(2)->setEnabled(false);
    ZelvoUniversePatchModel model(painter);
    model.setSourceModel(&universes);
    // Watches the model for the rest of the test and aborts on the first breach of the item
    // model's rules, including those that happen during a change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const auto enabledRows = [&] {
        std::vector<bool> enabled;
        for (int row = 0; row < model.rowCount(); ++row)
            enabled.push_back(model.flags(model.index(row, 0)).testFlag(Qt::ItemIsEnabled));
        return enabled;
    };
    EXPECT_EQ(enabledRows(), (std::vector<bool>{true, true, false, true, true})) << "the source's flags";

    const Archive::ObjectId dimmer = addPatchedFixture(daliType, 1, 1);
    painter->startFromPatch(int32_t(dimmer));
    EXPECT_EQ(model.allowedKinds(), UniverseAddress::Dali);
    // The two Dali rows remain. The change arrives without a flush, as the model reacts to the
    // painter directly.
    EXPECT_EQ(enabledRows(), (std::vector<bool>{false, true, false, true, false}));
    ASSERT_EQ(changed.count(), 1);
    // One signal covers the whole list: its first argument is the top row and its second the last
    // one, 4. A signal per row would break the count of one.
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(4, 0));

    painter->finish();
    EXPECT_EQ(model.allowedKinds(), ZelvoUniversePatchModel::ALL_KINDS);
    EXPECT_EQ(enabledRows(), (std::vector<bool>{true, true, false, true, true}));
    // Ending the gesture gives one more signal; without it a view would go on showing the rows as
    // disabled.
    EXPECT_EQ(changed.count(), 2);
}

// --- The picture -----------------------------------------------------------------------------

TEST_F(FixturePainterTest, PreviewFollowsThePointerInTheTargetSpaceColour)
{
    placeIn(spotType, space, QPoint(40, 150));
    placeIn(barType, spaceC, QPoint(20, 20));
    placeIn(spotType, spaceB, QPoint(60, 20));
    projectChanged();
    painter->startFromLibrary(BAR_KEY, false);
    flush();
    hover(QPointF(140, 140));
    const PlanFixture* preview = painter->policy()->preview(0);
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->pos(), QPointF(140, 140));
    // Half transparent, so that the canvas beneath can be seen; the check on the picture further
    // down depends on it.
    EXPECT_EQ(preview->opacity(), 0.5);
    const QColor green = QColor::fromRgba(0xFF2E7D32u);
    // One quarter of B's colour on three quarters of white. Red is 46 / 255 = 0.18, which gives
    // 0.795; green is 125 / 255 = 0.49, which gives 0.873. The tolerance takes up the rounding of
    // the stored colour.
    EXPECT_NEAR(preview->fillColour().redF(), 0.25 * green.redF() + 0.75, 0.01);
    EXPECT_NEAR(preview->fillColour().greenF(), 0.25 * green.greenF() + 0.75, 0.01);

    // Two kinds of outside: at 210 there is still scene but no space, so the preview stays and
    // loses its colour; at 232 the scene has ended and the preview is hidden.
    hover(QPointF(210, 210));
    EXPECT_EQ(preview->fillColour(), QColor(Qt::white)) << "no space, no colour";
    hover(QPointF(232, 232));
    EXPECT_FALSE(preview->isVisible()) << "outside the scene";
    // Back into B, or the pictures below would be rendered without the preview.
    hover(QPointF(140, 140));

    kit_test::forEachTheme([&](const QString& theme) {
        canvasItems->rebuild();
        scene->setBackgroundColour(QApplication::palette().color(QPalette::Base));
        for (const int scale : {1, 2}) {
            QImage image(QSize(240, 240) * scale, QImage::Format_ARGB32_Premultiplied);
            // With the ratio set, the painter works in 240 by 240 units at both scales. pixelColor
            // counts device pixels, so the point read below is multiplied: (160, 160) becomes
            // (320, 320) at scale 2.
            image.setDevicePixelRatio(scale);
            image.fill(QApplication::palette().color(QPalette::Base));
            {
                // The inner block ends the painter before the pixels are read and the image is
                // saved.
                QPainter painterOnImage(&image);
                scene->render(&painterOnImage, QRectF(0, 0, 240, 240), scene->sceneRect());
            }
            // The preview's centre shows the green tint, half covering the background.
            const QColor centre = image.pixelColor(QPoint(160, 160) * scale);
            // Just the order of the two channels is compared, because the preview mixes with a
            // background that differs between themes, so no fixed colour could be expected.
            EXPECT_LT(centre.redF(), centre.greenF()) << theme.toStdString();
            korvel::test::saveReviewPicture(
                image, QStringLiteral("fixture_painter_preview_%1_scale_%2").arg(theme).arg(scale));
        }
    });
}

} // namespace
} // namespace fixture_painter_test
