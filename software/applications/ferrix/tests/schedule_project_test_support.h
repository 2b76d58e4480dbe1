#pragma once

// A small project for the calendar's widgets, followed by the project's models: tag sets
// 0 custom "Moods" {Calm 0, Lively 1} and 1 day or night {Night 2, Day 3}, space 1
// "Lobby" with scene 0, and events that tests add with addEvent. Events, tag sets and
// spaces are shown in the schedule model only once the test ticks them.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QTime>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/services/workspace_services.h"
#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "helper_context_test_support.h"
#include "helper_look_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "models/schedule_tag_set_model.h"
#include "project/project_defaults.h"
#include "project_models_test_support.h"
#include "scratch_project_database.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace schedule_test {

// Monday.
inline const QDate DAY(2024, 6, 3);

inline const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

inline bitvector bits(std::initializer_list<size_t> ids, size_t size = 64)
{
    bitvector set(size);
    for (size_t id : ids)
        set.set(id);
    return set;
}

// The project, edited through an editing context of its own, whose application models,
// space facts and schedule model follow its commits as an engine's would, in the
// application's look. Each test hands its pages the workspace services they read. Message
// boxes are answered at once.
class ScheduleProjectModelsFixture : public ::testing::Test
{
protected:
    // The project, in the current database, in one commit with its defaults.
    static void fill(Archive::DatabaseId databaseId)
    {
        Archive::EditContext context;
        ProjectDefaults::ensureDefaults(databaseId);
        UsageTracker::getOrCreateAll();
        auto* moods = new CustomTagSet();
        moods->userObjectId = UserObjectId(1, QStringLiteral("Moods"));
        addSet(0, moods, {{0, "Calm"}, {1, "Lively"}}, false);
        auto* sun = new DayNightTagSet();
        sun->userObjectId = UserObjectId(2, QStringLiteral("Sun"));
        addSet(1, sun, {{2, "Night"}, {3, "Day"}}, true);
        auto* space = new Space();
        space->userId = UserObjectId(1, QStringLiteral("Lobby"));
        addNewObject<Space>(1, space);
        auto* scene = new Scene();
        scene->userId = UserObjectId(1, QStringLiteral("Welcome"));
        scene->location.spaceId = 1;
        addNewObject<Scene>(0, scene);
        context.commit();
    }

    // The arrays and the view state whose commits the schedule's pages follow.
    static std::vector<Archive::ArrayId> routedArrays() { return {52, 46, 47, 45, 48}; }
    static std::vector<std::pair<Archive::ArrayId, Archive::ObjectId>> routedObjects() { return {{35, 12}}; }

    struct TagEntry
    {
        Archive::ObjectId id;
        const char* name;
    };

    static void addSet(Archive::ObjectId id, TagSet* set, std::initializer_list<TagEntry> tags, bool timed)
    {
        for (const TagEntry& entry : tags)
            set->tags.push_back(entry.id);
        addNewObject<TagSet>(id, set);
        UsageTracker::addTagSet(*set);
        for (const TagEntry& entry : tags) {
            Tag* tag = timed ? new AstroOrActualTimeTag() : new Tag();
            tag->userObjectId = UserObjectId(int32_t(entry.id) + 1, QString::fromLatin1(entry.name));
            addNewObject<Tag>(entry.id, tag);
            UsageTracker::setTagValue(*tag, int32_t(id));
        }
    }

    // A new event in a committed context of its own; its id.
    static Archive::ObjectId addEvent(uint32_t array, uint32_t target, const QDate& date, QTime start, int64_t seconds,
                                      bool daily = false)
    {
        Archive::EditContext context;
        auto event = Archive::create<Zelvo::SchedulingEvent>();
        event->baseExtent.setStartDate(date);
        event->baseExtent.setStartTime(start);
        event->baseExtent.setDuration(seconds);
        event->targetArrayId = array;
        event->targetObjectId = target;
        if (daily)
            event->rule.setType(Scheduling::RecurrenceType::Daily);
        const Archive::ObjectId id = event->objectId();
        context.commit();
        return id;
    }

    template <class F>
    static void inContext(F&& f)
    {
        command_test::commitEdit(std::forward<F>(f));
    }

    void SetUp() override
    {
        QDir::setSearchPaths(QStringLiteral("ovnr"), {QStringLiteral(":/light"), QStringLiteral(":/")});
        fill(database.id());
        // The usage index made from the project's objects, as a project opens.
        inContext([] { UsageTracker::activateProject(); });
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        context = std::make_unique<helper_context_test::EditingContextFixture>();
        models = std::make_unique<helper_context_test::ProjectModelsFixture>(*context, routedArrays(),
                                                                             routedObjects());
    }

    void TearDown() override
    {
        services.reset();
        models.reset();
        context.reset();
        Korvel::setMessageBoxRunner({});
        QDir::setSearchPaths(QStringLiteral("ovnr"), iconPaths);
    }

    ScheduleTagSetModel& model() const { return models->scheduleTagSetModel; }
    QUndoStack* undoStack() const { return context->undoManager.activeStack(); }
    HelperContext<WorkspaceServices> helperContext() const { return context->helperContext(*services); }

    const QStringList iconPaths = QDir::searchPaths(QStringLiteral("ovnr"));
    ScratchProjectDatabase database;
    helper_context_test::ApplicationLook look;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    std::unique_ptr<helper_context_test::ProjectModelsFixture> models;
    // The models' workspace bundle, made by each test whose pages read it.
    std::unique_ptr<WorkspaceServices> services;
};

} // namespace schedule_test
