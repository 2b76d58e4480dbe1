/*
 * Keeps the programming editor's working state for the open project and rebuilds it when the
 * project, the selection or the edited look changes. A rebuild first lists the functions of the
 * fixtures' elements in the DMX cache, then derives the selection's edit ranges and direct-colour
 * maps, then loads the provider's look into the caches and previews it. That order matters,
 * because the selection step looks up DMX elements in the cache and the look is loaded into states
 * that must already exist. The query methods read the same caches and maps, and the sequence
 * number moves on whenever the selection or the loaded look changes. Playback is reached through
 * EditorEngine alone, whose default forwards to PlaybackAPI.
 */
#include "editor/editor.h"

#include <algorithm>

#include "archive/typed_access.h"
#include "editor/fixture_element_lookup.h"
#include "os/failed_check.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "playback/playback_api.h"
#include "playback/play_fix_element.h"

namespace editor_state_detail {

// Set by createGlobal and cleared by the destructor of the editor it points to; null means there
// is no process-wide editor.
Editor* globalEditor = nullptr;

bool isDali(const Fixture& fixture)
{
    return fixture.daliColourType != Fixture::NOT_DALI;
}

// Cyan, magenta and yellow of an element that mixes colour virtually without a hue table
// are not functions of their own.
bool isVirtualCmy(uint32_t functionId, const FixtureModelElement& entry)
{
    return functionId >= 1 && functionId <= 3 && (entry.flags & FixtureModelElement::VirtualColour)
           && !(entry.flags & FixtureModelElement::HueTableMixing);
}

// rebuildSelection gives these functions neither edit ranges nor a place among the direct-colour
// parameters. They still count in the function presence and still have a state in the DMX cache.
bool isExtraEmitter(uint32_t functionId)
{
    return functionId >= 23 && functionId <= 27;
}

// Each of these functions is the second of a pair whose first has the id one lower, so 11 goes
// with 10 and 19 with 18. What such a function offers can depend on the range its partner
// currently stands in.
bool isModeValueFunction(uint32_t functionId)
{
    return functionId == 11 || functionId == 13 || functionId == 15 || functionId == 19;
}

// A range counts as a spin range when at least one of these three bits is set: modes 0x9 gives 0x8
// and passes, modes 0x3 gives 0 and does not.
constexpr uint16_t SPIN_KEYWORDS = 0x4 | 0x8 | 0x10;

bool isSpinRange(const ParamRange& range)
{
    return range.modes & SPIN_KEYWORDS;
}

// An index past the end counts as not set, so ids beyond the editor's vectors can be asked for
// without a check by the caller.
bool inBits(const bitvector& bits, size_t i)
{
    return i < bits.size() && bits.test(i);
}

} // namespace editor_state_detail

using namespace editor_state_detail;

// --- engine access -------------------------------------------------------------------------

void EditorEngine::clearPreview()
{
    PlaybackAPI::clearPreview();
}

void EditorEngine::setPreviewSpace(int32_t ownerId)
{
    PlaybackAPI::setPreviewSpace(ownerId);
}

void EditorEngine::previewLook(const Look& look, bool complete)
{
    // A complete look replaces the playback's content at once; changed elements keep their
    // own timing.
    PlaybackAPI::previewLook(std::make_shared<const Look>(look), complete);
}

void EditorEngine::waitForEngine()
{
    PlaybackAPI::waitForEngine();
}

// When the output is not valid the state is left untouched. Otherwise only the fields assigned
// here change, so a caller that reuses a state keeps its other contents.
bool EditorEngine::elementOutput(int32_t elementId, int32_t functionId, ParamState& state)
{
    ElementOutput output;
    PlaybackAPI::elementOutput(elementId, functionId, output);
    if (!output.valid)
        return false;
    state.flags = ParamState::InLook;
    state.value = output.baseValue;
    // Only the low four bits of the crossfade path are kept as the edit code.
    state.editCode = uint32_t(output.crossfadePath) & 0xF;
    // Table index 0 means that no effect runs. In that case only the effect kind is set, and size,
    // period and offset keep what the caller's state held, so read the kind before them.
    if (output.fxTableIndex != 0) {
        state.effectKind = uint32_t(output.fxTableIndex) & 0x1F;
        state.effectSize = uint32_t(output.fxAmplitude);
        state.effectPeriod = uint32_t(output.fxPeriod);
        state.effectOffset = uint32_t(output.fxOffset);
        state.elementPeriod = uint32_t(output.fxRampLength);
        state.modeBits = 0;
        state.invert = output.negativeFx ? 1 : 0;
    } else {
        state.effectKind = Lkel::NO_EFFECT;
    }
    return true;
}

// The value is 0 when nothing was reported, which is also a possible real output; the second
// member tells the two apart.
std::pair<uint16_t, bool> EditorEngine::elementParameterOutput(int32_t elementId, int32_t functionId)
{
    ElementOutput output;
    PlaybackAPI::elementOutput(elementId, functionId, output);
    return {output.valid ? output.baseValue : uint16_t(0), output.valid};
}

// --- creation ------------------------------------------------------------------------------

Editor::Editor(EditorSelectionSource* selection, EffectOrder effectOrder, std::unique_ptr<EditorEngine> engine)
    : m_selection(selection)
    , m_effectOrder(std::move(effectOrder))
    , m_engine(engine ? std::move(engine) : std::make_unique<EditorEngine>())
{
    // Runs before the vectors get their sizes, because it only clears. The sizes set next let
    // rebuild and rebuildSelection set bits below these limits without growing the vectors.
    reset();
    m_functionPresence.resize(LookEditor::FUNCTION_BITS);
    m_dmxSelection.resize(LookEditor::ELEMENT_BITS);
    m_daliSelection.resize(LookEditor::ELEMENT_BITS);
}

Editor::~Editor()
{
    // Only the registered editor clears the pointer, so destroying a separately constructed one
    // leaves instance() unchanged.
    if (globalEditor == this)
        globalEditor = nullptr;
}

// No engine is passed on, so the process-wide editor uses the default EditorEngine. Until this has
// been called, instance() returns null.
Editor* Editor::createGlobal(EditorSelectionSource* selection, EffectOrder effectOrder)
{
    globalEditor = new Editor(selection, std::move(effectOrder));
    return globalEditor;
}

Editor* Editor::instance()
{
    return globalEditor;
}

// --- project life cycle --------------------------------------------------------------------

void Editor::activate()
{
    rebuild();
}

// Empties the caches and lets go of the provider without emitting a signal or touching the
// preview.
void Editor::reset()
{
    m_dmxCache.elements.clear();
    m_daliCache.clear();
    m_functionCache.clear();
    m_functionPresence.reset();
    m_dmxSelection.reset();
    m_daliSelection.reset();
    m_fadeTime = LookEditor::NO_FADE_TIME;
    std::fill(std::begin(m_timingWords), std::end(m_timingWords), int16_t(-1));
    if (m_provider) {
        // The provider is shared and may live on after the editor releases it, so its signals are
        // cut first; otherwise a later lookChanged would still reload this editor.
        disconnect(m_provider.get(), nullptr, this, nullptr);
        m_provider.reset();
    }
}

// Replaces the states with fresh ones, so values return only through the look loaded by
// refreshFromProvider at the end. The rebuild request goes out last, when listeners can read
// finished caches.
void Editor::rebuild()
{
    m_dmxCache.elements.clear();
    m_dmxCache.activeCount = 0;
    m_functionPresence.reset();

    auto it = Archive::iterate<Fixture>();
    while (it.advance()) {
        const Fixture& fixture = *it;
        const auto model = Archive::get<FixtureModel>(fixture.fixtureType);
        if (!model)
            continue;  // a fixture whose type cannot be read offers nothing to edit
        const bool dali = isDali(fixture);
        // Elements beyond the type's entries have nothing to describe them.
        const size_t count = std::min(fixture.elementIds.size(), model->elements.size());
        for (size_t i = 0; i < count; ++i) {
            const uint32_t elementId = fixture.elementIds[i];
            const FixtureModelElement& entry = model->elements[i];
            // The entry is made even for an element without parameters, so a DMX element of a
            // readable type can be found in the cache. DALI elements get none; they live in the
            // DALI cache.
            DmxCacheElement* cached = dali ? nullptr : &m_dmxCache.elements[elementId];
            for (const auto& [functionId, parameter] : entry.parameters) {
                // Presence leaves out virtual colour functions and ids that do not fit the bit
                // vector, while the state below is made for them all the same.
                if (!isVirtualCmy(functionId, entry) && functionId < LookEditor::FUNCTION_BITS)
                    m_functionPresence.set(functionId);
                if (cached)
                    cached->functions.try_emplace(functionId);
            }
        }
    }
    rebuildSelection();
    refreshFromProvider();
    emit rebuildEditorRequest();
}

// Depends on the DMX cache being filled for the current project. Returns false after putting
// everything back when a selected element that needs its cached state has none.
bool Editor::rebuildSelection()
{
    // Built in place; a rebuild that cannot finish puts the previous selection back, so the
    // GUI never works on a half-built one.
    FunctionCache previousCache = std::move(m_functionCache);
    auto previousParameters = std::move(m_directColourParameters);
    auto previousElements = std::move(m_directColourElements);
    const bitvector previousDmx = m_dmxSelection;
    const bitvector previousDali = m_daliSelection;
    const bool previousImplies = m_intensityImpliesColour;

    m_functionCache.clear();
    m_directColourParameters.clear();
    m_directColourElements.clear();
    m_daliSelection.reset();
    m_intensityImpliesColour = false;
    m_dmxSelection = m_selection ? m_selection->selection(FixtureElement::ARRAY_ID) : bitvector();
    // Element ids beyond the editor's vectors are not edited.
    m_dmxSelection.resize(LookEditor::ELEMENT_BITS);

    bool complete = true;
    FixtureElementLookup lookup;
    // The loop walks a copy because it clears bits of m_dmxSelection on the way, for ids that name
    // no element and for DALI elements, which move to the other vector. The two selections
    // therefore never share an id.
    const bitvector selected = m_dmxSelection;
    for (size_t id = selected.find_first(); id != bitvector::npos && complete; id = selected.find_next(id)) {
        lookup.select(int32_t(id));
        const FixtureModelElement* entry = lookup.modelElement();
        if (!lookup.valid() || !entry) {
            m_dmxSelection.reset(id);  // a selected id that names no element
            continue;
        }
        const Fixture& fixture = *lookup.fixture();
        if (isDali(fixture)) {
            m_daliSelection.set(id);
            m_dmxSelection.reset(id);
        }
        // One such element is enough to set this for the whole selection.
        if (entry->intensityAffectsColour())
            m_intensityImpliesColour = true;
        // Direct-colour elements and parameters are grouped by fixture type, so fixtures of the
        // same type share one group.
        const uint32_t modelId = lookup.model().objectId();
        const bool directColour = isDirectColourElement(uint32_t(id));
        if (directColour)
            m_directColourElements[modelId].insert(uint32_t(id));
        // What each parameter's ranges are labelled from, read once for all of them, as
        // FixtureElement::rangeLabel reads it.
        const Archive::ConstObjectPtr<FixtureElement>& element = lookup.element();
        const auto rangeFixture = Archive::get<Fixture>(element->fixtureId());
        const auto rangeType =
            rangeFixture ? Archive::get<FixtureModel>(rangeFixture->fixtureType) : Archive::ConstObjectPtr<FixtureModel>();
        // Null when the fixture or its type cannot be read, or when the element's index lies
        // beyond the type's entries; addParameterRanges accepts null here.
        const FixtureModelElement* rangeEntry = rangeType && element->elementIndex() < rangeType->elements.size()
                                                    ? &rangeType->elements[element->elementIndex()]
                                                    : nullptr;
        const bool rangeDali = rangeFixture && rangeFixture->daliColourType != Fixture::NOT_DALI;

        for (const auto& [functionId, parameter] : entry->parameters) {
            if (isVirtualCmy(functionId, *entry) || isExtraEmitter(functionId))
                continue;
            // A DALI element has no DMX states and no mode pairs: its functions only note
            // the DALI flag below.
            if (isModeValueFunction(functionId) && !isDali(fixture)) {
                // Looks at the partner to decide which ranges apply. If function 12 is in the look
                // and its value falls in a spin range, function 13 gets a single spin range with
                // that range's label instead of its own ranges. If the partner is missing, not in
                // the look or in another kind of range, function 13 is treated like an ordinary
                // function.
                const auto cached = m_dmxCache.elements.find(uint32_t(id));
                if (cached == m_dmxCache.elements.end()) {
                    // The break leaves only the parameter loop; the cleared flag ends the element
                    // loop and leads to the restore below.
                    complete = false;
                    break;
                }
                const auto partnerState = cached->second.functions.find(functionId - 1);
                const Parameter* partner = entry->parameter(functionId - 1);
                if (partnerState != cached->second.functions.end() && partnerState->second.inLook() && partner) {
                    const ParamRange* range = partner->rangeAt(partnerState->second.value);
                    if (range && isSpinRange(*range)) {
                        addSpinRange(uint32_t(id), functionId, range->label());
                        continue;
                    }
                }
            }
            // Registers the function for the colour queries. A virtual parameter is left out, and
            // a real one needs to be a function of the type itself, belong to an RGBWAF fixture,
            // or be function 0 while intensity affects colour.
            if (directColour && !parameter.isVirtual
                && (lookup.model()->hasFunction(functionId) || fixture.daliColourType == Fixture::DALI_RGBWAF
                    || (functionId == 0 && m_intensityImpliesColour)))
                m_directColourParameters[modelId].insert(functionId);
            addParameterRanges(uint32_t(id), functionId, parameter, rangeDali, element.get(), rangeEntry);
        }
    }
    // The function cache and both maps were moved out at the start, so they must be moved back and
    // not just left alone. The bit vectors and the flag were copied and are restored with them,
    // which keeps all six consistent.
    if (!complete) {
        m_functionCache = std::move(previousCache);
        m_directColourParameters = std::move(previousParameters);
        m_directColourElements = std::move(previousElements);
        m_dmxSelection = previousDmx;
        m_daliSelection = previousDali;
        m_intensityImpliesColour = previousImplies;
    }
    return complete;
}

// A selection change without fixture elements on either side leaves the editor as it is. Otherwise
// the sequence number moves on, so the next edit is not joined to a step made on the previous
// selection.
void Editor::onSelectionChanged(bool deselectedHasElements, bool selectedHasElements)
{
    if (!deselectedHasElements && !selectedHasElements)
        return;
    rebuildSelection();
    ++m_sequenceNumber;
    emit rebuildEditorRequest();
}

void Editor::processArchiveChanges(const Archive::ArrayChangeSet& fixtureChanges)
{
    for (const Archive::ArrayObjectChange& change : fixtureChanges) {
        const auto before = Archive::ConstObjectPtr<Fixture>::castFrom(change.oldObject);
        const auto after = Archive::ConstObjectPtr<Fixture>::castFrom(change.newObject);
        // A missing side means the fixture was added or removed. Other edits that keep the type do
        // not trigger a rebuild, and one rebuild covers the whole change set, so the first match
        // ends the loop.
        if (!before || !after || before->fixtureType != after->fixtureType) {
            rebuild();
            return;
        }
    }
}

void Editor::processElementChanges(const Archive::ArrayChangeSet& elementChanges)
{
    for (const Archive::ArrayObjectChange& change : elementChanges) {
        // Label overrides matter here only for selected DMX elements, because edit ranges are
        // built from the selection and take their names from the labels.
        if (!inBits(m_dmxSelection, change.objectId))
            continue;
        const auto before = Archive::ConstObjectPtr<FixtureElement>::castFrom(change.oldObject);
        const auto after = Archive::ConstObjectPtr<FixtureElement>::castFrom(change.newObject);
        // An added or removed element has no pair of labels to compare and is passed over.
        if (!before || !after)
            continue;
        if (before->allRangeLabelOverrides() != after->allRangeLabelOverrides()) {
            rebuild();
            return;
        }
    }
}

// --- provider ------------------------------------------------------------------------------

void Editor::setLookProvider(std::shared_ptr<LookProvider> provider)
{
    // Setting the current provider again does nothing, so it neither reloads the look nor sends a
    // rebuild request.
    if (provider == m_provider)
        return;
    // The old provider must be disconnected before the pointer is replaced, since it may still be
    // alive elsewhere and would go on triggering reloads.
    if (m_provider)
        disconnect(m_provider.get(), nullptr, this, nullptr);
    m_provider = std::move(provider);
    if (m_provider)
        connect(m_provider.get(), &LookProvider::lookChanged, this, &Editor::refreshFromProvider);
    // Runs for a null provider too; that is what clears the old look out of the states and the
    // preview.
    refreshFromProvider();
    emit rebuildEditorRequest();
}

void Editor::refreshFromProvider()
{
    // The old preview is cleared before the space changes, and the space is set before the new
    // look is sent, so that look is previewed for its own owner. Without a provider the space is
    // -1.
    m_engine->clearPreview();
    m_engine->setPreviewSpace(m_provider ? m_provider->lookOwnerId() : -1);
    if (m_provider) {
        // A provider whose owner is gone offers an empty look.
        const LookReference reference = m_provider->getLook();
        loadLook(reference.look() ? *reference.look() : Look());
        // While the preview is suspended the look is still loaded into the caches, but nothing is
        // sent to the engine.
        if (!m_previewSuspended) {
            Look complete;
            // The preview gets the look as saved back from the caches, so it shows what the editor
            // holds and not the provider's look directly.
            saveToLook(complete);
            m_engine->previewLook(complete, true);
        }
    } else {
        // The states are reset in place and their entries kept, because they describe the
        // project's fixtures and a later look or query needs to find them. DALI entries hold only
        // levels and can be dropped whole.
        for (auto& [elementId, element] : m_dmxCache.elements) {
            for (auto& [functionId, state] : element.functions)
                state = ParamState();
        }
        m_daliCache.clear();
    }
    ++m_sequenceNumber;
}

// --- selection queries ---------------------------------------------------------------------

UniformState Editor::selectionLiveState() const
{
    UniformState state;
    for (size_t id = m_dmxSelection.find_first(); id != bitvector::npos; id = m_dmxSelection.find_next(id)) {
        const auto found = m_dmxCache.elements.find(uint32_t(id));
        if (found != m_dmxCache.elements.end())
            state.gather(found->second.live);
    }
    for (size_t id = m_daliSelection.find_first(); id != bitvector::npos; id = m_daliSelection.find_next(id)) {
        const auto found = m_daliCache.find(uint32_t(id));
        if (found != m_daliCache.end())
            state.gather(found->second.daliFlag);
    }
    return state;
}

UniformState Editor::selectionDirectColourState() const
{
    UniformState state;
    const bitvector both = m_dmxSelection | m_daliSelection;
    for (size_t id = both.find_first(); id != bitvector::npos; id = both.find_next(id))
        state.gather(isDirectColourElement(uint32_t(id)));
    return state;
}

// An element takes colour directly when its fixture is of the DALI RGBWAF type or its own entry
// mixes by hue table. An id that names no element gives false.
bool Editor::isDirectColourElement(uint32_t elementId) const
{
    FixtureElementLookup lookup;
    lookup.select(int32_t(elementId));
    const FixtureModelElement* entry = lookup.modelElement();
    if (!lookup.valid() || !entry)
        return false;
    return lookup.fixture()->daliColourType == Fixture::DALI_RGBWAF
        || (entry->flags & FixtureModelElement::HueTableMixing);
}

// Collects what the editor holds, by fixture type and function. Equal values fall together in the
// set, so a single value means that the elements that have one agree.
void Editor::collectCachedValues(ColourValues& result)
{
    result.clear();
    FixtureElementLookup lookup;
    for (const auto& [modelId, functions] : m_directColourParameters) {
        const auto elements = m_directColourElements.find(modelId);
        if (elements == m_directColourElements.end())
            continue;
        for (const uint32_t elementId : elements->second) {
            if (inBits(m_dmxSelection, elementId)) {
                const auto cached = m_dmxCache.elements.find(elementId);
                if (cached == m_dmxCache.elements.end()) {
                    // Selected elements are expected in the cache; a missing one is reported and
                    // ends the collection, leaving in the result what was gathered so far.
                    reportError("editor error - selected fixture element is not in dmx cache", __LINE__, __FILE__);
                    return;
                }
                lookup.select(int32_t(elementId));
                const FixtureModelElement* entry = lookup.modelElement();
                if (!entry)
                    continue;
                for (const uint32_t functionId : functions) {
                    EditValue value;
                    // A function that cannot be read for this element adds no value instead of a
                    // placeholder.
                    if (readParameter(cached->second, *entry, functionId, value))
                        result[modelId][functionId].insert(value.value);
                }
            } else if (inBits(m_daliSelection, elementId)) {
                const auto cached = m_daliCache.find(elementId);
                if (cached == m_daliCache.end()) {
                    reportError("editor error - selected dali fixture is not in dali cache", __LINE__, __FILE__);
                    return;
                }
                for (const uint32_t functionId : functions) {
                    // DALI entries take 8-bit function ids, so larger ids are refused before the
                    // cast; 256 would otherwise be read as function 0. The level is converted to
                    // the editor's scale, so it can be compared with DMX values.
                    if (functionId <= 255 && cached->second.contains(uint8_t(functionId)))
                        result[modelId][functionId].insert(levelToFraction(cached->second.value(uint8_t(functionId))));
                }
            }
        }
    }
}

// Collects what is being output now, in the same layout as collectCachedValues. DMX values come
// from the engine, DALI values from the levels in the DALI cache.
void Editor::collectOutputValues(ColourValues& result)
{
    result.clear();
    // Waits before the first query, so the outputs are not read ahead of work the engine still has
    // to finish.
    m_engine->waitForEngine();
    FixtureElementLookup lookup;
    for (const auto& [modelId, functions] : m_directColourParameters) {
        const auto elements = m_directColourElements.find(modelId);
        if (elements == m_directColourElements.end())
            continue;
        for (const uint32_t elementId : elements->second) {
            lookup.select(int32_t(elementId));
            const FixtureModelElement* entry = lookup.modelElement();
            if (!lookup.valid() || !entry)
                continue;
            if (isDali(*lookup.fixture())) {
                const auto cached = m_daliCache.find(elementId);
                if (cached == m_daliCache.end()) {
                    reportError("editor error - selected dali fixture element is not in dali cache", __LINE__,
                                __FILE__);
                    return;
                }
                // Indexing the result makes an entry for the type even when the element turns out
                // to have no values to add.
                collectDaliOutput(cached->second, *lookup.model(), functions, result[modelId]);
                continue;
            }
            bool haveIntensity = false;
            uint32_t intensity = 0;
            // A virtual intensity has no output channel of its own, so its current value is read
            // here and applied to the colour values below. If it is not reported or lies in no
            // range, the colours stay unscaled.
            if (const Parameter* p = entry->parameter(0); p && p->isVirtual) {
                const auto [value, found] = m_engine->elementParameterOutput(int32_t(elementId), 0);
                const ParamRange* range = found ? p->rangeAt(value) : nullptr;
                if (range) {
                    intensity = range->fractionOf(value);
                    haveIntensity = true;
                }
            }
            for (const uint32_t functionId : functions) {
                const Parameter* p = entry->parameter(functionId);
                if (!p)
                    continue;
                const auto [value, found] = m_engine->elementParameterOutput(int32_t(elementId), int32_t(functionId));
                const ParamRange* range = found ? p->rangeAt(value) : nullptr;
                // Functions with no reported output, or with a value outside the parameter's
                // ranges, are left out.
                if (!range)
                    continue;
                uint32_t v = range->fractionOf(value);
                // Scales by intensity with rounding, where 65536 is full: half colour at half
                // intensity is 32768 * 32768 / 65536 = 16384. The product needs 64 bits, since
                // full times full is 2 to the power 32 and would wrap to 0 in 32 bits.
                if (haveIntensity)
                    v = uint32_t((uint64_t(v) * intensity + 0x8000) >> 16);
                result[modelId][functionId].insert(int32_t(v));
            }
        }
    }
}
