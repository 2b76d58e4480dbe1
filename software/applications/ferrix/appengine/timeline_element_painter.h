#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include "output/fix_or_group_key.h"
#include "presets/parameter_value.h"
#include "ru_dev/presets/abstract_preset_editor.h"
#include "stream/bitvector.h"

class Preferences;
class QAction;
class SceneEditor;
class TimeCursor;
class UndoManager;
class ZelvoPresetLibrary;
class ZelvoStateMachine;

namespace PresetTemplates {
class AbstractPresetTemplate;
}

// The preset of the next element the painter places, edited by the painter's panel.
class TimelineElementPainterParameters : public PresetTemplates::AbstractEditor
{
    Q_OBJECT

public:
    explicit TimelineElementPainterParameters(ZelvoPresetLibrary* library);
    ~TimelineElementPainterParameters() override;

    void setPresetTemplateId(PresetTemplates::PresetTemplateId id) override;
    QVariant value(const PresetTemplates::PropertyKey& key) const override;
    void setValue(const PresetTemplates::PropertyKey& key, const QVariant& value) override;
    PresetTemplates::PropertyDescriptions properties() const override;

    const ParameterValue& parameterValue() const { return m_value; }
    const QUuid& templateUuid() const { return m_uuid; }
    void setTemplateUuid(const QUuid& uuid) { m_uuid = uuid; }
    ZelvoPresetLibrary* library() const { return m_library; }

private:
    void randomise() override;
    void resetToDefaults() override;

    ZelvoPresetLibrary* m_library;
    ParameterValue m_value;
    std::unique_ptr<PresetTemplates::AbstractPresetTemplate> m_instance;
    QUuid m_uuid;
};

// Places new preset elements on the rows of a timeline scene: hovering previews, a click
// places up to 10 seconds, a drag places the range dragged out. Each placement is one create
// command. A mode of the state machine ("TimelineElementPainter"); the timeline widget
// drives it with pointer positions. GUI thread only.
class TimelineElementPainter : public QObject
{
    Q_OBJECT

public:
    enum State : int32_t
    {
        Inactive = 0,
        Ready = 1,
        Placing = 2,
        Cancelled = 3,
    };

    static constexpr int64_t MIN_LENGTH_MS = 100;
    static constexpr int64_t CLICK_LENGTH_MS = 10000;
    static constexpr uint DEFAULT_FADE_PREFERENCE = 10;
    static constexpr int64_t DEFAULT_FADE_MS = 2000;

    // What the painter places elements with; none of it is owned or null (the preferences
    // may be: the default fade is then used).
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        TimeCursor* timeCursor = nullptr;
        Preferences* preferences = nullptr;
        ZelvoPresetLibrary* presetLibrary = nullptr;
        // The timeline rows and the element editor of the scene being edited.
        SceneEditor* sceneEditor = nullptr;
        UndoManager* undoManager = nullptr;
    };

    explicit TimelineElementPainter(const Members& members, QObject* parent = nullptr);
    ~TimelineElementPainter() override;

    void setHoverRow(const FixOrGroupKey& rowKey) { m_previewRowKey = rowKey; }
    void hoverAt(std::chrono::milliseconds t, double pixelsPerMs);
    void beginPlacing();
    void finishPlacing();
    void placeAt(std::chrono::milliseconds t, double pixelsPerMs);
    void cancelPlacing();
    void resumeAfterCancel();
    bool canPlaceInCurrentRow() const { return canPlaceInRow(m_previewRowKey); }
    bool canPlaceInRow(const FixOrGroupKey& rowKey) const;
    std::chrono::milliseconds previewStart() const
    {
        return std::chrono::milliseconds(m_state == Placing ? m_previewStart : m_previewEnd);
    }
    std::chrono::milliseconds previewEnd() const { return std::chrono::milliseconds(m_previewEnd); }
    int32_t state() const { return m_state; }
    const FixOrGroupKey& previewRowKey() const { return m_previewRowKey; }
    bool previewValid() const { return m_previewValid; }
    TimelineElementPainterParameters* parameters() const { return m_parameters.get(); }
    QAction* addAction() const { return m_addAction; }

    void setPresetTemplate(PresetTemplates::PresetTemplateId templateId);
    void onProjectActivated();
    void onProjectDeactivated();
    void onMediaClipsDeleted(const bitvector& clipIds);
    void onScenesChanged(const bitvector& sceneIds);
    void retranslate();
    void updateIcons();

    // Entered by the state machine's painter state; public for the tests.
    void onStateEntered();
    void deactivate();

signals:
    void activeChanged(bool isActive);
    void presetTemplateIdChanged(PresetTemplates::PresetTemplateId id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int64_t snapTime(std::chrono::milliseconds t, double pixelsPerMs, bool asPlacing) const;
    void validate();
    void setState(int32_t state);
    void useDefaultTemplate();

    ZelvoStateMachine* m_stateMachine;
    TimeCursor* m_timeCursor;
    SceneEditor* m_sceneEditor;
    UndoManager* m_undoManager;
    Preferences* m_preferences;
    std::unique_ptr<TimelineElementPainterParameters> m_parameters;
    int32_t m_state = Inactive;
    FixOrGroupKey m_previewRowKey;
    int64_t m_previewStart = 0;
    int64_t m_previewEnd = 0;
    bool m_previewValid = false;
    bool m_stopAfterPlacing = false;
    bool m_placedOne = false;
    bool m_filterInstalled = false;
    QAction* m_addAction;
};
