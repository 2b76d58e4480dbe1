#pragma once

#include <memory>
#include <utility>

class ArrayCreationToolPropertyModel;
class AstronomicalEventCalculator;
class ControllerPropertyModel;
class EnginePropertyModels;
class FixtureSamplerPropertyModel;
class GuiFeaturesManager;
class OpeningTimesModel;
class ProjectCanvasPropertyModel;
class ScheduleTagSetModel;
class SpaceMetaData;
class ZelvoAppTheme;
class ZelvoApplicationModels;
class ZelvoContextManager;
class ZelvoPreferences;
class ZelvoLengthStrategy;

// What the window's panes and pages bind to: the object lists and property models, the
// project's features, the context, the user's preferences and look, the length unit, the
// space metadata and the schedule's models.
//
// A view the application engine fills in once every member is built: it owns none of them
// and lives as long as the engine. Tests fill in only what the code under test reads.
class WorkspaceServices
{
public:
    struct Members
    {
        ZelvoApplicationModels* applicationModels = nullptr;
        EnginePropertyModels* propertyModels = nullptr;
        ProjectCanvasPropertyModel* canvasPropertyModel = nullptr;
        ControllerPropertyModel* controllerPropertyModel = nullptr;
        FixtureSamplerPropertyModel* fixtureSamplerPropertyModel = nullptr;
        ArrayCreationToolPropertyModel* arrayCreationToolPropertyModel = nullptr;
        GuiFeaturesManager* guiFeaturesManager = nullptr;
        ZelvoContextManager* contextManager = nullptr;
        ZelvoPreferences* preferences = nullptr;
        ZelvoAppTheme* theme = nullptr;
        SpaceMetaData* spaceMetaData = nullptr;
        ScheduleTagSetModel* scheduleTagSetModel = nullptr;
        OpeningTimesModel* openingTimesModel = nullptr;
        AstronomicalEventCalculator* astronomicalEventCalculator = nullptr;
        std::shared_ptr<ZelvoLengthStrategy> lengthStrategy = {};
    };

    explicit WorkspaceServices(Members members) : m(std::move(members)) {}

    ZelvoApplicationModels* applicationModels() const { return m.applicationModels; }
    EnginePropertyModels* propertyModels() const { return m.propertyModels; }
    ProjectCanvasPropertyModel* canvasPropertyModel() const { return m.canvasPropertyModel; }
    ControllerPropertyModel* controllerPropertyModel() const { return m.controllerPropertyModel; }
    FixtureSamplerPropertyModel* fixtureSamplerPropertyModel() const { return m.fixtureSamplerPropertyModel; }
    ArrayCreationToolPropertyModel* arrayCreationToolPropertyModel() const { return m.arrayCreationToolPropertyModel; }
    GuiFeaturesManager* guiFeaturesManager() const { return m.guiFeaturesManager; }
    ZelvoContextManager* contextManager() const { return m.contextManager; }
    ZelvoPreferences* preferences() const { return m.preferences; }
    ZelvoAppTheme* theme() const { return m.theme; }
    SpaceMetaData* spaceMetaData() const { return m.spaceMetaData; }
    ScheduleTagSetModel* scheduleTagSetModel() const { return m.scheduleTagSetModel; }
    OpeningTimesModel* openingTimesModel() const { return m.openingTimesModel; }
    AstronomicalEventCalculator* astronomicalEventCalculator() const { return m.astronomicalEventCalculator; }
    // Shared with the length editors, which may outlive a page that made them.
    const std::shared_ptr<ZelvoLengthStrategy>& lengthStrategy() const { return m.lengthStrategy; }

private:
    Members m;
};
