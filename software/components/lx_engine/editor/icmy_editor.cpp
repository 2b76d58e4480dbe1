/*
 * Reads the selection's intensity, colour and colour temperature through the editor and writes
 * card edits back the same way. `refreshEditableFunctions` settles the editable flags and default
 * ranges, and everything else leans on them: `refresh` passes the intensity flag to the query, and
 * the setters start from `blankEdit`, which copies the ranges. After a selection change it
 * therefore has to run before `refresh` or a setter. The setters fill in values and hand the edit
 * to `apply`, but do not update the gathered values themselves; that takes another `refresh`.
 */
#include "editor/icmy_editor.h"

#include <algorithm>

#include "editor/colour_value_scale.h"
#include "editor/editor.h"

namespace icmy_editor_detail {

// Function categories of the editable-functions query.
constexpr uint32_t INTENSITY_CATEGORY = 0x1;
constexpr uint32_t COLOUR_CATEGORY = 0x4;
constexpr uint32_t DALI_MODE = 0x100;

// These ids are bit positions in the editable-functions result and function ids for
// `editRangesOf`; `releaseColourFunctions` lists the same five as literals, so they must change
// together.
constexpr uint32_t INTENSITY = 0;
constexpr uint32_t CYAN = 1;
constexpr uint32_t MAGENTA = 2;
constexpr uint32_t YELLOW = 3;
constexpr uint32_t COLOUR_TEMPERATURE = 4;

bool has(const bitvector& bits, size_t i)
{
    return i < bits.size() && bits.test(i);
}

} // namespace icmy_editor_detail

IcmyEditor::IcmyEditor(Editor* editor) : m_editor(editor) {}

int32_t IcmyEditor::defaultRangeOf(uint32_t functionId) const
{
    std::vector<EditRangeInfo> ranges;
    m_editor->editRangesOf(functionId, ranges);
    return Editor::defaultEditRange(ranges);
}

void IcmyEditor::refreshEditableFunctions()
{
    using namespace icmy_editor_detail;
    // A DMX selection decides the hint even when DALI elements are selected too; with neither
    // selected the query still runs, with hint 0.
    uint32_t hint = 0;
    if (m_editor->dmxSelection().any())
        hint = INTENSITY_CATEGORY | COLOUR_CATEGORY;
    else if (m_editor->daliSelection().any())
        hint = DALI_MODE;
    bitvector present(LookEditor::FUNCTION_BITS);
    m_editor->editableFunctions(hint, present);

    m_editable = 0;
    if (has(present, INTENSITY))
        m_editable |= IntensityEditable;
    if (has(present, COLOUR_TEMPERATURE))
        m_editable |= ColourTemperatureEditable;
    // Colour counts as editable only with all three components, since red, green and blue cannot
    // be set from one or two of them.
    if (has(present, CYAN) && has(present, MAGENTA) && has(present, YELLOW))
        m_editable |= ColourEditable;

    m_intensityRange = (m_editable & IntensityEditable) ? defaultRangeOf(INTENSITY) : -1;
    m_colourTemperatureRange = (m_editable & ColourTemperatureEditable) ? defaultRangeOf(COLOUR_TEMPERATURE) : -1;
    const bool colour = m_editable & ColourEditable;
    m_cyanRange = colour ? defaultRangeOf(CYAN) : -1;
    m_magentaRange = colour ? defaultRangeOf(MAGENTA) : -1;
    m_yellowRange = colour ? defaultRangeOf(YELLOW) : -1;
    // Emitted last, so a directly connected slot reads flags and ranges that belong together.
    emit editableFunctionsChanged();
}

void IcmyEditor::refresh()
{
    using ColourValueScale::internalToByte;
    std::vector<IcmyEdit> edits;
    m_editor->collectIcmyValues(edits, m_editable & IntensityEditable);
    m_colours.clear();
    m_intensity = {};
    m_editCode = {};
    m_colourTemperature = {};
    for (const IcmyEdit& edit : edits) {
        if (edit.cyan.rangeIndex != -1 && edit.magenta.rangeIndex != -1 && edit.yellow.rangeIndex != -1) {
            // Cyan, magenta and yellow subtract from white, so byte 55 of cyan shows as red 200.
            // Intensity then scales the result with 65536 as full: at 32768, red 200 becomes 100.
            // Adding 0x8000 rounds to nearest.
            int32_t rgb[3] = {255 - internalToByte(edit.cyan.value), 255 - internalToByte(edit.magenta.value),
                              255 - internalToByte(edit.yellow.value)};
            if (edit.intensity.rangeIndex != -1) {
                for (int32_t& channel : rgb)
                    channel = int32_t((int64_t(channel) * edit.intensity.value + 0x8000) >> 16);
            }
            // Without a colour temperature the picker colour carries the middle byte, 128.
            const uint8_t temperature = edit.colourTemperature.rangeIndex == -1
                                            ? uint8_t(128)
                                            : uint8_t(internalToByte(edit.colourTemperature.value));
            m_colours.emplace_back(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]), uint8_t(255), temperature,
                                   RGBData::COMPLETE);
        }
        if (edit.intensity.rangeIndex != -1)
            m_intensity.gather(internalToByte(edit.intensity.value));
        if (edit.colourTemperature.rangeIndex != -1)
            m_colourTemperature.gather(internalToByte(edit.colourTemperature.value));
        // One code is gathered per edit, so differing codes within a single edit do not show as
        // mixed; intensity's takes precedence over cyan's.
        m_editCode.gather(edit.intensity.rangeIndex != -1 ? edit.intensity.editCode : edit.cyan.editCode);
    }
    emit valuesChanged();
}

IcmyEdit IcmyEditor::blankEdit() const
{
    IcmyEdit edit;
    if (m_editable & IntensityEditable)
        edit.intensity.rangeIndex = m_intensityRange;
    if (m_editable & ColourEditable) {
        edit.cyan.rangeIndex = m_cyanRange;
        edit.magenta.rangeIndex = m_magentaRange;
        edit.yellow.rangeIndex = m_yellowRange;
    }
    if (m_editable & ColourTemperatureEditable)
        edit.colourTemperature.rangeIndex = m_colourTemperatureRange;
    return edit;
}

int32_t IcmyEditor::apply(const IcmyEdit& edit)
{
    return m_editor->applyIcmyEdit(edit, m_editable & ColourEditable, m_editable & ColourTemperatureEditable);
}

int32_t IcmyEditor::setColour(const RGBData& colour)
{
    using ColourValueScale::byteToInternal;
    IcmyEdit edit = blankEdit();
    uint32_t rgb[3] = {colour.red, colour.green, colour.blue};
    if (m_editable & IntensityEditable) {
        // The brightness goes to intensity and the colour is shown at full brightness.
        const uint32_t brightest = std::max({rgb[0], rgb[1], rgb[2]});
        // Full brightness gives 65536, the scale `refresh` divides by. For 128, 64, 0 the
        // intensity is 32897 and the channels become 255, 127, 0.
        const uint32_t intensity = (brightest * 65536 + 128) / 255;
        edit.intensity.value = int32_t(intensity);
        // Black gives intensity 0, which the loop would divide by; the channels stay 0 and all
        // three subtractive values go to full.
        if (brightest != 0) {
            for (uint32_t& channel : rgb)
                channel = uint8_t(((channel << 16) + (intensity + 1) / 2) / intensity);
        }
    }
    edit.cyan.value = byteToInternal(int32_t(255 - rgb[0]));
    edit.magenta.value = byteToInternal(int32_t(255 - rgb[1]));
    edit.yellow.value = byteToInternal(int32_t(255 - rgb[2]));
    return apply(edit);
}

int32_t IcmyEditor::setIntensity(uint8_t value)
{
    IcmyEdit edit = blankEdit();
    // The value is filled in even when intensity is not editable; the range index then stays as
    // `IcmyEdit` initialises it.
    edit.intensity.value = ColourValueScale::byteToInternal(value);
    return apply(edit);
}

int32_t IcmyEditor::setColourTemperature(uint8_t value)
{
    IcmyEdit edit = blankEdit();
    edit.colourTemperature.value = ColourValueScale::byteToInternal(value);
    return apply(edit);
}

void IcmyEditor::startNewStep()
{
    m_editor->startNewStep();
}

int32_t IcmyEditor::releaseColourFunctions()
{
    return m_editor->releaseFunctions({0, 1, 2, 3, 4});
}
