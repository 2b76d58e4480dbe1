#pragma once

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QVariant>

#include "stream/bitvector.h"

namespace Touch::V1 {

// Tells which rows of any list are visible (QML type "ObjectVisibilityModel"): the role
// "isVisible" tells whether the row's object id, read from the source's objectIdRole, is
// in the set. Hides no row itself; views bind to "isVisible".
class QmlObjectVisibilityModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QVariant visibleObjects READ visibleObjects WRITE setVisibleObjects)
    Q_PROPERTY(uint objectIdRole READ objectIdRole WRITE setObjectIdRole)

public:
    static constexpr int IS_VISIBLE_ROLE = 356;

    explicit QmlObjectVisibilityModel(QObject* parent = nullptr);

    QVariant visibleObjects() const { return QVariant::fromValue(m_visible); }
    // Ignores a value that is no set; otherwise replaces the set in one reset.
    void setVisibleObjects(const QVariant& objects);
    uint objectIdRole() const { return m_objectIdRole; }
    // Only stored: rows shown already are read again at the next reset or data change.
    void setObjectIdRole(uint role) { m_objectIdRole = role; }

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    bitvector m_visible;
    uint m_objectIdRole = 0;
};

} // namespace Touch::V1
