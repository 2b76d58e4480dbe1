#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QtCore/QList>
#include <QtCore/QSize>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "stations/touch_types.h"
#include "stream/bitvector.h"

class IdChangeSet;
class NodeKey;
class QAction;
class SpaceFilterModel;
class GeometryCache;
class NodeController;
class SpaceModel;

// The placement and simulation settings of the selected stations (array 50): their model
// class, space and position, and for touch stations mobile pairing and the simulated
// orientation, which may follow what the real device reports on the network. Edits are one
// undo command each; the model owns "Edit interface..." and "Preview interface".
//
// Made once by the engine; it follows the selection, commits of the station and remote
// device arrays and the node controller's reports. GUI thread only.
class StationPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum PropertyId
    {
        SelectionCount = 0,
        ModelClass = 1,
        Space = 2,
        X = 3,
        Y = 4,
        CanvasSize = 5,
        AllowsMobilePairing = 6,
        SimulationOrientation = 7,
        UsesDeviceOrientation = 8,
    };

    enum ActionId
    {
        EditInterfaceAction = 0,
        PreviewInterfaceAction = 1,
    };
    static constexpr int ACTION_COUNT = 2;

    // The touch-station configuration helper and the simulated device window come from
    // the commissioning and simulation parts of the application, which bind in what they
    // open them over; until they are set the actions open nothing.
    using InterfaceEditor = std::function<void(const bitvector& stations)>;
    using InterfacePreview = std::function<void(int32_t stationId)>;

    // What the page reaches besides the editing context. The controller table tells which
    // stations are online.
    struct Members
    {
        GeometryCache* geometryCache = nullptr;
        SpaceModel* spaces = nullptr;
        NodeController* nodeController = nullptr;
    };

    StationPropertyModel(const EditingContext& editing, const Members& members, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    // What the undo manager's push returned; false for read-only ids.
    bool setValue(int propertyId, const QVariant& value) override;
    // X and Y move the selected stations by the offset.
    bool offsetValue(int propertyId, const QVariant& offset) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;
    void updateIcons();

    // The spaces that can hold the selected stations.
    SpaceFilterModel* spaceModel() const { return m_spaces; }

    // From the engine's fan-out.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onStationsChanged();
    void onRemoteDevicesChanged();
    void updateCanvasSize();

    void setInterfaceEditor(InterfaceEditor editor) { m_editor = std::move(editor); }
    void setInterfacePreview(InterfacePreview preview) { m_preview = std::move(preview); }

private:
    void refreshAll();
    void updateValues();
    void updateDeviceState();
    void updateActions();
    const bitvector& selectedStations() const;

    void editInterface();
    void previewInterface();

    EditingContext m_editing;
    Members m;
    uint m_count = 0;
    CommonValue<uint> m_modelClass;
    CommonValue<uint> m_space;
    CommonValue<double> m_x;
    CommonValue<double> m_y;
    CommonValue<bool> m_allowsMobilePairing;
    CommonValue<Touch::Orientation> m_simulationOrientation;
    CommonValue<bool> m_usesDeviceOrientation;
    CommonValue<bool> m_deviceOnline;
    CommonValue<Touch::Orientation> m_deviceOrientation;
    QSize m_canvasSize;
    SpaceFilterModel* m_spaces;
    std::array<QAction*, ACTION_COUNT> m_actions{};
    InterfaceEditor m_editor;
    InterfacePreview m_preview;
};
