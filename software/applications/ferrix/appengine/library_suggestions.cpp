/*
 * Implements the Home tab's suggestions and the factory that makes one from its id. Each
 * suggestion takes its starting state from the open project in its constructor, then a change
 * signal leads to its handler, which updates the kept state and emits completeChanged. Most listen
 * to one array through a transponder they own, while the patch suggestion listens to PatchCache.
 * The kept state must be updated before the signal is emitted, because isDone reads nothing else.
 * The handlers differ in when they emit: some on every change of a count, others only when the
 * done state flips.
 */
#include "appengine/library_suggestions.h"

#include <algorithm>

#include <QtCore/QCoreApplication>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/array_change.h"
#include "archive/array_transponder.h"
#include "archive/typed_access.h"
#include "interface/interface_constants.h"
#include "patch/patch_cache.h"
#include "project/edition_constants.h"
#include "project/gui_features.h"
#include "scenes/scene.h"
#include "util/scheduling_event.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "tags/tag_set.h"

namespace library_suggestions_detail {

uint64_t countOf(Archive::ArrayId arrayId)
{
    // A negative count is raised to 0 before the cast. Without that, -1 would turn into a huge
    // unsigned number and the suggestion would count as done.
    return uint64_t(std::max(Archive::objectCount(arrayId, Archive::CURRENT_DATABASE), 0));
}

// Walks every scene, so it serves for the starting value; later changes are added to or taken from
// that value in AddSceneSuggestion::onScenesChanged.
int32_t playableSceneCount()
{
    int32_t count = 0;
    for (auto it = Archive::iterate<Scene>(); it.advance();)
        if (it->isPlayable())
            ++count;
    return count;
}

uint64_t taggedSceneCount()
{
    // Clamped for the same reason as in countOf: a negative number must not wrap round to a large
    // one.
    return uint64_t(std::max(UsageTracker::sceneTagCount(), 0));
}

// Whether the project's feature switches show tags (feature 42 is not Disabled).
bool tagsShown()
{
    // Tags count as shown when there is no project to ask, and below also when the project has no
    // feature object. Only an explicit Disabled hides them.
    if (Archive::currentDatabase() == Archive::NO_DATABASE)
        return true;
    const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
    return !features || features->state(int32_t(GuiFeature::Tags)) != GuiFeatures::Disabled;
}

// Ties an array's change signals to a member function of the suggestion. The lambda holds a plain
// pointer, so the transponder must not outlive the suggestion; each caller keeps it as a member
// for that reason. The handlers are private, which works because their addresses are taken inside
// the suggestions' own constructors.
template <class S>
std::unique_ptr<Archive::ArrayTransponder> watch(Archive::ArrayId arrayId, S* suggestion,
                                                 void (S::*handler)(const Archive::ArrayChangeSignal&))
{
    return std::make_unique<Archive::ArrayTransponder>(
        arrayId, [suggestion, handler](const Archive::ArrayChangeSignal& signal) { (suggestion->*handler)(signal); },
        Archive::CURRENT_DATABASE);
}

// The recount of the counting suggestions: the signal goes with every change of the count,
// also when the done state stays.
template <class S>
void recount(S& suggestion, uint64_t& kept, uint64_t now)
{
    // A signal that leaves the count as it was, such as an edit to an existing object, ends here.
    if (now == kept)
        return;
    // Stored first, since isDone reads this same field through the suggestion. Going from 1 to 2
    // emits true again, and going from 1 to 0 emits false.
    kept = now;
    emit suggestion.completeChanged(suggestion.isDone());
}

} // namespace library_suggestions_detail

using namespace library_suggestions_detail;

// --- Add a fixture ---------------------------------------------------------------------------

AddFixtureSuggestion::AddFixtureSuggestion()
    : m_transponder(watch(Fixture::ARRAY_ID, this, &AddFixtureSuggestion::onFixturesChanged)),
      m_count(countOf(Fixture::ARRAY_ID))
{
}

// Defaulted here and not in the header, where ArrayTransponder is only declared: the unique_ptr
// needs the complete type to delete it. The other suggestions that own a transponder do the same.
AddFixtureSuggestion::~AddFixtureSuggestion() = default;

QUuid AddFixtureSuggestion::id() const
{
    // librarySuggestion compares against this same constant, so the object made for an id reports
    // that id back.
    return InterfaceConstants::addFixtureSuggestionId;
}

QString AddFixtureSuggestion::title() const
{
    // The text is looked up on each call, so it follows the translator installed at that moment.
    // The first argument is the translation context and must match the one in the translation
    // files.
    return QCoreApplication::translate("AddFixtureSuggestion", "Add a fixture");
}

QString AddFixtureSuggestion::helpText() const
{
    return QCoreApplication::translate(
        "AddFixtureSuggestion", "Fixtures form the core of your project, providing channel information and more.");
}

QUuid AddFixtureSuggestion::walkthroughId() const
{
    return InterfaceConstants::addFixtureWalkthroughId;
}

void AddFixtureSuggestion::onFixturesChanged(const Archive::ArrayChangeSignal&)
{
    // The signal's contents are not used; the whole array is counted again, so the result does not
    // depend on how changes were grouped.
    recount(*this, m_count, countOf(Fixture::ARRAY_ID));
}

// --- Add a scene -----------------------------------------------------------------------------

AddSceneSuggestion::AddSceneSuggestion()
    : m_transponder(watch(Scene::ARRAY_ID, this, &AddSceneSuggestion::onScenesChanged)),
      m_playableScenes(playableSceneCount())
{
}

AddSceneSuggestion::~AddSceneSuggestion() = default;

QUuid AddSceneSuggestion::id() const
{
    return InterfaceConstants::addSceneSuggestionId;
}

QString AddSceneSuggestion::title() const
{
    return QCoreApplication::translate("AddSceneSuggestion", "Add a scene");
}

QString AddSceneSuggestion::helpText() const
{
    return QCoreApplication::translate("AddSceneSuggestion",
                                       "Scenes allow you to create static or dynamic effects for your fixtures.");
}

QUuid AddSceneSuggestion::walkthroughId() const
{
    return InterfaceConstants::addSceneWalkthroughId;
}

// Adjusts the kept number by the change alone, without walking all the scenes again as the
// constructor does.
void AddSceneSuggestion::onScenesChanged(const Archive::ArrayChangeSignal& signal)
{
    const Archive::ArrayChange<Scene> change(signal);
    // Two playable scenes added and one removed give +1. Scenes that are not playable leave it
    // alone.
    int32_t difference = 0;
    for (const auto& scene : change.added)
        if (scene->isPlayable())
            ++difference;
    for (const auto& scene : change.removed)
        if (scene->isPlayable())
            --difference;
    // A playable scene swapped for another gives 0, so no signal is sent, and neither is one for
    // edits that add or remove nothing.
    if (difference == 0)
        return;
    // Changed before the emit, so that isDone already answers for the new number. The signal goes
    // out for each change of the number, also from 3 to 4, where the done state stays true.
    m_playableScenes += difference;
    emit completeChanged(isDone());
}

// --- Add a space -----------------------------------------------------------------------------

AddSpaceSuggestion::AddSpaceSuggestion()
    : m_transponder(watch(Space::ARRAY_ID, this, &AddSpaceSuggestion::onSpacesChanged)),
      m_count(countOf(Space::ARRAY_ID))
{
}

AddSpaceSuggestion::~AddSpaceSuggestion() = default;

QUuid AddSpaceSuggestion::id() const
{
    return InterfaceConstants::addSpaceSuggestionId;
}

QString AddSpaceSuggestion::title() const
{
    return QCoreApplication::translate("AddSpaceSuggestion", "Add a space");
}

QString AddSpaceSuggestion::helpText() const
{
    return QCoreApplication::translate("AddSpaceSuggestion", "Logically group fixtures by their hierarchical location.");
}

QUuid AddSpaceSuggestion::walkthroughId() const
{
    return InterfaceConstants::addSpaceWalkthroughId;
}

// Unlike the suggestions that use recount, this one emits only when the done state flips: from 1
// space to 2 it sends true, from 2 to 3 nothing, and from 2 back to 1 false.
void AddSpaceSuggestion::onSpacesChanged(const Archive::ArrayChangeSignal&)
{
    // Must be taken before m_count is overwritten, or the comparison below would always find both
    // states equal.
    const bool wasDone = isDone();
    m_count = countOf(Space::ARRAY_ID);
    if (isDone() != wasDone)
        emit completeChanged(isDone());
}

// --- Add a tag set ---------------------------------------------------------------------------

AddTagSuggestion::AddTagSuggestion()
    : m_transponder(watch(TagSet::ARRAY_ID, this, &AddTagSuggestion::onTagSetsChanged)),
      m_count(countOf(TagSet::ARRAY_ID))
{
}

AddTagSuggestion::~AddTagSuggestion() = default;

QUuid AddTagSuggestion::id() const
{
    return InterfaceConstants::addTagSuggestionId;
}

QString AddTagSuggestion::title() const
{
    return QCoreApplication::translate("AddTagSuggestion", "Add a tag set");
}

QString AddTagSuggestion::helpText() const
{
    return QCoreApplication::translate("AddTagSuggestion",
                                       "Tags allow you to set what the controller is doing at any given time.");
}

QUuid AddTagSuggestion::walkthroughId() const
{
    return InterfaceConstants::addTagWalkthroughId;
}

void AddTagSuggestion::onTagSetsChanged(const Archive::ArrayChangeSignal&)
{
    // Adding a second tag set emits again although the suggestion was already done, because
    // recount reports each new count.
    recount(*this, m_count, countOf(TagSet::ARRAY_ID));
}

// --- Patch a fixture -------------------------------------------------------------------------

PatchFixtureSuggestion::PatchFixtureSuggestion(PatchCache& cache) : m_cache(cache), m_done(!cache.index().empty())
{
    // With this as the receiver, Qt drops the connection when either object is destroyed, so no
    // transponder and no destructor of its own are needed. The cache is held by reference and must
    // outlive the suggestion.
    connect(&m_cache, &PatchCache::patchChanged, this, &PatchFixtureSuggestion::onPatchChanged);
}

QUuid PatchFixtureSuggestion::id() const
{
    return InterfaceConstants::patchFixtureSuggestionId;
}

QString PatchFixtureSuggestion::title() const
{
    return QCoreApplication::translate("PatchFixtureSuggestion", "Patch a fixture");
}

QString PatchFixtureSuggestion::helpText() const
{
    // The product name is put in after the translation, so a translated sentence may place %1
    // where its grammar needs it. The field width of 0 adds no padding.
    return QCoreApplication::translate("PatchFixtureSuggestion",
                                       "Patching a fixture tells %1 how to talk to the physical light. Dragging "
                                       "fixtures to the patch will address them in selection order.")
        .arg(QString(EditionConstants::productName), 0, QLatin1Char(' '));
}

QUuid PatchFixtureSuggestion::walkthroughId() const
{
    return InterfaceConstants::patchFixtureWalkthroughId;
}

void PatchFixtureSuggestion::onPatchChanged()
{
    // Asks only whether the index is empty, not how many points it holds.
    const bool done = !m_cache.index().empty();
    // Patching a second fixture changes nothing here; a signal goes out when the first point
    // appears or the last one goes.
    if (done == m_done)
        return;
    m_done = done;
    emit completeChanged(m_done);
}

// --- Schedule an event -----------------------------------------------------------------------

ScheduleEventSuggestion::ScheduleEventSuggestion(bool tagsShown)
    : m_transponder(watch(Zelvo::SchedulingEvent::ARRAY_ID, this, &ScheduleEventSuggestion::onEventsChanged)),
      m_count(countOf(Zelvo::SchedulingEvent::ARRAY_ID)),
      m_tagsShown(tagsShown)
{
}

ScheduleEventSuggestion::~ScheduleEventSuggestion() = default;

QUuid ScheduleEventSuggestion::id() const
{
    return InterfaceConstants::scheduleEventSuggestionId;
}

QString ScheduleEventSuggestion::title() const
{
    return QCoreApplication::translate("ScheduleEventSuggestion", "Schedule an event");
}

QString ScheduleEventSuggestion::helpText() const
{
    // Two complete sentences are translated separately, so no translation has to be pieced
    // together. The choice rests on a flag fixed at construction, so a later change of the feature
    // switch does not alter the text of this object.
    return m_tagsShown ? QCoreApplication::translate("ScheduleEventSuggestion",
                                                     "Use the calendar to schedule scene and tag activations.")
                       : QCoreApplication::translate("ScheduleEventSuggestion",
                                                     "Use the calendar to schedule scene activations.");
}

QUuid ScheduleEventSuggestion::walkthroughId() const
{
    return InterfaceConstants::scheduleEventWalkthroughId;
}

void ScheduleEventSuggestion::onEventsChanged(const Archive::ArrayChangeSignal&)
{
    // Counts every scheduled event in the array, whatever its time or state.
    recount(*this, m_count, countOf(Zelvo::SchedulingEvent::ARRAY_ID));
}

// --- Tag a scene -----------------------------------------------------------------------------

TagSceneSuggestion::TagSceneSuggestion()
    : m_transponder(watch(Scene::ARRAY_ID, this, &TagSceneSuggestion::onScenesChanged)),
      m_taggedScenes(taggedSceneCount())
{
}

TagSceneSuggestion::~TagSceneSuggestion() = default;

QUuid TagSceneSuggestion::id() const
{
    return InterfaceConstants::tagSceneSuggestionId;
}

QString TagSceneSuggestion::title() const
{
    return QCoreApplication::translate("TagSceneSuggestion", "Tag a scene");
}

QString TagSceneSuggestion::helpText() const
{
    return QCoreApplication::translate("TagSceneSuggestion",
                                       "Link your scene to tags for them to start automatically as tags change.");
}

QUuid TagSceneSuggestion::walkthroughId() const
{
    return InterfaceConstants::tagSceneWalkthroughId;
}

// Listens to the scene array, yet the number comes from UsageTracker. It is therefore read again
// only when the scene array signals a change.
void TagSceneSuggestion::onScenesChanged(const Archive::ArrayChangeSignal&)
{
    recount(*this, m_taggedScenes, taggedSceneCount());
}

// --- The library's factory -------------------------------------------------------------------

std::unique_ptr<Suggestion> librarySuggestion(const QUuid& id)
{
    using namespace InterfaceConstants;
    // Each watches the open project.
    if (Archive::currentDatabase() == Archive::NO_DATABASE)
        return nullptr;
    // Every match makes a new object that the caller owns, with its state taken from the project
    // as it is now. Asking twice for the same id gives two independent suggestions.
    if (id == addFixtureSuggestionId)
        return std::make_unique<AddFixtureSuggestion>();
    if (id == patchFixtureSuggestionId)
        return std::make_unique<PatchFixtureSuggestion>(*PatchCache::instance());
    if (id == addSpaceSuggestionId)
        return std::make_unique<AddSpaceSuggestion>();
    if (id == addTagSuggestionId)
        return std::make_unique<AddTagSuggestion>();
    if (id == addSceneSuggestionId)
        return std::make_unique<AddSceneSuggestion>();
    if (id == tagSceneSuggestionId)
        return std::make_unique<TagSceneSuggestion>();
    // The feature switch is read once, at this point, and handed over as a plain value.
    if (id == scheduleEventSuggestionId)
        return std::make_unique<ScheduleEventSuggestion>(tagsShown());
    // An unknown id gives null, the same answer as when no project is open, so a caller has to
    // test the result and cannot tell the two cases apart by it.
    return nullptr;
}
