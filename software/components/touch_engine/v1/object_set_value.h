#pragma once

#include <optional>

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QVariant>

#include "stream/bitvector.h"

namespace Touch::V1 {

// Sets of object ids cross to QML as a bitvector inside a QVariant: bit n set means
// object n is in the set.

// The set a QML value holds; none when it neither holds nor converts to one.
inline std::optional<bitvector> objectSetOf(const QVariant& value)
{
    if (!value.canConvert<bitvector>())
        return std::nullopt;
    return value.value<bitvector>();
}

// Ids at or beyond the set's length are not in it; the set never grows by a test.
inline bool objectSetContains(const bitvector& set, quint64 id)
{
    return id < set.size() && set.test(std::size_t(id));
}

// The role names of an overlay: none without a source, else the source's and the
// overlay's own role.
inline QHash<int, QByteArray> overlayRoleNames(const QIdentityProxyModel& overlay, int role, const QByteArray& name)
{
    if (!overlay.sourceModel())
        return {};
    QHash<int, QByteArray> names = overlay.QIdentityProxyModel::roleNames();
    names.insert(role, name);
    return names;
}

} // namespace Touch::V1
