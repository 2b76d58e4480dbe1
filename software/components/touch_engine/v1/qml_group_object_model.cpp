#include "v1/qml_group_object_model.h"

#include <QtCore/QSet>

#include "models/group_object_model.h"
#include "os/failed_check.h"

namespace Touch::V1 {

QmlGroupObjectModel::QmlGroupObjectModel(QAbstractItemModel* source, QObject* parent)
    : QIdentityProxyModel(parent)
{
    auto* groups = dynamic_cast<GroupObjectModel*>(source);
    KORVEL_ASSERT(groups);
    setSourceModel(groups);
    for (int row = 0; row < groups->rowCount(); ++row) {
        std::shared_ptr<Group> group = groups->groupAt(row);
        const GroupId id = group->id();
        auto* intensity = group->remoteIntensityOverride();
        auto* colour = group->remoteColourOverride();
        auto* temperature = group->remoteColourTemperatureOverride();
        m_wrappers.add(id, std::make_unique<QmlGroup>(std::move(group), intensity, colour, temperature, nullptr));
    }
}

QmlGroupObjectModel::~QmlGroupObjectModel() = default;

QVariant QmlGroupObjectModel::getGroup(uint groupId) const
{
    return m_wrappers.get(groupId);
}

QList<int> QmlGroupObjectModel::getSpaceIdsWithGroupTemplatePage() const
{
    QSet<int> spaces;
    for (const auto& [id, wrapper] : m_wrappers.wrappers()) {
        if (wrapper->hasAnyPageTemplate())
            spaces.insert(int(wrapper->parentSpace()));
    }
    return spaces.values();
}

std::vector<GroupId> QmlGroupObjectModel::groupIdsInSpace(SpaceId spaceId) const
{
    std::vector<GroupId> ids;
    for (const auto& [id, wrapper] : m_wrappers.wrappers()) {
        if (wrapper->parentSpace() == spaceId)
            ids.push_back(id);
    }
    return ids;
}

QHash<int, QByteArray> QmlGroupObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(GroupObjectModel::IdRole, QByteArrayLiteral("groupId"));
    names.insert(GroupObjectModel::UserNumberRole, QByteArrayLiteral("userNumber"));
    names.insert(GroupObjectModel::NameRole, QByteArrayLiteral("name"));
    names.insert(GroupObjectModel::ColourRole, QByteArrayLiteral("colour"));
    names.insert(GroupObjectModel::IntensityOverrideAvailableRole, QByteArrayLiteral("intensityOverrideAvailable"));
    names.insert(GroupObjectModel::ColourTemperatureOverrideAvailableRole,
                 QByteArrayLiteral("colourTemperatureOverrideAvailable"));
    names.insert(GroupObjectModel::ColourOverrideAvailableRole, QByteArrayLiteral("colourOverrideAvailable"));
    return names;
}

} // namespace Touch::V1
