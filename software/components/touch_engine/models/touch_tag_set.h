#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QColor>

#include "stations/touch_types.h"

namespace Touch {

// One tag set as the tag set list shows it; a value, registered as "Touch::TagSet".
struct TagSet
{
    TagSetId id = -1;
    QString name;
    // The sort key of the tag set list.
    uint32_t order = 0;
    QColor colour;
    // Whether the tag set may appear in the tag set list.
    bool listed = false;

    bool operator==(const TagSet&) const = default;
};

} // namespace Touch

Q_DECLARE_METATYPE(Touch::TagSet)
