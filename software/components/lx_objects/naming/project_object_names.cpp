/*
 * Builds the display names of project objects from their stored name, user number and kind. The
 * usual path reads the object through readObject, returns an empty text for a null handle, and
 * passes the object's UserObjectId to storedOrDefault with a lambda that makes the default text.
 * That lambda runs only when the stored name is empty, and before the call returns, so it can
 * capture locals by reference. Pseudo-groups, the "Off" scene, fixtures, tag placeholders and I/O
 * module instances leave this path because their names follow other rules.
 */
#include <QtCore/QFileInfo>

#include "groups/group.h"
#include "groups/space.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "naming/object_names.h"
#include "naming/object_names_support.h"
#include "output/composition.h"
#include "output/fixture.h"
#include "output/layout.h"
#include "output/media_clip.h"
#include "output/pixture_group.h"
#include "programming/timeline.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "triggers/trigger.h"
#include "triggers/trigger_script.h"

namespace project_object_names_detail {

// Scene type 3 is the "Off" scene of a space.
constexpr uint8_t OFF_SCENE_TYPE = 3;
// Ids of the built-in pseudo-groups, which have no object.
struct PseudoGroup
{
    Archive::ObjectId id;
    const char* name;
};
// These names are only marked for extraction here; groupName translates them when it finds the id,
// so they follow the language in use at that moment.
constexpr PseudoGroup pseudoGroups[] = {
    {0xFFFC, QT_TRANSLATE_NOOP("QObject", "Audio")},
    {0xFFFD, QT_TRANSLATE_NOOP("QObject", "Controllers")},
    {0xFFFE, QT_TRANSLATE_NOOP("QObject", "Scenes")},
    {0xFFFF, QT_TRANSLATE_NOOP("QObject", "DALI")},
};

} // namespace project_object_names_detail

QString ObjectNames::adjustmentName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault,
                                    Archive::DatabaseId database)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    // The database is passed on to the read, so the same id can be named from a database other
    // than the current one.
    const auto adjustment = readObject<Adjustment>(objectId, database);
    if (!adjustment)
        return {};
    // The default already contains the number and the prefix is added independently of it, so an
    // unnamed adjustment 5 with withNumber reads "5: Adjustment 5" in English.
    return storedOrDefault(adjustment->userId, withNumber, usedDefault, [&] {
        return QCoreApplication::translate("QObject", "Adjustment") + QLatin1Char(' ')
               + QString::number(adjustment->userId.number());
    });
}

QString ObjectNames::compositionName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault,
                                     Archive::DatabaseId database)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto composition = readObject<Composition>(objectId, database);
    if (!composition)
        return {};
    // The word and the number are joined outside the translation, so a translator can change the
    // word but not the order of the two.
    return storedOrDefault(composition->userId, withNumber, usedDefault, [&] {
        return QCoreApplication::translate("QObject", "Composition") + QLatin1Char(' ')
               + QString::number(composition->userId.number());
    });
}

QString ObjectNames::layoutName(Archive::ObjectId objectId, bool* usedDefault, Archive::DatabaseId database)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto layout = readObject<Layout>(objectId, database);
    if (!layout)
        return {};
    // The handle stays in a local variable for the whole call, which keeps the object alive while
    // its id is in use.
    const UserObjectId& id = layout->userObjectId();
    return storedOrDefault(id, false, usedDefault, [&] { return numberedText("Layout %1", id.number()); });
}

QString ObjectNames::timelineName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto timeline = readObject<Timeline>(objectId);
    if (!timeline)
        return {};
    const UserObjectId& id = timeline->id;
    // The "%1" stands inside the translated text, so a translation may place the number elsewhere;
    // timeline 7 without a name gives "Timeline 7" in English.
    return storedOrDefault(id, withNumber, usedDefault, [&] { return numberedText("Timeline %1", id.number()); });
}

QString ObjectNames::staticSceneName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto scene = readObject<StaticScene>(objectId);
    if (!scene)
        return {};
    const UserObjectId& id = scene->userId;
    // The default says "Scene", not "Static Scene", so the text alone does not tell which class of
    // scene was named.
    return storedOrDefault(id, withNumber, usedDefault, [&] { return numberedText("Scene %1", id.number()); });
}

QString ObjectNames::sceneName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto scene = readObject<Scene>(objectId);
    if (!scene)
        return {};
    // Decided before the stored name is looked at, so a name stored in an "Off" scene is ignored,
    // and so is withNumber.
    if (scene->type == OFF_SCENE_TYPE) {
        if (usedDefault)
            *usedDefault = true;
        return QCoreApplication::translate("QObject", "Off");
    }
    const UserObjectId& id = scene->userId;
    return storedOrDefault(id, withNumber, usedDefault, [&] {
        // The default begins with the name of the scene's type, so unnamed scenes of differently
        // named types read differently even with equal numbers.
        return sceneTypeName(scene->type) + QLatin1Char(' ') + QString::number(id.number());
    });
}

QString ObjectNames::spaceName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto space = readObject<Space>(objectId);
    if (!space)
        return {};
    const UserObjectId& id = space->userId;
    return storedOrDefault(id, withNumber, usedDefault, [&] {
        // The project space is recognised by its object id, not by its user number. With
        // withNumber it still gets its number in front, unlike the "Off" scene.
        return objectId == 0 ? QCoreApplication::translate("QObject", "Project Space")
                             : numberedText("Space %1", id.number());
    });
}

QString ObjectNames::groupName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    // The pseudo-groups must be matched before the read, since no object stands behind their ids.
    // They return without a number prefix and leave usedDefault untouched, so a caller should
    // initialise that flag itself.
    for (const PseudoGroup& pseudo : pseudoGroups) {
        if (pseudo.id == objectId)
            return QCoreApplication::translate("QObject", pseudo.name);
    }
    const auto group = readObject<Group>(objectId);
    if (!group)
        return {};
    const UserObjectId& id = group->userId;
    // Number 0 suppresses only the prefix: an unnamed group with that number still reads "Group
    // 0", and a named one shows its bare name.
    return storedOrDefault(id, withNumber && id.number() != 0, usedDefault,
                           [&] { return numberedText("Group %1", id.number()); });
}

QString ObjectNames::pixtureGroupName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto group = readObject<PixtureGroup>(objectId);
    if (!group)
        return {};
    const UserObjectId& id = group->userObjectId();
    // Uses the same default as an ordinary group, so number 3 of either kind reads "Group 3" when
    // unnamed.
    return storedOrDefault(id, withNumber, usedDefault, [&] { return numberedText("Group %1", id.number()); });
}

QString ObjectNames::tagName(Archive::ObjectId objectId, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto tag = readObject<Tag>(objectId);
    if (!tag)
        return {};
    const UserObjectId& id = tag->userObjectId;
    // There is no withNumber parameter here, so the prefix is switched off and the number appears
    // only in the default text.
    return storedOrDefault(id, false, usedDefault, [&] { return numberedText("Tag %1", id.number()); });
}

QString ObjectNames::tagDefaultName(Archive::ObjectId objectId)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto tag = readObject<Tag>(objectId);
    // Skips storedOrDefault on purpose of the result: the stored name is not read, and tag 4 gives
    // "Tag 4" even when it has a name.
    return tag ? numberedText("Tag %1", tag->userObjectId.number()) : QString();
}

ObjectNames::TagSetNameResult ObjectNames::tagSetName(Archive::ObjectId objectId, bool withNumber)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto tagSet = readObject<TagSet>(objectId);
    // A missing tag set gives an empty text with usedDefault false, so the flag alone does not
    // show that an object was found.
    if (!tagSet)
        return {};
    TagSetNameResult result;
    const UserObjectId& id = tagSet->userObjectId;
    // storedOrDefault writes the flag straight into the result while it builds the text. Only a
    // custom set has its number in the default; unnamed sets of another kind look alike unless
    // withNumber is set.
    result.text = storedOrDefault(id, withNumber, &result.usedDefault, [&] {
        return tagSet->type() == TagSet::Type::Custom ? numberedText("Custom %1", id.number())
                                                      : tagSetTypeName(uint8_t(tagSet->type()));
    });
    return result;
}

QString ObjectNames::tagSetTypeName(uint8_t type)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    // The byte is cast without a range check, so the answer for a value outside the enumeration is
    // left to TagSet::typeName.
    return TagSet::typeName(TagSet::Type(type));
}

QString ObjectNames::mediaClipName(Archive::ObjectId objectId, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto clip = readObject<MediaClip>(objectId);
    if (!clip)
        return {};
    const UserObjectId& id = clip->id;
    return storedOrDefault(id, false, usedDefault, [&] {
        // Only the path text is taken apart, so the file need not exist: "clips/intro.mov" gives
        // "intro.mov". An empty path or one ending in a slash has no file name and falls through
        // to the numbered text.
        const QString fileName = QFileInfo(clip->sourcePath).fileName();
        return fileName.isEmpty() ? numberedText("Media %1", id.number()) : fileName;
    });
}

QString ObjectNames::fixtureName(Archive::ObjectId objectId, bool withNumber)
{
    using namespace object_names_support;
    using namespace project_object_names_detail;
    const auto fixture = readObject<Fixture>(objectId);
    if (!fixture)
        return {};
    // An unnamed fixture 12 therefore gives "12: " with withNumber and an empty text without it.
    return prefixed(fixture->userId.name(), fixture->userId.number(), withNumber);
}

QString ObjectNames::triggerName(Archive::ObjectId objectId, bool withNumber, bool* usedDefault)
{
    // A null handle from the read is passed on as it is; triggerNameOf turns it into an empty
    // text, so both entry points share one rule.
    return triggerNameOf(object_names_support::readObject<Trigger>(objectId), withNumber, usedDefault);
}

QString ObjectNames::triggerNameOf(const Archive::ConstObjectPtr<Trigger>& trigger, bool withNumber, bool* usedDefault)
{
    using namespace object_names_support;
    if (!trigger)
        return {};
    // The id is a reference into the caller's trigger, whose handle must stay held until this call
    // returns.
    const UserObjectId& id = trigger->id;
    return storedOrDefault(id, withNumber, usedDefault, [&] { return numberedText("Trigger %1", id.number()); });
}

QString ObjectNames::triggerScriptName(Archive::ObjectId objectId, bool* usedDefault)
{
    using namespace object_names_support;
    const auto script = readObject<TriggerScript>(objectId);
    if (!script)
        return {};
    const UserObjectId& id = script->id;
    return storedOrDefault(id, false, usedDefault, [&] { return numberedText("Trigger Script %1", id.number()); });
}

QString ObjectNames::ioModuleInstanceName(const Archive::ConstObjectPtr<IoModule>& module,
                                          const Archive::ConstObjectPtr<IoMInstance>& instance)
{
    // Both handles are required even when the instance has a stored name that would need nothing
    // from the module.
    if (!module || !instance)
        return {};
    const QString stored = instance->id.name();
    if (!stored.isEmpty())
        return stored;
    // The module's name is used as it stands, without translation: instance 2 of a module named
    // "Relay" reads "Relay 2".
    return module->name + QLatin1Char(' ') + QString::number(instance->id.number());
}
