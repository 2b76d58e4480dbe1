/*
 * Derives one current skin from a default, a tag-to-skin map and the tag model's active flags.
 * Configuration, reset and the lookup's signal all end in update(), which alone picks the skin and
 * emits only when the result differs from the last one.
 */
#include "appengine/active_skin.h"

#include "appengine/active_tag_lookup.h"
#include "models/tag_object_model.h"
#include "os/failed_check.h"

namespace Touch {

ActiveSkin::ActiveSkin(std::shared_ptr<TagObjectModel> tagModel, QObject* activeTagLookup, QObject* parent)
    : QObject(parent)
    , m_tagModel(tagModel)
{
    KORVEL_ASSERT(tagModel);
    // Made after the tag model, so connected after it: the tag flags are current when a
    // change reaches update().
    if (auto* lookup = qobject_cast<ActiveTagLookup*>(activeTagLookup)) {
        connect(lookup, &ActiveTagLookup::activeTagForTagSetChanged, this, [this](TagId, TagSetId tagSetId) {
            if (m_watchedTagSets.contains(tagSetId))
                update();
        });
    }
}

ActiveSkin::~ActiveSkin() = default;

void ActiveSkin::setConfiguration(SkinId defaultSkin, const std::map<int32_t, uint8_t>& skinByTag)
{
    m_defaultSkin = defaultSkin;
    m_skinByTag.clear();
    for (const auto& [tag, skin] : skinByTag)
        m_skinByTag.emplace(static_cast<TagId>(tag), skin);
    // Each tag's set is read from the tag model once, here, so the tags must be loaded before the
    // skins are configured.
    for (const auto& entry : m_skinByTag)
        m_watchedTagSets.insert(m_tagModel->tagSetIdOfTag(entry.first));
    update();
}

void ActiveSkin::reset()
{
    m_skinByTag.clear();
    m_watchedTagSets.clear();
    m_defaultSkin = NO_SKIN_ID;
    update();
}

void ActiveSkin::update()
{
    SkinId candidate = m_defaultSkin;
    // The map runs in ascending tag order: with skin 4 on tag 7 and skin 2 on tag 9, both active,
    // tag 7 wins and the skin is 4.
    for (const auto& [tag, skin] : m_skinByTag) {
        if (m_tagModel->isTagActive(tag)) {
            candidate = skin;
            break;
        }
    }
    if (candidate == m_activeSkin)
        return;
    m_activeSkin = candidate;
    emit activeSkinChanged(candidate);
}

} // namespace Touch
