#pragma once

#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtGui/QColor>

#include "models/object_property_lookup.h"
#include "models/ranked_object_index.h"
#include "models/touch_space.h"

namespace Touch {

class AbstractCommsInterface;

// The spaces of the loaded station, one row each in ascending user-number order, the
// route of the host's master and override reports to them, and the space lookups of the
// schedule views. Names no roles: the QML layer does.
class SpaceObjectModel : public QAbstractListModel, public SpacePropertyLookup
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = 257,
        UserNumberRole,
        SortNumberRole,
        NameRole,
        ChildSpacesRole,
        SceneIdsRole,
        ColourRole,
        SceneRecallAvailableRole,
        IntensityMasterAvailableRole,
        IntensityOverrideAvailableRole,
        ColourTemperatureOverrideAvailableRole,
        ColourOverrideAvailableRole,
    };

    explicit SpaceObjectModel(QObject* parent = nullptr);
    ~SpaceObjectModel() override;

    // The parent is looked up now: add a parent before its children. A parent id not
    // held makes a root space. Dropped, without a row, when the id or the user number is
    // already held.
    void addSpace(SpaceId id, const SpaceEntry& entry, SpaceId parentId, std::vector<PageEntry> options);
    void clear();
    // The intensity master, the intensity override, the colour and colour temperature
    // overrides of every space back to neutral.
    void resetOverrides();
    // Spaces added later send to it; those held keep the one they were given.
    void setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms);
    Space* findSpace(SpaceId id) const;
    // The space of a row, for the QML layer; row must be valid.
    std::shared_ptr<Space> spaceAt(int row) const { return m_spaces.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QString spaceName(SpaceId spaceId) const override;
    QColor spaceColour(SpaceId spaceId) const override;
    int largestSpaceId() const override;

private:
    void onSpaceIntensityMasterChanged(SpaceId spaceId, double value);
    void onSpaceIntensityOverrideChanged(SpaceId spaceId, double value);
    void onSpaceColourOverrideChanged(SpaceId spaceId, double intensity, QColor colour);
    void onSpaceColourTemperatureOverrideChanged(SpaceId spaceId, double intensity, double colourTemperature);
    void onSpaceOverridesInvalidated(SpaceId spaceId);

    RankedObjectIndex<Space, SpacePropertiesInterface> m_spaces;
    std::shared_ptr<AbstractCommsInterface> m_comms;
};

} // namespace Touch
