#pragma once

#include "widgets/scene/cards/colour_swatch_widgets.h"
#include "widgets/scene/cards/editor_card_widget.h"

class ColourPicker;
class ColourTemperatureWidget;
class IcmyEditor;
class SceneEditor;

// The colour card: the framework's colour picker showing the colours of the selected
// elements and applying a picked colour to all of them.
class IcmyEditorWidget : public EditorCardWidget
{
    Q_OBJECT

public:
    explicit IcmyEditorWidget(IcmyEditor* editor, QWidget* parent = nullptr);

    ColourPicker* picker() const { return m_picker; }

public slots:
    void clear() override;

private:
    void onPicked(const RGBData& colour);
    void refresh();

    IcmyEditor* m_editor;
    ColourPicker* m_picker;
    // Set while a picked colour is handed to the controller, whose answer must not reset
    // the picker under the user's hand.
    bool m_applying = false;
};

// The warm-to-cool colour temperature card.
class ColourTemperatureEditorCardWidget : public EditorCardWidget
{
    Q_OBJECT

public:
    explicit ColourTemperatureEditorCardWidget(IcmyEditor* editor, QWidget* parent = nullptr);

    ColourTemperatureWidget* temperatureWidget() const { return m_temperature; }

public slots:
    void clear() override;

private:
    void refresh();

    IcmyEditor* m_editor;
    ColourTemperatureWidget* m_temperature;
};

// The project's colour swatch as a card; it holds nothing of the look, so it never offers
// Clear.
class ColourSwatchCardWidget : public EditorCardWidget
{
    Q_OBJECT

public:
    explicit ColourSwatchCardWidget(ColourSwatchDataProvider* provider, QWidget* parent = nullptr);

    ZelvoColourSwatchWidget* swatchWidget() const { return m_swatch; }
    void scrollToTop();

private:
    ZelvoColourSwatchWidget* m_swatch;
};

// Connects the swatch card to the selection's colours and to the scene editor's project
// colour palette.
class StaticSceneColourSwatchDataProvider : public ColourSwatchDataProvider
{
    Q_OBJECT

public:
    StaticSceneColourSwatchDataProvider(IcmyEditor* editor, SceneEditor* sceneEditor, QObject* parent = nullptr);

    ColourPalette* palette() const override;
    void applyColour(const RGBData& colour) override;
    // Exactly one colour listed for the selection.
    bool canSaveColour() const override;
    void saveColour() override;
    void deleteColour(const RGBData& colour) override;

private:
    IcmyEditor* m_editor;
    SceneEditor* m_sceneEditor;
};
