#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QObject>

#include "core/rgb_data.h"
#include "editor/selection_sets.h"

class Editor;
struct IcmyEdit;

// Intensity, colour (cyan, magenta and yellow shown as red, green and blue) and colour
// temperature of the selection as bytes for the colour cards: what is editable, the
// uniform values, the distinct colours for the picker, and writes back through the look
// editor. Its owner (the scene editor) refreshes it; GUI thread only.
class IcmyEditor : public QObject
{
    Q_OBJECT
public:
    enum Editable : int32_t
    {
        IntensityEditable = 0x1,
        ColourTemperatureEditable = 0x2,
        ColourEditable = 0x4,
    };

    explicit IcmyEditor(Editor* editor);

    void refreshEditableFunctions();
    void refresh();

    // Each returns the change flags of the edit.
    int32_t setColour(const RGBData& colour);
    int32_t setIntensity(uint8_t value);
    int32_t setColourTemperature(uint8_t value);
    int32_t releaseColourFunctions();
    // See Editor::startNewStep.
    void startNewStep();

    int32_t editable() const { return m_editable; }
    int32_t intensityRange() const { return m_intensityRange; }
    int32_t colourTemperatureRange() const { return m_colourTemperatureRange; }
    int32_t cyanRange() const { return m_cyanRange; }
    int32_t magentaRange() const { return m_magentaRange; }
    int32_t yellowRange() const { return m_yellowRange; }
    const SelectionSets::CommonValue& intensity() const { return m_intensity; }
    const SelectionSets::CommonValue& editCode() const { return m_editCode; }
    const SelectionSets::CommonValue& colourTemperature() const { return m_colourTemperature; }
    const std::vector<RGBData>& colours() const { return m_colours; }

signals:
    void editableFunctionsChanged();
    void valuesChanged();

private:
    // Every field unset but the default ranges of the editable functions.
    IcmyEdit blankEdit() const;
    int32_t apply(const IcmyEdit& edit);
    int32_t defaultRangeOf(uint32_t functionId) const;

    Editor* m_editor = nullptr;
    int32_t m_editable = 0;
    int32_t m_intensityRange = -1;
    int32_t m_colourTemperatureRange = -1;
    int32_t m_cyanRange = -1;
    int32_t m_magentaRange = -1;
    int32_t m_yellowRange = -1;
    SelectionSets::CommonValue m_intensity;
    SelectionSets::CommonValue m_editCode;
    SelectionSets::CommonValue m_colourTemperature;
    std::vector<RGBData> m_colours;
};
