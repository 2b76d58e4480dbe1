/*
 * Exercises the manager of station preview windows against a live engine: when a window appears,
 * is reused, reloads, refreshes or goes. Stations enter the project through committed edits, are
 * opened by id, and the outcome is read from the manager, the window's own models or signal spies.
 * Two queues matter for order: opening and mode changes settle only once the state machine's
 * queued calls are flushed, and a closed window is destroyed only when the deferred deletes are
 * delivered. The later tests hand engine events straight to the engine object and listen on the
 * comms interface of each station.
 */
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "property_models/engine_property_models.h"
#include "property_models/station_property_model.h"
#include "appengine/app_engine.h"
#include "appengine/project_manager.h"
#include "models/scene_object_model.h"
#include "models/tag_set_object_model.h"
#include "playback/engine_events.h"
#include "playback/group_fader.h"
#include "schedule/schedule_engine.h"
#include "station_simulation_test_support.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "widgets/stations/simulated_station_comms_interface.h"
#include "widgets/stations/station_simulation_widget.h"

namespace station_simulation_manager_test {
namespace {

using Comms = SimulatedStationCommsInterface;
using station_simulation_test::inContext;

class StationSimulationManagerTest : public station_simulation_test::StationSimulationTest
{
protected:
    // Gives null when the manager holds no window for the id. The flush comes before the lookup so
    // that a simulation start queued by the opening has also run when a test looks at the mode.
    StationSimulationWidget* open(Archive::ObjectId station)
    {
        manager()->openStation(int(station));
        flush();
        return manager()->window(int(station));
    }
    // Closed windows go with the deferred deletes.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Counts in the window's own model, so two windows can be compared over the same project.
    static int rowsOf(StationSimulationWidget* window) { return window->sceneObjectModel()->rowCount(); }
};

// Identity is checked by pointer: the second opening must hand back the very same widget, and the
// count must stay at one.
TEST_F(StationSimulationManagerTest, OpeningAStationAgainRaisesItsOneWindow)
{
    const Archive::ObjectId station = addStation(root);
    StationSimulationWidget* window = open(station);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->stationId(), int(station));
    // Minimised first, so that the second opening has a state to undo; a window that was still
    // normal would pass the later check without being raised.
    window->showMinimized();
    EXPECT_EQ(open(station), window);
    EXPECT_EQ(manager()->simulationCount(), 1u);
    EXPECT_FALSE(window->isMinimized()) << "shown normally again";

    // A second station has a window of its own; closing one forgets only it.
    const Archive::ObjectId other = addStation(childB);
    StationSimulationWidget* second = open(other);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, window);
    EXPECT_EQ(manager()->simulationCount(), 2u);
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching a dangling pointer.
    QPointer<StationSimulationWidget> closed(window);
    window->close();
    settle();
    EXPECT_TRUE(closed.isNull()) << "the window deletes itself";
    EXPECT_EQ(manager()->simulationCount(), 1u);
    EXPECT_EQ(manager()->window(int(station)), nullptr);
    // The survivor must be the same widget as before, not one opened anew in its place.
    EXPECT_EQ(manager()->window(int(other)), second);

    // Something that is not a touch station is never opened.
    manager()->openStation(4711);
    EXPECT_EQ(manager()->simulationCount(), 1u);
}

// Two conditions decide the start: no window is open yet, and the machine is in its selection
// state. Each part of the test changes one of them.
TEST_F(StationSimulationManagerTest, TheFirstWindowStartsTheSimulationFromPlainSelectionOnly)
{
    const Archive::ObjectId a = addStation(root);
    const Archive::ObjectId b = addStation(childB);
    // Both preconditions are asserted, since a simulation already running would make the first
    // expectation pass for nothing.
    ASSERT_TRUE(machine()->select()->active());
    ASSERT_FALSE(simulating());
    open(a);
    EXPECT_TRUE(simulating()) << "the first simulation from selecting";

    open(b);
    EXPECT_TRUE(simulating()) << "a second window leaves it running";

    stop();
    ASSERT_FALSE(simulating());
    settle();
    EXPECT_EQ(manager()->simulationCount(), 0u) << "stopping the simulation closes every preview";
    open(b);
    EXPECT_TRUE(simulating()) << "the first window again";
    // With the manager empty again the next opening counts as a first window, so the last
    // expectation depends on the painter mode and not on the number of windows.
    manager()->closeAll();
    settle();
    // In a painter mode the first window starts nothing either.
    machine()->postEvent(new ActivateScenePainterEvent());
    // The posted mode change takes effect during the flush; without it the machine could still be
    // selecting when the window opens.
    flush();
    ASSERT_FALSE(machine()->select()->active());
    open(a);
    EXPECT_FALSE(simulating());
}

// An unloaded project stands for one reload. The spies are never cleared, so the expected counts
// add up over the three commits: 0 and 1, then 1 and 2, then again 1 and 2.
TEST_F(StationSimulationManagerTest, EditsReloadTheChangedStationsOncePerCommit)
{
    const Archive::ObjectId a = addStation(root);
    const Archive::ObjectId b = addStation(childB);
    StationSimulationWidget* first = open(a);
    StationSimulationWidget* second = open(b);
    // Attached after both openings, so whatever the opening itself emitted is not counted.
    QSignalSpy firstUnloaded(first, &StationSimulationWidget::projectUnloaded);
    QSignalSpy secondUnloaded(second, &StationSimulationWidget::projectUnloaded);

    commit([&] { Archive::edit<TouchStation>(b)->allowsMobilePairing = false; });
    EXPECT_EQ(firstUnloaded.count(), 0);
    EXPECT_EQ(secondUnloaded.count(), 1) << "the changed station only";

    // A space change and a station change in the same edit: every station, once.
    commit([&] {
        Archive::edit<Space>(Archive::ObjectId(childC))->userId = UserObjectId(9, QStringLiteral("Foyer"));
        Archive::edit<TouchStation>(b)->allowsMobilePairing = true;
    });
    // The space edit reaches the first station although its own record is untouched. The second
    // has two reasons to reload in this commit and goes from 1 to 2; handling each reason on its
    // own would give 3.
    EXPECT_EQ(firstUnloaded.count(), 1);
    EXPECT_EQ(secondUnloaded.count(), 2);

    // An edit of neither reloads nothing.
    const int32_t scene = makeStatic(childC);
    commit([&] { Archive::edit<Scene>(Archive::ObjectId(scene))->userId = UserObjectId(3, QStringLiteral("X")); });
    EXPECT_EQ(firstUnloaded.count(), 1);
    EXPECT_EQ(secondUnloaded.count(), 2);
}

// The space edit alone would reload every station. Paired with the removal, it checks that the
// deleted station is closed and not reloaded from a record that is gone.
TEST_F(StationSimulationManagerTest, DeletingASimulatedStationClosesItsWindowInTheSameCommit)
{
    const Archive::ObjectId station = addStation(root);
    QPointer<StationSimulationWidget> window(open(station));
    ASSERT_TRUE(window);
    commit([&] {
        Archive::edit<Space>(Archive::ObjectId(childC))->userId = UserObjectId(9, QStringLiteral("Foyer"));
        Archive::remove(TouchStation::ARRAY_ID, Archive::get<TouchStation>(station));
    });
    // Read before the deferred deletes are delivered: the manager has to forget the station during
    // the commit, not when the widget dies.
    EXPECT_EQ(manager()->window(int(station)), nullptr);
    EXPECT_EQ(manager()->simulationCount(), 0u);
    // Either outcome is fine at this point, a widget already destroyed or one hidden and waiting
    // for its deferred delete.
    EXPECT_TRUE(!window || !window->isVisible());
    settle();
    EXPECT_TRUE(window.isNull());
}

// Both windows open while the project has no scenes of the test's making, so the lists must pick
// up scenes added later, without a reopening.
TEST_F(StationSimulationManagerTest, SceneListsFollowTheSpacesEachStationCovers)
{
    // The fixture turns a negative space into an invalid object id, which is how a station without
    // a space is stored.
    const Archive::ObjectId everywhere = addStation(-1);
    const Archive::ObjectId inB = addStation(childB);
    StationSimulationWidget* all = open(everywhere);
    StationSimulationWidget* onlyB = open(inB);
    const int32_t sceneB = makeStatic(childB);
    const int32_t sceneC = makeStatic(childC);
    const int32_t sceneRoot = makeStatic(root);
    EXPECT_EQ(rowsOf(all), 3) << "a station without a space offers every scene";
    EXPECT_EQ(rowsOf(onlyB), 1);
    const Touch::SceneObjectModel* model = onlyB->sceneObjectModel();
    // The lookup by scene id answers with the space for a listed scene and with -1 for one the
    // station does not offer. The root space contains B, yet its scene is missing here: a station
    // covers its own space and does not reach up to the parent.
    EXPECT_EQ(model->sceneSpaceId(Touch::SceneId(sceneB)), childB);
    EXPECT_EQ(model->sceneSpaceId(Touch::SceneId(sceneC)), -1);
    EXPECT_EQ(model->sceneSpaceId(Touch::SceneId(sceneRoot)), -1);
    EXPECT_FALSE(model->sceneName(Touch::SceneId(sceneB)).isEmpty());
}

TEST_F(StationSimulationManagerTest, ATagSetChangeRefreshesTheTagsOfTheStationsNotReloaded)
{
    // Written to the archive without the commit step, so the engine is not told of these objects;
    // the unload and load that follow bring them in.
    inContext([&] {
        auto* set = new DayNightTagSet();
        set->tags = {3, 8};
        addNewObject(1, set);
        for (const Archive::ObjectId id : {3u, 8u})
            addNewObject(id, new Tag());
    });
    PlaybackAPI::unloadProject();
    PlaybackAPI::loadProject(projectFolder.path(), false);
    // Makes sure at least one tag is active, since a refresh with no active tags would emit
    // nothing to count.
    PlaybackAPI::activateTag(8, PlaybackAPI::engineTime());
    const Archive::ObjectId a = addStation(root);
    const Archive::ObjectId b = addStation(childB);
    StationSimulationWidget* first = open(a);
    StationSimulationWidget* second = open(b);
    // The spies start after the opening, so the tags announced while the windows opened stay out
    // of the counts.
    QSignalSpy firstTags(manager()->commsInterface(int(a)).get(), &Touch::AbstractCommsInterface::tagActivated);
    QSignalSpy secondTags(manager()->commsInterface(int(b)).get(), &Touch::AbstractCommsInterface::tagActivated);
    QSignalSpy secondUnloaded(second, &StationSimulationWidget::projectUnloaded);

    // One commit carries both reasons: the renamed tag set concerns both stations, the pairing
    // flag only the second. The first should get a refresh, the second a reload in its place.
    commit([&] {
        Archive::edit<TagSet>(1)->userObjectId = UserObjectId(4, QStringLiteral("Daylight"));
        Archive::edit<TouchStation>(b)->allowsMobilePairing = false;
    });
    EXPECT_EQ(secondUnloaded.count(), 1) << "the changed station is reloaded";
    bitvector active;
    PlaybackAPI::activeTags(active);
    // Guards the comparisons below, which would also hold as 0 equal to 0.
    ASSERT_TRUE(active.any());
    EXPECT_EQ(size_t(firstTags.count()), active.count()) << "the other one hears the active tags again";
    // Getting the refresh on top of the reload would double the number: with one active tag, 2 in
    // place of 1.
    EXPECT_EQ(size_t(secondTags.count()), active.count())
        << "the reloaded one hears them once, from its own request for the state";
    const auto* tagSets = first->appEngine()->projectManager()->tagSetModel().get();
    EXPECT_EQ(tagSets->tagSetName(1), QStringLiteral("Daylight")) << "the tag data of the one not reloaded";
}

TEST_F(StationSimulationManagerTest, TheEnginesEventsReachEveryRunningStation)
{
    const Archive::ObjectId a = addStation(root);
    const Archive::ObjectId b = addStation(childB);
    open(a);
    open(b);
    play();
    // The shared pointers keep both interfaces alive as long as the connections and spies below
    // refer to them.
    std::vector<std::shared_ptr<Comms>> stations{manager()->commsInterface(int(a)), manager()->commsInterface(int(b))};

    // Overrides: the target word picks the signal; 0x10000 is full.
    struct Row
    {
        OverrideTarget target;
        const char* signal;
        std::string arguments;
    };
    // One row per override kind for a space (false) and a group (true), then a row without an
    // override. The arguments are the signal's values as text, so one string comparison covers id,
    // level, colour and temperature.
    const Row rows[] = {
        {Comms::overrideTarget(false, Comms::IntensityOverride, 2), "spaceIntensity", "2 0.5"},
        {Comms::overrideTarget(true, Comms::IntensityOverride, 7), "groupIntensity", "7 0.5"},
        {Comms::overrideTarget(false, Comms::ColourOverride, 2), "spaceColour", "2 0.5 #ff0000"},
        {Comms::overrideTarget(true, Comms::ColourOverride, 7), "groupColour", "7 0.5 #ff0000"},
        {Comms::overrideTarget(false, Comms::ColourTemperatureOverride, 2), "spaceTemperature", "2 0.5 0.25"},
        {Comms::overrideTarget(true, Comms::ColourTemperatureOverride, 7), "groupTemperature", "7 0.5 0.25"},
        {Comms::overrideTarget(true, Comms::NoOverride, 7), "", ""},
    };
    for (const Row& row : rows) {
        std::vector<std::string> heard;
        std::vector<QMetaObject::Connection> connections;
        for (const auto& comms : stations) {
            // The slots copy this lambda, because it ends with the iteration. The list it refers
            // to lives until the end of the row, after the connections are cut.
            auto note = [&heard](const char* name, const QString& text) { heard.push_back(std::string(name) + " " + text.toStdString()); };
            connections.push_back(QObject::connect(comms.get(), &Comms::spaceIntensityOverrideChanged,
                                                   [=](uint32_t id, double v) { note("spaceIntensity", QStringLiteral("%1 %2").arg(id).arg(v)); }));
            connections.push_back(QObject::connect(comms.get(), &Comms::groupIntensityOverrideChanged,
                                                   [=](uint32_t id, double v) { note("groupIntensity", QStringLiteral("%1 %2").arg(id).arg(v)); }));
            connections.push_back(QObject::connect(comms.get(), &Comms::spaceColourOverrideChanged, [=](uint32_t id, double v, QColor c) {
                note("spaceColour", QStringLiteral("%1 %2 %3").arg(id).arg(v).arg(c.name()));
            }));
            connections.push_back(QObject::connect(comms.get(), &Comms::groupColourOverrideChanged, [=](uint32_t id, double v, QColor c) {
                note("groupColour", QStringLiteral("%1 %2 %3").arg(id).arg(v).arg(c.name()));
            }));
            connections.push_back(QObject::connect(comms.get(), &Comms::spaceColourTemperatureOverrideChanged, [=](uint32_t id, double v, double t) {
                note("spaceTemperature", QStringLiteral("%1 %2 %3").arg(id).arg(v).arg(t));
            }));
            connections.push_back(QObject::connect(comms.get(), &Comms::groupColourTemperatureOverrideChanged, [=](uint32_t id, double v, double t) {
                note("groupTemperature", QStringLiteral("%1 %2 %3").arg(id).arg(v).arg(t));
            }));
        }
        // The same values serve every row: 32768 of 65536 gives the level 0.5, a full first colour
        // channel gives #ff0000, and 16384 of 65536 gives the temperature 0.25.
        std::map<OverrideTarget, OverrideValues> overrides{{row.target, OverrideValues{32768, 65536, 0, 0, 16384, 0, 0}}};
        engine->onSpaceOverrideChanged(PlaybackAPI::SpaceOverrideChangeEvent(std::move(overrides)));
        // Needed before the row ends: a connection left over would write into a list that no
        // longer exists when the next row fires.
        for (const auto& connection : connections)
            QObject::disconnect(connection);
        if (!*row.signal) {
            EXPECT_TRUE(heard.empty()) << "kind 0 says nothing";
            continue;
        }
        const std::string expected = std::string(row.signal) + " " + row.arguments;
        // Two equal entries mean one signal per station. Comparing the whole list also rules out
        // any signal of another kind.
        EXPECT_EQ(heard, (std::vector<std::string>{expected, expected})) << row.signal;
    }

    QSignalSpy tags(stations[1].get(), &Comms::tagActivated);
    QSignalSpy masters(stations[1].get(), &Comms::spaceIntensityMasterChanged);
    QSignalSpy suppressed(stations[0].get(), &Comms::scheduleSuppressedChanged);
    QSignalSpy scenes(stations[0].get(), &Comms::sceneStateChanged);

    // The bits are set as 9 and then 4, so the ascending order must come from walking the set and
    // not from the order of setting.
    bitvector active(16);
    active.set(9);
    active.set(4);
    engine->onActiveTagsChanged(PlaybackAPI::ActiveTagsChangeEvent(active, active));
    ASSERT_EQ(tags.count(), 2);
    EXPECT_EQ(tags[0][0].toUInt(), 4u) << "ascending";
    EXPECT_EQ(tags[1][0].toUInt(), 9u);

    bitvector spaces(30);
    spaces.set(2);
    PlaybackAPI::GroupFaderChangeEvent faders(spaces, uint8_t(GroupFaderKeys::SPACE));
    // Faders are full at 65535, unlike the overrides above. Dividing by 65536 would give about
    // 0.99998 and fail the exact comparison with 1.0.
    faders.levels[2] = 65535;
    engine->onGroupFaderChanged(faders);
    ASSERT_EQ(masters.count(), 1);
    EXPECT_EQ(masters[0][0].toUInt(), 2u);
    EXPECT_DOUBLE_EQ(masters[0][1].toDouble(), 1.0);
    // The same number 2 is used again under the group key, so only the key can keep this event
    // from being taken for a space master.
    bitvector groups(30);
    groups.set(2);
    engine->onGroupFaderChanged(PlaybackAPI::GroupFaderChangeEvent(groups, uint8_t(GroupFaderKeys::GROUP)));
    EXPECT_EQ(masters.count(), 1) << "group faders are not space masters";

    engine->onScheduleSuppressedChanged(PlaybackAPI::ScheduleSuppressedChangeEvent(true));
    ASSERT_EQ(suppressed.count(), 1);
    EXPECT_TRUE(suppressed[0][0].toBool());

    std::set<uint32_t> changed{2};
    std::vector<PlaybackAPI::SceneStateEntry> entries{{2, 11, 3}};
    // Drops scene states heard since the spy was attached; the count of 1 then belongs to this
    // event alone.
    scenes.clear();
    engine->onSpaceStatesChanged(PlaybackAPI::SpaceStatesChangeEvent(std::move(changed), std::move(entries)));
    ASSERT_EQ(scenes.count(), 1);
    EXPECT_EQ(scenes[0][0].toUInt(), 11u);
    EXPECT_EQ(scenes[0][1].toInt(), int(Touch::Overridden));
}

TEST_F(StationSimulationManagerTest, TheStationModelsPreviewActionOpensTheSimulation)
{
    const Archive::ObjectId station = addStation(root);
    linkDevice(station);
    // The station with its device, as a click on the plan selects them.
    ZelvoSelectionManager& selection = *engine->editingContext().selectionManager();
    selection.lock();
    selection.selectObject(Station::ARRAY_ID, station, SelectionManager::Select);
    selection.selectObject(RemoteDevice::ARRAY_ID, Archive::ObjectId(UsageTracker::remoteDeviceOfStation(int32_t(station))),
                           SelectionManager::Select);
    selection.unlock();
    QAction* preview = engine->workspaceServices().propertyModels()->stationPropertyModel()->action(
        StationPropertyModel::PreviewInterfaceAction);
    // A disabled QAction ignores trigger(), so this assertion tells a refused action apart from
    // one that opened nothing.
    ASSERT_TRUE(preview->isEnabled());
    preview->trigger();
    // The action bypasses the fixture's own opening helper, so the queued calls have to be run
    // here.
    flush();
    ASSERT_NE(manager()->window(int(station)), nullptr);
    EXPECT_TRUE(manager()->window(int(station))->isVisible());
}

} // namespace
} // namespace station_simulation_manager_test
