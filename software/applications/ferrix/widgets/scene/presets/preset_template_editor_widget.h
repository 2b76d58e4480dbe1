#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QtWidgets/QWidget>

#include "models/zelvo_preset_library_models.h"
#include "ru_dev/presets/preset_template.h"

class QGridLayout;
class QLabel;
class AbstractPropertyEditor;
class ColourPalette;
class PresetTemplateLibraryWidget;
class SpaceMetaDataSource;
class ZelvoColourPickerWidget;
class ZelvoPresetLibrary;

namespace PresetTemplates {
class AbstractEditor;
} // namespace PresetTemplates

// The grid of labelled editors of the controller's current template, rebuilt when the
// template's properties change and refreshed when its values change. Editors are found by
// their full property key, so that two editors of one property type (the colours of a
// list) are both refreshed. Under them a line says why an editor shows other than what was
// typed there, until it is typed in again or the values change.
class PresetTemplatePropertyEditorWidget : public QWidget
{
    Q_OBJECT

public:
    // Neither the controller nor the palette is owned.
    PresetTemplatePropertyEditorWidget(PresetTemplates::AbstractEditor* controller, ColourPalette* palette,
                                       QWidget* parent = nullptr);
    ~PresetTemplatePropertyEditorWidget() override;

    QGridLayout* grid() const { return m_grid; }
    // Keyed by PropertyKey::merged().
    const std::map<uint32_t, AbstractPropertyEditor*>& editors() const { return m_editors; }
    ZelvoColourPickerWidget* colourPicker() const { return m_picker.get(); }
    QLabel* refusal() const { return m_refusal; }

protected:
    // Escape in a field that holds typed text gives up the typing: the editors show what the
    // presets hold again, and the key goes no further. It went on to the window, which left
    // the scene editor. With nothing typed it goes on as before.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void refresh();

    PresetTemplates::AbstractEditor* m_controller;
    std::map<uint32_t, AbstractPropertyEditor*> m_editors;
    QGridLayout* m_grid = nullptr;
    QLabel* m_refusal = nullptr;
    std::unique_ptr<ZelvoColourPickerWidget> m_picker;
};

// The panel that picks the edited element's preset template and edits its properties.
class PresetTemplateEditorWidget : public QWidget
{
    Q_OBJECT

public:
    // None of them is owned.
    PresetTemplateEditorWidget(ZelvoPresetLibrary& library, const SpaceMetaDataSource& spaces,
                               ColourPalette* palette, PresetTemplates::AbstractEditor* controller,
                               QWidget* parent = nullptr);

    void selectPresetTemplate(PresetTemplates::PresetTemplateId id);
    void setSpace(int32_t spaceId);
    void setSpaceRestriction(const PresetSpaceRestriction& restriction);
    void setScenePresetsEnabled(bool enabled);

    PresetTemplateLibraryWidget* libraryWidget() const { return m_library; }
    PresetTemplatePropertyEditorWidget* propertyEditor() const { return m_properties; }

private:
    PresetTemplates::AbstractEditor* m_controller;
    PresetTemplateLibraryWidget* m_library = nullptr;
    PresetTemplatePropertyEditorWidget* m_properties = nullptr;
};
