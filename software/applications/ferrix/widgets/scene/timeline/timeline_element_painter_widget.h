#pragma once

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class EditingContext;
class PresetTemplateEditorWidget;
class SpaceMetaDataSource;
class TimelineElementPainter;
class ZelvoPresetLibrary;

// The properties page while the element painter places new timeline elements: the preset
// template they get and its parameters, with "reset to defaults" and "randomise".
class TimelineElementPainterWidget : public TranslatableWidget<PropertiesView<QWidget>>
{
    Q_OBJECT

public:
    // None of them is owned.
    TimelineElementPainterWidget(const EditingContext& editing, TimelineElementPainter& painter,
                                 ZelvoPresetLibrary& presets, const SpaceMetaDataSource& spaces,
                                 QWidget* parent = nullptr);

    PresetTemplateEditorWidget* editorWidget() const { return m_editor; }

private:
    PresetTemplateEditorWidget* m_editor = nullptr;
};
