/*
 * Runs space tests against a playback engine loaded with a small project, and records the events
 * the engine posts. A test first adds spaces, scenes, groups and fixtures to the rig, then calls
 * load, and from there changes objects through commit and moves time on with frames. The
 * transponders made in load pass archive changes to the engine, so later edits reach it without a
 * reload. Posted events are recorded when the queue is flushed, so a test flushes it before
 * looking at the recorded lists.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "archive/array_transponder.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_instance.h"
#include "playback/engine_events.h"
#include "playback/output_drivers.h"
#include "playback/playback_base.h"
#include "playback/space_engine.h"
#include "playback/tag_engine.h"
#include "project_load_test_support.h"
#include "scenes/scene.h"

namespace space_test {

// Collects the engine's events posted to the application object.
class EventCatcher : public QObject
{
public:
    // Events posted before the catcher was made are delivered past it.
    EventCatcher()
    {
        QCoreApplication::sendPostedEvents();
        // A filter on the application object sees the events of other objects in the main thread
        // too, so eventFilter has to pick by event type. The application object must exist from
        // here until the destructor has run.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventCatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    void deliver() { QCoreApplication::sendPostedEvents(); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == PlaybackAPI::SpaceStatesChangeEvent::eventType()) {
            auto* e = static_cast<PlaybackAPI::SpaceStatesChangeEvent*>(event);
            // The contents are copied because Qt deletes a posted event once it has been
            // delivered.
            states.push_back({e->changedSpaces, e->entries});
        } else if (event->type() == PlaybackAPI::SpaceOverrideChangeEvent::eventType()) {
            overrides.push_back(static_cast<PlaybackAPI::SpaceOverrideChangeEvent*>(event)->overrides);
        } else if (event->type() == PlaybackAPI::GroupFaderChangeEvent::eventType()) {
            auto* e = static_cast<PlaybackAPI::GroupFaderChangeEvent*>(event);
            faders.push_back({e->changed, e->kind, e->levels});
        } else if (event->type() == PlaybackAPI::ActiveTagsChangeEvent::eventType()) {
            auto* e = static_cast<PlaybackAPI::ActiveTagsChangeEvent*>(event);
            tags.push_back({e->activeTags, e->newlyActive});
        }
        // False lets the event go on to its receiver, so recording does not change what the
        // application does.
        return false;
    }

    struct States
    {
        std::set<uint32_t> spaces;
        std::vector<PlaybackAPI::SceneStateEntry> entries;
    };
    struct Faders
    {
        bitvector changed;
        uint8_t kind;
        std::array<uint16_t, 30> levels;
    };
    struct Tags
    {
        bitvector active;
        bitvector newly;
    };
    std::vector<States> states;
    std::vector<std::map<OverrideTarget, OverrideValues>> overrides;
    std::vector<Faders> faders;
    std::vector<Tags> tags;
};

// A project of several one-element fixtures (pan 16 bits, tilt 8 bits), with spaces,
// scenes and groups added by the test, loaded into an engine that follows its commits.
struct SpaceRig
{
    explicit SpaceRig(int fixtures = 4) : project(fixtures) {}
    ~SpaceRig()
    {
        // The transponders call into the engine, so they go first and no archive change can reach
        // it while the project is unloaded.
        transponders.clear();
        engine.unloadProject();
    }

    // A negative parent is stored as INVALID_OBJECT, which makes a space without a parent; id 0 is
    // a valid parent.
    Archive::ObjectId addSpace(int32_t parent = -1, SpaceType type = SpaceType::Dependent)
    {
        auto* space = new Space;
        space->location.spaceId = parent < 0 ? Archive::INVALID_OBJECT : static_cast<Archive::ObjectId>(parent);
        space->spaceType = uint8_t(type);
        return project.addObject(space);
    }
    Archive::ObjectId addScene(Archive::ObjectId space, uint8_t type, int32_t content,
                               std::vector<Archive::ObjectId> tags = {})
    {
        auto* scene = new Scene;
        scene->location.spaceId = space;
        scene->type = type;
        scene->contentId = content;
        for (Archive::ObjectId tag : tags)
            scene->setTagged(tag, true);
        return project.addObject(scene);
    }
    // Places fixture i (its first instance) in the space.
    Archive::ObjectId place(size_t fixture, Archive::ObjectId space)
    {
        auto* instance = new FixtureInstance;
        instance->fixtureId = project.fixtures.at(fixture);
        instance->location.spaceId = space;
        return project.addObject(instance);
    }
    // Takes positions in project.fixtures, not object ids; a position out of range throws. Without
    // a space the group stays a plain one.
    Archive::ObjectId addGroup(std::vector<size_t> fixtures, int32_t space = -1)
    {
        auto* group = new Group;
        for (size_t fixture : fixtures)
            group->keys.push_back(FixOrGroupKey::fixture(static_cast<uint16_t>(project.fixtures.at(fixture))));
        if (space >= 0)
            group->makeSpaceGroup(space);
        return project.addObject(group);
    }
    Archive::ObjectId staticScene(uint8_t tilt, size_t fixture = 0)
    {
        // The counter is raised before use, so the first scene gets user number 1 and no two
        // scenes made here share a number.
        return project.addStaticScene(static_cast<int32_t>(++userNumbers), {tiltOf(tilt, fixture)});
    }
    Lkel tiltOf(uint8_t value, size_t fixture) const
    {
        return project.value(project.elements[fixture], load_test::kTilt, value);
    }

    void load()
    {
        // Changes are forwarded for these arrays only; an edit in an array not listed here does
        // not reach noteArchiveChange. Calling load again would add a second transponder for each
        // array.
        for (int32_t arrayId : {19, 30, 15, 3, 14, 5, 6, 2, 4, 45, 46, 47, 48, 53}) {
            transponders.push_back(std::make_unique<Archive::ArrayTransponder>(
                arrayId, [this](const Archive::ArrayChangeSignal& signal) { engine.noteArchiveChange(signal); },
                project.database));
        }
        engine.loadProject(QStringLiteral("/tmp/project"), false);
        engine.setSuspended(false);
    }
    void commit(const std::function<void()>& edit)
    {
        // The edit runs inside the open context and must not commit by itself. The hold is
        // released after the commit, when the change is already in the database.
        Archive::EditContext context(project.database);
        edit();
        context.commit();
        engine.releaseHold();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Time carries on between calls: on a new rig frames(2) passes 6 and 12, and a
            // following frames(1) passes 18.
            raw += 6;
            engine.frame(raw);
        }
    }
    // The tilt channel of fixture i.
    uint8_t tilt(size_t fixture)
    {
        OutputDrivers* set = engine.driverSet(static_cast<int32_t>(project.controller));
        const auto* channels = set ? set->channels(static_cast<int32_t>(project.universeId)) : nullptr;
        // Pan takes the first two channels of an element and tilt the third, so fixture 0 has its
        // tilt at index 12. A missing driver set, universe or channel also gives 0, which a test
        // cannot tell from a level of 0.
        const size_t channel = 10 + load_test::kElementChannels * fixture + 2;
        return channels && channel < channels->size() ? (*channels)[channel].level() : 0;
    }
    SpaceEngine& spaces() { return engine.spaceEngine(); }
    PlaybackAPI::SpaceState state(Archive::ObjectId space) { return spaces().spaceState(static_cast<int32_t>(space)); }
    bool inElements(Archive::ObjectId space, size_t fixture)
    {
        const SpaceRuntime* runtime = spaces().runtime(static_cast<int32_t>(space));
        return runtime && runtime->elements->test(project.elements.at(fixture));
    }

    // Members are destroyed in reverse order, so the engine goes before the project whose database
    // it reads.
    load_test::SmallProject project;
    PlaybackEngine engine;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
    uint64_t raw = 0;
    int userNumbers = 0;
};

} // namespace space_test
