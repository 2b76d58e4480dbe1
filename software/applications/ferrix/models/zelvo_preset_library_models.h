#pragma once

#include <cstdint>

#include "preset_library/library_sort_filter_model.h"
#include "ru_dev/presets/preset_library_model.h"

class SpaceMetaDataSource;
class ZelvoPresetLibrary;

// The library list of the preset picker with what the scene list's delegate draws for a
// static-scene template: the place, colour and nesting of its scene's space. Rows of other
// templates answer as a space the metadata does not know. GUI thread only.
class ZelvoPresetLibraryModel : public PresetTemplates::LibraryModel
{
    Q_OBJECT

public:
    enum Roles
    {
        SpaceOrderRole = KindRole + 1, // uint: depth-first position of the space
        SpaceRole,                     // uint space id; int 0 for rows without a scene
        SpaceColourRole,               // QColor
        SpaceDepthRole,                // uint: steps up to the project space
        SpaceEnclosingColoursRole,     // std::vector<QColor>, outermost first
    };

    // Neither the library nor the metadata is owned.
    ZelvoPresetLibraryModel(const ZelvoPresetLibrary& library, const SpaceMetaDataSource& spaces,
                            QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ZelvoPresetLibrary& m_zelvoLibrary;
    const SpaceMetaDataSource& m_spaces;
};

// Which scene presets the picker may offer beyond the space filter.
struct PresetSpaceRestriction
{
    enum State
    {
        None,
        ExcludeScenes,
        WithinSpace,
    };

    State state = None;
    int32_t spaceId = -1;

    static PresetSpaceRestriction none() { return {}; }
    static PresetSpaceRestriction excludeScenes() { return {ExcludeScenes, -1}; }
    static PresetSpaceRestriction within(int32_t spaceId) { return {WithinSpace, spaceId}; }

    bool operator==(const PresetSpaceRestriction& other) const
    {
        return state == other.state && (state != WithinSpace || spaceId == other.spaceId);
    }
};

// The picker's proxy: the kinds of template it shows, scene presets only where their scene
// and the edited element share a branch of the space tree, and scene presets after all
// others in the order of their spaces. GUI thread only.
class ZelvoPresetLibrarySortFilterModel : public PresetTemplates::LibrarySortFilterModel
{
    Q_OBJECT

public:
    enum KindBits
    {
        EffectTemplates = 1,
        StaticSceneTemplates = 2,
        MediaTemplates = 4,
    };

    // The library is not owned.
    explicit ZelvoPresetLibrarySortFilterModel(const ZelvoPresetLibrary& library, QObject* parent = nullptr);

    // Each setter re-runs the filter only when the value changes.
    void setKinds(int mask);
    void setSpace(int32_t spaceId);
    void setSpaceRestriction(const PresetSpaceRestriction& restriction);

    int kinds() const { return m_kinds; }
    int32_t space() const { return m_space; }
    const PresetSpaceRestriction& spaceRestriction() const { return m_restriction; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool acceptsScene(const QModelIndex& row) const;

    const ZelvoPresetLibrary& m_library;
    int m_kinds = EffectTemplates;
    int32_t m_space = -1;
    PresetSpaceRestriction m_restriction;
};
