#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QtCore/QUuid>

#include "output/fix_or_group_key.h"
#include "ru_dev/presets/abstract_preset_editor.h"
#include "stream/bitvector.h"

class TimelineEl;
class TimelineElEditor;

namespace PresetTemplates {

class Library;

// Edits the presets of the selected elements of a timeline element editor: each change
// becomes one undo command on those elements through the editor's modifyElements. It
// keeps a template instance per selected element, prepared with the element's value. A
// subclass decides which templates may go on which elements. GUI thread only.
class ElementEditor : public AbstractEditor
{
    Q_OBJECT

public:
    // Neither is owned; the element editor owns this controller.
    ElementEditor(const Library& library, TimelineElEditor& editor);
    ~ElementEditor() override;

    void setPresetTemplateId(PresetTemplateId id) override;
    QVariant value(const PropertyKey& key) const override;
    // What each selected element's instance reads of the key, in the order of the elements.
    std::vector<QVariant> values(const PropertyKey& key) const override;
    void setValue(const PropertyKey& key, const QVariant& value) override;
    PropertyDescriptions properties() const override;

    virtual bool isPresetTemplateAllowed(PresetTemplateId id, const FixOrGroupKey& target) const;
    // False here: only a subclass that answers lets "Set Preset" change an element.
    virtual bool acceptsPresetTemplate(PresetTemplateId id, const TimelineEl& element) const;

    // The element editor's hooks: after every selection change, when the shown timeline
    // changes, and with the ids of the elements whose records changed.
    void onSelectionChanged();
    void updateActionsVisibility();
    void onElementsChanged(const bitvector& changed);

protected:
    // -1 and a null uuid for a number the library does not know.
    int presetTemplateKind(PresetTemplateId id) const;
    QUuid presetTemplateUuid(PresetTemplateId id) const;
    const Library& library() const { return m_library; }
    TimelineElEditor& elementEditor() const { return m_editor; }

private:
    struct Tracked
    {
        PresetTemplateId number = NO_TEMPLATE_ID;
        std::unique_ptr<AbstractPresetTemplate> instance;
    };

    void randomise() override;
    void resetToDefaults() override;
    void track(unsigned id, const TimelineEl& element);
    void refresh();
    // The instance tracked for the lowest selected element; null when there is none.
    AbstractPresetTemplate* firstInstance(unsigned* elementId = nullptr) const;
    // Runs one change over the selected elements through the element editor.
    void modify(const QString& text, int mergeKey, const std::function<void(unsigned, TimelineEl&)>& change);

    const Library& m_library;
    TimelineElEditor& m_editor;
    std::map<unsigned, Tracked> m_tracked;
    bool m_applying = false;
};

} // namespace PresetTemplates
