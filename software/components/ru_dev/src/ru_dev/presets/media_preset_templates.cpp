/*
 * Writes and edits the kind-200 record that plays a media clip, and supplies the empty property
 * list of the static scene template. The clip id is fixed when the template is made; the defaults
 * copy it to the record and ask the provider for the clip's length. Only direction and the two
 * reflections can be edited afterwards, so the length and range stay as the defaults set them.
 */
#include "ru_dev/presets/media_preset_templates.h"

#include "ru_dev/media_meta_data_provider.h"

namespace PresetTemplates {

// The provider is held by reference and used later for metadata and thumbnails, so it must outlive
// the template.
MediaPresetTemplate::MediaPresetTemplate(const Library& library, const QUuid& id, uint32_t mediaClipId,
                                         MediaMetaDataProvider& provider)
    : PresetTemplate<200>(library)
    , m_id(id)
    , m_mediaClipId(mediaClipId)
    , m_provider(provider)
{
}

const PropertyDescriptions& MediaPresetTemplate::staticProperties()
{
    static const PropertyDescriptions properties{
        DiscreteProperty{{Direction, 0},
                         {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Forwards")},
                          {1, QT_TRANSLATE_NOOP("PresetTemplates", "Backwards")},
                          {2, QT_TRANSLATE_NOOP("PresetTemplates", "Bounce")}}},
        BooleanProperty{{ReflectHorizontally, 0}},
        BooleanProperty{{ReflectVertically, 0}},
    };
    return properties;
}

void MediaPresetTemplate::writeDefaults(Payload& record)
{
    const std::optional<MediaMetaData> metadata = m_provider.metaData(m_mediaClipId, true);
    // The length is read once, here. A record made while the metadata is missing gets 1000 and
    // keeps it, as nothing else in this class updates it.
    const uint32_t duration = metadata ? uint32_t(metadata->duration) : UNKNOWN_DURATION;
    record.mediaClipId = m_mediaClipId;
    record.timeFlag = true;
    record.cycleValue = duration;
    record.rangeStart = 0;
    // Together with the start at 0 this plays the whole clip in one loop of the same length.
    record.rangeEnd = int32_t(duration);
    record.direction = 0;
    record.u16 = 0;
    record.reflectVertically = 0;
    record.reflectHorizontally = 0;
    record.a = 0;
    record.b = 0;
    record.c = 0;
    record.d = 0;
    record.lastU16 = 0;
    record.lastByte = 0;
}

QVariant MediaPresetTemplate::value(const Payload& record, const PropertyKey& key) const
{
    switch (key.type) {
    case Direction:
        // A stored byte above 2 matches none of the three options and gives an invalid QVariant.
        return record.direction <= 2 ? QVariant(uint32_t(record.direction)) : QVariant();
    case ReflectHorizontally:
        return record.reflectHorizontally != 0;
    case ReflectVertically:
        return record.reflectVertically != 0;
    default:
        return {};
    }
}

void MediaPresetTemplate::setValue(Payload& record, const PropertyKey& key, const QVariant& variant)
{
    switch (key.type) {
    case Direction: {
        const uint32_t direction = variant.toUInt();
        // Tested before the cast to eight bits, where 256 would turn into 0 and pass for
        // "Forwards". Other values leave the direction unchanged.
        if (direction <= 2)
            record.direction = uint8_t(direction);
        break;
    }
    case ReflectHorizontally:
        record.reflectHorizontally = variant.toBool() ? 1 : 0;
        break;
    case ReflectVertically:
        record.reflectVertically = variant.toBool() ? 1 : 0;
        break;
    default:
        break;
    }
}

void MediaPresetTemplate::randomise(Payload& record, PresetRandom& random)
{
    record.direction = uint8_t(random.uniform(3));
    record.reflectHorizontally = random.topBit() ? 1 : 0;
    record.reflectVertically = random.topBit() ? 1 : 0;
}

QIcon MediaPresetTemplate::icon(const Payload&, const QSize&) const
{
    return m_provider.thumbnail(m_mediaClipId, true).value_or(QIcon());
}

const PropertyDescriptions& StaticScenePresetTemplate::properties() const
{
    // Returned by reference, so the empty list has to be static to outlive the call.
    static const PropertyDescriptions none;
    return none;
}

} // namespace PresetTemplates
