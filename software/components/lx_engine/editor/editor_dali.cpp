/*
 * Caches the edited levels of DALI elements and converts between levels of 0 to 255 and fractions
 * of 65536. An edit enters through setDaliValues, which creates or updates the element's cached
 * entry and hands the whole entry to the preview look. In the other direction, collectDaliOutput
 * turns an entry into the fractions to show. Both split the stored colour with
 * Dali::extractWhiteAmber when a white or amber channel is wanted but the entry holds no level for
 * it.
 */
#include <algorithm>

#include "dali/dali_fade_time.h"
#include "dali/dali_white_amber.h"
#include "editor/editor.h"
#include "editor/fixture_element_lookup.h"
#include "output/fixture_model.h"
#include "output/fixture_model_element.h"

namespace editor_dali_detail {

constexpr int32_t FULL_FRACTION = 65536;

// The keys of a DALI entry (function ids of the colour functions).
constexpr uint8_t INTENSITY = DaliEl::LEVEL;
// Colour is stored subtractively under the red, green and blue keys, so 0 under RED means full
// red. The white and amber split works on additive levels and therefore inverts with 255 - x on
// the way in and out.
constexpr uint8_t CYAN = DaliEl::RED;
constexpr uint8_t MAGENTA = DaliEl::GREEN;
constexpr uint8_t YELLOW = DaliEl::BLUE;
constexpr uint8_t AMBER = DaliEl::FIFTH_CHANNEL;
constexpr uint8_t WHITE = DaliEl::SIXTH_CHANNEL;
constexpr uint8_t COLOUR_KEYS[] = {CYAN, MAGENTA, YELLOW, WHITE, AMBER};

// The colour of an entry as red, green and blue levels. An entry of intensity alone is
// white light.
struct DaliColour
{
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t white = 0;
    uint8_t amber = 0;
};

DaliColour colourOf(const DaliEl& entry, bool whiteLight)
{
    DaliColour colour;
    if (!whiteLight) {
        colour.red = uint8_t(255 - entry.value(CYAN));
        colour.green = uint8_t(255 - entry.value(MAGENTA));
        colour.blue = uint8_t(255 - entry.value(YELLOW));
    }
    return colour;
}

} // namespace editor_dali_detail

// Clamps, then rounds to the nearest level: 32768 gives (8355840 + 32768) / 65536 = 128, and 65536
// or more gives 255.
uint8_t fractionToLevel(int32_t value)
{
    using namespace editor_dali_detail;
    const int64_t v = std::clamp<int64_t>(value, 0, FULL_FRACTION);
    return uint8_t(std::min<int64_t>((v * 255 + 32768) / 65536, 255));
}

// Truncation loses less than one unit, so fractionToLevel gets the same level back: 128 becomes
// 32896, which becomes 128 again.
int32_t levelToFraction(uint8_t level)
{
    using namespace editor_dali_detail;
    return int32_t(level) * FULL_FRACTION / 255;
}

int32_t Editor::setDaliValues(uint32_t elementId, const DaliEl& values, FixtureElementLookup& lookup, bool live)
{
    using namespace editor_dali_detail;
    int32_t result = 0;
    auto found = m_daliCache.find(elementId);
    if (found == m_daliCache.end()) {
        DaliEl fresh;
        fresh.daliFlag = false;
        fresh.daliOption = Dali::fadeTimeCode(int64_t(m_fadeTime));
        found = m_daliCache.emplace(elementId, fresh).first;
        result = 2;
    }
    DaliEl& entry = found->second;
    if (values.daliOption != LookEditor::KEEP_DALI_FADE)
        entry.daliOption = values.daliOption;
    // Without levels the call ends here: only the cached fade can have changed, and the preview
    // look is not touched.
    if (values.daliChannelValues.empty())
        return result;

    if (!entry.daliFlag && live) {
        // The first direct-colour edit of a device with white or amber channels: the colour
        // edited so far is split into them, so the new level meets a colour that already
        // shows through its own channels.
        lookup.select(int32_t(elementId));
        const FixtureModelElement* model = lookup.modelElement();
        const bool hasWhite = model && model->hasParameter(WHITE);
        const bool hasAmber = model && model->hasParameter(AMBER);
        if ((hasWhite && !entry.contains(WHITE)) || (hasAmber && !entry.contains(AMBER))) {
            const uint8_t intensity = entry.value(INTENSITY);
            const bool incomingColour = std::any_of(std::begin(COLOUR_KEYS), std::end(COLOUR_KEYS),
                                                    [&](uint8_t key) { return values.contains(key); });
            // When intensity alone arrives for an empty entry, the split starts from full red,
            // green and blue instead of from stored colour levels.
            const bool whiteLight =
                !incomingColour
                && (entry.isSingleZeroKey() || (entry.daliChannelValues.empty() && values.contains(INTENSITY)));
            DaliColour colour = colourOf(entry, whiteLight);
            Dali::extractWhiteAmber(colour.red, colour.green, colour.blue, colour.white, colour.amber, hasWhite);
            // model cannot be null here, since hasWhite or hasAmber had to be true to enter this
            // branch.
            if (model->hasParameter(INTENSITY))
                entry.setValue(INTENSITY, intensity);
            if (model->hasParameter(CYAN))
                entry.setValue(CYAN, uint8_t(255 - colour.red));
            if (model->hasParameter(MAGENTA))
                entry.setValue(MAGENTA, uint8_t(255 - colour.green));
            if (model->hasParameter(YELLOW))
                entry.setValue(YELLOW, uint8_t(255 - colour.blue));
            if (hasWhite)
                entry.setValue(WHITE, colour.white);
            if (hasAmber)
                entry.setValue(AMBER, colour.amber);
        }
    }
    entry.daliFlag = live;
    // The merge has to follow the split, which would otherwise overwrite the levels just edited.
    entry.merge(values);
    m_previewLook.setDaliValues(elementId, entry);
    return result;
}

// Adds to the sets in result without clearing them, so repeated calls gather the distinct values
// of several elements. When white or amber must be derived, values are added for all the listed
// functions the model has, not just for those in functions; levels itself stays unchanged.
void Editor::collectDaliOutput(const DaliEl& levels, const FixtureModel& model, const std::set<uint32_t>& functions,
                               std::map<uint32_t, std::set<int32_t>>& result)
{
    using namespace editor_dali_detail;
    const bool derive = (functions.contains(WHITE) && !levels.contains(WHITE))
                        || (functions.contains(AMBER) && !levels.contains(AMBER));
    if (!derive) {
        for (const uint32_t functionId : functions) {
            if (functionId <= 0xFF && levels.contains(uint8_t(functionId)))
                result[functionId].insert(levelToFraction(levels.value(uint8_t(functionId))));
        }
        return;
    }
    DaliColour colour = colourOf(levels, levels.isSingleZeroKey());
    Dali::extractWhiteAmber(colour.red, colour.green, colour.blue, colour.white, colour.amber,
                            model.hasFunction(WHITE));
    const std::pair<uint8_t, uint8_t> shown[] = {
        {INTENSITY, levels.value(INTENSITY)},
        {CYAN, uint8_t(255 - colour.red)},
        {MAGENTA, uint8_t(255 - colour.green)},
        {YELLOW, uint8_t(255 - colour.blue)},
        {WHITE, colour.white},
        {AMBER, colour.amber},
    };
    for (const auto& [functionId, level] : shown) {
        if (model.hasFunction(functionId))
            result[functionId].insert(levelToFraction(level));
    }
}
