#include <QtCore/QCoreApplication>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/object_names.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set.h"

namespace {

QString numberedDefault(const char* text, int32_t number)
{
    return QCoreApplication::translate("QObject", text).arg(number);
}

QString withPrefix(const QString& name, int32_t number, bool withNumber)
{
    return withNumber ? QString::number(number) + QStringLiteral(": ") + name : name;
}

// Scene type 3 is the "Off" scene of a space.
constexpr uint8_t OFF_SCENE_TYPE = 3;

bool noDatabaseOrNoId(uint32_t objectId)
{
    return objectId == Archive::INVALID_OBJECT || Archive::currentDatabase() == Archive::NO_DATABASE;
}

} // namespace

QString ObjectNames::spaceName(uint32_t objectId, bool withNumber, bool* usedDefault)
{
    if (noDatabaseOrNoId(objectId))
        return {};
    const auto space = Archive::getCurrent<Space>(objectId);
    if (!space)
        return {};
    QString name = space->userId.name();
    if (usedDefault)
        *usedDefault = name.isEmpty();
    if (name.isEmpty()) {
        name = objectId == 0 ? QCoreApplication::translate("QObject", "Project Space")
                             : numberedDefault("Space %1", space->userId.number());
    }
    return withPrefix(name, space->userId.number(), withNumber);
}

QString ObjectNames::groupName(uint32_t objectId, bool withNumber, bool* usedDefault)
{
    switch (objectId) {
    case 0xFFFC:
        return QCoreApplication::translate("QObject", "Audio");
    case 0xFFFD:
        return QCoreApplication::translate("QObject", "Controllers");
    case 0xFFFE:
        return QCoreApplication::translate("QObject", "Scenes");
    case 0xFFFF:
        return QCoreApplication::translate("QObject", "DALI");
    default:
        break;
    }
    if (noDatabaseOrNoId(objectId))
        return {};
    const auto group = Archive::getCurrent<Group>(objectId);
    if (!group)
        return {};
    QString name = group->userId.name();
    if (usedDefault)
        *usedDefault = name.isEmpty();
    if (name.isEmpty())
        name = numberedDefault("Group %1", group->userId.number());
    return withPrefix(name, group->userId.number(), withNumber && group->userId.number() != 0);
}

QString ObjectNames::sceneName(uint32_t objectId, bool withNumber, bool* usedDefault)
{
    if (noDatabaseOrNoId(objectId))
        return {};
    const auto scene = Archive::getCurrent<Scene>(objectId);
    if (!scene)
        return {};
    if (scene->type == OFF_SCENE_TYPE) {
        if (usedDefault)
            *usedDefault = true;
        return QCoreApplication::translate("QObject", "Off");
    }
    QString name = scene->userId.name();
    if (usedDefault)
        *usedDefault = name.isEmpty();
    if (name.isEmpty())
        name = sceneTypeName(scene->type) + QLatin1Char(' ') + QString::number(scene->userId.number());
    return withPrefix(name, scene->userId.number(), withNumber);
}

QString ObjectNames::tagName(uint32_t objectId, bool* usedDefault)
{
    if (noDatabaseOrNoId(objectId))
        return {};
    const auto tag = Archive::getCurrent<Tag>(objectId);
    if (!tag)
        return {};
    QString name = tag->userObjectId.name();
    if (usedDefault)
        *usedDefault = name.isEmpty();
    if (name.isEmpty())
        name = numberedDefault("Tag %1", tag->userObjectId.number());
    return name;
}

ObjectNames::TagSetNameResult ObjectNames::tagSetName(uint32_t objectId, bool withNumber)
{
    if (noDatabaseOrNoId(objectId))
        return {};
    const auto tagSet = Archive::getCurrent<TagSet>(objectId);
    if (!tagSet)
        return {};
    TagSetNameResult result;
    result.text = tagSet->userObjectId.name();
    result.usedDefault = result.text.isEmpty();
    if (result.usedDefault) {
        result.text = tagSet->type() == TagSet::Type::Custom ? numberedDefault("Custom %1", tagSet->userObjectId.number())
                                                             : TagSet::typeName(tagSet->type());
    }
    result.text = withPrefix(result.text, tagSet->userObjectId.number(), withNumber);
    return result;
}
