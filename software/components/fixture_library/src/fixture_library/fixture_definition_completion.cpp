// What happens when a parameter is committed, when an element is closed and when the text
// of a definition ends: the colour rules, the parameters the library derives by itself,
// the footprint check, repetition, element positions and the whole-type check.

#include <algorithm>
#include <cmath>
#include <limits>

#include <QtCore/QLatin1String>

#include "fixture_library/fixture_library_parser.h"
#include "fixture_library/fixture_library_parser_detail.h"

namespace FixtureLibraryParser {

namespace {

using detail::lineMessage;

// Element indexes are 16 bits wide; a definition that repeats elements past that is
// refused rather than grown without bound.
constexpr size_t MAX_ELEMENTS = 0xFFFF;

// Wide parameters take two channels and have 0xFFFF as their full value; the other types count as
// one channel and 0xFF.
bool isWide(int32_t type)
{
    return type == Ltp16Bit || type == Htp16Bit;
}

uint16_t idOf(const ParseState& state, const char* name)
{
    return functionIdByName(QLatin1String(name), detail::functionIdsOf(state));
}

// Null both when the function list lacks the name and when the element has no such parameter. The
// result points into the element, so callers can change the parameter in place.
Parameter* parameterNamed(ParseState& state, const char* name)
{
    const uint16_t id = idOf(state, name);
    return id == NO_FUNCTION ? nullptr : state.element.parameter(id);
}

bool isWideParameter(const Parameter* parameter)
{
    return parameter && isWide(parameter->type);
}

// Keys an element parameter by another function, keeping its data.
bool moveParameter(ParseState& state, const char* from, const char* to, QString& error)
{
    const uint16_t fromId = idOf(state, from);
    const uint16_t toId = idOf(state, to);
    // Tested before anything is touched, so a failed move leaves the element as it was.
    if (toId == NO_FUNCTION) {
        error = detail::missingFunctionMessage(state, QLatin1String(to));
        return false;
    }
    // Having nothing to move counts as success.
    auto found = state.element.parameters.find(fromId);
    if (fromId == NO_FUNCTION || found == state.element.parameters.end())
        return true;
    // Taken out before the erase, which destroys the entry. A parameter already stored under the
    // target function is replaced.
    Parameter moved = std::move(found->second);
    state.element.parameters.erase(found);
    state.element.parameters.insert_or_assign(toId, std::move(moved));
    return true;
}

// Records which colour functions the element has, for closeElement() and completeColour() to
// decide by. Names outside this list change nothing, and the hue table flags are not set here.
void setColourFlag(ColourFlags& colour, const QString& name, const Parameter& parameter)
{
    if (name == QLatin1String("Intensity")) {
        colour.intensity = true;
        if (parameter.type == Htp16Bit)
            colour.intensity16Bit = true;
    } else if (name == QLatin1String("Colour Temperature")) {
        colour.colourTemperature = true;
    } else if (name == QLatin1String("Cyan") || name == QLatin1String("Magenta") || name == QLatin1String("Yellow")) {
        (name == QLatin1String("Cyan") ? colour.cyan : name == QLatin1String("Magenta") ? colour.magenta : colour.yellow) =
            true;
        // One wide parameter among the three is enough to make an Intensity derived from them wide
        // as well.
        if (parameter.type == Ltp16Bit)
            colour.cmy16Bit = true;
    } else if (name == QLatin1String("White")) {
        colour.white = true;
    } else if (name == QLatin1String("Warm White")) {
        colour.warmWhite = true;
    } else if (name == QLatin1String("Cool White")) {
        colour.coolWhite = true;
    } else if (name == QLatin1String("Amber")) {
        colour.amber = true;
    } else if (name == QLatin1String("Hue")) {
        colour.hue = true;
    } else if (name == QLatin1String("Saturation")) {
        colour.saturation = true;
    } else if (name == QLatin1String("Brightness")) {
        colour.brightness = true;
    }
}

// Patch points become addresses: one channel each, parameters indexing them.
void turnPatchPointsIntoAddresses(FixtureModelElement& element)
{
    element.flags |= FixtureModelElement::ChannelPerPatchPoint;
    // Holds the last channel offset of each patch point, counted through the element. It is
    // collected while the channel counts are still the original ones, since the same loop sets
    // them to 1.
    std::vector<int> ends;
    int total = 0;
    for (PatchPointData& point : element.patchPoints) {
        total += point.channels;
        ends.push_back(total - 1);
        point.channels = 1;
    }
    for (auto& [functionId, parameter] : element.parameters) {
        uint16_t address = 0;
        // The first patch point ending at or after the offset contains it. Points of 2, 1 and 2
        // channels have ends 1, 2 and 4, so offset 2 becomes address 1 and offset 3 becomes
        // address 2.
        for (size_t j = 0; j < ends.size(); ++j) {
            if (ends[j] >= int(parameter.patchOffset)) {
                address = uint16_t(j);
                break;
            }
        }
        parameter.patchOffset = address;
    }
}

// Colours the element already has are left alone, because addDerivedParameter() succeeds without
// changing them.
bool addDerivedCmy(ParseState& state, int32_t type, QString& error)
{
    for (const char* name : {"Cyan", "Magenta", "Yellow"}) {
        if (!addDerivedParameter(state, QLatin1String(name), type, 0, error))
            return false;
    }
    return true;
}

// Handles an element with Warm White, Cool White or both. Given parameters settle the width, then
// Intensity, Colour Temperature and the three colours are derived to match. Colour Temperature
// must not be given, as it is derived here.
bool completeWarmCoolWhite(ParseState& state, QString& error)
{
    ColourFlags& colour = state.colour;
    FixtureModelElement& element = state.element;
    if (colour.colourTemperature) {
        error = lineMessage(state, "Line %1: Cannot specify warm/cold white with Colour Temperature function");
        return false;
    }
    if (!colour.white) {
        if (!(colour.warmWhite && colour.coolWhite)) {
            error = lineMessage(
                state, "Line %1: Specifying Warm/Cold White without White function requires Warm White and Cool White functions");
            return false;
        }
        // With colour mixing present, Cool White takes the place of the missing White; without it,
        // both whites stay under their own functions.
        if (element.flags & FixtureModelElement::CmyMixing) {
            if (!moveParameter(state, "Cool White", "White", error))
                return false;
            element.flags |= FixtureModelElement::HasWhite;
        }
    }
    element.flags |= FixtureModelElement::WarmCoolMixing;
    // Cool White may be absent, either because the definition gave White and Warm White or because
    // it was just moved to White. Warm White then settles the width.
    const Parameter* cool = parameterNamed(state, "Cool White");
    const bool w16 = isWideParameter(cool ? cool : parameterNamed(state, "Warm White"));
    for (const char* name : {"White", "Cool White", "Warm White"}) {
        if (Parameter* parameter = parameterNamed(state, name))
            parameter->highlightValue = w16 ? 0xFFFF : 0xFF;
    }
    // Colour Temperature and the colours follow the width of Intensity, which itself follows the
    // whites when it has to be derived. Whites of 8 bits without Intensity give Htp8Bit for
    // Intensity and Ltp8Bit for the rest, with Colour Temperature at 128, the middle of its range.
    bool i16 = colour.intensity16Bit;
    if (!colour.intensity) {
        if (!addDerivedParameter(state, QStringLiteral("Intensity"), w16 ? Htp16Bit : Htp8Bit, 0, error))
            return false;
        i16 = w16;
    }
    if (!addDerivedParameter(state, QStringLiteral("Colour Temperature"), i16 ? Ltp16Bit : Ltp8Bit,
                             i16 ? 32768 : 128, error))
        return false;
    return addDerivedCmy(state, i16 ? Ltp16Bit : Ltp8Bit, error);
}

bool completeHueSaturationBrightness(ParseState& state, QString& error)
{
    ColourFlags& colour = state.colour;
    Parameter* brightness = parameterNamed(state, "Brightness");
    if (brightness)
        brightness->highlightValue = isWideParameter(brightness) ? 0xFFFF : 0xFF;
    // Set before anything is derived, because addDerivedParameter() treats the colours differently
    // under this flag.
    state.element.flags |= FixtureModelElement::HsbMixing;
    const bool h16 = isWideParameter(parameterNamed(state, "Hue")) || isWideParameter(parameterNamed(state, "Saturation"))
                     || isWideParameter(brightness);
    // Intensity has to come before the colours: addDerivedParameter() looks for a virtual
    // Intensity in the element when it adds each of them.
    if (!colour.intensity && !addDerivedParameter(state, QStringLiteral("Intensity"), h16 ? Htp16Bit : Htp8Bit, 0, error))
        return false;
    if (!addDerivedCmy(state, h16 ? Ltp16Bit : Ltp8Bit, error))
        return false;
    // Tells completeColour(), which reads these flags again after this call, that the colours are
    // now there.
    colour.cyan = colour.magenta = colour.yellow = true;
    state.element.flags |= FixtureModelElement::CmyMixing;
    return true;
}

// Works in two stages: first the special cases for whites and for hue, saturation and brightness,
// then whichever of Intensity and the three colours is still lacking. An element with no
// Intensity, colours or hue table passes through the second stage unchanged.
bool completeColour(ParseState& state, QString& error)
{
    ColourFlags& colour = state.colour;
    const bool anyCmy = colour.cyan || colour.magenta || colour.yellow;
    if (colour.warmWhite || colour.coolWhite) {
        if (!completeWarmCoolWhite(state, error))
            return false;
    } else if (colour.white && !colour.intensity && !anyCmy) {
        // A White with neither Intensity nor colours becomes the Intensity, and the HasWhite flag
        // that closeElement() set is taken back. A lone White of type Htp16Bit ends as a 16-bit
        // Intensity with three derived Ltp16Bit colours.
        if (!moveParameter(state, "White", "Intensity", error))
            return false;
        state.element.flags &= uint16_t(~FixtureModelElement::HasWhite);
        colour.intensity = true;
        if (const Parameter* intensity = parameterNamed(state, "Intensity"); intensity && intensity->type == Htp16Bit)
            colour.intensity16Bit = true;
    } else if (colour.hue && colour.saturation && colour.brightness) {
        if (!completeHueSaturationBrightness(state, error))
            return false;
    }

    // Read afresh, since the hue branch above may have set all three. After the warm and cool
    // white branch the flags are unchanged, so the calls below can ask for parameters that already
    // exist, which does no harm.
    const bool hasCmy = colour.cyan || colour.magenta || colour.yellow;
    const bool allCmy = colour.cyan && colour.magenta && colour.yellow;
    if (colour.intensity && !hasCmy)
        return addDerivedCmy(state, colour.intensity16Bit ? Ltp16Bit : Ltp8Bit, error);
    if (!colour.intensity && allCmy)
        return addDerivedParameter(state, QStringLiteral("Intensity"), colour.cmy16Bit ? Htp16Bit : Htp8Bit, 0, error);
    // A hue table without an Intensity gets both Intensity and colours, as wide as its hue
    // channel.
    if (colour.hueTable) {
        const bool wide = colour.hueChannel16Bit;
        if (!addDerivedParameter(state, QStringLiteral("Intensity"), wide ? Htp16Bit : Htp8Bit, 0, error))
            return false;
        return addDerivedCmy(state, wide ? Ltp16Bit : Ltp8Bit, error);
    }
    return true;
}

// Looks for a parameter beyond Intensity and the three colours. Functions with bit 128 in their
// category are passed over whatever their name, as are ids outside the function list; without a
// list the answer is false.
bool hasOtherFunctions(const ParseState& state)
{
    for (const auto& [functionId, parameter] : state.element.parameters) {
        if (!state.functions || functionId >= state.functions->size())
            continue;
        const Function& function = (*state.functions)[functionId];
        if (function.category & 128)
            continue;
        const QString& name = function.name;
        if (name != QLatin1String("Intensity") && name != QLatin1String("Cyan") && name != QLatin1String("Magenta")
            && name != QLatin1String("Yellow"))
            return true;
    }
    return false;
}

bool appendCopies(ParseState& state, QString& error)
{
    std::vector<FixtureModelElement>& elements = state.model.elements;
    // A negative count is taken as 0, which appends nothing and still succeeds.
    const size_t n = size_t(std::max(state.repeatCount, 0));
    // Checked before the first copy is made, so a refusal leaves the model unchanged. With 65000
    // elements present, 535 more are accepted and 536 are not; every index then fits 16 bits.
    if (n > MAX_ELEMENTS || elements.size() + n > MAX_ELEMENTS) {
        error = lineMessage(state, "Line %1: Too many elements");
        return false;
    }
    // Hidden elements already in the model shift the numbers in the names: after one hidden
    // element, three copies of "Cell" are called "Cell 2", "Cell 3" and "Cell 4".
    const auto hidden = std::count_if(elements.begin(), elements.end(), [](const FixtureModelElement& e) {
        return e.flags & FixtureModelElement::Hidden;
    });
    const FixtureModelElement& element = state.element;
    const int32_t lastGroup = element.patchPoints.empty() ? PatchPointData::NO_GROUP
                                                          : element.patchPoints.back().patchGroup;
    const uint16_t total = uint16_t(element.totalChannels());
    for (size_t i = 0; i < n; ++i) {
        FixtureModelElement copy = element;
        copy.index = uint16_t(elements.size());
        if (n > 1)
            copy.name = QStringLiteral("%1 %2").arg(element.name).arg(qlonglong(i) + 1 + hidden);
        // The first copy keeps the patch points as written. Each later one gets a single point
        // with the element's total channels, in the group of its last point.
        if (i > 0)
            copy.patchPoints = {PatchPointData(lastGroup, total)};
        elements.push_back(std::move(copy));
    }
    return true;
}

// Both tests are negated so that a NaN, for which every comparison is false, enters the first
// branch and becomes 0 instead of reaching the conversion.
int32_t fixedPoint(float value)
{
    // Out-of-range values saturate; converting them would be undefined.
    if (!(value > float(std::numeric_limits<int32_t>::min())))
        return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
    // As a float the largest int32_t rounds up to 2147483648, which no longer fits, so the value
    // has to be strictly below it.
    if (!(value < float(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// Positions are in units of 1/65536 of an element step. They come from the listed points, from the
// grid, or, when no geometry was given, from a single row of the visible elements.
void buildElementPositions(ParseState& state)
{
    std::vector<std::pair<int32_t, int32_t>>& positions = state.model.spec.geometry;
    positions.clear();
    const std::vector<FixtureModelElement>& elements = state.model.elements;
    if (state.geometryGiven && state.geometryIsPointList) {
        // A point at 5 with a dimension of 100 gives 5 * 10 / 100 = 0.5, stored as 32768. A
        // dimension of 0 yields infinity or NaN, which fixedPoint() turns into a limit or 0.
        const float x = float(state.dimensionX);
        const float y = float(state.dimensionY);
        for (const auto& [px, py] : state.geometryPoints)
            positions.emplace_back(fixedPoint(px * 10.0f * 65536.0f / x), fixedPoint(py * 10.0f * 65536.0f / y));
    } else if (state.geometryGiven) {
        // Multiplied in 64 bits, as 70000 by 70000 would not fit in 32.
        const uint64_t cells = uint64_t(state.gridColumns) * uint64_t(state.gridRows);
        if (cells > elements.size()) {
            // Cannot match the element count; one position too many is enough to fail the
            // check without building a grid of any size a text asks for.
            positions.assign(elements.size() + 1, {0, 0});
            return;
        }
        // Row by row, with the column running fastest: the second position of a grid three wide is
        // (65536, 0) and the fourth is (0, 65536).
        for (int r = 0; r < state.gridRows; ++r) {
            for (int c = 0; c < state.gridColumns; ++c)
                positions.emplace_back(c * 65536, r * 65536);
        }
    } else {
        // Counts visible elements alone, so a hidden one leaves no gap: visible, hidden, visible
        // gives 0 and 65536.
        int32_t k = 0;
        for (const FixtureModelElement& element : elements) {
            if (!(element.flags & FixtureModelElement::Hidden))
                positions.emplace_back(k++ * 65536, 0);
        }
    }
}

} // namespace

// Moves the pending parameter into the open element and counts its channels. The pending fields
// are cleared only on success; parameterPending is left to the caller.
bool commitParameter(ParseState& state, QString& error)
{
    Parameter parameter = state.pendingParameter;
    const uint16_t functionId = state.pendingFunction;
    if (!parameter.validate(functionId, error))
        return false;
    if (!state.highlightGiven)
        parameter.highlightValue = parameter.defaultValue;

    const QString name = detail::functionName(state, functionId);
    // An existing entry is not overwritten, so a duplicate fails with the first parameter intact
    // and no channels counted.
    const auto [stored, inserted] = state.element.parameters.try_emplace(functionId, parameter);
    if (!inserted) {
        error = detail::translate("Duplicate parameter '%1'").arg(name);
        return false;
    }
    // Has to run before the highlight is chosen, because it sets the intensity16Bit flag read
    // there. An Intensity without a given highlight gets its full value instead of its default.
    setColourFlag(state.colour, name, parameter);
    if (name == QLatin1String("Intensity") && !state.highlightGiven)
        stored->second.highlightValue = state.colour.intensity16Bit ? 0xFFFF : 0xFF;

    // The running offset and the open patch point grow together: an 8-bit parameter followed by a
    // 16-bit one moves the offset to 1 and then to 3.
    const int channels = isWide(parameter.type) ? 2 : 1;
    state.channelOffset = uint16_t(state.channelOffset + channels);
    if (!state.element.patchPoints.empty()) {
        PatchPointData& point = state.element.patchPoints.back();
        point.channels = uint16_t(point.channels + channels);
    }

    state.pendingParameter = Parameter();
    state.pendingFunction = NO_FUNCTION;
    state.highlightGiven = false;
    return true;
}

// Adds a virtual parameter that the definition did not write. It takes up no channel: neither the
// channel offset nor a patch point changes.
bool addDerivedParameter(ParseState& state, const QString& functionName, int32_t type, uint16_t defaultValue,
                         QString& error)
{
    const uint16_t functionId = functionIdByName(functionName, detail::functionIdsOf(state));
    if (functionId == NO_FUNCTION) {
        error = detail::missingFunctionMessage(state, functionName);
        return false;
    }
    FixtureModelElement& element = state.element;
    // Makes repeated requests harmless and lets a parameter from the definition win over a derived
    // one.
    if (element.hasParameter(functionId))
        return true;

    const uint16_t cyan = idOf(state, "Cyan");
    const uint16_t magenta = idOf(state, "Magenta");
    const uint16_t yellow = idOf(state, "Yellow");
    const bool isCmy = functionId == cyan || functionId == magenta || functionId == yellow;

    Parameter parameter;
    parameter.type = type;
    parameter.defaultValue = defaultValue;
    parameter.highlightValue = isWide(type) ? 0xFFFF : 0xFF;
    parameter.isVirtual = true;
    parameter.ranges = {ParamRange(0, parameter.highlightValue, QString(), ParamRange::Proportional, 0)};

    // Marks just the colours and hue tables already in the element, so the order in which
    // parameters are derived matters.
    if (functionName == QLatin1String("Intensity")) {
        for (auto& [id, existing] : element.parameters) {
            if (id == cyan || id == magenta || id == yellow || state.model.hasHueTable(id))
                existing.scaledByIntensity = true;
        }
    } else if (isCmy) {
        if (element.flags & FixtureModelElement::HsbMixing) {
            // The colours are scaled here only if the map's first entry is a derived Intensity;
            // one written in the definition is not virtual and leaves them unscaled.
            const auto lowest = element.parameters.begin();
            if (lowest != element.parameters.end() && lowest->second.isVirtual
                && detail::functionName(state, uint16_t(lowest->first)) == QLatin1String("Intensity")) {
                parameter.scaledByIntensity = true;
                element.flags |= FixtureModelElement::InvertIntensity;
            }
        } else {
            element.flags |= FixtureModelElement::VirtualColour;
        }
    }
    element.parameters.emplace(functionId, std::move(parameter));
    return true;
}

// Checks the colour functions, derives what is missing, validates the element and appends it with
// its repeats. A failure at any step returns before the model gains an element.
bool closeElement(ParseState& state, QString& error)
{
    FixtureModelElement& element = state.element;
    ColourFlags& colour = state.colour;
    // Comes first so that validation and the copies see the converted patch points.
    if (state.model.spec.modelClass == ModelClassDali)
        turnPatchPointsIntoAddresses(element);

    const bool anyCmy = colour.cyan || colour.magenta || colour.yellow;
    const bool allCmy = colour.cyan && colour.magenta && colour.yellow;
    if (anyCmy && !allCmy) {
        error = lineMessage(state, "Line %1: Specifying Cyan, Magenta or Yellow requires all 3 functions in the same element");
        return false;
    }
    // Needed before completeColour(), whose warm and cool white case reads this flag.
    if (allCmy)
        element.flags |= FixtureModelElement::CmyMixing;
    if (colour.white)
        element.flags |= FixtureModelElement::HasWhite;
    if (colour.amber) {
        if (!allCmy) {
            error = lineMessage(state,
                                "Line %1: Specifying Amber requires Cyan, Magenta and Yellow functions in the same element");
            return false;
        }
        element.flags |= FixtureModelElement::HasAmber;
    }
    if (colour.hueTable && anyCmy) {
        error = lineMessage(state, "Line %1: Hue table fixtures cannot define Cyan, Magenta or Yellow");
        return false;
    }
    // Hidden elements get no derived parameters, though the checks above still apply to them.
    if (!(element.flags & FixtureModelElement::Hidden) && !completeColour(state, error))
        return false;
    if (hasOtherFunctions(state))
        element.flags |= FixtureModelElement::HasOtherFunctions;
    if (!element.validate(error))
        return false;
    if (!appendCopies(state, error))
        return false;

    // The next element starts empty; colour flags carried over would make it derive parameters for
    // functions it lacks.
    element.reset();
    state.repeatCount = 1;
    state.colour = ColourFlags();
    return true;
}

// Finishes what the end of the text left open, innermost first: the parameter must be in its
// element before closeElement() copies that element into the model.
bool completeFixtureModel(ParseState& state, QString& error)
{
    if (state.parameterPending) {
        // Cleared before the commit, so a failed parameter is not tried again by a further call.
        state.parameterPending = false;
        if (!commitParameter(state, error))
            return false;
    }
    if (state.elementOpen) {
        state.elementOpen = false;
        if (!closeElement(state, error))
            return false;
    }
    state.channelOffset = 0;

    FixtureModel& model = state.model;
    if (state.rdmState == 2)
        model.spec.rdmKeys.insert(RdmKey(state.pendingRdmKey.manufacturerId, state.pendingRdmKey.deviceModelId, 0));
    // Done once all elements are in the model, so that the repeats are covered too.
    for (FixtureModelElement& element : model.elements)
        element.extraFlag = model.spec.modelClass == ModelClassMirror;
    // Needs the final element list, and must come before validate(), which checks the number of
    // positions against it.
    buildElementPositions(state);
    model.spec.setElementSize(state.dimensionX, state.dimensionY);
    return model.validate(error);
}

} // namespace FixtureLibraryParser
