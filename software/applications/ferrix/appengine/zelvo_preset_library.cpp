/*
 * Keeps the list of preset templates in step with the media clips and static scenes of the open
 * project. The constructor enters the built-in templates, addProjectTemplates puts the project's
 * own beside them and removeProjectTemplates takes those out again; in between, the change
 * handlers follow the clips and scenes. Entries are inserted without a number: the numbers live in
 * the project's PresetTemplateState, where assignTemplateNumbers enters them, and are copied onto
 * the entries by UUID after a round of insertions. The project's own entries are also noted in
 * m_projectTemplates, which tells them apart from the built-in ones on deactivation.
 */
#include "appengine/zelvo_preset_library.h"

#include <algorithm>

#include <QtCore/QLoggingCategory>

#include "archive/array_change.h"
#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "output/media_clip.h"
#include "project/preset_template_state.h"
#include "ru_dev/media_meta_data_provider.h"
#include "ru_dev/presets/built_in_preset_templates.h"
#include "ru_dev/presets/colour_sequence_preset_templates.h"
#include "ru_dev/presets/media_preset_templates.h"
#include "ru_dev/presets/preset_template_numbers.h"
#include "scenes/scene.h"

Q_LOGGING_CATEGORY(zelvoPresetLibraryLog, "ferrix.presets")

namespace zelvo_preset_library_detail {

// Both the adding and the removing side ask this one question, so that a scene skipped when it was
// added is skipped again when it goes.
bool hasSceneTemplate(const Scene& scene)
{
    return scene.type == Scene::Static;
}

// What a scene template recalls: its static scene, for the scene types that hold one.
uint32_t staticSceneOf(const Scene& scene)
{
    return scene.type == Scene::Static || scene.type == Scene::StaticContent ? uint32_t(scene.contentId)
                                                                             : uint32_t(-1);
}

} // namespace zelvo_preset_library_detail

ZelvoPresetLibrary::ZelvoPresetLibrary(MediaMetaDataProvider& provider, QObject* parent)
    : PresetTemplates::Library(parent)
    , m_provider(provider)
{
    // A built-in entry starts with NO_TEMPLATE_ID, since its number belongs to a project and none
    // is open yet.
    for (const PresetTemplates::BuiltInPresetTemplate& row : PresetTemplates::builtInPresetTemplates())
        insertEntry({PresetTemplates::NO_TEMPLATE_ID, {}, QUuid(QString::fromLatin1(row.id)),
                     PresetTemplates::makeBuiltInFactory(row), {}});
    // Taken before any project template can be inserted; later size() counts those as well.
    m_builtInCount = size();
    connect(&m_provider, &MediaMetaDataProvider::metaDataChanged, this, &ZelvoPresetLibrary::onMetaDataChanged);
}

ZelvoPresetLibrary::~ZelvoPresetLibrary() = default;

QUuid ZelvoPresetLibrary::defaultPresetTemplate() const
{
    return PresetTemplates::ColourSequencePresetTemplate::staticId();
}

bool ZelvoPresetLibrary::assignTemplateNumbers(Archive::DatabaseId databaseId)
{
    // Only the project's map is written here. The entries themselves receive their numbers later,
    // when applyTemplateNumbers reads that map.
    auto state = Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID, databaseId);
    if (!state) {
        qCWarning(zelvoPresetLibraryLog) << "The project has no preset template state; templates stay unnumbered";
        return false;
    }
    // The first refusal ends the walk: no later template could get a number either.
    bool numbered = true;
    for (std::size_t i = 0; i < size() && numbered; ++i)
        numbered = PresetTemplates::enterTemplateNumber(*state, id(i));
    return numbered;
}

void ZelvoPresetLibrary::addProjectTemplates(Archive::DatabaseId databaseId)
{
    // Set before anything else: applyCurrentTemplateNumbers at the end of this method and
    // sceneSpaceOf later read the archive through this id.
    m_databaseId = databaseId;
    auto clips = Archive::iterate<MediaClip>(databaseId);
    while (clips.advance())
        addMediaPresetTemplate(*clips, clips.current().objectId());
    auto scenes = Archive::iterate<Scene>(databaseId);
    while (scenes.advance()) {
        if (zelvo_preset_library_detail::hasSceneTemplate(*scenes))
            addScenePresetTemplate(*scenes, scenes.current().objectId());
    }
    // Once, after both loops: the new entries carry NO_TEMPLATE_ID until now, and a single pass
    // numbers the built-in ones with them.
    applyCurrentTemplateNumbers();
}

void ZelvoPresetLibrary::removeProjectTemplates()
{
    // Walks a copy, because removeProjectEntry erases from m_projectTemplates and would invalidate
    // an iterator into the member.
    const std::set<QUuid> projectTemplates = m_projectTemplates;
    for (const QUuid& uuid : projectTemplates)
        removeProjectEntry(uuid);
    m_mediaTemplates.clear();
    // What is left are the built-in entries, whose numbers are valid for the closed project alone.
    resetTemplateNumbers();
    m_databaseId = 0;
}

void ZelvoPresetLibrary::onMediaClipsChanged(const Archive::ArrayChange<MediaClip>& change)
{
    bool entriesChanged = false;
    // Removals come before additions, so that a media resource which leaves with one clip and
    // returns with another in the same change still has its entry at the end.
    for (const auto& removed : change.removed) {
        removeProjectEntry(removed->mediaResource);
        m_mediaTemplates.erase(removed.objectId());
        entriesChanged = true;
    }
    for (const auto& added : change.added) {
        addMediaPresetTemplate(*added, added.objectId());
        entriesChanged = true;
    }
    // Fresh entries are unnumbered, so the project's map is applied again, once for the whole
    // change.
    if (entriesChanged)
        applyCurrentTemplateNumbers();
    // The entry's factory asks for the clip's name by id when it is needed, so a renamed clip
    // keeps its entry and listeners are merely told to read again. The pair holds the old clip
    // first, then the new one.
    const bool renamed = std::any_of(change.changed.begin(), change.changed.end(), [](const auto& pair) {
        return pair.first->id.name() != pair.second->id.name();
    });
    if (renamed)
        emit presetDataChanged();
}

void ZelvoPresetLibrary::onScenesChanged(const Archive::ArrayChange<Scene>& change)
{
    using namespace zelvo_preset_library_detail;
    bool entriesChanged = false;
    for (const auto& removed : change.removed) {
        if (!hasSceneTemplate(*removed))
            continue;
        // The template's UUID is computed from the scene id, so scenes need no lookup table such
        // as m_mediaTemplates.
        removeProjectEntry(scenePresetTemplateId(int32_t(removed.objectId())));
        entriesChanged = true;
    }
    for (const auto& added : change.added) {
        if (!hasSceneTemplate(*added))
            continue;
        addScenePresetTemplate(*added, added.objectId());
        entriesChanged = true;
    }
    if (entriesChanged)
        applyCurrentTemplateNumbers();
    const bool renamed = std::any_of(change.changed.begin(), change.changed.end(),
                                     [](const auto& pair) { return pair.first->userId != pair.second->userId; });
    if (renamed)
        emit presetDataChanged();
}

int32_t ZelvoPresetLibrary::sceneOf(PresetTemplates::PresetTemplateId number) const
{
    // Goes from number to entry index, then by the entry's UUID back to the scene id. A number
    // that no entry carries gives a negative index and ends in -1.
    const index_t index = indexOf(number);
    return index < 0 ? -1 : scenePresetTemplateNumber(id(std::size_t(index)));
}

int32_t ZelvoPresetLibrary::sceneSpaceOf(PresetTemplates::PresetTemplateId number) const
{
    const int32_t sceneId = sceneOf(number);
    if (sceneId < 0)
        return -1;
    const auto scene = Archive::get<Scene>(Archive::ObjectId(sceneId), m_databaseId);
    return scene ? int32_t(scene->location.spaceId) : -1;
}

void ZelvoPresetLibrary::addMediaPresetTemplate(const MediaClip& clip, Archive::ObjectId mediaClipId)
{
    using PresetTemplates::MediaPresetTemplate;
    const QUuid uuid = clip.mediaResource;
    // A plain pointer for the lambda, which then does not depend on this library object. The
    // provider has to outlive the factory.
    MediaMetaDataProvider* provider = &m_provider;
    auto factory = std::make_unique<PresetTemplates::ConcreteFactory<MediaPresetTemplate>>(
        [mediaClipId] { return ObjectNames::mediaClipName(mediaClipId); },
        [uuid, mediaClipId, provider](const PresetTemplates::Library& library) {
            return std::make_unique<MediaPresetTemplate>(library, uuid, mediaClipId, *provider);
        });
    // Both records are made only for an accepted entry, so a refused insertion leaves no trace
    // that removal or an icon refresh could trip over.
    if (insertEntry({PresetTemplates::NO_TEMPLATE_ID, {}, uuid, std::move(factory), {}})) {
        m_projectTemplates.insert(uuid);
        m_mediaTemplates[mediaClipId] = uuid;
    }
}

void ZelvoPresetLibrary::addScenePresetTemplate(const Scene& scene, Archive::ObjectId sceneId)
{
    using PresetTemplates::StaticScenePresetTemplate;
    const QUuid uuid = scenePresetTemplateId(int32_t(sceneId));
    const uint32_t staticSceneId = zelvo_preset_library_detail::staticSceneOf(scene);
    auto factory = std::make_unique<PresetTemplates::ConcreteFactory<StaticScenePresetTemplate>>(
        [sceneId] { return ObjectNames::sceneName(sceneId, true); },
        [uuid, staticSceneId](const PresetTemplates::Library& library) {
            return std::make_unique<StaticScenePresetTemplate>(library, uuid, staticSceneId);
        });
    if (insertEntry({PresetTemplates::NO_TEMPLATE_ID, {}, uuid, std::move(factory), {}}))
        m_projectTemplates.insert(uuid);
}

// Entry and record go together; a UUID left in m_projectTemplates would be removed a second time
// on deactivation.
void ZelvoPresetLibrary::removeProjectEntry(const QUuid& id)
{
    removeEntry(id);
    m_projectTemplates.erase(id);
}

void ZelvoPresetLibrary::applyTemplateNumbers(const PresetTemplateState& state)
{
    for (std::size_t i = 0; i < size(); ++i) {
        // An entry missing from the map keeps the number it has, which for a new one is
        // NO_TEMPLATE_ID.
        const auto found = state.templateNumbers.find(id(i));
        if (found != state.templateNumbers.end())
            setNumber(i, found->second);
    }
    emit idsChanged();
}

void ZelvoPresetLibrary::applyCurrentTemplateNumbers()
{
    if (auto state = Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID, m_databaseId))
        applyTemplateNumbers(*state);
}

void ZelvoPresetLibrary::resetTemplateNumbers()
{
    for (std::size_t i = 0; i < size(); ++i)
        setNumber(i, PresetTemplates::NO_TEMPLATE_ID);
}

void ZelvoPresetLibrary::onMetaDataChanged(Archive::ObjectId mediaClipId)
{
    // A clip without a template of its own is ignored, and listeners hear of the change only if
    // the icon was really refreshed.
    const auto found = m_mediaTemplates.find(mediaClipId);
    if (found != m_mediaTemplates.end() && refreshIcon(found->second))
        emit presetDataChanged();
}
