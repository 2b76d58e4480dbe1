#pragma once

#include <optional>

#include <QtCore/QIdentityProxyModel>

#include "v1/qml_space.h"
#include "v1/wrapper_map.h"

namespace Touch {
class SpaceObjectModel;
}

namespace Touch::V1 {

// The space list a theme sees (context property "spaceModel"): the engine's space model
// with its roles named, and one QmlSpace per space, built for the project loaded when the
// list is made. A newly loaded project gets a new list.
class QmlSpaceObjectModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int objectIdRole READ objectIdRole CONSTANT)

public:
    // source must be a SpaceObjectModel.
    explicit QmlSpaceObjectModel(QAbstractItemModel* source, QObject* parent = nullptr);
    ~QmlSpaceObjectModel() override;

    // The row count when first read; a constant for QML.
    int count() const;
    int objectIdRole() const { return 257; }
    // The space's wrapper; invalid for an id without one.
    Q_INVOKABLE QVariant getSpaceObject(uint spaceId) const;

    // Null for an id without a wrapper.
    QmlSpace* space(uint spaceId) const { return m_wrappers.find(spaceId); }

    QHash<int, QByteArray> roleNames() const override;

private:
    WrapperMap<uint, QmlSpace> m_wrappers;
    mutable std::optional<int> m_count;
};

} // namespace Touch::V1
