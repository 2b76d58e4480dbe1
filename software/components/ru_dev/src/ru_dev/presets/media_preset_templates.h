#pragma once

#include "ru_dev/presets/preset_template.h"

class MediaMetaDataProvider;

namespace PresetTemplates {

// Plays one media clip of the project on the target; made by the library for that clip,
// under the uuid it registered the clip with.
class MediaPresetTemplate : public PresetTemplate<200>
{
public:
    // When the clip's metadata is not known yet.
    static constexpr uint32_t UNKNOWN_DURATION = 1000;

    MediaPresetTemplate(const Library& library, const QUuid& id, uint32_t mediaClipId,
                        MediaMetaDataProvider& provider);

    static QStringList categories() { return {}; }
    static const PropertyDescriptions& staticProperties();

    QUuid id() const override { return m_id; }
    const PropertyDescriptions& properties() const override { return staticProperties(); }
    uint32_t mediaClipId() const { return m_mediaClipId; }

protected:
    // The icon is the template's own clip's thumbnail, whatever the record's clip; empty
    // while there is none. The size is not used.
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    QUuid m_id;
    uint32_t m_mediaClipId;
    MediaMetaDataProvider& m_provider;
};

// Recalls one static scene; nothing to edit. Its record is the static-scene id held in the
// value itself.
class StaticScenePresetTemplate : public PresetTemplate<100>
{
public:
    StaticScenePresetTemplate(const Library& library, const QUuid& id, uint32_t staticSceneId)
        : PresetTemplate<100>(library)
        , m_id(id)
        , m_staticSceneId(staticSceneId)
    {
    }

    static QStringList categories() { return {}; }

    QUuid id() const override { return m_id; }
    const PropertyDescriptions& properties() const override;
    uint32_t staticSceneId() const { return m_staticSceneId; }

protected:
    void writeDefaults(Payload& record) override { record.staticSceneId = m_staticSceneId; }
    QVariant value(const Payload&, const PropertyKey&) const override { return {}; }
    void setValue(Payload&, const PropertyKey&, const QVariant&) override {}
    void randomise(Payload&, PresetRandom&) override {}
    QIcon icon(const Payload&, const QSize&) const override { return {}; }

private:
    QUuid m_id;
    uint32_t m_staticSceneId;
};

} // namespace PresetTemplates
