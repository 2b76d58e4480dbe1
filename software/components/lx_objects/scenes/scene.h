#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "output/space_location.h"
#include "output/user_object_id.h"
#include "tags/taggable_object.h"

// What the user places in a space, tags, schedules and triggers; its content is held by
// another object. Array 48.
class Scene : public Archive::PersistentClass<Scene, 446, "Scene", 48, TaggableObject>
{
public:
    enum Type : uint8_t
    {
        Static = 0,
        Dynamic = 1,
        Timeline = 2,
        // Content is a static scene, but the scene is not played as one.
        StaticContent = 3,
        Unset = 255,
    };

    Scene() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    bool isPlayable() const { return type == Static || type == Dynamic || type == Timeline; }

    UserObjectId userId;
    uint8_t type = Unset;
    // The space the scene belongs to and its position on the canvas.
    SpaceLocation location;
    // A StaticScene (array 6) for types 0 and 3, a cue list (array 15) for types 1 and 2.
    int32_t contentId = -1;
    bool visible = true;
};

// "Static", "Dynamic" or "Timeline" translated in the context "Scene::Type"; empty for
// other types.
QString sceneTypeName(int type);

// The preset library's template id of a scene: {00000030-0000-8000-8000-0000XXXXXXXX}
// with the scene id in the last four bytes.
QUuid scenePresetTemplateId(int32_t sceneId);
// The scene id of such a template id; -1 for a uuid that does not begin 00 00 00 30.
int32_t scenePresetTemplateNumber(const QUuid& uuid);
