#pragma once

#include <memory>

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class ColourSwatchCardWidget;
class ColourTemperatureEditorCardWidget;
class DirectColourEditorWidget;
class EditableFixtureSelector;
class ExtendedFunctionEditorWidget;
class IcmyEditorWidget;
class IntensityEditorCardWidget;
class SemiScrollArea;
class SceneEditor;
class StaticSceneColourSwatchDataProvider;

// The context pane of an open static or dynamic scene: the fixture selector's actions
// beside a horizontally scrolling row of the editor cards the selection can use.
class StaticSceneContextWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    // The cards edit the scene editor's look; the selector, which the pane keeps, gives the
    // tool bar's selection actions.
    StaticSceneContextWidget(SceneEditor& scenes, std::unique_ptr<EditableFixtureSelector> selector,
                             QWidget* parent = nullptr);
    ~StaticSceneContextWidget() override;

    // Back to the left end, the swatches to their top.
    void resetView();
    void retranslateUi() override;

    IntensityEditorCardWidget* intensityCard() const { return m_intensity; }
    ColourTemperatureEditorCardWidget* temperatureCard() const { return m_temperature; }
    ColourSwatchCardWidget* swatchCard() const { return m_swatches; }
    IcmyEditorWidget* icmyCard() const { return m_icmy; }
    DirectColourEditorWidget* directColourCard() const { return m_direct; }
    ExtendedFunctionEditorWidget* extendedFunctionCard() const { return m_extended; }

protected:
    // Escape in a card's number box holding typed text gives the typing up: the box shows the
    // number it held again and the key goes no further. It went on to the window, which left
    // the scene editor, and the typed number stood to go out with Tab. With nothing typed it
    // goes on as before.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showUsableCards();
    void enableEditableCards();

    SceneEditor& m_scenes;
    std::unique_ptr<EditableFixtureSelector> m_selector;
    StaticSceneColourSwatchDataProvider* m_provider = nullptr;
    SemiScrollArea* m_scrollArea = nullptr;
    IntensityEditorCardWidget* m_intensity = nullptr;
    ColourTemperatureEditorCardWidget* m_temperature = nullptr;
    ColourSwatchCardWidget* m_swatches = nullptr;
    IcmyEditorWidget* m_icmy = nullptr;
    DirectColourEditorWidget* m_direct = nullptr;
    ExtendedFunctionEditorWidget* m_extended = nullptr;
};
