/*
 * Reads static scenes of older and current streams into one shape and writes only the newest
 * layout. Version checks decide which fields are present and where they stand. Values the scene
 * has no member for are still consumed to keep the stream position right, and old DALI values go
 * to the load's legacy data.
 */
#include "scenes/static_scene.h"

#include "archive/legacy_streamed_data.h"
#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace StaticSceneStream {
// FROM, FIRST and LAST include the version they name, AFTER and BEFORE exclude it:
// RECORDABLE_AFTER 299 means the field starts at version 300.
constexpr uint16_t FRAMED_USER_ID_FROM = 300;
constexpr uint16_t PLAYBACK_GROUP_AFTER = 10;
constexpr uint16_t SECOND_NUMBER_AFTER = 376;
constexpr uint16_t DROPPED_WORD_BEFORE = 19;
constexpr uint16_t FIRST_DALI_MAP = 92;
constexpr uint16_t LAST_DALI_MAP = 501;
constexpr uint16_t SPREAD_SIZES_AFTER_LOOK_BEFORE = 184;
constexpr uint16_t RECORDABLE_AFTER = 299;
} // namespace StaticSceneStream

StaticScene::StaticScene()
{
    look.setFadeTime(0);
}

void StaticScene::read(InStream& in)
{
    using namespace StaticSceneStream;
    const uint16_t version = in.version();
    // Older streams hold the name ahead of the number and without a frame.
    if (version < FRAMED_USER_ID_FROM) {
        QString name;
        quint16 number = 0;
        in >> name >> number;
        userId = UserObjectId(number, name);
    } else {
        readFramedUserObjectId(in, userId);
    }
    if (version > PLAYBACK_GROUP_AFTER) {
        uint32_t group = 0;
        in >> group;
        playbackGroupId = int32_t(group);
    }
    if (version > SECOND_NUMBER_AFTER) {
        qint16 number = 0;
        in >> number;
        secondNumber = number;
    }
    if (version < DROPPED_WORD_BEFORE) {
        quint32 dropped = 0;
        in >> dropped;
    }
    Archive::readFramed(in, look);
    if (version >= FIRST_DALI_MAP && version <= LAST_DALI_MAP) {
        // Read even when no legacy data takes the values, since the fields that follow would
        // otherwise start at the wrong place.
        std::map<uint32_t, DaliEl> values;
        in >> values;
        if (const auto legacy = LegacyStreamedData::fromStream(in))
            legacy->section<StaticSceneLegacySection>().daliSceneValues[objectIdBeingRead(in)] = std::move(values);
    }
    // In these streams the two sizes stand outside the look's frame, so they are set after the
    // look has been read.
    if (version < SPREAD_SIZES_AFTER_LOOK_BEFORE)
        in >> look.spreadSteps >> look.spreadGroupSize;
    if (version > RECORDABLE_AFTER)
        in >> recordable;
}

void StaticScene::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userId);
    out << uint32_t(playbackGroupId) << qint16(secondNumber);
    Archive::writeFramed(out, look);
    out << recordable;
}
