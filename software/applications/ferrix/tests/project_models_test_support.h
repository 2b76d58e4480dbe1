#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QObject>

#include <gtest/gtest.h>

#include "appengine/plan/space_group_cache.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/array_change.h"
#include "archive/array_transponder.h"
#include "archive/change_signal.h"
#include "archive/object_transponder.h"
#include "groups/group.h"
#include "groups/space.h"
#include "helper_context_test_support.h"
#include "interactions/interaction_binding.h"
#include "models/group_membership_model.h"
#include "models/opening_times_model.h"
#include "models/schedule_tag_set_model.h"
#include "models/zelvo_application_models.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "util/archive_model.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"
#include "view_states/project_view_states.h"

namespace helper_context_test {

// The models of the open project that an application engine keeps for the window's pages,
// without an engine: the application's object lists, the space facts and space groups they
// read, and the schedule's models. Made over an editing context fixture once the project is
// filled, they are filled as project activation fills them, hear the commits of the arrays
// (and the schedule's view state) a test names as the engine's change handlers tell them,
// and are emptied as deactivation empties them when the fixture goes.
class ProjectModelsFixture
{
public:
    using RoutedObject = std::pair<Archive::ArrayId, Archive::ObjectId>;

    ProjectModelsFixture(EditingContextFixture& context, const std::vector<Archive::ArrayId>& arrays,
                         const std::vector<RoutedObject>& objects = {})
        : scheduleTagSetModel(&astronomicalEventCalculator)
        , applicationModels(ZelvoApplicationModels::Members{
              .undoManager = &context.undoManager,
              .selectionManager = &context.selectionManager,
              .spaceMetaData = &spaceMetaData,
              .spaceGroupCache = &spaceGroupCache,
              .flavour = &flavour(),
          })
    {
        // The membership list follows the selection, which the engine hands it on each change.
        QObject::connect(&context.selectionManager, &ZelvoSelectionManager::selectionChanged, &m_receiver,
                         [this](const IdChangeSet& deselected, const IdChangeSet& selected) {
                             applicationModels.onSelectionChanged(deselected, selected);
                         });
        // The colour swatches, which the engine paints as it is made.
        applicationModels.updateIcons();

        // In the order of the engine's activation steps.
        spaceMetaData.rebuild();
        applicationModels.populate();
        spaceGroupCache.rebuild();
        astronomicalEventCalculator.setLocationFromProject();
        scheduleTagSetModel.loadViewState();
        openingTimesModel.load();

        for (const Archive::ArrayId array : arrays)
            route(array);
        for (const auto& [array, object] : objects)
            route(array, object);
    }

    // No commit reaches the models once deactivation has begun.
    ~ProjectModelsFixture()
    {
        m_arrays.clear();
        m_objects.clear();
        openingTimesModel.clear();
        scheduleTagSetModel.clear();
        astronomicalEventCalculator.reset();
        applicationModels.rebuild();
    }

    ProjectModelsFixture(const ProjectModelsFixture&) = delete;
    ProjectModelsFixture& operator=(const ProjectModelsFixture&) = delete;

    // The workspace bundle of the models here, as an engine's names them, for the pages and
    // widgets that read them.
    WorkspaceServices workspaceServices()
    {
        return WorkspaceServices(WorkspaceServices::Members{
            .applicationModels = &applicationModels,
            .spaceMetaData = &spaceMetaData,
            .scheduleTagSetModel = &scheduleTagSetModel,
            .openingTimesModel = &openingTimesModel,
            .astronomicalEventCalculator = &astronomicalEventCalculator,
        });
    }

    SpaceMetaData spaceMetaData;
    SpaceGroupCache spaceGroupCache;
    AstronomicalEventCalculator astronomicalEventCalculator;
    ScheduleTagSetModel scheduleTagSetModel;
    OpeningTimesModel openingTimesModel;
    ZelvoApplicationModels applicationModels;

private:
    // Each array to the models its engine handler hands it to, in the handler's order.
    void route(Archive::ArrayId array)
    {
        std::function<void(const Archive::ArrayChangeSignal&)> handler;
        switch (array) {
        case Space::ARRAY_ID:
            handler = [this](const Archive::ArrayChangeSignal& signal) {
                spaceMetaData.onSpacesChanged(Archive::ArrayChange<Space>(signal));
                applicationModels.onArrayChanged(signal);
            };
            break;
        case Group::ARRAY_ID:
            handler = [this](const Archive::ArrayChangeSignal& signal) {
                applicationModels.groupMembership()->onGroupsChanged(Archive::ArrayChange<Group>(signal));
                spaceGroupCache.onGroupsChanged(Archive::ArrayChange<Group>(signal));
                applicationModels.onArrayChanged(signal);
            };
            break;
        case TagSet::ARRAY_ID:
            handler = [this](const Archive::ArrayChangeSignal& signal) {
                applicationModels.onArrayChanged(signal);
                openingTimesModel.onTagSetArrayChanged(Archive::ArrayChange<TagSet>(signal));
            };
            break;
        case Zelvo::SchedulingEvent::ARRAY_ID:
            handler = [this](const Archive::ArrayChangeSignal& signal) {
                scheduleTagSetModel.processEventChanges(Scheduling::EventChanges::fromChangeSet(signal.changeSet()));
            };
            break;
        case Tag::ARRAY_ID:
        case Scene::ARRAY_ID:
        case InteractionBinding::ARRAY_ID:
            handler = [this](const Archive::ArrayChangeSignal& signal) { applicationModels.onArrayChanged(signal); };
            break;
        default:
            ADD_FAILURE() << "no model here follows array " << array;
            return;
        }
        m_arrays.push_back(std::make_unique<Archive::ArrayTransponder>(array, std::move(handler)));
    }

    void route(Archive::ArrayId array, Archive::ObjectId object)
    {
        if (array != ScheduleViewState::ARRAY_ID || object != ScheduleViewState::OBJECT_ID) {
            ADD_FAILURE() << "no model here follows object " << array << "/" << object;
            return;
        }
        m_objects.push_back(std::make_unique<Archive::ObjectTransponder>(
            array, object,
            [this](const Archive::ObjectChangeSignal& signal) { scheduleTagSetModel.onViewStateChanged(signal); }));
    }

    QObject m_receiver;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_arrays;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> m_objects;
};

} // namespace helper_context_test
