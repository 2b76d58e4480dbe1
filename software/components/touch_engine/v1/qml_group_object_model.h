#pragma once

#include <vector>

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QList>

#include "stations/touch_types.h"
#include "v1/qml_group.h"
#include "v1/wrapper_map.h"

namespace Touch {
class GroupObjectModel;
}

namespace Touch::V1 {

// The group list a theme sees (context property "groupModel"): the engine's group model
// with its roles named, and one QmlGroup per group, built for the project loaded when the
// list is made. A newly loaded project gets a new list.
class QmlGroupObjectModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int objectIdRole READ objectIdRole CONSTANT)

public:
    // source must be a GroupObjectModel.
    explicit QmlGroupObjectModel(QAbstractItemModel* source, QObject* parent = nullptr);
    ~QmlGroupObjectModel() override;

    int objectIdRole() const { return 257; }
    // The group's wrapper; invalid for an id without one.
    Q_INVOKABLE QVariant getGroup(uint groupId) const;
    // The spaces that hold a group for which the station offers a page, each once, in no
    // particular order.
    Q_INVOKABLE QList<int> getSpaceIdsWithGroupTemplatePage() const;

    // Null for an id without a wrapper.
    QmlGroup* group(uint groupId) const { return m_wrappers.find(groupId); }
    // The groups held by the space, in ascending id order.
    std::vector<GroupId> groupIdsInSpace(SpaceId spaceId) const;

    QHash<int, QByteArray> roleNames() const override;

private:
    WrapperMap<uint, QmlGroup> m_wrappers;
};

} // namespace Touch::V1
