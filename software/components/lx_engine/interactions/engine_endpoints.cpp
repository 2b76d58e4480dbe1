/*
 * Links engine state to interaction values in both directions: sources turn a changed state into a
 * value with explanation text, and sinks report the current state or apply an incoming value to
 * the engines. A source and a sink of the same property build the same key from property id,
 * provider array and object id. Every sink's apply drops a None value silently, explains and
 * refuses a value of the wrong kind, and flushes its explanation before calling an engine. The
 * state itself stays in the schedule, playback and tag engines. The space endpoints are registered
 * together and leave the registry when their owner is destroyed.
 */
#include "interactions/engine_endpoints.h"

#include <algorithm>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "interactions/interaction_property_registry.h"
#include "naming/object_names.h"
#include "playback/engine_limits.h"
#include "playback/playback_api.h"
#include "playback/tag_engine.h"
#include "schedule/schedule_engine.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"

namespace engine_endpoints_detail {

// Used with object id 0 for the schedule property, so that there is one key for the whole engine
// and not one per object.
constexpr uint32_t kControllerArray = 19;
constexpr uint32_t kSpacesArray = 45;
constexpr uint32_t kTagSetsArray = 46;
// Engine queries used here report "nothing active" as a negative number; the sinks translate that
// into this unsigned marker before it enters a value.
constexpr uint32_t kNoObject = InteractionValue::NO_OBJECT;

// An id that names no object is no value.
InteractionValue objectValue(uint32_t id)
{
    return id == kNoObject ? InteractionValue() : InteractionValue::objectId(id);
}

// Shared by the emergency source and sink, so both always address the same property of the same
// tag set.
InteractionPropertyKey emergencyKey(int32_t tagSetId)
{
    return InteractionPropertyKey(LombaIntegration::emergencyPropertyId, kTagSetsArray, static_cast<uint32_t>(tagSetId));
}

QString spaceText(int32_t space)
{
    return ObjectNames::spaceName(static_cast<Archive::ObjectId>(space));
}

QString tagSetText(int32_t tagSet)
{
    return ObjectNames::tagSetName(static_cast<Archive::ObjectId>(tagSet)).text;
}

// The space's master in whole percent, at most 100.
int32_t masterPercent(GroupFaderKey key)
{
    return std::min(PlaybackAPI::getIntensityMaster(key), 100);
}

// Looks for the type's array before asking for the object and gives an empty pointer when there is
// none. Callers must test the result before dereferencing it.
template <class T>
Archive::ConstObjectPtr<T> stored(uint32_t id)
{
    if (!Archive::findArray(T::ARRAY_ID))
        return {};
    return Archive::get<T>(static_cast<Archive::ObjectId>(id));
}

} // namespace engine_endpoints_detail


SuppressScheduleSource::SuppressScheduleSource()
    : CachedValueInteractionSource(
          InteractionPropertyKey(LombaIntegration::suppressSchedulePropertyId, engine_endpoints_detail::kControllerArray, 0))
{
}

// The flag means "suppressed", so true is worded as the schedule being off.
void SuppressScheduleSource::eventText(bool suppressed, QStringList& explanation) const
{
    appendExplanation(explanation, suppressed ? QStringLiteral("Schedule was turned off") : QStringLiteral("Schedule was turned on"));
}

SuppressScheduleSink::SuppressScheduleSink(ScheduleEngine& engine)
    : InteractionSink(InteractionPropertyKey(LombaIntegration::suppressSchedulePropertyId, engine_endpoints_detail::kControllerArray, 0))
    , m_engine(engine)
{
}

InteractionValue SuppressScheduleSink::currentValue(QStringList& explanation)
{
    const bool suppressed = m_engine.isSuppressed();
    appendExplanation(explanation, suppressed ? QStringLiteral("Schedule is off") : QStringLiteral("Schedule is on"));
    // On means suppressed: a running schedule is reported as off, while its text reads "Schedule
    // is on".
    return InteractionValue::onOff(suppressed);
}

void SuppressScheduleSink::apply(const InteractionValue& value, QStringList& explanation)
{
    if (value.kind == InteractionValue::None)
        return;
    if (value.kind != InteractionValue::OnOff) {
        // This path returns early, so it has to flush its own text; the flush further down is not
        // reached.
        appendExplanation(explanation, QStringLiteral("Unexpected value type for Suppress Schedule."));
        flushExplanation(explanation);
        return;
    }
    appendExplanation(explanation, value.on ? QStringLiteral("Turning schedule off") : QStringLiteral("Turning schedule on"));
    // Flushed before the engine is called, so the text announces the action and does not confirm
    // its result.
    flushExplanation(explanation);
    m_engine.setSuppressed(value.on, PlaybackAPI::engineTime());
}

ActiveSceneSource::ActiveSceneSource(int32_t spaceId)
    : CachedValueInteractionSource(
          InteractionPropertyKey(LombaIntegration::activeScenePropertyId, engine_endpoints_detail::kSpacesArray, static_cast<uint32_t>(spaceId)))
{
}

// Scene 7 becomes object id 7, while no scene becomes None, which the sinks ignore. A space that
// merely loses its scene therefore triggers nothing in them.
InteractionValue ActiveSceneSource::makeValue(uint32_t sceneId) const
{
    return engine_endpoints_detail::objectValue(sceneId);
}

void ActiveSceneSource::eventText(uint32_t sceneId, QStringList& explanation) const
{
    if (sceneId == engine_endpoints_detail::kNoObject)
        return;
    // The space id is recovered from the key, where the constructor stored it as the provider
    // object id.
    appendExplanation(explanation, ObjectNames::sceneName(sceneId) + QStringLiteral(" activated in ")
                                       + engine_endpoints_detail::spaceText(static_cast<int32_t>(key.providerObjectId)));
}

ActiveSceneSink::ActiveSceneSink(int32_t spaceId)
    : InteractionSink(
          InteractionPropertyKey(LombaIntegration::activeScenePropertyId, engine_endpoints_detail::kSpacesArray, static_cast<uint32_t>(spaceId)))
    , m_space(spaceId)
{
}

InteractionValue ActiveSceneSink::currentValue(QStringList& explanation)
{
    const int32_t scene = PlaybackAPI::spaceState(m_space).currentScene;
    // Without an active scene the name is left empty, and the sentence ends after "is".
    appendExplanation(explanation, QStringLiteral("Currently active scene in ") + engine_endpoints_detail::spaceText(m_space)
                                       + QStringLiteral(" is ")
                                       + (scene < 0 ? QString() : ObjectNames::sceneName(static_cast<uint32_t>(scene))));
    // Unlike the source, which yields None, this keeps the ObjectId kind and carries the no-object
    // marker. Fed back into apply, such a value is dropped by the marker check there.
    return InteractionValue::objectId(scene < 0 ? engine_endpoints_detail::kNoObject : static_cast<uint32_t>(scene));
}

void ActiveSceneSink::apply(const InteractionValue& value, QStringList& explanation)
{
    if (value.kind == InteractionValue::None)
        return;
    if (value.kind != InteractionValue::ObjectId) {
        appendExplanation(explanation, QStringLiteral("Unexpected value type for Active Scene."));
        flushExplanation(explanation);
        return;
    }
    if (value.id == engine_endpoints_detail::kNoObject)
        return;
    // A scene id that names no stored scene is ignored like a scene of another space.
    const Archive::ConstObjectPtr<Scene> scene = engine_endpoints_detail::stored<Scene>(value.id);
    // The start call below receives the scene id but no space, so this test is what keeps the sink
    // to its own space. A sink for space 2 ignores a scene located in space 5. The null test must
    // come first because the location is read through the pointer.
    if (!scene || static_cast<int32_t>(scene->location.spaceId) != m_space)
        return;
    appendExplanation(explanation, QStringLiteral("Activating ") + ObjectNames::sceneName(value.id)
                                       + QStringLiteral(" in ") + engine_endpoints_detail::spaceText(m_space));
    flushExplanation(explanation);
    PlaybackAPI::startSpaceScene(static_cast<int32_t>(value.id), EngineFixed::OWN_TIME, PlaybackAPI::engineTime());
}

SpaceIntensityMasterSource::SpaceIntensityMasterSource(int32_t spaceId)
    : InteractionSource(
          InteractionPropertyKey(LombaIntegration::intensityMasterPropertyId, engine_endpoints_detail::kSpacesArray, static_cast<uint32_t>(spaceId)))
    , m_space(spaceId)
    , m_master(GroupFaderKeys::forSpace(static_cast<uint32_t>(spaceId)))
{
}

InteractionValue SpaceIntensityMasterSource::takeValue(QStringList& explanation)
{
    // Cleared before the master is read, so a change flagged after this point stays pending.
    // Clearing it after the read could discard a change whose value was never delivered.
    m_changed = false;
    // Read at the moment of taking: several changes since the last call yield one value, the
    // latest.
    const int32_t percent = engine_endpoints_detail::masterPercent(m_master);
    // The percentage is whole but printed with two decimals, so 45 appears as "45.00%".
    appendExplanation(explanation, QStringLiteral("%1 intensity master changed to %2%")
                                       .arg(engine_endpoints_detail::spaceText(m_space), QString::number(double(percent), 'f', 2)));
    // Levels are fractions, so 45 percent becomes 0.45 and a master above 100 percent is still
    // 1.0. The divisor must stay floating point; integer division would give 0 for everything
    // below 100.
    return InteractionValue::level(percent / 100.0);
}

SpaceIntensityMasterSink::SpaceIntensityMasterSink(int32_t spaceId)
    : InteractionSink(
          InteractionPropertyKey(LombaIntegration::intensityMasterPropertyId, engine_endpoints_detail::kSpacesArray, static_cast<uint32_t>(spaceId)))
    , m_space(spaceId)
    , m_master(GroupFaderKeys::forSpace(static_cast<uint32_t>(spaceId)))
{
}

InteractionValue SpaceIntensityMasterSink::currentValue(QStringList& explanation)
{
    const int32_t percent = engine_endpoints_detail::masterPercent(m_master);
    appendExplanation(explanation,
                      QStringLiteral("%1 intensity master is %2%").arg(engine_endpoints_detail::spaceText(m_space)).arg(percent));
    return InteractionValue::level(percent / 100.0);
}

void SpaceIntensityMasterSink::apply(const InteractionValue& value, QStringList& explanation)
{
    if (value.kind == InteractionValue::None)
        return;
    if (value.kind != InteractionValue::Level) {
        appendExplanation(explanation, QStringLiteral("Unexpected value type for Intensity Master."));
        flushExplanation(explanation);
        return;
    }
    // Out-of-range input is limited, not refused: 1.3 acts as 1.0 and -0.2 as 0. The text below
    // shows the limited level.
    const double level = std::clamp(value.fraction, 0.0, 1.0);
    // The setter takes fixed point with 65536 as full level, whereas the getter used above works
    // in percent. Adding 0.5 before the truncating cast rounds to nearest, which holds because the
    // level is not negative: 0.5 gives 32768 and 0.505 gives 33096.
    const auto integer = static_cast<int32_t>(level * 65536.0 + 0.5);
    appendExplanation(explanation, QStringLiteral("Setting ") + engine_endpoints_detail::spaceText(m_space)
                                       + QStringLiteral(" intensity master to ")
                                       + QString::number(level * 100.0, 'f', 2) + QStringLiteral("%"));
    flushExplanation(explanation);
    PlaybackAPI::setMasterIntensity(m_master, PlaybackAPI::engineTime(), integer, 0, 0);
}

ActiveTagSource::ActiveTagSource(int32_t tagSetId)
    : CachedValueInteractionSource(
          InteractionPropertyKey(LombaIntegration::activeTagPropertyId, engine_endpoints_detail::kTagSetsArray, static_cast<uint32_t>(tagSetId)))
    , m_tagSet(tagSetId)
{
}

InteractionValue ActiveTagSource::makeValue(uint32_t tagId) const
{
    return engine_endpoints_detail::objectValue(tagId);
}

void ActiveTagSource::eventText(uint32_t tagId, QStringList& explanation) const
{
    if (tagId == engine_endpoints_detail::kNoObject)
        return;
    appendExplanation(explanation,
                      ObjectNames::tagName(tagId) + QStringLiteral(" activated in ") + engine_endpoints_detail::tagSetText(m_tagSet));
}

ActiveTagSink::ActiveTagSink(int32_t tagSetId, TagEngine& tags)
    : InteractionSink(
          InteractionPropertyKey(LombaIntegration::activeTagPropertyId, engine_endpoints_detail::kTagSetsArray, static_cast<uint32_t>(tagSetId)))
    , m_tagSet(tagSetId)
    , m_tags(tags)
{
}

InteractionValue ActiveTagSink::currentValue(QStringList& explanation)
{
    // A negative result means that no tag of the set is active.
    const int32_t tag = m_tags.activeTagOf(static_cast<uint32_t>(m_tagSet));
    appendExplanation(explanation, QStringLiteral("Currently active tag in ") + engine_endpoints_detail::tagSetText(m_tagSet)
                                       + QStringLiteral(" is ")
                                       + (tag < 0 ? QString() : ObjectNames::tagName(static_cast<uint32_t>(tag))));
    return InteractionValue::objectId(tag < 0 ? engine_endpoints_detail::kNoObject : static_cast<uint32_t>(tag));
}

void ActiveTagSink::apply(const InteractionValue& value, QStringList& explanation)
{
    if (value.kind == InteractionValue::None)
        return;
    if (value.kind != InteractionValue::ObjectId) {
        appendExplanation(explanation, QStringLiteral("Unexpected value type for Active Tag."));
        flushExplanation(explanation);
        return;
    }
    // The marker is tested first, so the tag engine is not asked about it. The second test
    // confines the sink to its own set, because activateTag is given only the tag.
    if (value.id == engine_endpoints_detail::kNoObject || m_tags.tagSetOf(value.id) != m_tagSet)
        return;
    appendExplanation(explanation, QStringLiteral("Activating ") + ObjectNames::tagName(value.id)
                                       + QStringLiteral(" in ") + engine_endpoints_detail::tagSetText(m_tagSet));
    flushExplanation(explanation);
    m_tags.activateTag(value.id, EngineFixed::OWN_TIME, PlaybackAPI::engineTime());
}

// Accepts only a set of the emergency type with a tag at index 1 and none at index 2, that is,
// exactly two tags: the first is normal, the second emergency. In every other case the constructor
// returns early and the members keep their defaults, which the source and sink compare with the
// no-object marker.
EmergencyTags::EmergencyTags(int32_t tagSetId)
{
    // Must precede the cast below, which would turn -1 into a huge unsigned id.
    if (tagSetId < 0)
        return;
    const Archive::ConstObjectPtr<TagSet> set = engine_endpoints_detail::stored<TagSet>(static_cast<uint32_t>(tagSetId));
    if (!set || set->type() != TagSet::Type::Emergency || set->tagAt(2) != Archive::INVALID_OBJECT
        || set->tagAt(1) == Archive::INVALID_OBJECT)
        return;
    normal = set->tagAt(0);
    emergency = set->tagAt(1);
}

EmergencySource::EmergencySource(int32_t tagSetId)
    : CachedValueInteractionSource(engine_endpoints_detail::emergencyKey(tagSetId))
    , m_tags(tagSetId)
{
}

// Every tag other than the emergency one counts as an exit, including none at all. With emergency
// tag 12, a change to 12 reads as entered, a change to 11 as exited.
void EmergencySource::eventText(uint32_t tagId, QStringList& explanation) const
{
    if (m_tags.emergency == engine_endpoints_detail::kNoObject)
        return;
    appendExplanation(explanation, tagId == m_tags.emergency ? QStringLiteral("Entered emergency state")
                                                             : QStringLiteral("Exited emergency state"));
}

InteractionValue EmergencySource::makeValue(uint32_t tagId) const
{
    // Without a usable pair the source gives None and not off, so a sink receiving it does not
    // switch to its normal tag.
    if (m_tags.emergency == engine_endpoints_detail::kNoObject)
        return {};
    return InteractionValue::onOff(tagId == m_tags.emergency);
}

// Here m_tags is the tag engine and m_emergencyTags the pair of ids; in EmergencySource, m_tags is
// the pair.
EmergencySink::EmergencySink(int32_t tagSetId, TagEngine& tags)
    : InteractionSink(engine_endpoints_detail::emergencyKey(tagSetId))
    , m_emergencyTags(tagSetId)
    , m_tags(tags)
{
}

void EmergencySink::apply(const InteractionValue& value, QStringList& explanation)
{
    if (value.kind == InteractionValue::None)
        return;
    if (value.kind != InteractionValue::OnOff) {
        appendExplanation(explanation, QStringLiteral("Unexpected value type for Emergency."));
        flushExplanation(explanation);
        return;
    }
    appendExplanation(explanation,
                      value.on ? QStringLiteral("Entering emergency state") : QStringLiteral("Exiting emergency state"));
    flushExplanation(explanation);
    // With normal tag 11 and emergency tag 12, on selects 12 and off selects 11. Leaving the
    // emergency state is thus also an activation, not a deactivation.
    const uint32_t tag = value.on ? m_emergencyTags.emergency : m_emergencyTags.normal;
    // A set without exactly two tags has no emergency tags to switch between.
    if (tag != engine_endpoints_detail::kNoObject)
        m_tags.activateTag(tag, EngineFixed::OWN_TIME, PlaybackAPI::engineTime());
}

// Creates all four endpoints before registering the first. The registry is kept by reference and
// used again in the destructor, so it must outlive this object.
SpaceInteractionEndpoints::SpaceInteractionEndpoints(InteractionRegistry& owner, int32_t spaceId)
    : registry(owner)
    , activeSceneSource(std::make_shared<ActiveSceneSource>(spaceId))
    , activeSceneSink(std::make_shared<ActiveSceneSink>(spaceId))
    , masterSource(std::make_shared<SpaceIntensityMasterSource>(spaceId))
    , masterSink(std::make_shared<SpaceIntensityMasterSink>(spaceId))
{
    registry.addSource(activeSceneSource);
    registry.addSink(activeSceneSink);
    registry.addSource(masterSource);
    registry.addSink(masterSink);
}

// Undoes each registration of the constructor. The body runs before the members are destroyed, so
// the pointers still identify the endpoints to remove; an endpoint added above needs its removal
// here.
SpaceInteractionEndpoints::~SpaceInteractionEndpoints()
{
    registry.removeSource(activeSceneSource);
    registry.removeSink(activeSceneSink);
    registry.removeSource(masterSource);
    registry.removeSink(masterSink);
}
