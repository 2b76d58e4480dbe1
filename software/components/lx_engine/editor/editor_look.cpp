#include <algorithm>
#include <stdexcept>

#include "archive/typed_access.h"
#include "editor/editor.h"
#include "editor/fixture_element_lookup.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/function.h"

namespace editor_look_detail {

bool lkelBefore(const Lkel& a, const Lkel& b)
{
    if (a.fixelId() != b.fixelId())
        return a.fixelId() < b.fixelId();
    return a.funcId() < b.funcId();
}

bool isReleaseElement(const Lkel& lkel)
{
    return lkel.getType() == Lkel::LKEL_RELEASE;
}

// Walks the look's elements of one cache element against its states, in the order both
// share (element id, then function id). `onMatch` loads a state from its element; every
// state without one is made unset through `onUnmatched`.
template <class Match, class Unmatched>
void walkElement(const std::vector<Lkel>& lkels, size_t& pos, uint32_t elementId, DmxCacheElement& element,
                 Match&& onMatch, Unmatched&& onUnmatched)
{
    // Elements of smaller ids belong to no cached element (deleted fixtures).
    while (pos < lkels.size() && lkels[pos].fixelId() < elementId)
        ++pos;
    for (auto& [functionId, state] : element.functions) {
        // Functions the element does not have are passed over.
        while (pos < lkels.size() && lkels[pos].fixelId() == elementId && lkels[pos].funcId() < functionId)
            ++pos;
        if (pos < lkels.size() && lkels[pos].fixelId() == elementId && lkels[pos].funcId() == functionId) {
            onMatch(functionId, state, lkels[pos]);
            ++pos;
        } else {
            onUnmatched(functionId, state);
        }
    }
}

} // namespace editor_look_detail

using namespace editor_look_detail;

// --- LkelSet -------------------------------------------------------------------------------

LkelSet::LkelSet() : m_set(&lkelBefore) {}

void LkelSet::insertOrReplace(const Lkel& lkel)
{
    const auto found = m_set.lower_bound(lkel);
    if (found != m_set.end() && !lkelBefore(lkel, *found))
        m_set.erase(found);
    m_set.insert(lkel);
}

void LkelSet::writeTo(Look& look) const
{
    auto dali = std::move(look.daliValues);
    look.clear();
    look.setFadeTime(0);
    look.elements.reserve(m_set.size());
    look.elements.assign(m_set.begin(), m_set.end());
    look.daliValues = std::move(dali);
}

// --- DmxCache ------------------------------------------------------------------------------

void DmxCache::build()
{
    elements.clear();
    auto it = Archive::iterateCurrent<Fixture>();
    while (it.advance()) {
        const Fixture& fixture = *it;
        if (fixture.daliColourType != Fixture::NOT_DALI)
            continue;
        const auto model = Archive::getCurrent<FixtureModel>(fixture.fixtureType);
        if (!model)
            throw std::out_of_range("fixture type of a fixture is missing");
        for (size_t i = 0; i < fixture.elementIds.size(); ++i) {
            const FixtureModelElement& entry = model->elements.at(i);
            DmxCacheElement& element = elements[fixture.elementIds[i]];
            for (const auto& [functionId, parameter] : entry.parameters)
                element.functions.try_emplace(functionId);
        }
    }
}

void DmxCache::loadLook(const Look& look, bool convert)
{
    if (elements.empty())
        return;
    const std::vector<Lkel>& lkels = look.elements;
    size_t pos = 0;
    int32_t previousFixture = -1;
    Archive::ConstObjectPtr<FixtureModel> newType;
    Archive::ConstObjectPtr<FixtureModel> oldType;
    // Plain names rather than a structured binding: the lambdas below use the element, and
    // clang before 16 cannot capture a binding.
    for (auto& slot : elements) {
        const auto elementId = slot.first;
        auto& element = slot.second;
        element.empty = true;
        const auto fixtureElement = Archive::getCurrent<FixtureElement>(elementId);
        const FixtureModelElement* newEntry = nullptr;
        const FixtureModelElement* oldEntry = nullptr;
        if (fixtureElement) {
            const int32_t fixtureId = int32_t(fixtureElement->fixtureId());
            if (fixtureId != previousFixture) {
                previousFixture = fixtureId;
                const auto current = Archive::getCurrent<Fixture>(fixtureElement->fixtureId());
                const auto stored = Archive::get<Fixture>(fixtureElement->fixtureId());
                newType = current ? Archive::getCurrent<FixtureModel>(current->fixtureType)
                                  : Archive::ConstObjectPtr<FixtureModel>();
                oldType = stored ? Archive::get<FixtureModel>(stored->fixtureType)
                                 : Archive::ConstObjectPtr<FixtureModel>();
            }
            const uint32_t index = fixtureElement->elementIndex();
            if (newType && index < newType->elements.size())
                newEntry = &newType->elements[index];
            if (oldType && index < oldType->elements.size())
                oldEntry = &oldType->elements[index];
        }
        walkElement(
            lkels, pos, elementId, element,
            [&](uint32_t functionId, ParamState& state, const Lkel& lkel) {
                state.reset();
                state.fromLkel(lkel);
                if (convert && !isReleaseElement(lkel)) {
                    const Parameter* oldP = oldEntry ? oldEntry->parameter(functionId) : nullptr;
                    const Parameter* newP = newEntry ? newEntry->parameter(functionId) : nullptr;
                    if (functionId <= 3) {
                        const int j = oldP ? oldP->rangeIndexOf(state.value, false) : -1;
                        // A value without a counterpart range in the new type cannot be
                        // placed: the function leaves the look.
                        if (j < 0 || !newP || size_t(j) >= newP->ranges.size()) {
                            state = ParamState();
                            return;
                        }
                        state.value = newP->ranges[size_t(j)].valueAt(oldP->ranges[size_t(j)].fractionOf(state.value));
                    } else if (!oldP || !newP || !(*oldP == *newP)) {
                        state = ParamState();
                        return;
                    }
                }
                ++activeCount;
                element.empty = false;
            },
            [](uint32_t, ParamState& state) { state = ParamState(); });
    }
}

void DmxCache::writeToLook(Look& look) const
{
    look.clear();
    look.elements.reserve(activeCount);
    for (const auto& [elementId, element] : elements) {
        if (element.empty)
            continue;
        for (const auto& [functionId, state] : element.functions) {
            if (!state.inLook())
                continue;
            Lkel lkel;
            state.toLkel(uint16_t(elementId), uint8_t(functionId), lkel);
            look.elements.push_back(lkel);
        }
    }
}

void DmxCache::resetAll()
{
    for (auto& [elementId, element] : elements) {
        for (auto& [functionId, state] : element.functions)
            state.reset();
    }
}

// --- Editor: looks -------------------------------------------------------------------------

void Editor::saveToLook(Look& look) const
{
    look.clear();
    look.elements.reserve(m_dmxCache.activeCount);
    for (const auto& [elementId, element] : m_dmxCache.elements) {
        if (element.empty)
            continue;
        for (const auto& [functionId, state] : element.functions) {
            // Released functions are simply absent from the stored look.
            if (!state.inLook())
                continue;
            Lkel lkel;
            state.toLkel(uint16_t(elementId), uint8_t(functionId), lkel);
            look.elements.push_back(lkel);
        }
    }
    look.setFadeTime(m_fadeTime);
    uint16_t* words[4] = {&look.spreadMode, &look.spreadOrder, &look.spreadSteps, &look.spreadGroupSize};
    for (int i = 0; i < 4; ++i) {
        // A word never loaded keeps the look's own default.
        if (m_timingWords[i] != -1)
            *words[i] = uint16_t(m_timingWords[i]);
    }
    look.daliValues = m_daliCache;
}

void Editor::loadLook(const Look& look)
{
    const std::vector<Lkel>& lkels = look.elements;
    size_t pos = 0;
    FixtureElementLookup lookup;
    // Plain names, as in DmxCache::loadLook: the lambdas below use the element.
    for (auto& slot : m_dmxCache.elements) {
        const auto elementId = slot.first;
        auto& element = slot.second;
        element.empty = true;
        element.live = false;
        lookup.select(int32_t(elementId));
        const FixtureModelElement* entry = lookup.modelElement();
        const bool directColour = isDirectColourElement(elementId);
        const bool selected = elementId < m_dmxSelection.size() && m_dmxSelection.test(elementId);
        const auto unset = [&](uint32_t functionId, ParamState& state) {
            const int32_t g = state.flags == ParamState::InLook ? int32_t(state.value) : -1;
            state = ParamState();
            if (selected && entry && lookup.element())
                updateModePartner(*lookup.element(), *entry, functionId, g, -1);
        };
        walkElement(
            lkels, pos, elementId, element,
            [&](uint32_t functionId, ParamState& state, const Lkel& lkel) {
                const int32_t g = state.flags == ParamState::InLook ? int32_t(state.value) : -1;
                state.reset();
                state.fromLkel(lkel);
                const bool release = isReleaseElement(lkel);
                if (selected && entry && lookup.element())
                    updateModePartner(*lookup.element(), *entry, functionId, g, release ? -1 : int32_t(state.value));
                if (!release && directColour && !element.live && (categoryMask(functionId) & 0x80))
                    element.live = true;
                ++m_dmxCache.activeCount;
                element.empty = false;
            },
            unset);
    }
    m_fadeTime = look.fadeTime();
    m_timingWords[0] = int16_t(look.spreadMode);
    m_timingWords[1] = int16_t(look.spreadOrder);
    m_timingWords[2] = int16_t(look.spreadSteps);
    m_timingWords[3] = int16_t(look.spreadGroupSize);
    m_daliCache = look.daliValues;
}

void Editor::applyLookCommand(Look& look)
{
    const uint32_t previousFade = m_fadeTime;
    Look current;
    saveToLook(current);
    loadLook(look);
    std::swap(current, look);
    if (m_fadeTime != previousFade)
        emit fadeTimeChanged(m_fadeTime);
    if (!m_previewSuspended) {
        m_engine->clearPreview();
        m_engine->previewLook(current, true);
    }
}

void Editor::setFadeTime(uint32_t centiseconds)
{
    if (centiseconds == m_fadeTime)
        return;
    m_fadeTime = centiseconds;
    emit fadeTimeChanged(centiseconds);
    ++m_sequenceNumber;
    emitModified();
}

void Editor::setPreviewSuspended(bool suspended)
{
    if (suspended == m_previewSuspended)
        return;
    m_previewSuspended = suspended;
    if (!m_provider)
        return;
    m_engine->clearPreview();
    if (!suspended) {
        Look complete;
        saveToLook(complete);
        m_engine->previewLook(complete, true);
    }
}

void Editor::emitModified()
{
    Look changed;
    std::swap(changed, m_previewLook);
    if (!m_previewSuspended)
        m_engine->previewLook(changed, false);
    emit lookModified(m_sequenceNumber);
}

int32_t Editor::categoryMask(uint32_t functionId) const
{
    const auto function = Archive::get<Function>(functionId);
    return function ? (function->category & 0xFF) : 0;
}
