#pragma once

#include <cstdint>
#include <map>

#include "archive/persistent_class.h"
#include "dali/dali_el.h"
#include "output/user_object_id.h"
#include "programming/look.h"
#include "stream/bitvector.h"

// The content of a static scene: one look. Array 6.
class StaticScene : public Archive::PersistentClass<StaticScene, 191, "StaticScene", 6>
{
public:
    // A new scene's look fades in no time.
    StaticScene();

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // When fixtures are deleted.
    void removeFixels(const bitvector& fixels) { look.removeFixels(fixels); }

    UserObjectId userId;
    // The playback group (array 54) of the scene; -1 for none.
    int32_t playbackGroupId = -1;
    int16_t secondNumber = 0;
    Look look;
    bool recordable = true;
};

// What the reader of older static scenes leaves in the load's LegacyStreamedData for the
// project upgrade: the DALI values that such scenes kept beside their look, by the
// static scene's ObjectId (a later one for the same id replaces the earlier).
struct StaticSceneLegacySection
{
    std::map<Archive::ObjectId, std::map<uint32_t, DaliEl>> daliSceneValues;
};
