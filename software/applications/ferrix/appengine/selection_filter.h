#pragma once

#include <cstdint>
#include <functional>

#include "archive/archive_ids.h"
#include "korvel_widgets/selection/selection_manager.h"

// The question an editor mode asks before objects are selected. The selection manager
// owns the filter in force and asks it in every select operation; a refusal turns a
// selection into nothing (deselecting and clearing still happen).
class SelectionFilter
{
public:
    using IdSet = SelectionManager::Bits;

    virtual ~SelectionFilter() = default;
    // May this set of object indices of the array be selected.
    virtual bool acceptsSet(Archive::ArrayId array, const IdSet& ids) = 0;
    // May this one object be selected.
    virtual bool acceptsObject(Archive::ArrayId array, uint32_t index) = 0;
};

// While fixtures are painted: fixtures, fixture instances and universes.
class FixturePainterSelectionFilter : public SelectionFilter
{
public:
    bool acceptsSet(Archive::ArrayId array, const IdSet& ids) override;
    bool acceptsObject(Archive::ArrayId array, uint32_t index) override;

private:
    static bool acceptsArray(Archive::ArrayId array);
};

// While stations are painted: controllers, remote devices and stations.
class StationPainterSelectionFilter : public SelectionFilter
{
public:
    bool acceptsSet(Archive::ArrayId array, const IdSet& ids) override;
    bool acceptsObject(Archive::ArrayId array, uint32_t index) override;

private:
    static bool acceptsArray(Archive::ArrayId array);
};

// Objects of one array only.
class SingleArraySelectionFilter : public SelectionFilter
{
public:
    explicit SingleArraySelectionFilter(Archive::ArrayId array) : m_array(array) {}

    bool acceptsSet(Archive::ArrayId array, const IdSet& ids) override;
    bool acceptsObject(Archive::ArrayId array, uint32_t index) override;

private:
    Archive::ArrayId m_array;
};

// What the scene editor filter reads of the scene editor: the scene being edited and the
// fixtures and fixture elements that the edit may address (both filled when the edit
// starts). The scene editor provides it, or a stand-in the tests set.
class SceneEditScope
{
public:
    virtual ~SceneEditScope() = default;
    // Whether a scene is being edited.
    virtual bool hasEditedScene() const = 0;
    // The edited scene's type: 0 static, 1 dynamic, 2 timeline.
    virtual uint8_t editedSceneType() const = 0;
    virtual const SelectionManager::Bits& editableFixtures() const = 0;
    virtual const SelectionManager::Bits& editableFixtureElements() const = 0;
};

// While a scene is edited: only the fixtures and fixture elements the edited static or
// dynamic scene may address; nothing at all for a timeline scene or without a scene.
class SceneEditorSelectionFilter : public SelectionFilter
{
public:
    // Asked for the edit at every question, so that a stand-in set later is heard; null
    // (no scene edited) refuses everything.
    using ScopeSource = std::function<const SceneEditScope*()>;

    explicit SceneEditorSelectionFilter(ScopeSource scope) : m_scope(std::move(scope)) {}

    bool acceptsSet(Archive::ArrayId array, const IdSet& ids) override;
    bool acceptsObject(Archive::ArrayId array, uint32_t index) override;

private:
    // The set that bounds the array, or null when the array (or everything) is refused.
    const IdSet* editableSet(Archive::ArrayId array) const;

    ScopeSource m_scope;
};
