/*
 * Checks the comms object that answers a simulated station from the open project and the playback
 * engine. The first two tests cover its static number and word conversions and need no project.
 * The others use a fixture that loads the project into an engine whose thread is stopped, so a
 * request takes effect within the call and can be checked on the next line. play() and stop()
 * switch the project simulation, which decides whether scenes and overrides are passed on. Results
 * are read from the engine's space states or from signals caught by QSignalSpy.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "playback/playback_api.h"
#include "playback/space_engine.h"
#include "station_simulation_test_support.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"
#include "widgets/stations/simulated_station_comms_interface.h"

namespace simulated_station_comms_test {
namespace {

using Comms = SimulatedStationCommsInterface;
using station_simulation_test::inContext;

TEST(SimulatedStationCommsLevels, UnitColourAndMasterLevelsAsTheEngineTakesThem)
{
    struct Row
    {
        double value;
        int32_t unit;
        int32_t master;
    };
    // Both conversions clamp to 0..1, so 1.2 gives the same as 1.0 and -0.3 the same as 0. At 0.5
    // the product 32767.5 is truncated to 32767 for the unit level, while the master level is
    // 32768. Full is 65536 in both, not 65535.
    const Row rows[] = {
        {0.0, 0, 0},
        {0.5, 32767, 32768},
        {1.0, 65536, 65536},
        {1.2, 65536, 65536},
        {-0.3, 0, 0},
        // q = 16383 (0.25 x 65535 truncated), then rounded up to 16.16.
        {0.25, 16383, 16384},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Comms::unitLevel(row.value), row.unit) << row.value;
        EXPECT_EQ(Comms::masterLevel(row.value), row.master) << row.value;
    }
    // (c x 65536 + 127) / 255: full is 0x10000, half way rounds to the nearest.
    const std::pair<int, int32_t> colours[] = {{0, 0}, {1, 257}, {128, 32897}, {255, 65536}};
    // Integer division throughout: 1 gives 65663 / 255 = 257, 128 gives 8388735 / 255 = 32897, and
    // 255 gives 16711807 / 255 = 65536. The added 127 is too small to lift 0 above 0.
    for (const auto& [component, level] : colours)
        EXPECT_EQ(Comms::colourLevel(component), level) << component;
}

TEST(SimulatedStationCommsLevels, OverrideTargetWordsCarryKindGroupBitAndId)
{
    struct Row
    {
        bool group;
        Comms::OverrideKind kind;
        uint32_t id;
        uint32_t word;
    };
    // The top bit marks a group, the next two hold the kind (1 intensity, 2 colour, 3 colour
    // temperature) and the low 29 bits hold the id. A group's colour override for id 300 is
    // 0x80000000 + 0x40000000 + 0x12C = 0xC000012C. The largest id, 0x1FFFFFFF, fills its field
    // completely.
    const Row rows[] = {
        {false, Comms::IntensityOverride, 5, 0x20000005u},
        {false, Comms::ColourOverride, 29, 0x4000001Du},
        {false, Comms::ColourTemperatureOverride, 0, 0x60000000u},
        {true, Comms::IntensityOverride, 7, 0xA0000007u},
        {true, Comms::ColourOverride, 300, 0xC000012Cu},
        {true, Comms::ColourTemperatureOverride, 0x1FFFFFFFu, 0xFFFFFFFFu},
        // Bits above the id field never reach the kind or the group bit.
        {false, Comms::IntensityOverride, 0xE0000001u, 0x20000001u},
    };
    for (const Row& row : rows) {
        const OverrideTarget word = Comms::overrideTarget(row.group, row.kind, row.id);
        EXPECT_EQ(word, row.word) << row.id;
        // The word is taken apart again, so packing and unpacking must agree. In the last row the
        // id 0xE0000001 is cut to 1, and the group bit still reads false.
        EXPECT_EQ(Comms::overrideKind(word), row.kind) << row.id;
        EXPECT_EQ(Comms::isGroupTarget(word), row.group) << row.id;
    }
}

// The station's comms over the opened project, with the playback engine loaded but not
// running, so that what a station asks for acts at once.
class SimulatedStationCommsTest : public station_simulation_test::StationSimulationTest
{
protected:
    // The base fixture has to run first: it provides the spaces and the engine used below.
    void SetUp() override
    {
        StationSimulationTest::SetUp();
        sceneB = makeStatic(childB);
        sceneC = makeStatic(childC);
        // The engine reads the project from its folder, so it is loaded anew once the two scenes
        // have been made; otherwise it would not know their ids.
        PlaybackAPI::unloadProject();
        PlaybackAPI::loadProject(projectFolder.path(), false);
        comms = std::make_unique<Comms>(engine->editingContext().stateMachine());
    }
    void TearDown() override
    {
        // Built on the state machine of the base fixture's engine, so it is released before the
        // base tears that down.
        comms.reset();
        StationSimulationTest::TearDown();
    }

    // Reads the engine's own state, not the comms object's view of it; -1 means that no scene has
    // been recalled in the space.
    int32_t currentScene(int32_t space) const { return PlaybackAPI::spaceState(space).currentScene; }

    // The signal's arguments, one row of texts per emission.
    static std::vector<std::string> rows(const QSignalSpy& spy)
    {
        std::vector<std::string> result;
        for (const QList<QVariant>& call : spy) {
            std::string row;
            for (const QVariant& argument : call) {
                // Enumerations are written as numbers, so the expected texts don't depend on
                // whether the type can supply a name. An active scene 7 gives the row "7 1".
                const bool enumeration = argument.metaType().flags() & QMetaType::IsEnumeration;
                const QString text = enumeration ? QString::number(argument.toInt()) : argument.toString();
                if (!row.empty())
                    row += ' ';
                row += text.toStdString();
            }
            result.push_back(row);
        }
        return result;
    }

    int32_t sceneB = -1;
    int32_t sceneC = -1;
    std::unique_ptr<Comms> comms;
};

TEST_F(SimulatedStationCommsTest, ScenesAreRecalledOnlyWhileTheProjectIsSimulated)
{
    ASSERT_FALSE(simulating());
    comms->activateScene(Touch::SceneId(sceneB));
    EXPECT_EQ(currentScene(childB), -1) << "the project simulation is stopped";

    play();
    ASSERT_TRUE(simulating());
    // The same call as above, so the simulation state is the one difference. The sibling space
    // must stay at -1, as a recall is confined to the scene's own space.
    comms->activateScene(Touch::SceneId(sceneB));
    EXPECT_EQ(currentScene(childB), sceneB);
    EXPECT_EQ(currentScene(childC), -1);
}

TEST_F(SimulatedStationCommsTest, OverridesAreSentOnlyWhileSimulatedAndAlwaysAnswerFalse)
{
    // The answer is false whether or not the override was sent, so it says nothing about success;
    // the engine's modified flag is what tells the two cases apart.
    EXPECT_FALSE(comms->setSpaceColourOverride(Touch::SpaceId(childB), 0.5, Qt::red));
    EXPECT_FALSE(PlaybackAPI::spaceState(childB).modified) << "nothing sent while stopped";
    play();
    EXPECT_FALSE(comms->setSpaceColourOverride(Touch::SpaceId(childB), 0.5, Qt::red));
    EXPECT_TRUE(PlaybackAPI::spaceState(childB).modified) << "the space shows the override";
    EXPECT_FALSE(comms->setGroupIntensityOverride(1, 1.0));
    EXPECT_TRUE(comms->showIntensitySlider());
}

// Compares the exact records that arrive in the engine, which the space states don't show. This
// needs the engine's thread running, unlike the rest of the fixture's tests.
TEST_F(SimulatedStationCommsTest, TheEngineReceivesTheOverrideRecordsAndTargetWords)
{
    play();
    // With the engine's thread running, its frame reports the overrides it took.
    std::vector<std::pair<OverrideTarget, OverrideValues>> reported;
    struct Catcher : QObject
    {
        std::vector<std::pair<OverrideTarget, OverrideValues>>* out;
        // Installed on the application object, this sees events for all objects of the main
        // thread. Override reports are copied and swallowed by returning true; other events pass
        // through untouched.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == PlaybackAPI::SpaceOverrideChangeEvent::eventType()) {
                for (const auto& entry : static_cast<PlaybackAPI::SpaceOverrideChangeEvent*>(event)->overrides)
                    out->push_back(entry);
                return true;
            }
            return false;
        }
    } catcher;
    catcher.out = &reported;
    // In place before the engine starts, so that the first report can't slip past.
    QCoreApplication::instance()->installEventFilter(&catcher);
    ASSERT_TRUE(PlaybackAPI::startEngine());
    // Each kind goes to a different space, which gives three distinct target words to look up
    // afterwards.
    comms->setSpaceColourOverride(Touch::SpaceId(childB), 0.5, QColor(255, 0, 0));
    comms->setSpaceIntensityOverride(Touch::SpaceId(childC), 1.0);
    comms->setSpaceColourTemperatureOverride(Touch::SpaceId(root), 0.25, 0.5);
    PlaybackAPI::waitForEngine();
    PlaybackAPI::waitForEngine();
    // The engine is stopped first, then its queued reports are delivered on this thread while the
    // filter is still installed. Removing the filter earlier would lose them.
    PlaybackAPI::stopEngine();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::instance()->removeEventFilter(&catcher);

    // Building a map from a range keeps the first entry of a repeated key, so if a target is
    // reported more than once its first record is compared.
    std::map<OverrideTarget, OverrideValues> byTarget(reported.begin(), reported.end());
    const OverrideTarget colour = Comms::overrideTarget(false, Comms::ColourOverride, uint32_t(childB));
    const OverrideTarget intensity = Comms::overrideTarget(false, Comms::IntensityOverride, uint32_t(childC));
    const OverrideTarget temperature = Comms::overrideTarget(false, Comms::ColourTemperatureOverride, uint32_t(root));
    // Asserted before the lookups below, since operator[] would quietly insert an empty record for
    // a missing target.
    ASSERT_EQ(byTarget.count(colour), 1u);
    ASSERT_EQ(byTarget.count(intensity), 1u);
    ASSERT_EQ(byTarget.count(temperature), 1u);
    // The record starts with the level, then red, green, blue and colour temperature; -1 marks a
    // value the override leaves alone. Here 0.5 gives 32767 and full red 65536. In the temperature
    // record 0.25 gives 16383 and 0.5 gives 32767 in the fifth place.
    EXPECT_EQ(byTarget[colour], (OverrideValues{32767, 65536, 0, 0, -1, 0, 0}));
    EXPECT_EQ(byTarget[intensity], (OverrideValues{65536, -1, -1, -1, -1, 0, 0}));
    EXPECT_EQ(byTarget[temperature], (OverrideValues{16383, -1, -1, -1, 32767, 0, 0}));
}

TEST_F(SimulatedStationCommsTest, EnteringAndLeavingTheSimulationReportsAndResetsTheStates)
{
    // The spies are attached before play(), because entering the simulation already emits the
    // reports checked first.
    QSignalSpy scenes(comms.get(), &Touch::AbstractCommsInterface::sceneStateChanged);
    QSignalSpy masters(comms.get(), &Touch::AbstractCommsInterface::spaceIntensityMasterChanged);
    QSignalSpy invalidated(comms.get(), &Touch::AbstractCommsInterface::spaceOverridesInvalidated);
    QSignalSpy suppressed(comms.get(), &Touch::AbstractCommsInterface::scheduleSuppressedChanged);
    play();
    // Nothing plays yet: no scene, every master as the engine has it, the schedule switch.
    EXPECT_TRUE(scenes.isEmpty());
    // One for each space of the project: the root and its two children.
    EXPECT_EQ(masters.count(), 3);
    EXPECT_EQ(suppressed.count(), 1);

    comms->activateScene(Touch::SceneId(sceneB));
    // Recalling the scene may have emitted signals of its own; clearing them leaves just what
    // sendSpaceStates() reports.
    scenes.clear();
    masters.clear();
    comms->sendSpaceStates();
    EXPECT_EQ(rows(scenes), (std::vector<std::string>{std::to_string(sceneB) + " 1"}));
    // This spy has not been cleared since play(), so the single row covers entering, the recall
    // and the report together: overrides were invalidated once, for the space whose scene was
    // recalled.
    EXPECT_EQ(rows(invalidated), (std::vector<std::string>{std::to_string(childB)}));

    scenes.clear();
    masters.clear();
    stop();
    ASSERT_FALSE(simulating());
    // Every scene inactive, every space's master at full.
    EXPECT_EQ(rows(scenes),
              (std::vector<std::string>{std::to_string(sceneB) + " 0", std::to_string(sceneC) + " 0"}));
    EXPECT_EQ(rows(masters), (std::vector<std::string>{std::to_string(root) + " 1", std::to_string(childB) + " 1",
                                                       std::to_string(childC) + " 1"}));
}

TEST_F(SimulatedStationCommsTest, EngineSpaceStatesPassOnlyWhileSimulated)
{
    QSignalSpy scenes(comms.get(), &Touch::AbstractCommsInterface::sceneStateChanged);
    QSignalSpy invalidated(comms.get(), &Touch::AbstractCommsInterface::spaceOverridesInvalidated);
    // Called directly in place of the engine, with space 2, scene 9 and a state, so the mapping is
    // tested without any playback.
    comms->onSpaceStateChanged(2, 9, 1);
    EXPECT_TRUE(scenes.isEmpty()) << "stopped";
    play();
    // play() emits its own reports, which would otherwise be counted with the table's.
    scenes.clear();
    invalidated.clear();
    struct Row
    {
        uint8_t state;
        int touchState;
        bool invalidates;
    };
    // Off, active, modified and overridden pass; the engine's disabled and anything else
    // show inactive.
    const Row table[] = {{0, 0, false}, {1, 1, true}, {2, 2, false}, {3, 3, false}, {4, 0, false}, {9, 0, false}};
    for (const Row& row : table) {
        scenes.clear();
        invalidated.clear();
        comms->onSpaceStateChanged(2, 9, row.state);
        ASSERT_EQ(scenes.count(), 1) << int(row.state);
        EXPECT_EQ(scenes[0][0].toUInt(), 9u);
        EXPECT_EQ(scenes[0][1].toInt(), row.touchState) << int(row.state);
        // Only state 1, a scene becoming active, also invalidates the space's overrides. Modified
        // and overridden must not, as they arise while overrides are in force.
        EXPECT_EQ(invalidated.count(), row.invalidates ? 1 : 0) << int(row.state);
    }
}

TEST_F(SimulatedStationCommsTest, CurrentStateBeginsWithTheActiveTagsInIdOrder)
{
    inContext([&] {
        auto* set = new DayNightTagSet();
        set->tags = {3, 8};
        addNewObject(1, set);
        for (const Archive::ObjectId id : {3u, 8u})
            addNewObject(id, new Tag());
    });
    // The set and its tags were added after the fixture loaded the project, so the engine has to
    // read it again before tag 8 can be activated.
    PlaybackAPI::unloadProject();
    PlaybackAPI::loadProject(projectFolder.path(), false);
    PlaybackAPI::activateTag(8, PlaybackAPI::engineTime());
    bitvector active;
    PlaybackAPI::activeTags(active);
    // Guards against an empty comparison: with no active tag, both lists below could be empty and
    // the test would prove nothing.
    ASSERT_TRUE(active.any());
    QSignalSpy tags(comms.get(), &Touch::AbstractCommsInterface::tagActivated);
    comms->requestState();
    std::vector<uint32_t> expected;
    // Walking the bits upwards gives ascending ids, which is the order required of the signals.
    // The list comes from the engine and not from a constant, so tags it activates by itself are
    // included.
    for (size_t tag = active.find_first(); tag != bitvector::npos; tag = active.find_next(tag))
        expected.push_back(uint32_t(tag));
    std::vector<uint32_t> got;
    for (const auto& call : tags)
        got.push_back(call[0].toUInt());
    EXPECT_EQ(got, expected);
}

// The simulation is not started here, so these answers must come while it is stopped. They are
// emitted within the request itself, as the counts are checked straight after each call.
TEST_F(SimulatedStationCommsTest, ScheduleAnswersComeFromTheProjectAndEditsAreRefused)
{
    const QDate day(2026, 6, 1);
    Archive::ObjectId eventId = 0;
    inContext([&] {
        auto event = Archive::create<Zelvo::SchedulingEvent>();
        event->baseExtent.setStartDate(day);
        event->baseExtent.setStartTime(QTime(18, 0));
        event->baseExtent.setDuration(3600);
        event->targetArrayId = Zelvo::SchedulingEvent::SceneArray;
        event->targetObjectId = Archive::ObjectId(sceneB);
        // Kept outside the lambda because the requests below and the later removal address the
        // event by this id.
        eventId = event->objectId();
    });
    // Schedule answers are emitted by this separate object and not by the comms object, so the
    // spies must watch it.
    Touch::ScheduleCommsSignals& answers = comms->scheduleSignals;
    QSignalSpy instances(&answers, &Touch::ScheduleCommsSignals::eventInstanceDataReceived);
    QSignalSpy finished(&answers, &Touch::ScheduleCommsSignals::finishedReceivingEventData);
    QSignalSpy series(&answers, &Touch::ScheduleCommsSignals::eventSeriesDetailsReceived);
    QSignalSpy details(&answers, &Touch::ScheduleCommsSignals::eventInstanceDetailsReceived);
    QSignalSpy invalid(&answers, &Touch::ScheduleCommsSignals::invalidEventRequested);

    // Midnight is taken in UTC, and the event's 18:00 must come back as from + 64800. The
    // project's times are thus passed on as written, whatever time zone the machine is in.
    const qint64 from = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    EXPECT_TRUE(comms->requestEventInstances(from, from + 86400));
    ASSERT_EQ(instances.count(), 1);
    ASSERT_EQ(finished.count(), 1);
    const auto received = instances[0][0].value<Touch::EventInstanceDataContainer>();
    // An instance is start, duration in seconds and event id; exactly one is expected for the day
    // asked for.
    EXPECT_EQ(received, (Touch::EventInstanceDataContainer{{from + 18 * 3600, 3600, int32_t(eventId)}}));

    EXPECT_TRUE(comms->requestEventSeriesDetails(int32_t(eventId), day));
    ASSERT_EQ(series.count(), 1);
    EXPECT_EQ(series[0][0].value<Touch::EventSeriesDetails>().eventId, int32_t(eventId));
    ASSERT_EQ(details.count(), 1) << "the instance of that day follows";
    EXPECT_EQ(details[0][0].value<Touch::EventInstanceDetails>().date, day);
    // The event exists but has no occurrence on that day: the call answers false and also emits
    // the invalid signal.
    EXPECT_FALSE(comms->requestEventInstanceDetails(int32_t(eventId), day.addDays(1)));
    EXPECT_EQ(invalid.count(), 1) << "no occurrence on the next day";

    // From here on the id is stale. The spies are cleared below so that the earlier answers don't
    // hide a wrong one.
    inContext([&] { Archive::remove(Zelvo::SchedulingEvent::ARRAY_ID, Archive::get<Zelvo::SchedulingEvent>(eventId)); });
    series.clear();
    details.clear();
    invalid.clear();
    EXPECT_FALSE(comms->requestEventSeriesDetails(int32_t(eventId), day));
    EXPECT_TRUE(series.isEmpty());
    EXPECT_TRUE(details.isEmpty());
    EXPECT_TRUE(invalid.isEmpty()) << "a deleted event's series is refused silently";
    // Unlike the series request, the instance request does signal an unknown event, so the two
    // must not be given a common refusal.
    EXPECT_FALSE(comms->requestEventInstanceDetails(int32_t(eventId), day));
    EXPECT_EQ(invalid.count(), 1);

    // The station may read the project's schedule but not change it, so each editing call answers
    // false whatever it is given.
    EXPECT_FALSE(comms->addEvent({}));
    EXPECT_FALSE(comms->deleteSeries(1));
    EXPECT_FALSE(comms->deleteInstance(1, day));
    EXPECT_FALSE(comms->editSeries({}));
    EXPECT_FALSE(comms->editInstance({}));
}

} // namespace
} // namespace simulated_station_comms_test
