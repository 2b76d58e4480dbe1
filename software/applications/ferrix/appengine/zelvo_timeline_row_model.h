#pragma once

#include "ru_dev/timeline/timeline_row_model.h"

class SpaceMetaData;
class TimelineElEditor;
class ZelvoPresetLibrary;

// The rows of a scene's timeline: the scene's space, the dependent spaces within it and
// the groups of those spaces, deepest spaces first and a space's groups (highest number
// first) before the space; spaces that play on their own, and all below them, get no
// rows. Each element shows the icon and name of its preset template.
class ZelvoTimelineRowModel : public TimelineRowModel
{
    Q_OBJECT

public:
    static constexpr int ICON_SIZE = 24;

    // The rows follow the order the space metadata keeps (none without it); the elements
    // take their icons and names from the preset library. Neither is owned.
    ZelvoTimelineRowModel(const SpaceMetaData* spaceMetaData, const ZelvoPresetLibrary& presetLibrary,
                          QObject* parent = nullptr);
    ~ZelvoTimelineRowModel() override;

    // The editor whose selection newly created elements become; not owned, may be null.
    void setElementEditor(TimelineElEditor* editor) { m_elementEditor = editor; }

protected:
    // No rows for a timeline that no scene holds.
    std::vector<FixOrGroupKey> rowKeys() override;
    // Empty for a template the library does not know.
    QIcon createElementIcon(uint32_t elementId) override;
    QString createElementName(uint32_t elementId) override;
    void selectElements(const bitvector& elementIds) override;

private:
    const SpaceMetaData* m_spaceMetaData;
    const ZelvoPresetLibrary& m_presetLibrary;
    TimelineElEditor* m_elementEditor = nullptr;
};
