#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "stream/bitvector.h"

class IdChangeSet;
class QAction;
class SpaceFilterModel;
class StackableCommand;
class FixtureOrderEditor;
class FixturePainter;
class GeometryCache;
class SpaceModel;

// The selected fixtures (array 2) and fixture instances (array 4), as the fixture
// properties page and the canvas's fixture menu show them: the fixtures' type, name,
// number, RDM devices, space, dimming, DALI colour-temperature limits and effect order,
// and the instances' shape, position, size and angle. Both selections are read as they
// stand; they need not match. Every edit is one undo command over the selection; the
// model owns the 21 actions on selected fixtures (deleting, grouping, aligning, ...).
//
// Made once by the engine; it refreshes on the selection's changes and on the commits of
// the fixture and instance arrays. GUI thread only.
class FixturePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum PropertyId
    {
        Reserved0 = 0,
        PlacementSection = 1,
        AppearanceSection = 2,
        Reserved3 = 3,
        DaliSection = 4,
        TypeName = 5,
        Name = 6,
        Number = 7,
        RdmDeviceIds = 8,
        Space = 9,
        MaximumIntensity = 10,
        DimmerCurve = 11,
        MinimumColourTemperature = 12,
        MaximumColourTemperature = 13,
        Shape = 14,
        X = 15,
        Y = 16,
        Width = 17,
        Height = 18,
        Angle = 19,
        EffectOrder = 20,
        CanvasSize = 21,
    };
    static constexpr int PROPERTY_COUNT = 22;

    enum ActionId
    {
        DeleteAction = 0,
        CloneAction = 1,
        CombineAction = 2,
        CreateGroupAction = 3,
        RemoveFromGroupsAction = 4,
        AlignLeftAction = 5,
        AlignHorizontalCentreAction = 6,
        AlignRightAction = 7,
        AlignTopAction = 8,
        AlignVerticalCentreAction = 9,
        AlignBottomAction = 10,
        AlignWithThisHorizontallyAction = 11,
        AlignWithThisVerticallyAction = 12,
        DistributeHorizontallyAction = 13,
        DistributeVerticallyAction = 14,
        ReflectHorizontallyAction = 15,
        ReflectVerticallyAction = 16,
        RemoveFromCanvasAction = 17,
        EditEffectOrderAction = 18,
        UnpatchAction = 19,
        EditRdmDeviceIdsAction = 20,
    };
    static constexpr int ACTION_COUNT = 21;

    // The capacities of the fixture and fixture-instance arrays.
    static constexpr size_t FIXTURE_BITS = 2000;
    static constexpr size_t INSTANCE_BITS = 4000;
    // The fixture function whose presence lets a DALI fixture edit its colour-temperature
    // limits.
    static constexpr uint32_t COLOUR_TEMPERATURE_FUNCTION = 4;

    using RdmDeviceIdList = std::vector<qulonglong>;
    // Opens the editor of one fixture's RDM device ids (action 20), modally.
    using RdmDeviceIdEditor = std::function<void(int32_t fixtureId)>;

    // What the page reaches besides the editing context. New groups take their colour from
    // the palette index, which they advance; the spaces list may be null.
    struct Members
    {
        GeometryCache* geometryCache = nullptr;
        SpaceModel* spaces = nullptr;
        FixtureOrderEditor* fixtureOrderEditor = nullptr;
        FixturePainter* fixturePainter = nullptr;
        uint32_t* nextSpaceColour = nullptr;
    };

    FixturePropertyModel(const EditingContext& editing, const Members& members, QObject* parent = nullptr);
    ~FixturePropertyModel() override;

    QVariant value(int propertyId) const override;
    // One command over the selection, and what the undo manager's push returned; false
    // for read-only ids, for a number with not exactly one fixture selected and for an
    // empty name over fixtures whose names differ.
    bool setValue(int propertyId, const QVariant& value) override;
    // X and Y move the selected instances by the offset, the angle turns them by it.
    bool offsetValue(int propertyId, const QVariant& offset) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    // "Remove from all groups" on only while a selected fixture is in a group, saying why
    // otherwise. It reads every group, so it is asked when a menu offering it opens rather
    // than at each change of the selection.
    void updateRemoveFromGroupsAction();
    // Distribute on only while it would move a selected instance, saying why otherwise. It
    // reads every selected instance and sorts their positions, so it too is asked when a
    // menu offering it opens.
    void updateDistributeActions();
    QList<int> propertyIds() const override;
    void retranslate() override;
    void updateIcons();

    // From the engine's fan-out: selection batches, and commits of the fixture and
    // instance arrays and of the layout.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onFixturesChanged();
    void updateCanvasSize();
    void refresh();

    // The spaces the selected instances can be moved to, for the Space editor and the
    // canvas's fixture menu.
    SpaceFilterModel* spaceFilterModel() const { return m_spaceFilter; }

    // The selected fixtures whose DALI colour-temperature limits the page edits.
    const bitvector& daliColourTemperatureSet() const { return m_daliSet; }
    // Of the selected instances' positions (not their sizes), as of the last refresh;
    // invalid while no instance is selected.
    const QRectF& bounds() const { return m_bounds; }

    // The RDM device-id wizard is made by the commissioning helpers; until one is set,
    // action 20 opens nothing.
    void setRdmDeviceIdEditor(RdmDeviceIdEditor editor) { m_rdmEditor = std::move(editor); }

private:
    // The entries gathered over the selected fixtures.
    struct FixtureValues
    {
        CommonValue<QString> typeName;
        CommonValue<uint> typeClass;
        CommonValue<QString> name;
        CommonValue<uint> number;
        CommonValue<RdmDeviceIdList> rdmIds;
        CommonValue<uint> space;
        CommonValue<bool> inSpace;
        bool wholeFixtures = true;
        CommonValue<uint> maximumIntensity;
        CommonValue<DimmerCurveId> dimmerCurve;
        CommonValue<uint> minimumColourTemperature;
        CommonValue<uint> maximumColourTemperature;
        CommonValue<uint> effectOrder;
        bool allPlaced = true;
    };
    // The entries gathered over the selected instances.
    struct InstanceValues
    {
        CommonValue<ElementShape> shape;
        CommonValue<double> x;
        CommonValue<double> y;
        CommonValue<uint> width;
        CommonValue<uint> height;
        CommonValue<int> angle;
    };

    void createActions();
    void updateActions();
    void updateFixtureValues();
    void updateInstanceValues();
    void updateDaliColourTemperatureSet();
    void onFixtureOrderEditingEntered();
    void onFixtureOrderEditingExited();

    const bitvector& selectedFixtures() const;
    const bitvector& selectedInstances() const;
    // Every selected fixture lies in the same space.
    bool placedInOneSpace() const;
    bool push(StackableCommand* command) const;
    bool setInstancePosition(std::optional<double> x, std::optional<double> y) const;

    void deleteSelected();
    void cloneSelected();
    void combineSelected();
    void createGroup();
    void removeFromGroups();
    void align(int actionId);
    void alignWithThis(int actionId);
    void distribute(int axis);
    void reflect(int actionId);
    void removeFromCanvas();
    void unpatch();
    void editRdmDeviceIds();

    EditingContext m_editing;
    Members m;
    FixtureValues m_fixtures;
    InstanceValues m_instances;
    QRectF m_bounds;
    QSize m_canvasSize;
    bitvector m_daliSet = bitvector(FIXTURE_BITS);
    std::array<QAction*, ACTION_COUNT> m_actions{};
    SpaceFilterModel* m_spaceFilter = nullptr;
    QList<QMetaObject::Connection> m_orderEditorConnections;
    RdmDeviceIdEditor m_rdmEditor;
};
