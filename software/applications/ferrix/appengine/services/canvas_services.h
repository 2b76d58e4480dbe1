#pragma once

class FixtureOrderEditor;
class FixturePainter;
class FixtureSamplerEditor;
class GeometryCache;
class ItemUnderMouse;
class PlanFeedback;
struct PlanFeedbackResources;
class PlanItemVisibilityMasks;
class ScenePainter;
class ScenePlanIcons;
class SpaceEditor;
class SpaceGroupCache;
class SpacePainter;
class StationPainter;
class ZelvoPlanScene;

// The plan: its scene, the painters and editors that work on it, the geometry and
// space-group caches, the item under the mouse, the live feedback it draws, the item masks
// and the scene icons.
//
// A view the application engine fills in once every member is built: it owns none of them
// and lives as long as the engine. Tests fill in only what the code under test reads.
class CanvasServices
{
public:
    struct Members
    {
        ZelvoPlanScene* planScene = nullptr;
        FixturePainter* fixturePainter = nullptr;
        ScenePainter* scenePainter = nullptr;
        StationPainter* stationPainter = nullptr;
        SpacePainter* spacePainter = nullptr;
        SpaceEditor* spaceEditor = nullptr;
        GeometryCache* geometryCache = nullptr;
        SpaceGroupCache* spaceGroupCache = nullptr;
        ItemUnderMouse* itemUnderMouse = nullptr;
        PlanFeedback* planFeedback = nullptr;
        PlanFeedbackResources* planFeedbackResources = nullptr;
        PlanItemVisibilityMasks* planItemVisibilityMasks = nullptr;
        ScenePlanIcons* scenePlanIcons = nullptr;
        FixtureOrderEditor* fixtureOrderEditor = nullptr;
        FixtureSamplerEditor* fixtureSamplerEditor = nullptr;
    };

    explicit CanvasServices(const Members& members) : m(members) {}

    ZelvoPlanScene* planScene() const { return m.planScene; }
    FixturePainter* fixturePainter() const { return m.fixturePainter; }
    ScenePainter* scenePainter() const { return m.scenePainter; }
    StationPainter* stationPainter() const { return m.stationPainter; }
    SpacePainter* spacePainter() const { return m.spacePainter; }
    SpaceEditor* spaceEditor() const { return m.spaceEditor; }
    GeometryCache* geometryCache() const { return m.geometryCache; }
    SpaceGroupCache* spaceGroupCache() const { return m.spaceGroupCache; }
    ItemUnderMouse* itemUnderMouse() const { return m.itemUnderMouse; }
    PlanFeedback* planFeedback() const { return m.planFeedback; }
    PlanFeedbackResources* planFeedbackResources() const { return m.planFeedbackResources; }
    PlanItemVisibilityMasks* planItemVisibilityMasks() const { return m.planItemVisibilityMasks; }
    ScenePlanIcons* scenePlanIcons() const { return m.scenePlanIcons; }
    FixtureOrderEditor* fixtureOrderEditor() const { return m.fixtureOrderEditor; }
    FixtureSamplerEditor* fixtureSamplerEditor() const { return m.fixtureSamplerEditor; }

private:
    Members m;
};
