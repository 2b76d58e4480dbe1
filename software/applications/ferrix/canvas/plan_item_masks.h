#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <set>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QObject>

#include "archive/archive_ids.h"

class SceneEditor;
class ZelvoStateMachine;
class QAbstractState;

// Decides, per object id, whether the plan item of an object is shown.
class PlanItemMask : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isItemVisible(Archive::ObjectId objectId) const = 0;

signals:
    void maskChanged();
};

class AllPlanItemsVisibleMask : public PlanItemMask
{
    Q_OBJECT

public:
    using PlanItemMask::PlanItemMask;
    bool isItemVisible(Archive::ObjectId) const override { return true; }
};

class NoPlanItemsVisibleMask : public PlanItemMask
{
    Q_OBJECT

public:
    using PlanItemMask::PlanItemMask;
    bool isItemVisible(Archive::ObjectId) const override { return false; }
};

// Shows the fixture instances whose fixture is in its set (by fixture id).
class FixtureInScopeItemMask : public PlanItemMask
{
    Q_OBJECT

public:
    static constexpr size_t FIXTURE_BITS = 2000;

    using PlanItemMask::PlanItemMask;

    // An instance id; false when the instance does not exist.
    bool isItemVisible(Archive::ObjectId instanceId) const override;
    // -1 empties the set; otherwise the fixtures of the space and its sub-spaces down to
    // the depth. Announces the change in both cases.
    void setFixturesOfSpace(int32_t spaceId, int depth);
    const std::bitset<FIXTURE_BITS>& fixtures() const { return m_fixtures; }

private:
    std::bitset<FIXTURE_BITS> m_fixtures;
};

// The fixtures of the space of the scene open in the scene editor, two levels deep.
class SceneEditorFixtureItemMask : public FixtureInScopeItemMask
{
    Q_OBJECT

public:
    explicit SceneEditorFixtureItemMask(SceneEditor* editor, QObject* parent = nullptr);

    void onCurrentSceneChanged(Archive::ObjectId sceneId);
};

// The stacks of masks per kind of plan item, and the list model behind the user's check
// boxes. The bottom entry of each row is the user's choice, stored with the project;
// editing modes push masks over it while they run. The canvas asks for the top mask.
//
// GUI thread only.
class PlanItemVisibilityMasks : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int ROW_COUNT = 5;

    // Without a state machine (tests of the masks alone) no mode is wired; without a scene
    // editor the scene editor's mask follows no editor.
    PlanItemVisibilityMasks(ZelvoStateMachine* machine, SceneEditor* sceneEditor);
    ~PlanItemVisibilityMasks() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // In the open edit context.
    static void commitArrayVisibility(Archive::ArrayId arrayId, bool shown);
    // Null when no row has the array.
    PlanItemMask* maskFor(Archive::ArrayId arrayId) const;
    bool anyKindHidden() const;

    void loadState();
    void resetState();
    void onStateChanged();
    void pushMask(Archive::ArrayId arrayId, PlanItemMask* mask);
    void popMask(Archive::ArrayId arrayId);

    AllPlanItemsVisibleMask* allVisibleMask() { return &m_allVisible; }
    NoPlanItemsVisibleMask* noneVisibleMask() { return &m_noneVisible; }
    SceneEditorFixtureItemMask* sceneEditorMask() { return &m_sceneEditorMask; }
    // The array of a row; -1 for a row out of range.
    Archive::ArrayId arrayOfRow(int row) const;

signals:
    void itemMaskChanged(Archive::ArrayId arrayId);

private:
    struct Row
    {
        Archive::ArrayId arrayId;
        std::vector<PlanItemMask*> stack;
    };

    int rowOf(Archive::ArrayId arrayId) const;
    bool isKindEmpty(const Row& row) const;
    void applyHiddenSet(const std::set<uint32_t>& hidden);
    void emitAllCheckStates();
    void wireMode(QAbstractState* state, const std::vector<Archive::ArrayId>& rows);

    std::vector<Row> m_rows;
    AllPlanItemsVisibleMask m_allVisible;
    NoPlanItemsVisibleMask m_noneVisible;
    SceneEditorFixtureItemMask m_sceneEditorMask;
};
