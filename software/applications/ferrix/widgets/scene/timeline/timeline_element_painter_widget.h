#pragma once

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class PresetTemplateEditorWidget;
class ZelvoAppEngine;

// The properties page while the element painter places new timeline elements: the preset
// template they get and its parameters, with "reset to defaults" and "randomise".
class TimelineElementPainterWidget : public TranslatableWidget<PropertiesView<QWidget>>
{
    Q_OBJECT

public:
    // The engine is not owned.
    explicit TimelineElementPainterWidget(ZelvoAppEngine* engine, QWidget* parent = nullptr);

    PresetTemplateEditorWidget* editorWidget() const { return m_editor; }

private:
    PresetTemplateEditorWidget* m_editor = nullptr;
};
