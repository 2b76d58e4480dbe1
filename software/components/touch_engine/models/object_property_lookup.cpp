/*
 * Forwards each question about a scene, space, tag or tag set to the lookup that answers for that
 * kind, and keeps the map from tags to tag sets.
 */
#include "models/object_property_lookup.h"

namespace Touch {

// Defined here rather than in the header, which gives each interface's virtual table a single
// home.
ScenePropertyLookup::~ScenePropertyLookup() = default;
SpacePropertyLookup::~SpacePropertyLookup() = default;
TagPropertyLookup::~TagPropertyLookup() = default;
TagSetPropertyLookup::~TagSetPropertyLookup() = default;

// All four pointers must be set: the methods below call through them without a check.
ObjectPropertyLookup::ObjectPropertyLookup(std::shared_ptr<ScenePropertyLookup> scenes,
                                           std::shared_ptr<SpacePropertyLookup> spaces,
                                           std::shared_ptr<TagPropertyLookup> tags,
                                           std::shared_ptr<TagSetPropertyLookup> tagSets)
    : m_scenes(std::move(scenes))
    , m_spaces(std::move(spaces))
    , m_tags(std::move(tags))
    , m_tagSets(std::move(tagSets))
{
}

int ObjectPropertyLookup::sceneSpaceId(SceneId sceneId) const
{
    return m_scenes->sceneSpaceId(sceneId);
}

QString ObjectPropertyLookup::sceneName(SceneId sceneId) const
{
    return m_scenes->sceneName(sceneId);
}

QString ObjectPropertyLookup::spaceName(SpaceId spaceId) const
{
    return m_spaces->spaceName(spaceId);
}

QColor ObjectPropertyLookup::spaceColour(SpaceId spaceId) const
{
    return m_spaces->spaceColour(spaceId);
}

int ObjectPropertyLookup::largestSpaceId() const
{
    return m_spaces->largestSpaceId();
}

int ObjectPropertyLookup::tagSetIdOfTag(TagId tagId) const
{
    return m_tags->tagSetIdOfTag(tagId);
}

QString ObjectPropertyLookup::tagName(TagId tagId) const
{
    return m_tags->tagName(tagId);
}

QString ObjectPropertyLookup::tagSetName(TagSetId tagSetId) const
{
    return m_tagSets->tagSetName(tagSetId);
}

QColor ObjectPropertyLookup::tagSetColour(TagSetId tagSetId) const
{
    return m_tagSets->tagSetColour(tagSetId);
}

int ObjectPropertyLookup::largestTagSetId() const
{
    return m_tagSets->largestTagSetId();
}

int ParentTagSetLookup::tagSetOf(TagId tagId) const
{
    // find is used because operator[] would add an entry for an unknown tag, which a const method
    // cannot do.
    const auto found = m_tagSets.find(tagId);
    return found == m_tagSets.end() ? -1 : found->second;
}

void ParentTagSetLookup::set(int tagSetId, TagId tagId)
{
    // An ignored call leaves an earlier entry in place: after set(2, 7) and set(3, 7), tag 7 is in
    // set 3, and set(-1, 7) does not take it out.
    if (tagSetId == -1 || tagId == NO_ID)
        return;
    m_tagSets[tagId] = tagSetId;
}

} // namespace Touch
