// Project upgrade: tag sets, schedules and touch interface configurations.

#include <vector>

#include <QtCore/QCoreApplication>

#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "interface/interface_configuration.h"
#include "interface/interface_font.h"
#include "interface/interface_page.h"
#include "output/free_user_numbers.h"
#include "project/project_upgrade.h"
#include "ru_dev/operations/schedule_builder.h"
#include "scenes/scene.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"

namespace ProjectUpgrade {

namespace upgrade_tags_detail {

// The tag's user number and its position in the set are different counts: the index starts at 0,
// so the second tag has index 1.
constexpr uint32_t OPEN_TAG_NUMBER = 2;
constexpr int OLD_OPEN_TAG_INDEX = 1;

// The opening-times set's second tag becomes a tag that lists the set's periods.
void replaceOpenTag(Archive::DatabaseId databaseId, Archive::ObjectId setId)
{
    auto set = Archive::edit<OpeningTimesTagSet>(setId, databaseId);
    if (!set)
        return;
    const Archive::ObjectId oldOpen = set->tagAt(OLD_OPEN_TAG_INDEX);
    // A set without a second tag loses nothing here but still receives the new tag below. The id
    // is taken out of the set before the tag object is removed, so the set does not keep an id of
    // a removed object.
    if (oldOpen != Archive::INVALID_OBJECT) {
        set->removeTag(oldOpen);
        removeIfPresent(Tag::ARRAY_ID, oldOpen, databaseId);
    }
    auto open = Archive::create<ComplexScheduleTag>(databaseId);
    open->userObjectId = UserObjectId(int32_t(OPEN_TAG_NUMBER), QCoreApplication::translate("ProjectUpgrade", "Open"));
    // The events are listed in the order of the periods, one entry per period. A set without
    // periods gets a tag with an empty list.
    for (const OpenPeriod& period : set->periods)
        open->scheduleEventIds.push_back(period.eventId);
    set->insertTag(open->objectId(), -1);
}

} // namespace upgrade_tags_detail

// Clears the given tags on the scenes that carry them. Scenes are read first and made writable
// only on a match, so untouched scenes are not edited. An empty id set matches nothing.
void removeTagsFromScenes(const std::set<uint32_t>& tagIds, Archive::DatabaseId databaseId)
{
    auto it = Archive::iterateForEdit<Scene>(databaseId);
    while (it.advance()) {
        const bool carries = std::any_of(tagIds.begin(), tagIds.end(),
                                         [&](uint32_t tagId) { return safeBitTest(it->tags, tagId); });
        if (!carries)
            continue;
        auto scene = it.edit();
        for (uint32_t tagId : tagIds) {
            // The scene may carry only some of the tags, so each is tested again. With ids 3 and 5
            // and a scene tagged 3 and 9, only 3 is cleared.
            if (safeBitTest(scene->tags, tagId))
                scene->setTagged(Archive::ObjectId(tagId), false);
        }
    }
}

// Does for touch stations what removeTagsFromScenes does for scenes: the skins stored under the
// removed tags go.
void removeTagsFromTouchStations(const std::set<uint32_t>& tagIds, Archive::DatabaseId databaseId)
{
    auto it = Archive::iterateForEdit<TouchStation>(databaseId);
    while (it.advance()) {
        const bool holds = std::any_of(tagIds.begin(), tagIds.end(),
                                       [&](uint32_t tagId) { return it->taggedSkins.count(tagId) != 0; });
        if (!holds)
            continue;
        auto station = it.edit();
        // Erasing a key that is absent does nothing, so no second test is needed here.
        for (uint32_t tagId : tagIds)
            station->taggedSkins.erase(tagId);
    }
}

// Removes a tag set with its tags, then clears the references to those tags in scenes and touch
// stations. A set that does not exist ends the call early.
void removeTagSet(Archive::ObjectId tagSetId, Archive::DatabaseId databaseId)
{
    const auto set = Archive::getCurrent<TagSet>(tagSetId, databaseId);
    if (!set)
        return;
    // The list is copied because it is still needed after the set itself has been removed.
    const std::vector<Archive::ObjectId> tags = set->tags;
    removeIfPresent(TagSet::ARRAY_ID, tagSetId, databaseId);
    std::set<uint32_t> tagIds;
    for (Archive::ObjectId tagId : tags) {
        removeIfPresent(Tag::ARRAY_ID, tagId, databaseId);
        tagIds.insert(uint32_t(tagId));
    }
    // All ids are gathered before this point, so scenes and stations are each walked once per set,
    // not once per tag.
    removeTagsFromScenes(tagIds, databaseId);
    removeTagsFromTouchStations(tagIds, databaseId);
}

// Handles the sets in two passes. The walk rebuilds generated schedules and resets settings, but
// only notes the sets whose tags must be replaced or removed; that work waits until the walk is
// over.
void fixupTagSets(uint16_t version, Archive::DatabaseId databaseId)
{
    using namespace upgrade_tags_detail;
    // Checked before anything is changed. A count equal to the capacity passes; only a larger one
    // throws.
    if (Archive::objectCount(TagSet::ARRAY_ID, databaseId) > Archive::arrayCapacity(TagSet::ARRAY_ID, databaseId))
        throw Archive::archive_exception(16, Archive::INVALID_OBJECT, TagSet::ARRAY_ID, databaseId);
    ScheduleBuilder builder(databaseId);
    std::vector<Archive::ObjectId> openingTimes;
    std::vector<Archive::ObjectId> hardwareInputs;
    auto it = Archive::iterate<TagSet>(databaseId);
    while (it.advance()) {
        const TagSet::Type type = it->type();
        // Generated schedules follow the builder of this version, whatever wrote them.
        if (type == TagSet::Type::DayNight || type == TagSet::Type::TwentyFourHourRhythm ||
            type == TagSet::Type::TypeOfDay || type == TagSet::Type::Season) {
            if (const auto set = Archive::getCurrent<TagSet>(it->objectId(), databaseId))
                builder.buildTagSet(*set);
        }
        // The byte setting of these kinds meant nothing before; it starts from 0.
        if ((type == TagSet::Type::Occupancy || type == TagSet::Type::Emergency) && version <= 357 &&
            it->setClass != 0) {
            if (auto set = Archive::edit<TagSet>(it->objectId(), databaseId))
                set->setClass = 0;
        }
        // The version limit matters because replaceOpenTag would otherwise exchange the tag again
        // on every run. Hardware input sets have no such limit and are removed whatever the
        // version.
        if (type == TagSet::Type::OpeningTimes && version <= 382)
            openingTimes.push_back(it->objectId());
        else if (type == TagSet::Type::HardwareInput)
            hardwareInputs.push_back(it->objectId());
    }
    for (Archive::ObjectId setId : openingTimes)
        replaceOpenTag(databaseId, setId);
    for (Archive::ObjectId setId : hardwareInputs)
        removeTagSet(setId, databaseId);
}

// Gives events that end at an astronomical time the end date they lack. Projects from version 368
// on are left as they are.
void fixupAstronomicalEnds(uint16_t version, Archive::DatabaseId databaseId)
{
    if (version >= 368)
        return;
    AstronomicalEventCalculator calculator;
    // The location has to be set before the loop, since both the start and the end below are
    // worked out with this calculator.
    calculator.setLocationFromProject(databaseId);
    auto it = Archive::iterateForEdit<Zelvo::SchedulingEvent>(databaseId);
    while (it.advance()) {
        const Scheduling::Extent& extent = it->baseExtent;
        // Two kinds of event are passed over: those whose end is not astronomical, and those that
        // already have a valid end date.
        if (extent.getEndType() != Scheduling::EventEndType::AstronomicalEvent || extent.getEndDate().isValid())
            continue;
        const QDateTime start = it->eventStartDateTime(calculator);
        // The end is calculated relative to the event's own start, so the start must be resolved
        // first. Only the date of the result is stored.
        const QDateTime end =
            Scheduling::EventSeries::astroDateTime(calculator, extent.getEndAstroTime(), start.date(), start.time(), 0);
        auto event = it.edit();
        event->baseExtent.setEndDate(end.date());
    }
}

void fixupPageSwitchers(uint16_t version, Archive::DatabaseId databaseId)
{
    // Versions 54 to 59 and those after 62 are not pruned. Renumbering applies below 14, where
    // pruning is active too.
    const bool pruneForeign = version < 54 || (version >= 60 && version <= 62);
    const bool renumber = version < 14;
    if (!pruneForeign && !renumber)
        return;
    auto it = Archive::iterate<InterfaceConfiguration>(databaseId);
    while (it.advance()) {
        const Archive::ObjectId configurationId = it->objectId();
        // Numbering starts again at 1 for each configuration and moves on only when a switcher
        // could actually be edited.
        int32_t number = 1;
        for (uint32_t switcherId : it->pageSwitchers) {
            const auto switcher = Archive::get<InterfacePageSwitcher>(Archive::ObjectId(switcherId), databaseId);
            // A missing switcher is tested first, which keeps the owner comparison from reading
            // through a null pointer. A switcher that names another configuration as its owner is
            // also dropped from this list.
            if (pruneForeign && (!switcher || switcher->configurationId != uint32_t(configurationId))) {
                if (auto configuration = Archive::edit<InterfaceConfiguration>(configurationId, databaseId))
                    configuration->removePageSwitcher(switcherId);
            }
            if (renumber && switcher) {
                if (auto editable = Archive::edit<InterfacePageSwitcher>(Archive::ObjectId(switcherId), databaseId)) {
                    editable->userObjectId.setNumber(number);
                    ++number;
                }
            }
        }
    }
}

// Two clean-ups with separate limits: the font named Default is removed below version 121, and
// slots without a font are dropped below 128. A project of version 125 gets only the second.
void fixupInterfaceFonts(uint16_t version, Archive::DatabaseId databaseId)
{
    if (version >= 128)
        return;
    auto it = Archive::iterate<InterfaceConfiguration>(databaseId);
    while (it.advance()) {
        const Archive::ObjectId configurationId = it->objectId();
        if (version < 121) {
            const auto font = Archive::get<InterfaceFont>(Archive::ObjectId(it->fontId(0)), databaseId);
            if (font && font->fontName == QLatin1String("Default")) {
                removeIfPresent(InterfaceFont::ARRAY_ID, font->objectId(), databaseId);
                // The slot to clear comes from the font's own record, which is still held here
                // after its removal from the archive.
                if (auto configuration = Archive::edit<InterfaceConfiguration>(configurationId, databaseId))
                    configuration->setFontId(uint8_t(font->fontSlot), Archive::INVALID_OBJECT);
            }
        }
        for (const auto& [slot, fontId] : it->header.fonts) {
            // Only slots that hold INVALID_OBJECT are erased; a slot with any other id is kept
            // without checking that the font exists.
            if (fontId != Archive::INVALID_OBJECT)
                continue;
            if (auto configuration = Archive::edit<InterfaceConfiguration>(configurationId, databaseId))
                configuration->header.fonts.erase(slot);
        }
    }
}

} // namespace ProjectUpgrade
