#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "archive/archive_ids.h"
#include "ru_dev/presets/preset_library.h"

namespace Archive {
template <class T>
struct ArrayChange;
} // namespace Archive

class MediaClip;
class MediaMetaDataProvider;
class PresetTemplateState;
class Scene;

// The application's preset library: the built-in effect templates, registered once, and one
// template per media clip and per static scene of the open project, which come and go with
// their objects. Numbers come from the project's PresetTemplateState, so that what timeline
// elements store stays stable for the project's life and across saves.
class ZelvoPresetLibrary : public PresetTemplates::Library
{
    Q_OBJECT

public:
    // The provider is not owned; media templates read their clip's duration and thumbnail
    // from it.
    explicit ZelvoPresetLibrary(MediaMetaDataProvider& provider, QObject* parent = nullptr);
    ~ZelvoPresetLibrary() override;

    // The Colour Sequence template.
    QUuid defaultPresetTemplate() const override;

    // Entries right after construction: the built-in templates.
    std::size_t builtInCount() const { return m_builtInCount; }

    // Inside the caller's edit context, while only the built-in entries are registered:
    // every entry not yet numbered in the project's map gets the next free number. Numbers
    // never reach NO_TEMPLATE_ID or wrap onto numbers in use: when none is left, the
    // remaining templates stay unnumbered and a warning says so. False then.
    bool assignTemplateNumbers(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // Activation, after the project's content is loaded: a template per media clip and per
    // static scene, then the project's numbers.
    void addProjectTemplates(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // Deactivation: the project's templates go and the built-in ones lose their numbers.
    void removeProjectTemplates();

    void onMediaClipsChanged(const Archive::ArrayChange<MediaClip>& change);
    void onScenesChanged(const Archive::ArrayChange<Scene>& change);

    // The scene a static-scene template stands for; -1 for other templates and unknown
    // numbers.
    int32_t sceneOf(PresetTemplates::PresetTemplateId number) const;
    // The space of that scene's location; -1 as sceneOf.
    int32_t sceneSpaceOf(PresetTemplates::PresetTemplateId number) const;

private:
    void addMediaPresetTemplate(const MediaClip& clip, Archive::ObjectId mediaClipId);
    void addScenePresetTemplate(const Scene& scene, Archive::ObjectId sceneId);
    void removeProjectEntry(const QUuid& id);
    void applyTemplateNumbers(const PresetTemplateState& state);
    void applyCurrentTemplateNumbers();
    void resetTemplateNumbers();
    // A clip's thumbnail arrived after its template was added.
    void onMetaDataChanged(Archive::ObjectId mediaClipId);

    MediaMetaDataProvider& m_provider;
    std::size_t m_builtInCount = 0;
    Archive::DatabaseId m_databaseId = 0;
    // The media templates by clip, for their icons.
    std::map<Archive::ObjectId, QUuid> m_mediaTemplates;
    std::set<QUuid> m_projectTemplates;
};
