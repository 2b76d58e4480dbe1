#pragma once

#include <QtCore/QList>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "stream/bitvector.h"

class IdChangeSet;

// One name over the selected remote devices (array 20) and stations (array 50) together:
// their common display name, or the generated one when none of them carries a name of its
// own, renamed in one undo command. A station link whose station is set shows the
// station's name, so it takes no part here.
//
// Made once by the engine; it refreshes on the selection's changes and on commits of the
// two arrays. GUI thread only.
class DeviceNamePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum PropertyId
    {
        Name = 0,
    };

    explicit DeviceNamePropertyModel(const EditingContext& editing, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    // What the undo manager's push returned; false for an empty name over names that
    // differ.
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QList<int> propertyIds() const override { return {Name}; }

    // From the engine's fan-out.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onRemoteDevicesChanged();
    void onStationsChanged();
    void refresh();

private:
    const bitvector& selectedDevices() const;
    const bitvector& selectedStations() const;

    EditingContext m_editing;
    CommonValue<QString> m_name;
    CommonValue<bool> m_defaultName;
};
