#pragma once

#include <optional>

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

} // namespace Touch::V1
