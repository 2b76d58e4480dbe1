#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QSize>

#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_state.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "plan_tools/fixture_array.h"
#include "ru_dev/operations/fixture_operations.h"

class ArrayCreationToolUndoFramework;
class SpaceFilterModel;
class FixtureLibrary;
class FixturePainter;
class SpaceModel;
class ZelvoStateMachine;

// The parameters of the fixture array that the array creation tool is laying out: its
// space and position, the fixture type it repeats, its shape, size, spacing, radius,
// angles, start corner and numbering direction. They belong to the tool, not to the
// project: changing them makes no project data until the tool commits the array. From
// them the model computes the array's placements, keeps the tool's error status and the
// texts of the array painter mode, and the spaces that could hold the array.
//
// While the tool's private undo stack is active and the tool's first drawing is done,
// changes made through setValue, offsetValue or a change batch become undo steps of the
// tool; otherwise they apply at once. The engine owns one model. GUI thread only.
class ArrayCreationToolPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    // What the tool's parameters follow; each may be null. The spaces list is made after the
    // model, so it is asked for when the space choices are first shown.
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        FixturePainter* fixturePainter = nullptr;
        FixtureLibrary* fixtureLibrary = nullptr;
        GeometryCache* geometryCache = nullptr;
        std::function<SpaceModel*()> spaces;
    };

    explicit ArrayCreationToolPropertyModel(Members members, QObject* parent = nullptr);
    ~ArrayCreationToolPropertyModel() override;

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    bool offsetValue(int propertyId, const QVariant& offset) override;
    Flags flags(int propertyId) const override;
    QList<int> propertyIds() const override;

    // Validates the value, then applies it; false for a value that fails.
    bool requestChange(int propertyId, const QVariant& value);
    // Stores the value without an undo step and announces what changed; false when it
    // changes nothing (or the id has no parameter).
    bool applyValue(int propertyId, const QVariant& value);
    // Every entry in ascending id order with the model's own signals blocked, then one
    // multipleValuesChanged with everything that changed; true when anything did.
    bool applyChanges(const PropertyChangeMap& changes);
    bool applyValues(const PropertyChangeMap& changes) { return applyChanges(changes); }
    // A batch of changes: one undo step of the tool while its stack takes steps, else
    // applied at once; nothing when a value is invalid.
    bool commitChanges(const PropertyChangeMap& changes);
    QString propertyName(int propertyId) const;

    void setUndoFramework(ArrayCreationToolUndoFramework* framework) { m_undoFramework = framework; }
    ArrayCreationToolUndoFramework* undoFramework() const { return m_undoFramework; }
    // Whether changes become undo steps of the tool now.
    bool takesUndoSteps() const;

    // Follows the canvas size of the project's layout.
    void updateCanvasSize();
    // Every parameter back to its default (not the canvas size).
    void reset();

    const FixtureArray::Parameters& parameters() const { return m_parameters; }
    const std::vector<FixtureArray::Placement>& placements() const { return m_placements; }
    // Where the placement's fixture lands: in the innermost space under it on the plan, as
    // a fixture placed alone does, at its position there (space -1: the array's own space,
    // also where no plan is shown).
    PellixOperations::AngledPosition landing(const FixtureArray::Placement& placement) const;
    FixtureArray::ErrorStatus* errorStatus() const { return m_errorStatus.get(); }
    const ZelvoStateText& stateText() const { return m_stateText; }
    // The spaces that hold the whole array, and always its current space.
    const GeometryCache::SpaceBits& spaceChoices() const { return m_spaceChoices; }
    // The engine's spaces that could hold the array (the same choice), as a list for the
    // space editors (item role Qt::UserRole + 1 holds the space id). The engine's space
    // list exists only after this model, so it is taken as the source on first use.
    SpaceFilterModel* spaceFilterModel();
    bool arrayPainterEntered() const { return m_arrayPainterEntered; }

    // The layout of the parameters, shared with the tests.
    static std::vector<FixtureArray::Placement> computePlacements(const FixtureArray::Parameters& parameters);

    void notifyValueChanged(int propertyId) override;

signals:
    void multipleValuesChanged(PropertyChangeMap values);

private:
    bool change(int propertyId, const QVariant& value);
    void recompute();
    void refreshSpaceChoices();
    void checkContainment();
    void checkCount();
    void updateStatusTexts();
    void readFixtureType();
    QSize footprint() const;
    QTransform spaceTransform(int32_t spaceId) const;
    int32_t layoutSpace() const;
    void connectStates();

    ZelvoStateText m_stateText;
    QSize m_canvasSize;
    FixtureArray::Parameters m_parameters;
    std::vector<FixtureArray::Placement> m_placements;
    bool m_arrayPainterEntered = false;
    std::unique_ptr<FixtureArray::ErrorStatus> m_errorStatus;
    GeometryCache::SpaceBits m_spaceChoices;
    SpaceFilterModel* m_spaceFilter = nullptr;
    ArrayCreationToolUndoFramework* m_undoFramework = nullptr;
    Members m;
    // Set while applyChanges runs: what was announced meanwhile goes into its one signal.
    std::vector<int>* m_batchAnnounced = nullptr;
};

// A set of pending values for one step: a value is taken for an id only when it differs
// from the current one and the id holds none yet. Destruction (or flush) commits what was
// staged as one change (ArrayCreationToolPropertyModel::commitChanges).
class PropertyChangeBatch
{
public:
    explicit PropertyChangeBatch(ArrayCreationToolPropertyModel& model) : m_model(model) {}
    ~PropertyChangeBatch() { flush(); }

    PropertyChangeBatch(const PropertyChangeBatch&) = delete;
    PropertyChangeBatch& operator=(const PropertyChangeBatch&) = delete;

    void stageValue(int propertyId, const QVariant& value);
    // The staged value of the id, else the model's.
    QVariant currentValue(int propertyId) const;
    const PropertyChangeMap& values() const { return m_values; }
    // Commits and empties the batch; true when it held values that were taken.
    bool flush();

private:
    ArrayCreationToolPropertyModel& m_model;
    PropertyChangeMap m_values;
};
