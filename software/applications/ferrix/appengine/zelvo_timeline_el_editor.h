#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <variant>

#include "ru_dev/timeline/preset_template_element_editor.h"
#include "ru_dev/timeline/timeline_el_editor.h"
#include "ru_dev/timeline/timeline_skew.h"

class QAction;
class QTimer;
class TimelineElementTimeModel;
class UndoManager;
class ZelvoPresetLibrary;
class ZelvoStateMachine;

// Which scene presets fit the selected elements: no restriction, none at all, or those of
// scenes over one space (the id may be -1).
struct NoSpaceRestriction
{
    bool operator==(const NoSpaceRestriction&) const = default;
};
struct ExcludeScenePresets
{
    bool operator==(const ExcludeScenePresets&) const = default;
};
struct WithinSpace
{
    int32_t spaceId = -1;
    bool operator==(const WithinSpace&) const = default;
};
using SpaceRestriction = std::variant<NoSpaceRestriction, ExcludeScenePresets, WithinSpace>;

// The application's preset editor of the selected elements: a template goes only on the
// rows of spaces and groups, and a static scene's template only on rows within the space
// of its scene.
class ZelvoPresetTemplateElementEditor : public PresetTemplates::ElementEditor
{
    Q_OBJECT

public:
    using ElementEditor::ElementEditor;

    bool isPresetTemplateAllowed(PresetTemplates::PresetTemplateId id, const FixOrGroupKey& target) const override;
    bool acceptsPresetTemplate(PresetTemplates::PresetTemplateId id, const TimelineEl& element) const override;
};

// The application's timeline element editor: the element commands behind every edit,
// consecutive edits of one kind merged into one undo step, the "Snap to presets" and
// "Delete" actions, the time model of the selection and the preset editor. Every command
// goes through the application's undo manager, so while a scene is edited it lands on the
// scene editor's stack.
class ZelvoTimelineElEditor : public TimelineElEditor
{
    Q_OBJECT

public:
    // Edits that one time without a pause merge until this much time passes.
    static constexpr int MERGE_INTERVAL_MS = 3000;

    // None is owned. The remembered preset values are forgotten when the machine leaves
    // "EditScene"; without a machine they are kept.
    ZelvoTimelineElEditor(const ZelvoPresetLibrary& presetLibrary, UndoManager& undoManager,
                          ZelvoStateMachine* stateMachine, TimelineRowModel* rowModel, QObject* parent = nullptr);
    ~ZelvoTimelineElEditor() override;

    QAction* snapAction() const { return m_snapAction; }
    QAction* deleteAction() const { return m_deleteAction; }
    TimelineElementTimeModel* timeModel() const { return m_timeModel.get(); }
    ZelvoPresetTemplateElementEditor* presetEditor() const { return m_presetEditor.get(); }
    // The merge key the next command gets.
    int32_t mergeSequence() const { return m_mergeSequence; }

    void retranslate();
    void updateIcons();

    void deleteSelected();
    SpaceRestriction selectionSpace() const;

    // The modify command of the change over the selected elements, with the merge step of
    // mergeKind; false when no element changed or the push was refused.
    bool modifySelectedElements(const QString& text, const std::function<void(unsigned, TimelineEl&)>& change,
                                int mergeKind);

    bool isSnapEnabled() const override;
    void modifyElements(const QString& text, const std::function<void(unsigned, TimelineEl&)>& change,
                        int mergeKey) override;
    bool setStartTime(int ms) override;
    bool setEndTime(int ms) override;
    bool setLength(int ms) override;
    bool setFadeTime(int ms) override;
    bool setReleaseTime(int ms) override;
    // Both go through the time model, which turns them into one element edit; false when no
    // selected element changes.
    bool setSkewType(SkewType type);
    bool setSkewDirection(SkewDirection direction);

protected:
    void onTimelineChanged() override;
    void onSelectionChanged() override;
    bool moveElements(const std::vector<ElementTimes>& targets) override;
    bool setStartTimes(const std::vector<ElementTimes>& targets) override;
    bool setEndTimes(const std::vector<ElementTimes>& targets) override;

private:
    enum MergeKind
    {
        StartKind,
        EndKind,
        LengthKind,
        FadeKind,
        ReleaseKind,
        MoveKind,
        KindCount,
    };
    using TimeMap = std::map<unsigned, int>;

    void beginMergeStep(int32_t kind);
    // Fills nothing for elements whose value is already the new one.
    template <class Value>
    TimeMap selectedTimes(Value newValue, int64_t (ZelvoTimelineElEditor::*current)(uint32_t) const) const;
    int64_t startOf(uint32_t id) const;
    int64_t endOf(uint32_t id) const;
    int64_t fadeOf(uint32_t id) const;
    int64_t releaseOf(uint32_t id) const;
    // Steps 2 to 5 of every commit of times.
    template <class Command, class... Extra>
    bool pushTimes(const TimeMap& times, MergeKind kind, Extra... extra);
    bool push(class TimelineElCommand* command);

    UndoManager& m_undoManager;
    TimelineRowModel* m_rowModel;
    std::unique_ptr<TimelineElementTimeModel> m_timeModel;
    std::unique_ptr<ZelvoPresetTemplateElementEditor> m_presetEditor;
    int32_t m_mergeSequence = 0;
    bool m_mergeKindActive = false;
    int32_t m_mergeKind = 0;
    QTimer* m_mergeTimer;
    int32_t m_mergeKinds[KindCount] = {};
    QAction* m_snapAction;
    QAction* m_deleteAction;
};
