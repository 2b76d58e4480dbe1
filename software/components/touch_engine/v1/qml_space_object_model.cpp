/*
 * Passes the engine's space rows through unchanged, gives their roles names for QML, and builds
 * one QmlSpace per row in the constructor. The wrappers are keyed by space id, so later lookups by
 * id need neither a row nor the source model.
 */
#include "v1/qml_space_object_model.h"

#include "models/space_object_model.h"
#include "os/failed_check.h"

namespace Touch::V1 {

QmlSpaceObjectModel::QmlSpaceObjectModel(QAbstractItemModel* source, QObject* parent)
    : QIdentityProxyModel(parent)
{
    auto* spaces = dynamic_cast<SpaceObjectModel*>(source);
    // The cast gives null for any other model type, and the lines below dereference the result.
    KORVEL_ASSERT(spaces);
    setSourceModel(spaces);
    for (int row = 0; row < spaces->rowCount(); ++row) {
        std::shared_ptr<Space> space = spaces->spaceAt(row);
        // The id and the remote pointers are read before the space is moved into the wrapper,
        // because the local pointer is empty afterwards.
        const SpaceId id = space->id();
        auto* master = space->remoteIntensityMaster();
        auto* intensity = space->remoteIntensityOverride();
        auto* colour = space->remoteColourOverride();
        auto* temperature = space->remoteColourTemperatureOverride();
        // The parent is null because the unique_ptr handed to the map is the owner; a QObject
        // parent would be a second one.
        m_wrappers.add(id,
                       std::make_unique<QmlSpace>(std::move(space), master, intensity, colour, temperature, nullptr));
    }
}

QmlSpaceObjectModel::~QmlSpaceObjectModel() = default;

int QmlSpaceObjectModel::count() const
{
    // An optional tells "not read yet" from a count of 0, which is a valid result to keep.
    if (!m_count)
        m_count = rowCount();
    return *m_count;
}

QVariant QmlSpaceObjectModel::getSpaceObject(uint spaceId) const
{
    return m_wrappers.get(spaceId);
}

QHash<int, QByteArray> QmlSpaceObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(SpaceObjectModel::IdRole, QByteArrayLiteral("spaceId"));
    names.insert(SpaceObjectModel::UserNumberRole, QByteArrayLiteral("userNumber"));
    names.insert(SpaceObjectModel::SortNumberRole, QByteArrayLiteral("sortNumber"));
    names.insert(SpaceObjectModel::NameRole, QByteArrayLiteral("name"));
    names.insert(SpaceObjectModel::ChildSpacesRole, QByteArrayLiteral("childSpaces"));
    names.insert(SpaceObjectModel::SceneIdsRole, QByteArrayLiteral("sceneIds"));
    names.insert(SpaceObjectModel::ColourRole, QByteArrayLiteral("colour"));
    names.insert(SpaceObjectModel::SceneRecallAvailableRole, QByteArrayLiteral("sceneRecallAvailable"));
    names.insert(SpaceObjectModel::IntensityMasterAvailableRole, QByteArrayLiteral("intensityMasterAvailable"));
    names.insert(SpaceObjectModel::IntensityOverrideAvailableRole, QByteArrayLiteral("intensityOverrideAvailable"));
    names.insert(SpaceObjectModel::ColourTemperatureOverrideAvailableRole,
                 QByteArrayLiteral("colourTemperatureOverrideAvailable"));
    names.insert(SpaceObjectModel::ColourOverrideAvailableRole, QByteArrayLiteral("colourOverrideAvailable"));
    return names;
}

} // namespace Touch::V1
