#pragma once

#include <map>
#include <memory>

#include <QtCore/QString>
#include <QtGui/QColor>

#include "stations/touch_types.h"

// What an id stands for, as the schedule side and the active skin ask it. Each object
// model answers for its own objects; ObjectPropertyLookup hands all four to one consumer.
namespace Touch {

class ScenePropertyLookup
{
public:
    virtual ~ScenePropertyLookup();
    // -1 when unknown.
    virtual int sceneSpaceId(SceneId sceneId) const = 0;
    // Empty when unknown.
    virtual QString sceneName(SceneId sceneId) const = 0;
};

class SpacePropertyLookup
{
public:
    virtual ~SpacePropertyLookup();
    virtual QString spaceName(SpaceId spaceId) const = 0;
    // Invalid when unknown.
    virtual QColor spaceColour(SpaceId spaceId) const = 0;
    // -1 when there is no space.
    virtual int largestSpaceId() const = 0;
};

class TagPropertyLookup
{
public:
    virtual ~TagPropertyLookup();
    virtual int tagSetIdOfTag(TagId tagId) const = 0;
    virtual QString tagName(TagId tagId) const = 0;
};

class TagSetPropertyLookup
{
public:
    virtual ~TagSetPropertyLookup();
    virtual QString tagSetName(TagSetId tagSetId) const = 0;
    virtual QColor tagSetColour(TagSetId tagSetId) const = 0;
    // -1 when there is no tag set.
    virtual int largestTagSetId() const = 0;
};

// The four lookups in one, each kept alive through its shared pointer (usually one that
// aliases the model that implements it).
class ObjectPropertyLookup : public ScenePropertyLookup,
                             public SpacePropertyLookup,
                             public TagPropertyLookup,
                             public TagSetPropertyLookup
{
public:
    ObjectPropertyLookup(std::shared_ptr<ScenePropertyLookup> scenes, std::shared_ptr<SpacePropertyLookup> spaces,
                         std::shared_ptr<TagPropertyLookup> tags, std::shared_ptr<TagSetPropertyLookup> tagSets);

    int sceneSpaceId(SceneId sceneId) const override;
    QString sceneName(SceneId sceneId) const override;
    QString spaceName(SpaceId spaceId) const override;
    QColor spaceColour(SpaceId spaceId) const override;
    int largestSpaceId() const override;
    int tagSetIdOfTag(TagId tagId) const override;
    QString tagName(TagId tagId) const override;
    QString tagSetName(TagSetId tagSetId) const override;
    QColor tagSetColour(TagSetId tagSetId) const override;
    int largestTagSetId() const override;

private:
    std::shared_ptr<ScenePropertyLookup> m_scenes;
    std::shared_ptr<SpacePropertyLookup> m_spaces;
    std::shared_ptr<TagPropertyLookup> m_tags;
    std::shared_ptr<TagSetPropertyLookup> m_tagSets;
};

// Tag -> the tag set it belongs to, shared by the tag models and the active tag lookup.
class ParentTagSetLookup
{
public:
    // -1 when the tag is unknown.
    int tagSetOf(TagId tagId) const;
    // Ignored when either id is none; a tag set again moves the tag.
    void set(int tagSetId, TagId tagId);
    void clear() { m_tagSets.clear(); }

private:
    std::map<TagId, int32_t> m_tagSets;
};

} // namespace Touch
