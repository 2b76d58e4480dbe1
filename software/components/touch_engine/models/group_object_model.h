#pragma once

#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtGui/QColor>

#include "models/ranked_object_index.h"
#include "models/touch_group.h"

namespace Touch {

class AbstractCommsInterface;

// The groups of the loaded station, one row each in ascending user-number order, and the
// route of the host's override reports to them. Names no roles: the QML layer does.
class GroupObjectModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = 257,
        UserNumberRole,
        NameRole,
        ColourRole,
        IntensityOverrideAvailableRole,
        ColourTemperatureOverrideAvailableRole,
        ColourOverrideAvailableRole,
    };

    explicit GroupObjectModel(QObject* parent = nullptr);
    ~GroupObjectModel() override;

    // Dropped, without a row, when the id or the user number is already held.
    void addGroup(GroupId id, const GroupProperties& properties, SpaceId parentSpace, std::vector<PageEntry> options);
    void clear();
    void resetOverrides();
    // Groups added later send to it; those held keep the one they were given.
    void setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms);
    Group* findGroup(GroupId id) const;
    // The group of a row, for the QML layer; row must be valid.
    std::shared_ptr<Group> groupAt(int row) const { return m_groups.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void onGroupIntensityOverrideChanged(GroupId groupId, double value);
    void onGroupColourOverrideChanged(GroupId groupId, double intensity, QColor colour);
    void onGroupColourTemperatureOverrideChanged(GroupId groupId, double intensity, double colourTemperature);
    void onSpaceOverridesInvalidated(SpaceId spaceId);

    RankedObjectIndex<Group, GroupPropertiesInterface> m_groups;
    std::shared_ptr<AbstractCommsInterface> m_comms;
};

} // namespace Touch
