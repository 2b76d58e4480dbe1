/*
 * Runs short Lua snippets against the script API and compares the value, the error message and the
 * log lines that come back. The fixture stores a few objects in a scratch project, puts recording
 * doubles into the shared playback engine under the ids those objects received, and then fills the
 * indexes that turn user numbers into ids. A call is therefore checked at up to three points: what
 * the script gets, what is logged, and what the doubles recorded. Most tests go through run(),
 * result() or expectRows(); a few call the C++ actions directly and then have to clear the log
 * themselves. The last test uses its own Lua state to compare the names that each API version
 * offers.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "engine_test_support.h"
#include "groups/group.h"
#include "output/controller.h"
#include "output/custom_properties.h"
#include "output/remote_device.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "playback/global_value_mutex.h"
#include "playback/playback_api.h"
#include "playback/playback_engine.h"
#include "playback/text_slots.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "project/project_properties.h"
#include "scenes/static_scene.h"
#include "scratch_project_database.h"
#include "script/script_api/script_actions.h"
#include "script/script_api/script_playback_classes.h"
#include "script/script_api/script_universes.h"
#include "script_api_test_support.h"

namespace script_api_surface_test {

using engine_test::RecordingPlayback;
using engine_test::RecordingScene;
using engine_test::RecordingTimeline;
using Call = RecordingTimeline::Call;
using Lines = std::vector<std::string>;

// The fade value that stands for "no time given": a release without an argument arrives at the
// playback with this number and is logged as "in default time". A fade of 0 is a real time and is
// logged as 0.00s.
constexpr int32_t defaultFade = 0x7fffffff;

// The newest API as trigger scripts see it, over the process-wide playback engine without
// its thread (so every call acts at once) and a scratch project with a timeline, a scene,
// a playback group, a group and a fixture. Every test leaves the engine empty and stopped.
class ScriptApiSurface : public script_test::ScriptApiTest
{
protected:
    // The steps depend on each other: objects need the open project, the engine's doubles need the
    // ids the objects get, and the indexes need both. A new object that scripts look up by number
    // needs an entry in the archive and one in the indexes.
    void SetUp() override
    {
        // The engine outlives each test, so it is emptied before anything is added, whatever ran
        // earlier in the process.
        reset();
        m_project.emplace();
        {
            Archive::EditContext context(m_project->id());
            // Stored first because the timeline and the scene below refer to it by its archive id,
            // which is known only after add().
            m_playbackGroupId = add<::PlaybackGroup>([](::PlaybackGroup& g) { g.id = UserObjectId(5, "Foyer"); });
            // The ids are copied to locals so that the fill lambdas can capture them by value; a
            // member can't be named in a capture list.
            const int32_t group = m_playbackGroupId;
            m_timelineId = add<::Timeline>([group](::Timeline& t) {
                t.id = UserObjectId(101, "Intro 100%");
                t.playbackGroupId = uint32_t(group);
                // Scripts read this back as the timeline's priority.
                t.options.signedValue = 5;
            });
            m_sceneId = add<::StaticScene>([group](::StaticScene& s) {
                s.userId = UserObjectId(7, "Warm");
                s.playbackGroupId = group;
            });
            // The model comes before the fixture that points to it; scripts see its spec name as
            // the fixture's type.
            m_fixtureTypeId = add<FixtureModel>([](FixtureModel& m) {
                m.spec.name = "Spot 2";
                m.manufacturerName = "Maker";
            });
            const int32_t type = m_fixtureTypeId;
            m_fixtureId = add<Fixture>([type](Fixture& f) {
                f.userId = UserObjectId(12, "Stage left");
                f.fixtureType = Archive::ObjectId(type);
                f.elementIds = {4};
                // Shown to scripts as 1234:0000abcd: the upper 16 bits, a colon, then the lower 32
                // bits.
                f.rdmUids = {0x12340000abcdULL};
            });
            const int32_t fixture = m_fixtureId;
            m_groupId = add<::Group>([fixture](::Group& g) {
                // The key takes a 16-bit archive id, not the user number 12, so the id has to fit
                // in 16 bits.
                g.keys.push_back(FixOrGroupKey::make(FixOrGroupKey::Kind::Fixture, uint16_t(fixture)));
            });
            // Stored under a fixed id instead of a newly assigned one, since a project has its
            // properties in one known place.
            add<ProjectProperties>(
                [](ProjectProperties& p) {
                    p.name = "Show";
                    p.fallbackName = "show.vnproj";
                    p.location.latitude = {0, 51, 30, 0};
                    p.location.longitude = {1, 0, 7, 39};
                },
                ProjectProperties::OBJECT_ID);
            // The context is committed and closed by the end of this block, before the engine is
            // set up with the stored ids.
            context.commit();
        }
        // insert() takes over the double and hands back a pointer to it, which the test keeps only
        // to read the recorded calls. The static_cast is unchecked and holds because the object is
        // created in the same statement.
        m_timeline = static_cast<RecordingTimeline*>(
            engine().timelines().insert(m_timelineId, std::make_unique<RecordingTimeline>()));
        m_scene = static_cast<RecordingScene*>(engine().scenes().insert(m_sceneId, std::make_unique<RecordingScene>()));
        auto overrides = std::make_unique<RecordingPlayback>();
        // The raw pointer has to be taken before the move below, which leaves the unique_ptr
        // empty.
        m_overrides = overrides.get();
        engine().setEnginePlayback(PlaybackEngine::OverridePlaybackIndex, std::move(overrides));
        auto reader = std::make_unique<engine_test::TableReader>();
        m_reader = reader.get();
        // The reader is keyed by archive id; the group is given element 4, the same element the
        // fixture above owns.
        m_reader->groups[m_groupId] = {4};
        engine().setProjectReader(std::move(reader));
        // Local copies let the [=] lambda below hold plain numbers instead of reaching the members
        // through this.
        const int32_t timeline = m_timelineId, scene = m_sceneId, playbackGroup = m_playbackGroupId,
                      group = m_groupId, fixture = m_fixtureId;
        // These maps go from the number or name a script writes to the archive id:
        // get_timeline(101) finds m_timelineId through the first one. groupNames leads to the
        // playback group, while groups[3] is the fixture group, a different kind of object.
        engine().updateIndexes([=](PlaybackIndexes& indexes) {
            indexes.timelines[101] = timeline;
            indexes.scenes[7] = scene;
            indexes.playbackGroups[5] = playbackGroup;
            indexes.groupNames["Foyer"] = playbackGroup;
            indexes.groups[3] = group;
            indexes.fixtures[12] = fixture;
        });
        // Drops whatever was logged during set-up, so that a test's first scriptLines() holds only
        // its own lines.
        log.lines.clear();
    }

    // The engine lets go of the project before the scratch database is closed.
    void TearDown() override
    {
        reset();
        m_project.reset();
    }

    static PlaybackEngine& engine() { return PlaybackEngine::instance(); }

    // Used both before and after a test, so it must work on an engine that is already stopped and
    // empty.
    static void reset()
    {
        PlaybackEngine& e = engine();
        e.stop();
        e.unloadProject();
        e.setProjectReader(nullptr);
        // Puts a plain playback in the override slot in place of the recording one, so m_overrides
        // must not be used after this.
        e.setEnginePlayback(PlaybackEngine::OverridePlaybackIndex, std::make_unique<PlaybackBase>());
        e.updateIndexes([](PlaybackIndexes& indexes) { indexes = {}; });
    }

    // Stores a new T after fill has set its fields and returns its archive id. With the default id
    // the archive assigns one and writes it into the local id; a fixed id such as
    // ProjectProperties::OBJECT_ID is passed in instead. Call it with an EditContext open on the
    // project and commit afterwards, as the callers here do.
    template <class T, class Fill>
    int32_t add(Fill fill, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        auto object = Archive::ObjectPtr<T>::fromNewObject(new T());
        fill(*object);
        Archive::add(T::ARRAY_ID, id, object, m_project->id());
        return int32_t(id);
    }

    // Runs statements; "" or the error message.
    std::string run(const std::string& code)
    {
        // Only the lines of this run remain afterwards. result() does not clear the log, so lines
        // logged by a result() call add up until the next run() or expectRows() row.
        log.lines.clear();
        return state.run(code);
    }

    // Optional so that SetUp can open it after the engine is reset, and so that a test can close
    // it midway to see what scripts get without a project.
    std::optional<ScratchProjectDatabase> m_project;
    // Archive ids, not the numbers scripts use; -1 until SetUp has stored the objects.
    int32_t m_timelineId = -1, m_sceneId = -1, m_playbackGroupId = -1, m_groupId = -1, m_fixtureId = -1,
            m_fixtureTypeId = -1;
    // This pointer and the three below don't own their objects, which belong to the engine, and
    // are valid from SetUp until reset() runs in TearDown.
    RecordingTimeline* m_timeline = nullptr;
    RecordingScene* m_scene = nullptr;
    RecordingPlayback* m_overrides = nullptr;
    engine_test::TableReader* m_reader = nullptr;
};

// --- Scenes and timelines ---------------------------------------------------------------

TEST_F(ScriptApiSurface, LookupsFindStoredObjectsOrLogAndAnswerNil)
{
    // Each expected text is the Lua type, a space and the printed value, so "nil nil" is a plain
    // nil. A row without a third text also requires that nothing is logged: get_adjustment(1)
    // answers nil silently, while get_scene(8) logs the number it could not match.
    expectRows({
        {"get_scene(8)", "nil nil", "Script API: Could not match argument to a scene in get_scene. [8]"},
        {"get_timeline(9)", "nil nil", "Script API: Could not match argument to a timeline in get_timeline. [9]"},
        {"get_scene('x')", "error: Script API: Can't convert string to integer"},
        {"get_scene(7).name", "string Warm"},
        {"get_timeline(101).name", "string Intro 100%"},
        {"get_timeline(101).priority", "integer 5"},
        {"get_timeline(101).timecode_format", "string Unknown"},
        {"get_timeline(101).group", "string Foyer"},
        {"get_timeline(101).group_num", "integer 5"},
        {"get_scene(7).group_num", "integer 5"},
        {"get_content_target(1, 3)", "nil nil"},
        {"get_adjustment(1)", "nil nil"},
        {"#get_playback_groups()", "integer 1"},
        {"get_playback_group(5).name", "string Foyer"},
    });
}

// Checks the scene both from the script's side, through its state, and from the engine's side,
// through the recorder.
TEST_F(ScriptApiSurface, SceneActionsReachTheEngineAndItsStateReadsBack)
{
    // before, after and on are Lua globals, so the result() calls below, which run as separate
    // chunks, can still read them. The state is read again right after start() in the same chunk,
    // which works because the engine acts on the call at once.
    ASSERT_EQ(run("s = get_scene(7); before = s.state; s:start(); after = s.state; on = s.onstage"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Start scene Warm"});
    EXPECT_EQ(result("before"), "integer 0");
    EXPECT_EQ(result("after == Scene.STARTED"), "boolean true");
    // An ASSERT, because going on makes sense only if the start reached the recorder exactly once.
    ASSERT_EQ(m_scene->starts.size(), 1u);

    ASSERT_EQ(run("get_scene(7):release(1.5)"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Release scene Warm in 1.50s"});
    ASSERT_EQ(m_scene->releases.size(), 1u);
    // Fades reach the playback in hundredths of a second: 1.5 s becomes 150.
    EXPECT_EQ(m_scene->releases[0].second, 150);
    EXPECT_EQ(log.lines[0].level, script_test::LogCapture::scriptLevel(2)) << "a scene's release logs as a script line";
}

TEST_F(ScriptApiSurface, TimelineActionsReachTheEngineWithTheirLogLines)
{
    ASSERT_EQ(run("t = get_timeline(101); t:start()"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Start timeline Intro 100%"}) << "a % in a name is shown as it is";
    EXPECT_EQ(result("t.state == Timeline.RUNNING"), "boolean true");

    ASSERT_EQ(run("t:release()"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Release timeline Intro 100% in default time"});
    // The release of a timeline goes to category 4.
    EXPECT_EQ(log.lines[0].level, 4 * 8 + 2 + 130);
    // Unlike the log, the recorder is not cleared by run(), so it holds the start from the first
    // run and the release from the second.
    ASSERT_EQ(m_timeline->calls.size(), 2u);
    EXPECT_EQ(m_timeline->calls[0].what, "start");
    EXPECT_EQ(m_timeline->calls[1].what, "release");
    // No time was given, so the default marker arrives instead of a number of hundredths.
    EXPECT_EQ(m_timeline->calls[1].value, defaultFade);
}

TEST_F(ScriptApiSurface, TimelineRatesPositionsAndSources)
{
    // The number type matters for rates: the integer 1 gives 0%, the float 1.0 gives 100%. Results
    // are held between 0% and 100% in the rows with -2.0 and 1.5. An absolute position is cut to
    // whole 10 ms steps, so 12.345 s becomes 12340 ms. A wrong type or argument count raises a Lua
    // error and logs nothing, while an unknown flag, bus or channel is only logged and the script
    // goes on.
    const struct
    {
        const char* code;
        const char* error;  // null: none
        Lines lines;
    } rows[] = {
        {"t:set_rate(1)", nullptr, {"Script API: Set timeline Intro 100% rate to 0%"}},
        {"t:set_rate(1.0)", nullptr, {"Script API: Set timeline Intro 100% rate to 100%"}},
        {"t:set_rate(-2.0)", nullptr, {"Script API: Set timeline Intro 100% rate to 0%"}},
        {"t:set_rate('x')", "Script API: Can't convert string to fraction", {}},
        {"t:set_position(1.5)", nullptr, {"Script API: Set timeline Intro 100% position to 100%"}},
        {"t:set_position(Timeline.ABSOLUTE, 12.345)", nullptr,
         {"Script API: Set timeline Intro 100% position to 12340 milliseconds"}},
        {"t:set_position(Timeline.FLAG, 'chorus')", nullptr,
         {"Script API: Failed to find flag \"chorus\" in timeline Intro 100%"}},
        {"t:set_position(7, 1)", "Unexpected reference type", {}},
        {"t:set_position('a', 1)", "Unexpected reference type", {}},
        {"t:set_position()", "Invalid argument count", {}},
        {"t:set_timecode_source(111)", nullptr, {"Script API: Set timeline Intro 100% to timecode source 12"}},
        {"t:set_timecode_source(99)", nullptr, {"Script API: Invalid timecode bus passed to set_timecode_bus [99]"}},
        {"t:set_audio_source(204, 0, 0)", nullptr, {"Script API: Invalid audio bus passed to set_audio_bus [204]"}},
        {"t:set_audio_source(200, 0, 3)", nullptr, {"Script API: Invalid channel passed to set_audio_bus [3]"}},
        {"t:set_default_source()", nullptr, {"Script API: Set timeline Intro 100% to default source"}},
    };
    for (const auto& row : rows) {
        // The timeline is fetched again for each row, so a row does not depend on a variable left
        // by an earlier one.
        const std::string error = run(std::string("t = get_timeline(101); ") + row.code);
        if (row.error)
            EXPECT_NE(error.find(row.error), std::string::npos) << row.code << " gave " << error;
        else
            EXPECT_EQ(error, "") << row.code;
        // Checked for failing rows too: their empty list shows that the error came before any
        // action was logged.
        EXPECT_EQ(scriptLines(), row.lines) << row.code;
    }
}

TEST_F(ScriptApiSurface, TimecodeSourceReadsBackFromThePlayback)
{
    // 25 ms is cut to 2 engine units, read back as 20 ms.
    ASSERT_EQ(run("t = get_timeline(101); t:set_timecode_source(100, 25)"), "");
    EXPECT_EQ(result("t.source_bus"), "integer 100");
    EXPECT_EQ(result("t.time_offset"), "integer 20");
    // Going back to the default source makes source_bus read 0, where it read 100 before.
    ASSERT_EQ(run("t:set_default_source()"), "");
    EXPECT_EQ(result("t.source_bus"), "integer 0");
}

TEST_F(ScriptApiSurface, StartReleaseOthersReleasesTheOwnGroupThenStarts)
{
    // A nil group means the scene's own playback group, here Foyer. The two lines are compared in
    // order: the others are released first, then the scene starts.
    ASSERT_EQ(run("get_scene(7):start_release_others(nil, 2, true)"), "");
    EXPECT_EQ(scriptLines(), (Lines{"Script API: Release all scenes in group Foyer in 2.00s", "Script API: Start scene Warm"}));

    // An unknown group number does not stop this call: it is logged, the release then covers all
    // scenes, and the scene still starts. release_all() with the same bad number logs only the
    // error.
    ASSERT_EQ(run("get_scene(7):start_release_others(99)"), "");
    EXPECT_EQ(scriptLines(), (Lines{"Script API: Invalid group number specified [99]",
                                    "Script API: Release all scenes in default time", "Script API: Start scene Warm"}));
}

// --- Groups, overrides and playback control ----------------------------------------------

TEST_F(ScriptApiSurface, ReleaseFunctionsResolveTheirPlaybackGroup)
{
    // A group can be given by number or by name, and a leading '!' means everything outside it.
    // '!' alone leaves an empty name, which is refused like an unknown one. For a bad group the
    // error is the only line, so no release is announced. A time of 0 is logged as 0.00s and not
    // as the default time.
    const struct
    {
        const char* code;
        Lines lines;
    } rows[] = {
        {"release_all()", {"Script API: Release all in default time"}},
        {"release_all(3, '!Foyer')", {"Script API: Release all not in group Foyer in 3.00s"}},
        {"release_all(3, 99)", {"Script API: Invalid group number specified [99]"}},
        {"release_all(3, 'Nowhere')", {"Script API: Invalid group name specified [Nowhere]"}},
        {"release_all(3, '!')", {"Script API: Invalid group name specified []"}},
        {"release_all_scenes(0)", {"Script API: Release all scenes in 0.00s"}},
        {"release_all_timelines(1, 5)", {"Script API: Release all timelines in group Foyer in 1.00s"}},
        {"pause_all()", {"Script API: Pause all running timelines"}},
        {"resume_all()", {"Script API: Resume all paused timelines"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(run(row.code), "") << row.code;
        EXPECT_EQ(scriptLines(), row.lines) << row.code;
    }
}

TEST_F(ScriptApiSurface, ReleaseAllReachesARunningTimeline)
{
    // One recorded call means only the start arrived: releasing scenes must leave a running
    // timeline alone.
    ASSERT_EQ(run("get_timeline(101):start(); release_all_scenes(0)"), "");
    EXPECT_EQ(m_timeline->calls.size(), 1u) << "scenes only";
    ASSERT_EQ(run("release_all(2)"), "");
    ASSERT_EQ(m_timeline->calls.size(), 2u);
    // The expected call takes its time from the recorded one, so only the action and the fade are
    // really compared; 2 s is 200 hundredths.
    EXPECT_EQ(m_timeline->calls[1], (Call{"release", m_timeline->calls[1].time, 200}));
}

TEST_F(ScriptApiSurface, VolumeIsHeldToItsRangeBeforeItIsNarrowed)
{
    // Shows why the order matters: cut to an unsigned 8-bit value first, 256 would become 0 and -1
    // would become 255, so the clamp would give 0 and 100 instead of 100 and 0. 356 alone would
    // not reveal this, since it narrows to 100 anyway.
    const std::pair<int32_t, int> rows[] = {{250, 100}, {256, 100}, {356, 100}, {-1, 0}, {40, 40}, {100, 100}};
    for (const auto& [level, volume] : rows)
        EXPECT_EQ(ScriptApi::scriptVolume(level), volume) << level;
    EXPECT_EQ(run("set_volume(40)"), "");
    EXPECT_NE(run("set_volume('x')").find("Script API: Can't convert string to integer"), std::string::npos);
}

TEST_F(ScriptApiSurface, GroupLookupsAndOverridesReachTheEngine)
{
    // Written with run() and not as an expectRows() row because this line is logged at script
    // level 4, and expectRows() requires level 2 for each line.
    EXPECT_EQ(run("x = get_group(4)"), "");
    EXPECT_EQ(result("x"), "nil nil");
    EXPECT_EQ(scriptLines(), Lines{"Script API: No group found for user number 4"});
    EXPECT_EQ(log.lines[0].level, script_test::LogCapture::scriptLevel(4));
    ASSERT_EQ(run("x = get_group_override(4)"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: No group found for user number 4"});

    // Overrides are queued for the engine's thread.
    ASSERT_TRUE(PlaybackAPI::startEngine());
    // The group number is followed by intensity, red, green, blue and the fade in seconds.
    ASSERT_EQ(run("get_group_override(3):set_irgb(255, 0, 0, 255, 2)"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Set IRGB override on group 3 to 255, 0, 0, 255 in 2.00s"});
    // Waits until the queued override has been handled, then stops the engine, so the recorder is
    // read below with no engine thread writing to it.
    PlaybackAPI::waitForEngine();
    PlaybackAPI::stopEngine();
    ASSERT_EQ(m_overrides->overrides.size(), 1u);
    const OverrideValues& values = m_overrides->overrides[0].second;
    // The 8-bit range 0 to 255 is spread over 0 to 65536, so 255 arrives as exactly 65536.
    EXPECT_EQ(values.intensity, 65536);
    EXPECT_EQ(values.red, 0);
    EXPECT_EQ(values.blue, 65536);
    EXPECT_EQ(values.colourTemperature, -1) << "not given: unchanged";
    EXPECT_EQ(values.fadeTime, 200);

    // The engine is stopped again by now, so this part checks only the log line.
    ASSERT_EQ(run("get_fixture_override(12):set_red(255)"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Set Red override on fixture 12 to 255 in default time"});
}

TEST_F(ScriptApiSurface, GroupMasterIntensityIsClampedAndLogged)
{
    // The same level can be given in three forms: 50 of 100 is 50%, the float 2.0 is held to 100%,
    // and the integer 128 counts against 255, which is 50.2% and shown as 50%. The two further
    // numbers are the fade and the delay in seconds.
    const struct
    {
        const char* code;
        const char* line;
    } rows[] = {
        {"g:set_master_intensity(Variant(50, 100))", "to 50%"},
        {"g:set_master_intensity(2.0)", "to 100%"},
        {"g:set_master_intensity(128, 1, 2)", "to 50% in 1.00s after 2.00s delay"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(run(std::string("g = get_group(3); ") + row.code), "") << row.code;
        ASSERT_EQ(scriptLines().size(), 1u) << row.code;
        // Only the start and the end are compared, which leaves the way the group is named in the
        // middle open.
        const std::string line = scriptLines()[0];
        EXPECT_TRUE(line.starts_with("Script API: Set group ")) << line;
        EXPECT_TRUE(line.ends_with(row.line)) << line;
    }
    EXPECT_EQ(result("get_group(3).master_intensity_level.range"), "integer 100");
}

// --- Actions --------------------------------------------------------------------------------

TEST_F(ScriptApiSurface, OverrideLogTextsNameTheComponentsGiven)
{
    using namespace ScriptApi;
    // The slots are intensity, red, green, blue and temperature, in that order. Those that are set
    // supply the letters and the values of the log text: slots 0, 1 and 3 give "IRB" and "128,
    // 255, 0".
    OverrideRequest request;
    request.components[0] = 128;
    request.components[1] = 255;
    request.components[3] = 0;
    // setOverride() is called directly here, not through run(), so the log has to be cleared by
    // hand.
    log.lines.clear();
    EXPECT_EQ(ScriptAction::setOverride({OverrideTargetRef::Group, m_groupId, 3}, request, 150, ""), 0);
    EXPECT_EQ(scriptLines(), Lines{"Script API: Set IRB override on group 3 to 128, 255, 0 in 1.50s"});

    ASSERT_TRUE(PlaybackAPI::startEngine());
    OverrideRequest wide;
    // The wide flag marks a 16-bit value. The log still shows it on the 8-bit scale, 65535 as 255,
    // while the playback gets the full level 65536.
    wide.components[2] = OverrideRequest::wide | 65535;
    // A special value is logged as "x" and reaches the playback as -2, which keeps it apart from
    // -1, the mark for a component that was not given.
    wide.components[4] = OverrideRequest::special;
    log.lines.clear();
    // The user number 0 makes the log say "groups" without a number, although an archive id is
    // passed.
    ScriptAction::setOverride({OverrideTargetRef::Group, m_groupId, 0}, wide, defaultFade, "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Set GT override on groups to 255, x in default time"});
    PlaybackAPI::waitForEngine();
    PlaybackAPI::stopEngine();
    ASSERT_FALSE(m_overrides->overrides.empty());
    // The last entry is taken because the first request of this test may have been recorded as
    // well.
    EXPECT_EQ(m_overrides->overrides.back().second.green, 65536);
    EXPECT_EQ(m_overrides->overrides.back().second.colourTemperature, -2);

    // Half the source span is added before the division: (128 x 65536 + 127) / 255.
    EXPECT_EQ(ScriptAction::levelFrom8Bit(128), 32897);
    // The top of the range stays exact: the added 127 is less than one divisor, so (255 x 65536 +
    // 127) / 255 is still 65536.
    EXPECT_EQ(ScriptAction::levelFrom8Bit(255), 65536);
    // The 16-bit case adds 32767: (32768 x 65536 + 32767) / 65535 is 32769, and without the
    // addition it would be 32768. The product alone is 2147483648, one more than a signed 32-bit
    // integer can hold.
    EXPECT_EQ(ScriptAction::levelFrom16Bit(32768), 32769);
    EXPECT_EQ(ScriptAction::levelFrom16Bit(65535), 65536);
    // The name goes in brackets after the origin, and an empty name drops the brackets too.
    EXPECT_EQ(ActionOrigin::webApi("panel").actionLogPrefix(), "Web API (panel): ");
    EXPECT_EQ(ActionOrigin::webApi("").actionLogPrefix(), "Web API: ");
    EXPECT_EQ((ActionOrigin{ActionOrigin::RemoteSite, {}}).actionLogPrefix(), "ACTION Remote Site: ");
}

TEST_F(ScriptApiSurface, ClearingOverrides)
{
    ASSERT_EQ(run("clear_all_overrides(1)"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Clear all overrides in 1.00s"});
    log.lines.clear();
    // A group target with id -1 and number 0 means every override, so the log text is that of
    // clear_all_overrides().
    ScriptApi::ScriptAction::clearOverride({ScriptApi::OverrideTargetRef::Group, -1, 0}, defaultFade);
    EXPECT_EQ(scriptLines(), Lines{"Script API: Clear all overrides in default time"});
    ASSERT_EQ(run("get_group_override(3):clear()"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Clear group 3 override in default time"});
}

TEST_F(ScriptApiSurface, TextSlotsAndOutputs)
{
    {
        // The slots are shared, process-wide data guarded by this mutex. The block ends the lock
        // before any script call that works on the same slots.
        std::lock_guard lock(globalValueMutex());
        textSlots()[QStringLiteral("greeting")].text = QStringLiteral("hi");
    }
    // "string " with nothing after the space is an empty string, so an unknown slot answers with
    // empty text and a log line, not with nil.
    expectRows({
        {"get_text_slot('greeting')", "string hi"},
        {"get_text_slot('nope')", "string ", "Script API: (get_text_slot) Invalid text slot [nope]"},
    });
    // The % has to come through unchanged both in the stored text and in the log line.
    ASSERT_EQ(run("set_text_slot('greeting', '50% off')"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Set text slot greeting to '50% off'"});
    EXPECT_EQ(result("get_text_slot('greeting')"), "string 50% off");
    ASSERT_EQ(run("set_text_slot('time', 'x')"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Unable to set read-only text slot"});
    // Setting writes only to slots that exist; an unknown name is logged and not added.
    ASSERT_EQ(run("set_text_slot('other', 'x')"), "");
    EXPECT_EQ(scriptLines(), Lines{"Script API: Unable to set invalid text slot other"});
    {
        // reset() does not touch the text slots, so the one added above is taken out here or it
        // would still be there for later tests.
        std::lock_guard lock(globalValueMutex());
        textSlots().erase(QStringLiteral("greeting"));
    }
    ASSERT_EQ(run("disable_output(SACN)"), "");
    ASSERT_EQ(scriptLines().size(), 1u);
    EXPECT_TRUE(scriptLines()[0].starts_with("Script API: Disable ")) << scriptLines()[0];
}

// --- Universes ----------------------------------------------------------------------------

TEST_F(ScriptApiSurface, UniverseChannelsAreParkedAndRead)
{
    // Links universe 5 to controller 2, the key under which the drivers are inserted next. Both
    // numbers have to agree or the universe finds no levels.
    m_reader->universeControllers[5] = 2;
    // The drivers supply 170 channels at level 9, which is why channel 1 reads 9 and channel 512,
    // in range but not supplied, reads 0 without a log line.
    auto* drivers = static_cast<engine_test::FixedLevelDrivers*>(engine().driverSets().insert(
        2, std::make_unique<engine_test::FixedLevelDrivers>(2, 5, std::vector<uint8_t>(170, 9))));
    // The object is pushed straight into Lua as the global u, because the lookups tried below find
    // no universe in this set-up.
    ScriptApi::Binding::pushObject(state.L, ScriptApi::Universe{5});
    lua_setglobal(state.L, "u");
    // Channels run from 1 to 512 and values from 0 to 255, and the rows sit just outside these
    // limits. A number out of range is logged and the call returns normally; text that is not a
    // number raises an error instead.
    expectRows({
        {"u:get_channel_value(1)", "integer 9"},
        {"u:get_channel_value(512)", "integer 0"},
        {"u:get_channel_value(600)", "integer 0", "Script API: Out of range channel number for get_channel [600]."},
        {"u:park(0, 10)", "nil nil", "Script API: Out of range channel number for park [0]."},
        {"u:park(513, 10)", "nil nil", "Script API: Out of range channel number for park [513]."},
        {"u:park(1, 256)", "nil nil", "Script API: Out of range channel value for park [256]."},
        {"u:park(1, -1)", "nil nil", "Script API: Out of range channel value for park [-1]."},
        {"u:unpark(0)", "nil nil", "Script API: Out of range channel number for unpark [0]."},
        {"u:park('a', 1)", "error: Script API: Can't convert string to integer"},
        {"get_dmx_universe(1)", "nil nil", "Script API: Could not match index to a universe [1]."},
        {"get_sacn_universe(0)", "nil nil", "Script API: Could not match index to a universe [0]."},
        {"get_kinet_universe(1, 2)", "nil nil", "Script API: Could not match arguments to a KiNET universe [1/2]."},
        {"get_wyk_universe(GVN, 1, 1)", "nil nil", "Script API: Invalid WYK type [104]."},
        {"get_wyk_universe(WYK10, 3, 11)", "nil nil", "Script API: Invalid WYK number [3]."},
    });
    ASSERT_EQ(run("u:park(1, 255)"), "");
    // Scripts count channels from 1 and the drivers from 0, so u:park(1, 255) lands in entry 0.
    EXPECT_EQ(drivers->m_channels[0].parkedLevel, 255);
    EXPECT_TRUE(drivers->m_channels[0].flags & OutputChannel::Parked);
}

// --- Devices and project -------------------------------------------------------------------

TEST_F(ScriptApiSurface, DevicesAnswerTheirFixedValues)
{
    // These answers hold with no such devices attached. Reading an input gives false silently,
    // while its type or threshold logs that the device is not present. For input 5 that is also
    // the message, although the count is 4.
    expectRows({
        {"get_current_controller().number", "integer 0"},
        {"get_current_controller().online", "boolean false"},
        {"get_current_controller().vlan_tag", "string None"},
        {"get_network_primary().number", "integer 0"},
        {"get_gvn(1):get_state(2)", "integer 3"},
        {"get_gvn(1):get_state(9)", "integer 0", "Script API: Out of range button for GVN [9]."},
        {"get_gvn(1):set_led(2, 10)", "nil nil", "Script API: Invalid value for LED effect."},
        {"get_gvn(1):set_led(0, 1)", "nil nil", "Script API: Out of range button for GVN [0]."},
        {"get_kuv(KUV44, 2):get_input(1)", "boolean false"},
        {"get_kuv(KUV44, 2):get_input_count()", "integer 4"},
        {"get_kuv(KUV44, 2):get_input_type(5)", "nil nil", "Script API: KUV is not present on this controller [2]."},
        {"get_kuv(KUV44, 2):get_input_threshold(1)", "nil nil", "Script API: KUV is not present on this controller [2]."},
        {"button_state_to_string(RELEASED)", "string release"},
        {"digital_input_to_string(2)", "string "},
        {"digital_input_to_string(HIGH)", "string high"},
        {"get_input_count()", "integer 0"},
        {"get_input_type(1)", "nil nil"},
        {"get_current_project().name", "string Show"},
        {"get_current_project().filename", "string show.vnproj"},
        {"type(get_remote_devices())", "string table"},
        {"Replication.get_current_replication()", "nil nil"},
    });
}

TEST_F(ScriptApiSurface, ControllersAndTheProjectComeFromTheDatabase)
{
    {
        Archive::EditContext context(m_project->id());
        // The number set here is the key of the table get_controllers() returns, so the entry is
        // found at [4] and not at [1].
        add<::Controller>([](::Controller& c) { c.id().setNumber(4); });
        context.commit();
    }
    expectRows({
        {"get_controllers()[4].number", "integer 4"},
        // A scratch database has no file identifier.
        {"get_current_project().unique_id", "string No Project Loaded"},
        {"math.type(get_current_project().upload_date.year) ~= nil", "boolean true"},
    });
    // A kept value never reaches a project that was closed meanwhile.
    ASSERT_EQ(run("kept = get_current_project()"), "");
    // Closes the project while the script still holds kept. New lookups then give nil, and the
    // kept object answers with empty text for its name but raises an error for the date. TearDown
    // resets the optional again, which does nothing when it is empty.
    m_project.reset();
    expectRows({
        {"get_current_project()", "nil nil"},
        {"kept.name", "string "},
        {"kept.upload_date", "error: Invalid Project"},
    });
}

TEST_F(ScriptApiSurface, CustomPropertiesAndRemoteDevicesAreTables)
{
    const int32_t scene = m_sceneId;
    {
        Archive::EditContext context(m_project->id());
        add<CustomProperties>(
            [scene](CustomProperties& p) {
                // The property name is declared for scenes as a whole first; the next line gives
                // this one scene its value.
                p.addProperty(::StaticScene::ARRAY_ID, "zone");
                p.setProperty(::StaticScene::ARRAY_ID, uint32_t(scene), {{"zone", "north"}});
            },
            CustomProperties::OBJECT_ID);
        // Types 102 and 104 are what scripts know as KUV44 and GVN. add() can't be used here
        // because it builds its object with no arguments, and a remote device is built from its
        // key.
        for (const auto& [type, number] : {std::pair{102, 2}, std::pair{102, 5}, std::pair{104, 1}}) {
            auto device = Archive::ObjectPtr<RemoteDevice>::fromNewObject(new RemoteDevice(RDKey(type, number)));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(RemoteDevice::ARRAY_ID, id, device, m_project->id());
        }
        context.commit();
    }
    // A timeline without properties still gives a table, an empty one, so scripts can index it
    // without a nil check. Remote devices come as one list of numbers per type.
    expectRows({
        {"get_scene(7).custom_properties.zone", "string north"},
        {"next(get_timeline(101).custom_properties)", "nil nil"},
        {"table.concat(get_remote_devices()[KUV44], ',')", "string 2,5"},
        {"table.concat(get_remote_devices()[GVN], ',')", "string 1"},
    });
}

// --- Controller facts -------------------------------------------------------------------

TEST_F(ScriptApiSurface, ControllerFactsAreFixed)
{
    // memory_free is nil because the newest API no longer has it; it offers memory_available
    // instead. The calls that return nil here must also leave the log empty.
    expectRows({
        {"system.hardware_type", "string Unknown"},
        {"system.serial_number", "string "},
        {"system.channel_capacity", "integer 0"},
        {"system.memory_available", "string Unknown"},
        {"system.memory_free", "nil nil"},
        {"#system.dns_servers", "integer 0"},
        {"system.last_boot_time.year", "integer 2255"},
        {"system.lua_memory_used", "string Unknown"},
        {"protocol_interface.is_up", "boolean false"},
        {"web_server.http_port", "integer 0"},
        {"get_syslog_enabled()", "boolean false"},
        {"get_ntp_ip_address()", "string "},
        {"get_resource_path(3)", "string Unknown"},
        {"output.force_sacn_output(1)", "nil nil"},
        {"reset()", "nil nil"},
        {"get_trigger_number()", "nil nil"},
    });
}

TEST_F(ScriptApiSurface, LocationIsTheProjectSite)
{
    // The stored fields are a sign, degrees, minutes and seconds: 51 + 30/60 is 51.5, and -(7/60 +
    // 39/3600) is -0.1275.
    expectRows({
        {"get_location().lat", "float 51.5"},
        {"string.format('%.4f', get_location().long)", "string -0.1275"},
    });
}

// --- Fixtures -------------------------------------------------------------------------------

TEST_F(ScriptApiSurface, FixturesAreDescribedFromTheProject)
{
    // The answers are gathered from several stored objects: type and maker from the model, the
    // group from the key that names this fixture. get_fixtures() lists user numbers, not fixture
    // objects, and the online filter leaves none because the fixture's status is 0.
    expectRows({
        {"get_fixture(99999)", "nil nil", "Script API: Invalid fixture number [99999]"},
        {"get_fixture(12).name", "string Stage left"},
        {"get_fixture(12).type", "string Spot 2"},
        {"get_fixture(12).manufacturer", "string Maker"},
        {"get_fixture(12).protocol", "integer 1"},
        {"get_fixture(12).status", "integer 0"},
        {"#get_fixture(12).issues + #get_fixture(12).patch", "integer 0"},
        {"#get_fixture(12).groups", "integer 1"},
        {"get_fixture(12).groups[1].name ~= nil", "boolean true"},
        {"tostring(get_fixture(12).rdm_devices[1])", "string 1234:0000abcd"},
        {"get_fixture(12).updated_at.year", "integer 2000"},
        {"type(get_fixture(12).custom_properties)", "string table"},
        {"#get_fixtures()", "integer 1"},
        {"get_fixtures(STATUS_ALL)[1]", "integer 12"},
        {"#get_fixtures(STATUS_ONLINE)", "integer 0"},
    });
}

// --- Registration by version --------------------------------------------------------------

TEST(ScriptApiSurfaceVersions, EachVersionTableHoldsItsNames)
{
    // A separate state, since the fixture's state has only the newest version, registered as
    // globals. Here each version goes into a table of its own, controllerV1 to controllerV12, so
    // they can be compared side by side.
    script_test::ScriptState state;
    ScriptApi::openLibraries(state.L);
    for (uint16_t version = 1; version <= 12; ++version)
        ScriptApi::registerFunctions(state.L, version, ("controllerV" + std::to_string(version)).c_str());
    // Both version bounds are inclusive. Each name is tried in every version, so one that appears
    // too early fails just like one that is missing.
    const struct
    {
        const char* name;
        uint16_t first;
        uint16_t last;
    } rows[] = {
        {"get_scene", 1, 12},          {"get_timeline", 1, 12},        {"release_all", 1, 12},
        {"set_volume", 3, 12},         {"get_adjustment", 3, 12},      {"get_location", 3, 12},
        {"get_network_primary", 4, 12}, {"get_wyk_universe", 4, 12},    {"get_remote_devices", 7, 12},
        {"reset", 7, 12},              {"get_controllers", 9, 12},     {"get_playback_group", 10, 12},
        {"get_touch_device", 10, 12},  {"get_fixture", 12, 12},        {"get_fixtures", 12, 12},
        {"enable_output", 1, 12},      {"get_text_slot", 1, 12},       {"PlaybackGroup", 10, 12},
        {"web_server", 7, 12},         {"Adjustment", 3, 12},          {"protocol_interface", 3, 12},
        {"PatchPoint", 12, 12},        {"STATUS_ALL", 12, 12},         {"Scene", 1, 12},
    };
    for (const auto& row : rows) {
        for (uint16_t version = 1; version <= 12; ++version) {
            const std::string code = "return controllerV" + std::to_string(version) + "." + row.name + " ~= nil";
            ASSERT_EQ(state.run(code), "") << code;
            EXPECT_EQ(lua_toboolean(state.L, -1) != 0, version >= row.first && version <= row.last) << code;
        }
    }
    // These names sit inside the system table, so they are checked on both sides of the version
    // where they change: memory_free is there in 4 and gone in 5, where memory_available takes its
    // place, and broadcast_address arrives in 3.
    for (const auto& [version, name, present] : {std::tuple{4, "memory_free", true}, std::tuple{5, "memory_free", false},
                                                 std::tuple{4, "memory_available", false},
                                                 std::tuple{5, "memory_available", true},
                                                 std::tuple{2, "broadcast_address", false},
                                                 std::tuple{3, "broadcast_address", true}}) {
        const std::string code =
            "return controllerV" + std::to_string(version) + ".system." + std::string(name) + " ~= nil";
        ASSERT_EQ(state.run(code), "") << code;
        EXPECT_EQ(lua_toboolean(state.L, -1) != 0, present) << code;
    }
    ASSERT_EQ(state.run("return controllerV12.STATUS_ALL, controllerV12.PROTOCOL_DALI"), "");
    // The two returned values are read from the bottom of the stack, which relies on run() leaving
    // nothing from earlier chunks below them.
    EXPECT_EQ(lua_tointeger(state.L, 1), 255);
    EXPECT_EQ(lua_tointeger(state.L, 2), 512);
}

} // namespace script_api_surface_test
