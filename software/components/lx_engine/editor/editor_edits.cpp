/*
 * Translates between the positions shown in an editor and the DMX or DALI values of the selected
 * elements, and sends changes as a preview look. The function cache pools the parameter ranges of
 * many elements by label; queries read element states into EditValues whose rangeIndex points into
 * that cache, and edits resolve the index back to each element's own range. Changed states are
 * collected as Lkel records in an LkelSet, written to m_previewLook and then announced. Selected
 * DMX elements must already be in m_dmxCache, and the edited function in the function cache, or
 * the calls report an error and stop early. DALI elements bypass the ranges and go through
 * setDaliValues with plain levels.
 */
#include <algorithm>

#include "archive/typed_access.h"
#include "editor/editor.h"
#include "editor/fixture_element_lookup.h"
#include "os/failed_check.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/function.h"

namespace editor_edits_detail {

constexpr uint32_t PAN = 8;
constexpr uint32_t TILT = 9;
// These sizes and periods are starting values for defaultEffect, used when a function gets effect
// settings and no related function has any to copy.
constexpr uint32_t PAN_TILT_EFFECT_SIZE = 8192;
constexpr uint32_t PAN_TILT_EFFECT_PERIOD = 800;
constexpr uint32_t EFFECT_SIZE = 32768;
constexpr uint32_t EFFECT_PERIOD = 200;
// Fractions run from 0 to 65536 inclusive, so full scale is one more than a 16-bit value can hold
// and needs a wider type.
constexpr uint32_t FULL = 65536;
// Any one of these mode bits is enough to make a range a spin range.
constexpr uint16_t SPIN_KEYWORDS = 0x4 | 0x8 | 0x10;
constexpr uint16_t LABEL_CONTINUED = 0x10;  // the range's label ends with "+"

// The value function belonging to each of these is the next id up. isModeValue, pairedFunction and
// the functionId - 1 lookup in readParameter rely on the same pairs, so a new pair has to be added
// to all of them.
bool isModeFunction(uint32_t f)
{
    return f == 10 || f == 12 || f == 14 || f == 18;
}

bool isModeValue(uint32_t f)
{
    return f == 11 || f == 13 || f == 15 || f == 19;
}

bool isSpin(const ParamRange* range)
{
    return range && (range->modes & SPIN_KEYWORDS);
}

// An index past the end counts as not set, so an element id may be larger than the selection's
// size.
bool inSet(const bitvector& bits, size_t i)
{
    return i < bits.size() && bits.test(i);
}

// Looks at bits 0 to 7 only: 0x84 gives 2, while 0 and 0x100 give -1. An entry with category bit
// -1 matches no category in editableFunctions.
int32_t lowestBit(int32_t mask)
{
    for (int32_t i = 0; i < 8; ++i) {
        if (mask & (1 << i))
            return i;
    }
    return -1;
}

// Negative input becomes 0, so a caller for which -1 means "unchanged" has to test for it before
// calling: afterwards it looks like a real zero.
uint32_t clampFraction(int32_t v)
{
    return uint32_t(std::clamp<int32_t>(v, 0, int32_t(FULL)));
}

// An element or fixture that cannot be found counts as not DALI.
bool isDaliFixtureOfElement(uint32_t elementId)
{
    const auto element = Archive::get<FixtureElement>(elementId);
    const auto fixture = element ? Archive::get<Fixture>(element->fixtureId()) : Archive::ConstObjectPtr<Fixture>();
    return fixture && fixture->daliColourType != Fixture::NOT_DALI;
}

// The effect fields that travel together within a group of functions.
void copyEffect(ParamState& to, const ParamState& from)
{
    // effectKind and the EffectSet flag are not copied: the kind comes from the edit itself, and
    // the caller sets the flag.
    to.effectSize = from.effectSize;
    to.effectPeriod = from.effectPeriod;
    to.effectOffset = from.effectOffset;
    to.elementPeriod = from.elementPeriod;
    to.option = from.option;
    to.offsetMode = from.offsetMode;
    to.modeBits = from.modeBits;
    to.invert = from.invert;
}

// The element period starts equal to the effect period and the offset at 0, which is what offset
// mode 0 yields in applyEditValues. effectKind is left alone.
void defaultEffect(ParamState& state, uint32_t size, uint32_t period, bool invert)
{
    state.effectSize = size;
    state.effectPeriod = period;
    state.effectOffset = 0;
    state.elementPeriod = period;
    state.modeBits = 0;
    state.offsetMode = 0;
    state.option = 0;
    state.invert = invert ? 1 : 0;
}

} // namespace editor_edits_detail

using namespace editor_edits_detail;

bool operator==(const EditValue& a, const EditValue& b)
{
    if (a.effectKind != b.effectKind || a.rangeIndex != b.rangeIndex || a.value != b.value || a.editCode != b.editCode)
        return false;
    // Without an effect, the remaining fields are leftovers and are ignored: two values that
    // differ only in an effect period of 200 and 800 are equal. The kinds were compared above, so
    // testing one side is enough. parameterValues uses this to drop duplicates.
    if (a.effectKind == Lkel::NO_EFFECT)
        return true;
    return a.option == b.option && a.effectPeriod == b.effectPeriod && a.effectSize == b.effectSize
           && a.offsetMode == b.offsetMode;
}

// --- function cache and edit ranges -------------------------------------------------------

const FunctionCacheEntry* Editor::findEntry(uint32_t functionId) const
{
    // The binary search needs m_functionCache sorted by ascending functionId, which functionEntry
    // keeps up when it inserts. The returned pointer refers into the vector and does not survive
    // an insertion.
    const auto it = std::lower_bound(m_functionCache.begin(), m_functionCache.end(), functionId,
                                     [](const FunctionCacheEntry& e, uint32_t f) { return e.functionId < f; });
    return it != m_functionCache.end() && it->functionId == functionId ? &*it : nullptr;
}

FunctionCacheEntry* Editor::findEntry(uint32_t functionId)
{
    // Casting const away is valid because this overload runs on a non-const Editor, whose cache
    // entries are not const either.
    return const_cast<FunctionCacheEntry*>(static_cast<const Editor*>(this)->findEntry(functionId));
}

FunctionCacheEntry* Editor::functionEntry(uint32_t elementId, uint32_t functionId)
{
    return functionEntry(functionId, isDaliFixtureOfElement(elementId));
}

// Finds or creates the entry for a function and records whether the asking element is DALI. A DALI
// element gets null back although the entry now exists: the function becomes known for
// editableFunctions, but the element contributes no edit ranges. Inserting can move the other
// entries, so pointers obtained earlier must not be used after this call.
FunctionCacheEntry* Editor::functionEntry(uint32_t functionId, bool dali)
{
    auto it = std::lower_bound(m_functionCache.begin(), m_functionCache.end(), functionId,
                               [](const FunctionCacheEntry& e, uint32_t f) { return e.functionId < f; });
    if (it == m_functionCache.end() || it->functionId != functionId) {
        FunctionCacheEntry entry;
        entry.functionId = functionId;
        entry.categoryBit = lowestBit(categoryMask(functionId));
        // Inserting at the lower bound keeps the cache sorted for the binary searches.
        it = m_functionCache.insert(it, std::move(entry));
    }
    it->dali.gather(dali);
    return dali ? nullptr : &*it;
}

// Resolves the fixture, model and model element once and passes them on, so the loop over the
// ranges need not look them up for each label. The model element stays null when the element's
// index lies beyond the model's elements.
bool Editor::addParameterRanges(uint32_t elementId, uint32_t functionId, const Parameter& parameter)
{
    // What FixtureElement::rangeLabel reads for each label.
    const auto element = Archive::get<FixtureElement>(elementId);
    const auto fixture = element ? Archive::get<Fixture>(element->fixtureId()) : Archive::ConstObjectPtr<Fixture>();
    const auto type = fixture ? Archive::get<FixtureModel>(fixture->fixtureType) : Archive::ConstObjectPtr<FixtureModel>();
    const FixtureModelElement* typeElement =
        type && element->elementIndex() < type->elements.size() ? &type->elements[element->elementIndex()] : nullptr;
    const bool dali = fixture && fixture->daliColourType != Fixture::NOT_DALI;
    return addParameterRanges(elementId, functionId, parameter, dali, element.get(), typeElement);
}

// Pools one element's parameter ranges into the shared edit ranges. Ranges with the same label
// become one EditRange, whose elements set records who has it and whose width is the widest span
// seen. Returns true only if a new label was appended, not when the element merely joined existing
// ranges.
bool Editor::addParameterRanges(uint32_t elementId, uint32_t functionId, const Parameter& parameter, bool dali,
                                const FixtureElement* element, const FixtureModelElement* typeElement)
{
    FunctionCacheEntry* entry = functionEntry(functionId, dali);
    // The element id is used as a bit index into the range's elements, so ids from ELEMENT_BITS on
    // are refused. The DALI state has already been gathered by then.
    if (!entry || elementId >= LookEditor::ELEMENT_BITS)
        return false;
    bool appended = false;
    for (size_t i = 0; i < parameter.ranges.size(); ++i) {
        const ParamRange& r = parameter.ranges[i];
        // Without an element the range's own label is used. An element without a model element
        // gives an empty label, so all its ranges fall together under that one name.
        const QString label = !element    ? r.label()
                              : typeElement ? element->rangeLabel(*typeElement, functionId, uint32_t(i))
                                            : QString();
        auto found = std::find_if(entry->ranges.begin(), entry->ranges.end(),
                                  [&](const EditRange& e) { return e.name == label; });
        if (found == entry->ranges.end()) {
            EditRange range;
            range.name = label;
            range.flags = ((r.flags & ParamRange::SingleValue) ? uint32_t(EditRange::EDIT_SINGLE) : 0u)
                          | ((r.flags & ParamRange::Centre) ? uint32_t(EditRange::EDIT_CENTRE) : 0u)
                          | ((r.flags & ParamRange::Proportional) ? uint32_t(EditRange::EDIT_DEFAULT) : 0u)
                          | ((r.flags & LABEL_CONTINUED) ? uint32_t(EditRange::EDIT_CONTINUED) : 0u);
            entry->ranges.push_back(std::move(range));
            found = entry->ranges.end() - 1;
            appended = true;
        } else if (r.flags & ParamRange::Wrap) {
            // A wrapping range continues past 255 into the parameter's first range, so its width
            // runs from its own low end round to the first range's high end. With 0 to 63 first
            // and 192 to 255 here, the span is 63 - 192 + 256 = 127.
            found->flags |= EditRange::EDIT_WRAP | EditRange::EDIT_CENTRE;
            const int64_t span = int64_t(parameter.ranges.front().high) - r.low + 256;
            found->width = uint32_t(std::max<int64_t>(span, 0));
        }
        const uint32_t span = uint32_t(r.high >= r.low ? r.high - r.low : 0);
        // The width only grows here: with 20 stored, a range from 10 to 50 raises it to 40. A
        // label that covers more than its stored width can no longer count as a single value, so
        // that flag goes.
        if (span > found->width) {
            found->width = span;
            found->flags &= ~uint32_t(EditRange::EDIT_SINGLE);
        }
        found->elements.set(elementId);
    }
    return appended;
}

// Adds the range that a value function gets while its mode function is in a spin range. It carries
// the mode range's label, not one of the value function's own, and covers the whole channel with a
// width of 255. readParameter and applyEditValues therefore treat it apart from ordinary ranges.
bool Editor::addSpinRange(uint32_t elementId, uint32_t functionId, const QString& label)
{
    FunctionCacheEntry* entry = functionEntry(elementId, functionId);
    if (!entry || elementId >= LookEditor::ELEMENT_BITS)
        return false;
    auto found = std::find_if(entry->ranges.begin(), entry->ranges.end(),
                              [&](const EditRange& e) { return e.name == label; });
    bool added = false;
    if (found == entry->ranges.end()) {
        EditRange range;
        range.name = label;
        range.width = 255;
        entry->ranges.push_back(std::move(range));
        found = entry->ranges.end() - 1;
        added = true;
    }
    found->elements.set(elementId);
    return added;
}

// Takes the element out of all ranges of the function and deletes those left without elements.
// True means that a range vanished, so later ranges have moved down and a rangeIndex obtained
// earlier may point at another one. The function's cache entry itself stays, even with no ranges.
bool Editor::removeElementRanges(uint32_t elementId, uint32_t functionId)
{
    FunctionCacheEntry* entry = findEntry(functionId);
    if (!entry) {
        reportError("Editor unable to remove editable param ranges", __LINE__, __FILE__);
        return false;
    }
    for (EditRange& range : entry->ranges) {
        if (elementId < range.elements.size())
            range.elements.reset(elementId);
    }
    const auto before = entry->ranges.size();
    std::erase_if(entry->ranges, [](const EditRange& range) { return range.elements.none(); });
    return entry->ranges.size() != before;
}

// Returns -1 after reporting an error for an unpaired id. Callers here check isModeFunction first,
// so their cast to unsigned does not meet the -1.
int32_t Editor::pairedFunction(int32_t functionId)
{
    switch (functionId) {
    case 10: return 11;
    case 11: return 10;
    case 12: return 13;
    case 13: return 12;
    case 14: return 15;
    case 15: return 14;
    case 18: return 19;
    case 19: return 18;
    default:
        reportError("Trying to match non paired function", __LINE__, __FILE__);
        return -1;
    }
}

// Rebuilds the edit ranges of a value function after its mode function moved to another range. A
// negative old or new value stands for the parameter's default; collectReleases passes -1 as the
// new value because a released function falls back to it. Only the ranges are changed: the value
// function's state is not touched.
int32_t Editor::updateModePartner(const FixtureElement& element, const FixtureModelElement& entry, uint32_t functionId,
                                  int32_t oldValue, int32_t newValue)
{
    if (!isModeFunction(functionId))
        return 0;
    const Parameter* p = entry.parameter(functionId);
    if (!p)
        return 0;
    const ParamRange* oldRange = p->rangeAt(uint16_t(oldValue < 0 ? p->defaultValue : oldValue));
    const ParamRange* newRange = p->rangeAt(uint16_t(newValue < 0 ? p->defaultValue : newValue));
    // Both pointers come from the same parameter, so comparing addresses tells whether the range
    // is the same. Two values that both lie outside the ranges also count as no change.
    if (oldRange == newRange)
        return 0;
    const uint32_t elementId = element.objectId();
    const uint32_t partner = uint32_t(pairedFunction(int32_t(functionId)));
    // The old membership has to go first, or the element would stay listed under the labels of its
    // previous mode.
    removeElementRanges(elementId, partner);
    if (const Parameter* partnerParameter = entry.parameter(partner)) {
        if (isSpin(newRange))
            addSpinRange(elementId, partner, newRange->label());
        else
            addParameterRanges(elementId, partner, *partnerParameter);
    }
    return PartnerRangesChanged;
}

// --- queries -------------------------------------------------------------------------------

void Editor::editRangesOf(uint32_t functionId, std::vector<EditRangeInfo>& result) const
{
    result.clear();
    if (const FunctionCacheEntry* entry = findEntry(functionId)) {
        for (const EditRange& range : entry->ranges)
            result.push_back({range.name, range.width, range.flags});
    }
}

// Prefers the first range flagged as default, then the first that is unnamed or covers more than a
// single value, and finally index 0. For a single-value "Open" followed by a wide "Strobe",
// neither flagged as default, the result is 1. An empty list gives -1.
int32_t Editor::defaultEditRange(const std::vector<EditRangeInfo>& ranges)
{
    if (ranges.empty())
        return -1;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].flags & EditRange::EDIT_DEFAULT)
            return int32_t(i);
    }
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].name.isEmpty() || !(ranges[i].flags & EditRange::EDIT_SINGLE))
            return int32_t(i);
    }
    return 0;
}

// Sets bits in result without clearing those already there, and grows it when needed, even if no
// provider is set. Bit 0x100 of categoryBits selects DALI mode, where a function needs at least
// one DALI element; otherwise it needs at least one that is not DALI. A function used by both
// kinds can thus appear in both modes.
void Editor::editableFunctions(uint32_t categoryBits, bitvector& result) const
{
    if (result.size() < LookEditor::FUNCTION_BITS)
        result.resize(LookEditor::FUNCTION_BITS);
    const bool daliMode = categoryBits & 0x100;
    if (daliMode)
        categoryBits |= 0x4;
    if (!m_provider)
        return;
    for (const FunctionCacheEntry& entry : m_functionCache) {
        bool c = entry.categoryBit >= 0 && (categoryBits & (1u << entry.categoryBit));
        // Function 0 moves from category 0x1 to 0x4 here: a request for 0x1 alone no longer lists
        // it, and a request with 0x4 does, whatever its own category bit says.
        if (entry.functionId == 0 && (m_intensityImpliesColour || daliMode))
            c = (c && !(categoryBits & 0x1)) || (categoryBits & 0x4);
        const bool editable = daliMode ? (c && entry.someDali()) : (c && !entry.allDali());
        if (editable && entry.functionId < result.size())
            result.set(entry.functionId);
    }
}

// Turns one element's cached state into an EditValue, with the range given as an index into the
// function cache and the position as a fraction. Returns false for a state that is unset or
// released, and after an error when no range matches. By then the edit code and effect fields may
// already be filled in, so the return value decides whether result counts.
bool Editor::readParameter(const DmxCacheElement& element, const FixtureModelElement& entry, uint32_t functionId,
                           EditValue& result)
{
    const auto found = element.functions.find(functionId);
    if (found == element.functions.end() || found->second.flags == 0 || (found->second.flags & ParamState::Released))
        return false;
    const ParamState& state = found->second;
    result.editCode = int32_t(state.editCode);
    if (state.effectKind != Lkel::NO_EFFECT) {
        result.effectKind = int32_t(state.effectKind);
        result.effectSize = int32_t(state.effectSize);
        result.effectPeriod = int32_t(state.effectPeriod);
        result.offsetMode = int32_t(state.offsetMode);
        result.option = state.option ? 1 : 0;
    } else {
        result.effectKind = Lkel::NO_EFFECT;
        result.effectSize = 0;
    }
    const FunctionCacheEntry* cacheEntry = findEntry(functionId);
    if (!cacheEntry) {
        reportError("editor error - function being edited is not in current function cache", __LINE__, __FILE__);
        return false;
    }
    const Parameter* p = entry.parameter(functionId);
    const ParamRange* r = p ? p->rangeAt(state.value) : nullptr;
    if (r) {
        const int m = p->rangeIndexOf(state.value, false);
        for (size_t k = 0; k < cacheEntry->ranges.size(); ++k) {
            const EditRange& range = cacheEntry->ranges[k];
            const size_t first = range.elements.find_first();
            // A range without elements has nobody to ask for a label, so it cannot match.
            if (first == bitvector::npos)
                continue;
            const auto other = Archive::get<FixtureElement>(Archive::ObjectId(first));
            if (!other || other->rangeLabel(functionId, uint32_t(m)) != range.name)
                continue;
            result.rangeIndex = int32_t(k);
            // A wrapped range is one scale over two pieces, beginning at the last range's low end.
            // With pieces 192 to 255 and 0 to 63 the divisor is 63 - 192 + 256 = 127. The value
            // 200 is 8 steps in and gives 4128; the value 32 is 32 - 192 + 256 = 96 steps in and
            // gives 49539.
            if (range.flags & EditRange::EDIT_WRAP) {
                const ParamRange& firstRange = p->ranges.front();
                const ParamRange& lastRange = p->ranges.back();
                int64_t numerator;
                int64_t denominator;
                if (firstRange.contains(state.value)) {
                    numerator = int64_t(state.value) - lastRange.low + 256;
                    denominator = int64_t(firstRange.high) - lastRange.low + 256;
                } else {
                    numerator = int64_t(state.value) - r->low;
                    denominator = int64_t(firstRange.high) - r->low + 256;
                }
                result.value = denominator > 0 ? int32_t(std::clamp<int64_t>(numerator * FULL / denominator, 0, FULL)) : 0;
            } else {
                result.value = int32_t(r->fractionOf(state.value));
            }
            return true;
        }
    }
    // A value function in spin mode has its edit range named after the mode function's current
    // range, so the search above cannot find it by the function's own labels. The label is taken
    // from the partner, one id lower, and the position is scaled over the full 0 to 255.
    if (isModeValue(functionId)) {
        const auto partnerState = element.functions.find(functionId - 1);
        const Parameter* partner = entry.parameter(functionId - 1);
        if (partnerState != element.functions.end() && partner) {
            if (const ParamRange* pr = partner->rangeAt(partnerState->second.value)) {
                for (size_t k = 0; k < cacheEntry->ranges.size(); ++k) {
                    if (cacheEntry->ranges[k].name == pr->label()) {
                        result.rangeIndex = int32_t(k);
                        result.value = int32_t(uint32_t(state.value) * FULL / 255);
                        return true;
                    }
                }
            }
        }
    }
    reportError("editor error - unable to match param range with editable functions", __LINE__, __FILE__);
    return false;
}

// Collects the distinct values over the DMX selection, so more than one result means that the
// elements differ. A selected element missing from the cache ends the walk with the values found
// so far; one without a model element is skipped.
void Editor::parameterValues(uint32_t functionId, std::vector<EditValue>& result)
{
    result.clear();
    FixtureElementLookup lookup;
    for (size_t id = m_dmxSelection.find_first(); id != bitvector::npos; id = m_dmxSelection.find_next(id)) {
        const auto cached = m_dmxCache.elements.find(uint32_t(id));
        if (cached == m_dmxCache.elements.end()) {
            reportError("editor error - selected fixture is not in dmx cache", __LINE__, __FILE__);
            return;
        }
        lookup.select(int32_t(id));
        const FixtureModelElement* entry = lookup.modelElement();
        if (!entry)
            continue;
        EditValue value;
        if (readParameter(cached->second, *entry, functionId, value)
            && std::find(result.begin(), result.end(), value) == result.end())
            result.push_back(value);
    }
}

// Gathers distinct combinations of intensity, cyan, magenta, yellow and colour temperature, first
// from the DMX selection and then from the DALI selection. A field that an element lacks stays at
// its initial value, and an element with no readable field adds nothing.
void Editor::collectIcmyValues(std::vector<IcmyEdit>& result, bool withIntensity)
{
    result.clear();
    FixtureElementLookup lookup;
    for (size_t id = m_dmxSelection.find_first(); id != bitvector::npos; id = m_dmxSelection.find_next(id)) {
        const auto cached = m_dmxCache.elements.find(uint32_t(id));
        if (cached == m_dmxCache.elements.end()) {
            reportError("editor error - selected fixture element is not in dmx cache", __LINE__, __FILE__);
            return;
        }
        // Such an element is driven by the direct-colour levels of setGroupParameterValue. The
        // walk ends at the first one, before the DALI elements are looked at.
        if (cached->second.live)
            return;
        lookup.select(int32_t(id));
        const FixtureModelElement* entry = lookup.modelElement();
        if (!entry)
            continue;
        IcmyEdit edit;
        bool any = false;
        if (withIntensity)
            any |= readParameter(cached->second, *entry, 0, edit.intensity);
        // The three colours are read only from elements whose model mixes them; a function 1 to 3
        // on another model is not taken for part of a mixed colour.
        if (entry->flags & (FixtureModelElement::CmyMixing | FixtureModelElement::HueTableMixing)) {
            any |= readParameter(cached->second, *entry, 1, edit.cyan);
            any |= readParameter(cached->second, *entry, 2, edit.magenta);
            any |= readParameter(cached->second, *entry, 3, edit.yellow);
        }
        if (entry->hasParameter(4))
            any |= readParameter(cached->second, *entry, 4, edit.colourTemperature);
        if (any && std::find(result.begin(), result.end(), edit) == result.end())
            result.push_back(edit);
    }
    for (size_t id = m_daliSelection.find_first(); id != bitvector::npos; id = m_daliSelection.find_next(id)) {
        const auto cached = m_daliCache.find(uint32_t(id));
        // The colour editor shows nothing for an element without values or one that the
        // direct-colour editor drives.
        if (cached == m_daliCache.end() || cached->second.daliFlag)
            return;
        const DaliEl& levels = cached->second;
        lookup.select(int32_t(id));
        const FixtureModelElement* entry = lookup.modelElement();
        IcmyEdit edit;
        bool any = false;
        // DALI elements have no edit ranges, so a present level is reported under range 0 and
        // converted from 0 to 255 into a fraction, such as 128 into 32896.
        const auto fill = [&](EditValue& value, uint8_t key) {
            if (!levels.contains(key))
                return;
            value.rangeIndex = 0;
            value.value = levelToFraction(levels.value(key));
            any = true;
        };
        if (withIntensity && !levels.daliChannelValues.empty() && levels.daliChannelValues.begin()->first == DaliEl::LEVEL)
            fill(edit.intensity, DaliEl::LEVEL);
        if (entry && (entry->flags & (FixtureModelElement::CmyMixing | FixtureModelElement::HueTableMixing))) {
            fill(edit.cyan, DaliEl::RED);
            fill(edit.magenta, DaliEl::GREEN);
            fill(edit.yellow, DaliEl::BLUE);
        }
        if (entry && entry->hasParameter(DaliEl::COLOUR_TEMPERATURE))
            fill(edit.colourTemperature, DaliEl::COLOUR_TEMPERATURE);
        if (any && std::find(result.begin(), result.end(), edit) == result.end())
            result.push_back(edit);
    }
}

// --- edits ---------------------------------------------------------------------------------

void Editor::writeState(LkelSet& set, uint32_t elementId, uint32_t functionId, ParamState& state,
                        DmxCacheElement& element)
{
    Lkel lkel;
    state.toLkel(uint16_t(elementId), uint8_t(functionId), lkel);
    set.insertOrReplace(lkel);
    if (!state.inLook())
        ++m_dmxCache.activeCount;
    state.flags = uint16_t((state.flags & ParamState::EffectSet) | ParamState::InLook);
    element.empty = false;
}

// Applies up to three function edits to each element of the first part's range, or to the whole
// DMX selection when that part has no range. For each element it finds the DMX ranges behind the
// edit labels, then walks all cached functions: the edited ones get the new values, and related
// ones enter the look at their defaults. The returned bits tell the caller what else changed, such
// as the ranges of a partner function.
int32_t Editor::applyEditValues(LkelSet& set, const EditPart& a, const EditPart& b, const EditPart& c)
{
    int32_t result = 0;
    const bitvector& elements = a.range ? a.range->elements : m_dmxSelection;
    // The selection size divides the periods and offsets when an effect is spread, so it must be
    // at least 1.
    uint32_t n = uint32_t(m_dmxSelection.count());
    if (n == 0)
        n = 1;
    FixtureElementLookup lookup;
    for (size_t id = 0; id < elements.size(); ++id) {
        if (!elements.test(id)) {
            // A selected element outside the range is not edited, but it still sets the
            // EffectInitialised bit in the result.
            if (inSet(m_dmxSelection, id))
                result |= EffectInitialised;
            continue;
        }
        const auto cachedIt = m_dmxCache.elements.find(uint32_t(id));
        if (cachedIt == m_dmxCache.elements.end()) {
            reportError("editor error - edited fixture is not in dmx cache", __LINE__, __FILE__);
            // What was written so far is in the set and the cache: say so.
            return result;
        }
        DmxCacheElement& cached = cachedIt->second;
        lookup.select(int32_t(id));
        const FixtureModelElement* entry = lookup.modelElement();
        const FixtureElement* element = lookup.element().get();
        if (!entry || !element)
            continue;
        const uint32_t A = uint32_t(a.functionId);
        const Parameter* pA = entry->parameter(A);
        const Parameter* pB = b.functionId >= 0 ? entry->parameter(uint32_t(b.functionId)) : nullptr;
        const Parameter* pC = c.functionId >= 0 ? entry->parameter(uint32_t(c.functionId)) : nullptr;
        // An element must have all the functions named in the edit or it is skipped whole, so a
        // colour edit does not change only cyan on a fixture without yellow.
        if (!pA || (b.functionId >= 0 && !pB) || (c.functionId >= 0 && !pC))
            continue;

        // Matching the element's DMX ranges to the edit ranges.
        EditValue v = a.value;
        const ParamRange* oA = nullptr;
        const ParamRange* oB = nullptr;
        const ParamRange* oC = nullptr;
        if (a.range) {
            if ((b.range && (b.range->flags & EditRange::EDIT_WRAP))
                || (c.range && (c.range->flags & EditRange::EDIT_WRAP))) {
                // Only the first function of an edit can wrap.
                reportError(b.range && (b.range->flags & EditRange::EDIT_WRAP)
                                ? "Trap: 'pEditRange2->flags & EDIT_WRAP' is TRUE"
                                : "Trap: 'pEditRange3->flags & EDIT_WRAP' is TRUE",
                            __LINE__, __FILE__);
                return result;
            }
            // Searches for the first combination of ranges whose labels match all the given parts,
            // nesting the second and third function inside the first. Labels are compared because
            // an edit range can pool elements whose DMX ranges lie at different places.
            bool done = false;
            for (size_t t = 0; t < pA->ranges.size() && !done; ++t) {
                if (element->rangeLabel(*entry, A, uint32_t(t)) != a.range->name)
                    continue;
                oA = &pA->ranges[t];
                v = a.value;
                // Splits a position on a wrapped scale over the last and the first range, the
                // reverse of readParameter. With width 127 and pieces 192 to 255 and 0 to 63, the
                // split is 127 - 63 = 64. A value of 16384 is step 32, so it lands in the last
                // range at 32 of 63; 49152 is step 95 and lands in the first range at 95 - 64 =
                // 31. A value of -1 means unchanged and is left alone.
                if ((oA->flags & LABEL_CONTINUED) && v.value >= 0) {
                    const uint32_t width = a.range->width;
                    const uint32_t pos = (width * clampFraction(v.value) + 0x7FFF) >> 16;
                    const uint32_t d = oA->high - oA->low;
                    const uint32_t split = width > d ? width - d : 0;
                    if (pos < split) {
                        oA = &pA->ranges.back();
                        const uint32_t span = oA->high - oA->low;
                        // A single-value range has no span to divide by: its one value.
                        v.value = span ? int32_t(std::min(pos * FULL / span, FULL)) : 0;
                    } else {
                        v.value = d ? int32_t(std::min((pos - split) * FULL / d, FULL)) : 0;
                    }
                }
                if (b.functionId < 0) {
                    done = true;
                    break;
                }
                for (size_t u = 0; u < pB->ranges.size() && !done; ++u) {
                    if (!b.range || element->rangeLabel(*entry, uint32_t(b.functionId), uint32_t(u)) != b.range->name)
                        continue;
                    oB = &pB->ranges[u];
                    if (c.functionId < 0) {
                        done = true;
                        break;
                    }
                    for (size_t k = 0; k < pC->ranges.size(); ++k) {
                        // An override set on the element takes precedence over the label of the
                        // model's range.
                        QString label = element->rangeLabelOverride(uint32_t(c.functionId), uint32_t(k));
                        if (label.isEmpty())
                            label = pC->ranges[k].label();
                        if (c.range && label == c.range->name) {
                            oC = &pC->ranges[k];
                            done = true;
                            break;
                        }
                    }
                }
            }
            // No match is normal for a value function in spin mode, because its edit range bears
            // the mode function's label. oA then stays null and the value is scaled over the whole
            // channel further down.
            if (!done && !isModeValue(A))
                reportError("editor error - inconsistency when matching param ranges", __LINE__, __FILE__);
        }

        // Holds the categories whose other functions enter the look together with this edit. When
        // intensity implies colour, editing function 0 pulls in the functions of category 4
        // instead of its own.
        int32_t w = categoryMask(A);
        if (A == 0 && m_intensityImpliesColour)
            w = 4;

        for (auto& [L, state] : cached.functions) {
            const Parameter* p = nullptr;
            const ParamRange* o = nullptr;
            const EditValue* value = nullptr;
            if (L == A) {
                p = pA, o = oA, value = &v;
            } else if (b.functionId >= 0 && L == uint32_t(b.functionId)) {
                p = pB, o = oB, value = &b.value;
            } else if (c.functionId >= 0 && L == uint32_t(c.functionId)) {
                p = pC, o = oC, value = &c.value;
            }
            if (!value) {
                const Parameter* own = entry->parameter(L);
                // Functions that share one of the lowest three category bits with the edited one
                // join the look at their default values if they are not in it yet. Functions of
                // other categories stay out.
                if ((w & 7) && !state.inLook() && own && (categoryMask(L) & w)) {
                    state.value = own->defaultValue;
                    result |= EnteredAtDefault;
                    writeState(set, uint32_t(id), L, state, cached);
                } else if (cached.live && state.inLook()) {
                    writeState(set, uint32_t(id), L, state, cached);
                }
                continue;
            }
            const EditValue& V = *value;
            // A function entering the look starts from its default without an effect, so whatever
            // the cached state held before cannot leak into the edit.
            if (!state.inLook()) {
                state.value = p->defaultValue;
                state.editCode = 0;
                state.effectKind = Lkel::NO_EFFECT;
                state.effectSize = 0;
                result |= EnteredAtDefault;
            }
            // In these fields -1 means "leave as it is", so a single one that differs is enough to
            // call for effect settings.
            const bool setsEffect = V.effectKind > Lkel::NO_EFFECT || V.effectSize != -1 || V.effectPeriod != -1
                                    || V.offsetMode != -1 || V.option != -1;
            // Before the edit's own settings are applied, a function without a running effect gets
            // a full set of parameters, from a related function or from the defaults. This also
            // happens when an earlier effect was switched off, so its old period and offset do not
            // return.
            if (state.effectKind == Lkel::NO_EFFECT && setsEffect) {
                const auto withEffect = [&](uint32_t f) -> const ParamState* {
                    const auto it = cached.functions.find(f);
                    return it != cached.functions.end() && (it->second.flags & ParamState::EffectSet) ? &it->second
                                                                                                      : nullptr;
                };
                const ParamState* source = nullptr;
                // Pan and tilt take over each other's settings, so that starting an effect on the
                // second one keeps the two in step.
                if (L == PAN || L == TILT) {
                    source = withEffect(L == PAN ? TILT : PAN);
                    if (source)
                        copyEffect(state, *source);
                    else
                        defaultEffect(state, PAN_TILT_EFFECT_SIZE, PAN_TILT_EFFECT_PERIOD, false);
                } else if (L >= 1 && L <= 3) {
                    // The other two functions of the colour group are tried in a fixed order:
                    // function 2 asks 3 first, then 1. Only when neither has effect settings do
                    // the defaults apply, inverted if the matched range is.
                    const uint32_t order[3][2] = {{2, 3}, {3, 1}, {1, 2}};
                    source = withEffect(order[L - 1][0]);
                    if (!source)
                        source = withEffect(order[L - 1][1]);
                    if (source)
                        copyEffect(state, *source);
                    else
                        defaultEffect(state, EFFECT_SIZE, EFFECT_PERIOD, o && o->isInverted());
                } else {
                    defaultEffect(state, EFFECT_SIZE, EFFECT_PERIOD, false);
                }
                // The flag survives writeState, so functions visited later in this loop and later
                // edits can find these settings and copy them.
                state.flags |= ParamState::EffectSet;
                result |= EffectInitialised;
            }
            if (V.value != -1) {
                if (isModeFunction(L) && o) {
                    // The old range has to be read before state.value is overwritten below;
                    // afterwards the change of mode could not be detected.
                    const ParamRange* current = p->rangeAt(state.value);
                    if (current != o) {
                        const uint32_t partner = uint32_t(pairedFunction(int32_t(L)));
                        removeElementRanges(uint32_t(id), partner);
                        if (const Parameter* partnerParameter = entry->parameter(partner)) {
                            if (isSpin(o)) {
                                addSpinRange(uint32_t(id), partner, o->label());
                            } else {
                                addParameterRanges(uint32_t(id), partner, *partnerParameter);
                                const auto partnerState = cached.functions.find(partner);
                                // The partner's value may lie outside the ranges that now apply.
                                // It is kept if the chosen range contains it and otherwise moved
                                // to that range's low end. A record is written only when the value
                                // moved, and a partner that is not in the look is left alone.
                                if (partnerState != cached.functions.end() && partnerState->second.inLook()
                                    && !partnerParameter->ranges.empty()) {
                                    ParamState& y = partnerState->second;
                                    const int index = partnerParameter->rangeIndexOf(y.value, true);
                                    // A negative index, meaning no range was found, falls back to
                                    // the first range; the check above made sure that there is
                                    // one.
                                    const ParamRange& target = partnerParameter->ranges[size_t(std::max(index, 0))];
                                    const uint16_t moved = target.contains(y.value) ? y.value : target.low;
                                    if (moved != y.value) {
                                        y.value = moved;
                                        writeState(set, uint32_t(id), partner, y, cached);
                                    }
                                }
                            }
                        }
                        result |= PartnerRangesChanged;
                    }
                }
                const uint32_t fraction = clampFraction(V.value);
                // Without a matched range the fraction covers 0 to 255 and is truncated: 32768
                // gives 127 and 65536 gives 255.
                state.value = o ? o->valueAt(fraction) : uint16_t((fraction * 255) >> 16);
            }
            if (V.editCode != -1)
                state.editCode = uint32_t(V.editCode) & 0xF;
            if (V.effectKind == Lkel::NO_EFFECT) {
                state.effectKind = Lkel::NO_EFFECT;
                // When the kind is unchanged and no effect is running, the size, period, offset
                // mode and option of the edit are not applied.
                state.effectSize = 0;
            } else if (!(V.effectKind == EditValue::UNCHANGED && state.effectKind == Lkel::NO_EFFECT)) {
                if (V.effectKind != EditValue::UNCHANGED)
                    state.effectKind = uint32_t(V.effectKind);
                if (V.effectSize != -1)
                    state.effectSize = uint32_t(V.effectSize);
                // Offsets depend on both the period and the offset mode, so they are recalculated
                // if either was given, using the stored value for the other.
                bool spread = false;
                if (V.effectPeriod != -1) {
                    state.effectPeriod = uint32_t(V.effectPeriod);
                    if (V.offsetMode != -1)
                        state.offsetMode = uint16_t(V.offsetMode);
                    spread = true;
                } else if (V.offsetMode != -1) {
                    state.offsetMode = uint16_t(V.offsetMode);
                    spread = true;
                }
                if (spread) {
                    // An element without a fixture has no order: it takes the first place.
                    const int32_t order = m_effectOrder ? m_effectOrder(int32_t(id)) : 0;
                    const uint32_t k = order < 0 ? 0 : uint32_t(order);
                    const uint32_t period = state.effectPeriod;
                    // Spreads the effect over the selection by the element's place k out of n.
                    // With period 800, n = 4 and k = 1, mode 1 gives offset 200 and keeps period
                    // 800, while mode 2 gives offset 200 and an element period of 200. Multiplying
                    // before dividing saves precision: 2 * 200 / 3 is 133, whereas 200 / 3 * 2
                    // would be 132. Modes 3 and 4 also set modeBits, and an unknown mode leaves
                    // the earlier figures in place.
                    switch (state.offsetMode) {
                    case 0: state.effectOffset = 0, state.elementPeriod = period, state.modeBits = 0; break;
                    case 1: state.effectOffset = k * period / n, state.elementPeriod = period, state.modeBits = 0; break;
                    case 2: state.effectOffset = k * period / n, state.elementPeriod = period / n, state.modeBits = 0; break;
                    case 3: state.effectOffset = 0, state.elementPeriod = period, state.modeBits = 1; break;
                    case 4: state.effectOffset = k * period / n, state.elementPeriod = period / n, state.modeBits = 1; break;
                    default: break;
                    }
                }
                if (V.option != -1)
                    state.option = V.option == 1 ? 1 : 0;
            }
            // Comes last so that the record holds the finished state. A newly entered function is
            // still unmarked here, which lets writeState count it.
            writeState(set, uint32_t(id), L, state, cached);
        }
    }
    return result;
}

// Edits one function over the whole DMX selection if rangeIndex is -1, or over the elements of the
// given edit range. An index that does not fit the cache is reported and nothing is sent.
int32_t Editor::setParameterValue(uint32_t functionId, const EditValue& value)
{
    const EditRange* range = nullptr;
    if (value.rangeIndex != -1) {
        const FunctionCacheEntry* entry = findEntry(functionId);
        if (!entry || value.rangeIndex < 0 || size_t(value.rangeIndex) >= entry->ranges.size()) {
            reportError("editor error - function being edited is not in current function cache", __LINE__, __FILE__);
            return 0;
        }
        range = &entry->ranges[size_t(value.rangeIndex)];
    }
    LkelSet set;
    const int32_t result = applyEditValues(set, EditPart{int32_t(functionId), value, range});
    set.writeTo(m_previewLook);
    // The sequence number rises only when another function is edited, so a run of changes to the
    // same one shares a number.
    if (int32_t(functionId) != m_lastEditedFunction) {
        m_lastEditedFunction = int32_t(functionId);
        ++m_sequenceNumber;
    }
    emitModified();
    return result;
}

// Applies intensity, colour and colour temperature in one step to both the DMX and the DALI
// selection, after ending direct-colour control of the selected elements. The returned bits
// combine the results of all the partial edits. With nothing to write and no DALI element selected
// it returns without a preview or a signal.
int32_t Editor::applyIcmyEdit(const IcmyEdit& edit, bool colour, bool colourTemperature)
{
    LkelSet set;
    // Runs before the new values are written, so the releases of the emitter functions are already
    // in the set and the edits below start from elements that are no longer live.
    const bool captured = releaseCapturedEmitters(set);
    int32_t result = 0;
    // An index that does not fit gives a null range, with which applyEditValues works on the whole
    // DMX selection.
    const auto rangeOf = [](const FunctionCacheEntry* entry, const EditValue& v) -> const EditRange* {
        if (!entry || v.rangeIndex < 0 || size_t(v.rangeIndex) >= entry->ranges.size())
            return nullptr;
        return &entry->ranges[size_t(v.rangeIndex)];
    };
    if (!m_functionCache.empty()) {
        const FunctionCacheEntry* intensity = findEntry(0);
        if (edit.intensity.rangeIndex != -1 && intensity && !intensity->allDali())
            result = applyEditValues(set, EditPart{0, edit.intensity, rangeOf(intensity, edit.intensity)});
        if (colour) {
            const auto present = [&](uint32_t f) {
                const FunctionCacheEntry* e = findEntry(f);
                return e && !e->allDali() ? e : nullptr;
            };
            const FunctionCacheEntry* cyan = present(1);
            const FunctionCacheEntry* magenta = present(2);
            const FunctionCacheEntry* yellow = present(3);
            // Colour is applied only if all three functions exist for at least one element that is
            // not DALI, and in a single call, so each element gets the three together or none. The
            // range pointers stay valid throughout, because only edits of mode functions rebuild
            // cached ranges.
            if (cyan && magenta && yellow)
                result |= applyEditValues(set, EditPart{1, edit.cyan, rangeOf(cyan, edit.cyan)},
                                          EditPart{2, edit.magenta, rangeOf(magenta, edit.magenta)},
                                          EditPart{3, edit.yellow, rangeOf(yellow, edit.yellow)});
        }
        const FunctionCacheEntry* temperature = findEntry(4);
        if (colourTemperature && temperature && !temperature->allDali())
            result |= applyEditValues(set, EditPart{4, edit.colourTemperature,
                                                    rangeOf(temperature, edit.colourTemperature)});
    }
    if (m_daliSelection.any()) {
        DaliEl levels;
        // Keeps the fade that each element already has; otherwise the merged levels would arrive
        // with a fade of their own.
        levels.daliOption = LookEditor::KEEP_DALI_FADE;
        if (edit.intensity.value != -1)
            levels.setValue(DaliEl::LEVEL, fractionToLevel(edit.intensity.value));
        // The three colour levels go in only as a complete set, since a missing one would leave a
        // mixture of old and new colour.
        if (colour && edit.cyan.value != -1 && edit.magenta.value != -1 && edit.yellow.value != -1) {
            levels.setValue(DaliEl::RED, fractionToLevel(edit.cyan.value));
            levels.setValue(DaliEl::GREEN, fractionToLevel(edit.magenta.value));
            levels.setValue(DaliEl::BLUE, fractionToLevel(edit.yellow.value));
        }
        if (colourTemperature && edit.colourTemperature.value != -1)
            levels.setValue(DaliEl::COLOUR_TEMPERATURE, fractionToLevel(edit.colourTemperature.value));
        FixtureElementLookup lookup;
        for (size_t id = m_daliSelection.find_first(); id != bitvector::npos; id = m_daliSelection.find_next(id))
            result |= setDaliValues(uint32_t(id), levels, lookup, false);
    }
    if (!set.empty()) {
        set.writeTo(m_previewLook);
        // Combined edits are counted as edits of function 0, so a run of them shares one sequence
        // number. An edit that reaches only DALI elements does not raise the number.
        if (m_lastEditedFunction != 0) {
            m_lastEditedFunction = 0;
            ++m_sequenceNumber;
        }
    } else if (m_daliSelection.none()) {
        return result;
    }
    Look changed;
    // Swapping takes the collected changes out and leaves m_previewLook empty for the next edit.
    // While the preview is suspended the changes are not sent to the engine, but the signal below
    // is still emitted.
    std::swap(changed, m_previewLook);
    if (!m_previewSuspended)
        m_engine->previewLook(changed, false);
    // If direct-colour control was ended, the call waits for the engine before it announces the
    // change.
    if (captured)
        m_engine->waitForEngine();
    emit lookModified(m_sequenceNumber);
    return result;
}

// Sets one function of all selected elements listed for a model, as the direct-colour editor does.
// The first such edit freezes a DMX element's present output into explicit values and marks it
// live, so that changing one emitter leaves the others at what they show. Later edits send the
// element's states again and then change the one function. applyIcmyEdit ends this condition
// through releaseCapturedEmitters.
int32_t Editor::setGroupParameterValue(uint32_t modelId, uint32_t functionId, int32_t value)
{
    int32_t result = 0;
    LkelSet set;
    bool daliSeen = false;
    const auto elements = m_directColourElements.find(modelId);
    FixtureElementLookup lookup;
    if (elements != m_directColourElements.end()) {
        for (const uint32_t elementId : elements->second) {
            if (inSet(m_dmxSelection, elementId)) {
                const auto cachedIt = m_dmxCache.elements.find(elementId);
                if (cachedIt == m_dmxCache.elements.end()) {
                    reportError("editor error - selected fixture element is not in dmx cache", __LINE__, __FILE__);
                    return 0;
                }
                DmxCacheElement& cached = cachedIt->second;
                lookup.select(int32_t(elementId));
                const FixtureModelElement* entry = lookup.modelElement();
                if (!entry)
                    continue;
                if (cached.live) {
                    // These states are already in the look, so the records are built directly,
                    // without going through writeState and its counting.
                    for (auto& [f, state] : cached.functions) {
                        if (state.inLook()) {
                            Lkel lkel;
                            state.toLkel(uint16_t(elementId), uint8_t(f), lkel);
                            set.insertOrReplace(lkel);
                        }
                    }
                } else {
                    captureElementOutput(set, elementId, cached, *entry);
                    cached.live = true;
                    result |= EnteredAtDefault;
                }
                const Parameter* p = entry->parameter(functionId);
                const auto stateIt = cached.functions.find(functionId);
                if (p && stateIt != cached.functions.end()) {
                    ParamState& state = stateIt->second;
                    // Without a default range the fraction is scaled over 0 to 255.
                    const ParamRange* range = p->defaultRange();
                    state.value = range ? range->valueAt(clampFraction(value)) : uint16_t((clampFraction(value) * 255) >> 16);
                    writeState(set, elementId, functionId, state, cached);
                    // Drops the EffectSet flag that writeState kept, so other functions no longer
                    // copy effect settings from this one.
                    state.flags = ParamState::InLook;
                    result |= EffectInitialised;
                }
            } else if (inSet(m_daliSelection, elementId) && functionId <= 0xFF) {
                // A single level is sent as a live edit, which makes setDaliValues split the
                // colour into white and amber first where the model has those channels. Keys are 8
                // bits wide, hence the limit on functionId above.
                DaliEl levels;
                levels.daliOption = LookEditor::KEEP_DALI_FADE;
                levels.setValue(uint8_t(functionId), fractionToLevel(value));
                result |= setDaliValues(elementId, levels, lookup, true);
                daliSeen = true;
            }
        }
    }
    if (!set.empty()) {
        set.writeTo(m_previewLook);
        if (int32_t(functionId) != m_lastEditedFunction) {
            m_lastEditedFunction = int32_t(functionId);
            ++m_sequenceNumber;
        }
        emitModified();
    } else if (daliSeen) {
        emitModified();
    }
    return result;
}

// Replaces an element's states by what it puts out at this moment, so that it can be driven
// emitter by emitter. A virtual intensity is set to full and its old value multiplied into the
// functions it scales; the light then stays the same instead of being dimmed twice. This works
// only if function 0 is visited before the functions it scales.
void Editor::captureElementOutput(LkelSet& set, uint32_t elementId, DmxCacheElement& element,
                                  const FixtureModelElement& entry)
{
    bool haveIntensity = false;
    uint32_t intensity = 0;
    for (auto& [L, state] : element.functions) {
        const Parameter* p = entry.parameter(L);
        if (!p)
            continue;
        // Other virtual functions have no output of their own to capture, so those in the look are
        // released instead.
        if (p->isVirtual && L != 0) {
            if (state.inLook()) {
                state.flags = ParamState::Released;
                Lkel lkel;
                makeReleaseLkel(uint16_t(elementId), uint8_t(L), lkel);
                set.insertOrReplace(lkel);
            }
            continue;
        }
        if (p->isVirtual) {
            // The intensity must be noted before the next step overwrites the value with full.
            if (const ParamRange* range = p->rangeAt(state.value)) {
                intensity = range->fractionOf(state.value);
                haveIntensity = true;
            }
            state.value = p->is16Bit() ? 0xFFFF : 255;
            writeState(set, elementId, L, state, element);
            continue;
        }
        const bool wasInLook = state.inLook();
        m_engine->elementOutput(int32_t(elementId), int32_t(L), state);
        const FunctionCacheEntry* cacheEntry = findEntry(L);
        // categoryBit is the lowest category bit, so 7 means that the function belongs to none of
        // the lower seven categories.
        if (cacheEntry && cacheEntry->categoryBit == 7) {
            state.editCode = 0;
            state.effectKind = 5;
            state.effectSize = FULL;
            state.effectPeriod = 0;
            state.extra = 1;
        }
        // Rounds to the nearest step: an intensity of 32768 turns a value of 201 into 101 and one
        // of 200 into 100. The 64-bit product leaves room for 16-bit values at full intensity.
        if (p->scaledByIntensity && haveIntensity)
            state.value = uint16_t((uint64_t(intensity) * state.value + 0x8000) >> 16);
        // The engine's record marks the state as in the look; count it by what it was.
        if (!wasInLook)
            state.flags = uint16_t(state.flags & ~ParamState::InLook);
        writeState(set, elementId, L, state, element);
    }
}

// Marks the given functions of all selected elements as released and adds a release record for
// each one that was in the look. The caller has to write the set out. If a cache entry is missing
// it reports an error and returns 0, with the records made until then still in the set.
int32_t Editor::collectReleases(const std::vector<uint32_t>& functionIds, LkelSet& set)
{
    int32_t result = EnteredAtDefault;
    FixtureElementLookup lookup;
    for (size_t id = m_dmxSelection.find_first(); id != bitvector::npos; id = m_dmxSelection.find_next(id)) {
        const auto cachedIt = m_dmxCache.elements.find(uint32_t(id));
        if (cachedIt == m_dmxCache.elements.end()) {
            reportError("editor error - selected fixture is not in dmx cache", __LINE__, __FILE__);
            return 0;
        }
        DmxCacheElement& cached = cachedIt->second;
        lookup.select(int32_t(id));
        const FixtureModelElement* entry = lookup.modelElement();
        if (!entry || !lookup.element())
            continue;
        for (const uint32_t L : functionIds) {
            if (!entry->hasParameter(L))
                continue;
            const auto stateIt = cached.functions.find(L);
            if (stateIt == cached.functions.end()) {
                reportError("editor error - edited fixture does not have function in cache", __LINE__, __FILE__);
                return 0;
            }
            ParamState& state = stateIt->second;
            if (!state.inLook())
                continue;
            // The partner's edit ranges follow the mode function back to its default, so they are
            // rebuilt while the old value is still at hand.
            result |= updateModePartner(*lookup.element(), *entry, L, int32_t(state.value), -1);
            state.flags = ParamState::Released;
            // Releasing a function of category 0x80 also ends the element's direct-colour control.
            if (cached.live && (categoryMask(L) & 0x80))
                cached.live = false;
            Lkel lkel;
            makeReleaseLkel(uint16_t(id), uint8_t(L), lkel);
            set.insertOrReplace(lkel);
        }
        // Worked out afresh after the releases, because other functions of the element may still
        // be in the look.
        cached.empty = std::none_of(cached.functions.begin(), cached.functions.end(),
                                    [](const auto& f) { return f.second.inLook(); });
    }
    // A DALI element is sent whole: releasing any of its functions drops all its levels.
    for (size_t id = m_daliSelection.find_first(); id != bitvector::npos; id = m_daliSelection.find_next(id)) {
        const auto cached = m_daliCache.find(uint32_t(id));
        if (cached == m_daliCache.end())
            continue;
        for (const uint32_t L : functionIds) {
            if (L <= 0xFF && cached->second.contains(uint8_t(L))) {
                Lkel lkel;
                makeReleaseLkel(uint16_t(id), uint8_t(L), lkel);
                set.insertOrReplace(lkel);
            }
        }
        // Has to come after the loop above, which still reads the entry to decide which records to
        // make.
        m_daliCache.erase(cached);
    }
    return result;
}

int32_t Editor::releaseFunction(uint32_t functionId)
{
    return releaseFunctions({functionId});
}

// Raises the sequence number on each call, unlike the edits, where repeated changes to one
// function share a number.
int32_t Editor::releaseFunctions(const std::vector<uint32_t>& functionIds)
{
    LkelSet set;
    const int32_t result = collectReleases(functionIds, set);
    set.writeTo(m_previewLook);
    ++m_sequenceNumber;
    emitModified();
    return result;
}

// Ends direct-colour control for the whole selection and releases the emitter functions, those
// with category bit 0x80. If no selected element was under such control, it returns false and
// leaves the set untouched. Otherwise the release covers all selected elements, including those
// that were not live themselves, and drops the cached levels of the selected DALI elements.
bool Editor::releaseCapturedEmitters(LkelSet& set)
{
    bool cleared = false;
    for (size_t id = m_dmxSelection.find_first(); id != bitvector::npos; id = m_dmxSelection.find_next(id)) {
        const auto cached = m_dmxCache.elements.find(uint32_t(id));
        if (cached != m_dmxCache.elements.end() && cached->second.live) {
            cached->second.live = false;
            cleared = true;
        }
    }
    for (size_t id = m_daliSelection.find_first(); id != bitvector::npos; id = m_daliSelection.find_next(id)) {
        const auto cached = m_daliCache.find(uint32_t(id));
        if (cached != m_daliCache.end() && cached->second.daliFlag) {
            cached->second.daliFlag = false;
            cleared = true;
        }
    }
    if (!cleared)
        return false;
    std::vector<uint32_t> emitters;
    // The emitters are taken from all functions in the archive, not from the function cache;
    // collectReleases skips those that an element does not have.
    auto it = Archive::iterate<Function>();
    while (it.advance()) {
        if (it->category & 0x80)
            emitters.push_back(it.current().objectId());
    }
    collectReleases(emitters, set);
    return true;
}
