/*
 * Provides the project data and the engine set-up that load tests share. SmallProject writes a
 * controller, a fixture type, fixtures and a patched universe into a database, and its add
 * functions store scenes and timelines in commits of their own. IntakeRig puts an engine on top
 * and passes archive changes to it, so that edits made after the load can be tested too. Content
 * that the load itself should find has to be added before load() or loadProject().
 */
#pragma once

#include <climits>
#include <functional>
#include <memory>

#include "archive/array_transponder.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/parameter.h"
#include "output_test_support.h"
#include "playback/output_drivers.h"
#include "playback/playback_engine.h"
#include "programming/cue_list.h"
#include "programming/lkel.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"

namespace load_test {

constexpr int32_t kPan = 8;   // 16 bits, channels 0-1 of the element
constexpr int32_t kTilt = 9;  // 8 bits, channel 2
constexpr uint8_t kFixedLevel = 0x42; // channel 3
// Channel 4 repeats channel 2.
constexpr uint16_t kElementChannels = 5;

// Gives the parameter a single proportional range over its full width. The offset counts from the
// element's first channel: tilt with offset 2 lands on channel 12 when the element is patched from
// channel 10.
inline Parameter channelParameter(bool wide, uint16_t offset)
{
    Parameter parameter;
    parameter.type = wide ? Ltp16Bit : Ltp8Bit;
    parameter.patchOffset = offset;
    parameter.ranges.push_back(ParamRange(0, wide ? 0xFFFF : 0xFF, "%", ParamRange::Proportional));
    return parameter;
}

// A small project: one controller, one Art-Net universe, fixtures of a one-element type
// (pan, tilt, a fixed and a repeated channel, five channels in patch point 0) patched one
// after the other from channel 10, and a static scene over the first fixture.
struct SmallProject : output_test::ProjectDb
{
    // The order matters: the type's id is needed to set up the fixtures, and the fixtures' element
    // ids are needed for the patch records.
    explicit SmallProject(int fixtureCount = 1, uint16_t universeNumber = 1)
    {
        controller = addController();
        Archive::EditContext context(database);
        auto type = Archive::create<FixtureModel>(database);
        FixtureModelElement element;
        element.parameters[kPan] = channelParameter(true, 0);
        element.parameters[kTilt] = channelParameter(false, 2);
        element.constantChannels = {ConstChanInfo(3, kFixedLevel)};
        element.duplicateChannels = {DuplicateChanInfo(4, 2)};
        element.patchPoints = {PatchPointData(0, kElementChannels)};
        type->elements = {element};
        typeId = type->objectId();
        for (int i = 0; i < fixtureCount; ++i) {
            auto fixture = Archive::create<Fixture>(database);
            fixture->initFromFixtureType(typeId, database);
            // User numbers run on from 101, so a project of two fixtures has 101 and 102.
            fixture->userId.setNumber(101 + i);
            fixtures.push_back(fixture->objectId());
        }
        // Committed before the loop below reads the fixtures back from the database to collect
        // their element ids.
        context.commit();
        for (Archive::ObjectId fixture : fixtures)
            elements.push_back(Archive::get<Fixture>(fixture, database)->elementIds.at(0));

        auto* universe = new Universe(controller, UniverseAddress(UniverseAddress::ArtNet, universeNumber));
        // Five channels a fixture without gaps: the first takes 10 to 14, the second 15 to 19. A
        // universe of 512 channels has room for 100 fixtures this way.
        for (size_t i = 0; i < elements.size(); ++i)
            universe->insertPatchRecord(
                PatchRecord(elements[i], 0, static_cast<uint16_t>(10 + kElementChannels * i), kElementChannels));
        universeId = addObject(universe);
    }

    // The casts keep 16 bits of the element id and 8 bits of the parameter number, so larger
    // values would wrap. The order key is the parameter number plus one: 9 for pan, 10 for tilt.
    Lkel value(Archive::ObjectId element, int32_t parameter, uint16_t level) const
    {
        Lkel lkel;
        lkel.setFixelId(static_cast<uint16_t>(element));
        lkel.setFuncId(static_cast<uint8_t>(parameter));
        lkel.setType(Lkel::LKEL_VALUE);
        lkel.setValueOrId(level);
        lkel.setOrderKey(static_cast<uint16_t>(parameter + 1));
        return lkel;
    }

    Archive::ObjectId addStaticScene(int32_t userNumber, std::vector<Lkel> look, int16_t priority = 0)
    {
        Archive::EditContext context(database);
        auto scene = Archive::create<StaticScene>(database);
        scene->userId.setNumber(userNumber);
        // The engine reads the scene's priority from this number.
        scene->secondNumber = priority;
        scene->look.elements = std::move(look);
        // Without a fade the look has its full levels in the first frame played, so tests can
        // compare exact values.
        scene->look.setFadeTime(0);
        const Archive::ObjectId id = scene->objectId();
        context.commit();
        return id;
    }

    // A timeline and its cue list of the same id, with a look per cue time.
    Archive::ObjectId addTimeline(int32_t userNumber, const std::vector<std::pair<int32_t, std::vector<Lkel>>>& cues)
    {
        Archive::EditContext context(database);
        auto timeline = Archive::create<Timeline>(database);
        timeline->id.setNumber(userNumber);
        const Archive::ObjectId id = timeline->objectId();
        // Made by hand instead of through Archive::create, because the list has to be stored under
        // the timeline's id.
        Archive::ObjectPtr<Cuelist> list = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist);
        // Cues are stored in the order given; nothing here sorts them by time.
        for (const auto& [time, look] : cues) {
            Cue cue;
            cue.cueTime = time;
            cue.cueLook.elements = look;
            cue.cueLook.setFadeTime(0);
            list->cues.push_back(cue);
        }
        Archive::ObjectId listId = id;
        Archive::add(Cuelist::ARRAY_ID, listId, list, database);
        // One commit stores the timeline together with its cue list, so neither appears without
        // the other.
        context.commit();
        return id;
    }

    Archive::ObjectId controller = 0;
    Archive::ObjectId typeId = 0;
    Archive::ObjectId universeId = 0;
    std::vector<Archive::ObjectId> fixtures;
    // Runs parallel to fixtures: elements[i] is the first element of fixtures[i].
    std::vector<Archive::ObjectId> elements;
};

// Opens no edit context of its own; the caller provides one, as IntakeRig::commit does around its
// edit.
template <class T>
void removeStored(Archive::ObjectId id)
{
    Archive::remove(T::ARRAY_ID, Archive::get(T::ARRAY_ID, id));
}

// A loaded project whose commits reach the engine the way the application routes them:
// every change of a followed array is noted during the commit, and the hold is released
// after it.
struct IntakeRig
{
    // Builds the project but loads nothing yet, so a test can still add scenes and timelines
    // before it calls load().
    explicit IntakeRig(int fixtures = 1) : project(fixtures) {}

    // To be called once: a second call would register a second set of transponders, and the engine
    // would be told of each change twice.
    void load()
    {
        for (int32_t arrayId : {19, 30, 15, 3, 14, 5, 6, 2, 8, 31, 32, 33}) {
            // The callback captures this, so the rig has to stay at its address once loaded.
            transponders.push_back(std::make_unique<Archive::ArrayTransponder>(
                arrayId, [this](const Archive::ArrayChangeSignal& signal) { engine.noteArchiveChange(signal); },
                project.database));
        }
        engine.loadProject(QStringLiteral("/tmp/project"), false);
        engine.setSuspended(false);
    }
    // The transponders go first, so no change signal can reach the engine while it unloads.
    ~IntakeRig()
    {
        transponders.clear();
        engine.unloadProject();
    }

    // With release set to false the hold stays on after the commit, so a test can play frames
    // under it and call engine.releaseHold() itself.
    void commit(const std::function<void()>& edit, bool release = true)
    {
        Archive::EditContext context(project.database);
        edit();
        context.commit();
        if (release)
            engine.releaseHold();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            raw += 6;
            engine.frame(raw);
        }
    }
    // Reads the project's own universe and controller unless others are named. A missing driver
    // set, a missing universe or a channel past the end gives 0, which looks the same as a real
    // level of 0.
    uint8_t level(int channel, Archive::ObjectId universe = Archive::INVALID_OBJECT, int32_t controller = -1)
    {
        if (universe == Archive::INVALID_OBJECT)
            universe = project.universeId;
        OutputDrivers* set = engine.driverSet(controller < 0 ? static_cast<int32_t>(project.controller) : controller);
        const auto* channels = set ? set->channels(static_cast<int32_t>(universe)) : nullptr;
        return channels && channel < static_cast<int>(channels->size()) ? (*channels)[channel].level() : 0;
    }
    // Here fixture is an index into project.elements, not a user number: tilt(200, 1) is for the
    // second fixture and shows on channel 15 + 2 = 17.
    Lkel tilt(uint8_t value, size_t fixture = 0) const
    {
        return project.value(project.elements[fixture], load_test::kTilt, value);
    }

    // Declared before the engine and the transponders, so it is destroyed after both of them.
    SmallProject project;
    PlaybackEngine engine;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
    uint64_t raw = 0;
};

} // namespace load_test
