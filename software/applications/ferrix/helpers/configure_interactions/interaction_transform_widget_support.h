#pragma once

#include <cstdint>

#include <QtCore/Qt>

#include "interactions/interaction_property_key.h"

// What the transform widgets share about the binding's keys and the project's lists.
namespace interaction_transform_widget_support {

// Provider arrays of the keys whose transforms list scenes or tags.
inline constexpr uint32_t SPACE_ARRAY = 45;
inline constexpr uint32_t TAG_SET_ARRAY = 46;
// The id roles of the scene list and the tag tree.
inline constexpr int SCENE_ID_ROLE = Qt::UserRole + 1;
inline constexpr int TAG_ID_ROLE = Qt::UserRole;

// The space or tag set that a key's provider names; -1 when it names another kind.
inline int32_t providerOf(const InteractionPropertyKey& key, uint32_t array)
{
    return key.providerArrayId == array && key.providerObjectId != InteractionPropertyKey::NO_ID
               ? int32_t(key.providerObjectId)
               : -1;
}

} // namespace interaction_transform_widget_support
