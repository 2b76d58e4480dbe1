/*
 * Drives the playback parameters of one fixture element: builds them from the fixture type,
 * refreshes them for a frame and has their output written to the channels. The parameters sit in
 * an array ordered by id, with their setups in a second array at the same positions. Direct
 * pointers, bit masks and the record of kept parameters all depend on those positions, so a change
 * of the set ends in relink. A frame refreshes the parameters it cannot skip, derives whites,
 * amber or hue, saturation and brightness from the results, then writes the channels. Levels and
 * scales are 16.16 fractions.
 */
#include "playback/play_fix_element.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "archive/typed_access.h"
#include "framebuilding/emitter_table.h"
#include "core/colour_conversion.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "playback/dali_play_fix_element.h"
#include "playback/group_fader.h"
#include "playback/play_curves.h"
#include "playback/prefetch.h"

namespace {

// Full is 0x10000 and not 0xFFFF, so that scaling by full returns a value unchanged: (200 *
// 0x10000 + 0x8000) >> 16 is 200.
constexpr int32_t kFullLevel = 0x10000;

// Product of a value and a 16.16 factor, rounded to the nearest integer. Half of 255 is (255 *
// 0x8000 + 0x8000) >> 16 = 128. The product is formed in 64 bits; the shifted result must fit 32.
int32_t rounded16(int64_t a, int64_t b)
{
    return static_cast<int32_t>((a * b + 0x8000) >> 16);
}

// Every cache line of a parameter, without reading it.
void prefetchParam(const PlayParam* param)
{
    const char* bytes = reinterpret_cast<const char*>(param);
    for (size_t offset = 0; offset < sizeof(PlayParam); offset += 64)
        prefetchLine(bytes + offset);
}

// A parameter's first line, without reading it: all that a steady parameter's frame
// needs, and what says whether the frame's walk needs the rest (see prefetchWalkedLine).
void prefetchParamHead(const PlayParam* param)
{
    prefetchLine(param);
}

// Parameters that describeParameter reports by slot name. The same four ids are listed in update,
// which forces a report when slot names change; an id added here alone would go on showing its old
// name.
bool isWheel(int32_t id)
{
    return id == 11 || id == 13 || id == 15 || id == 19;
}

} // namespace

// Starts without a fixture element, so rebuild makes no parameters until update supplies one. Null
// curves fall back to the neutral set, which keeps m_curves usable without a null test.
PlayFixElement::PlayFixElement(uint32_t elementId, const PlayCurves* curves)
    : m_elementId(elementId), m_curves(curves ? curves : &PlayCurves::neutral())
{
    moveLayoutRevision();
}

PlayFixElement::PlayFixElement(const Archive::ConstObjectPtr<FixtureElement>& fixel, uint32_t elementId,
                               const PlayCurves* curves)
    : m_elementId(elementId)
    , m_curves(curves ? curves : &PlayCurves::neutral())
    , m_reportedId(reportedIdOf(fixel, elementId))
    , m_fixel(fixel)
{
    moveLayoutRevision();
}

PlayFixElement::~PlayFixElement()
{
    moveLayoutRevision();
    // Gives back this player's place in the user count of each master; without it the faders would
    // stay counted as in use.
    clearMasters();
    // The channels this player wrote keep their last bytes and no longer name it.
    for (const OutputTapEntry* e = m_outputRunBegin; e != m_outputRunBegin + m_outputRunEntries; ++e)
        m_outputRunWriters[e->offset] = nullptr;
    // Writers outside the contiguous run are held as pointers to their slots and need the same
    // clearing, or a slot would go on pointing at a destroyed player.
    for (PlayFixElement** writer : m_outputTapWriters)
        *writer = nullptr;
}

int32_t PlayFixElement::reportedId() const
{
    return m_reportedId;
}

// Null without a model or fixture element, or when the element's index lies beyond the model's
// list. The pointer leads into m_model's own data, so it must not be kept across a change of
// m_model.
const FixtureModelElement* PlayFixElement::typeElement() const
{
    if (!m_model || !m_fixel || m_fixel->elementIndex() >= m_model->elements.size())
        return nullptr;
    return &m_model->elements[m_fixel->elementIndex()];
}

// --- Building ---------------------------------------------------------------------------

PlayParam::Class PlayFixElement::classOf(int32_t id) const
{
    // The order of these tests decides: DALI overrides the rest, and a function with a hue table
    // is HueTable even if its id would otherwise make it a plain colour or intensity.
    if (m_dali)
        return PlayParam::Class::Dali;
    if (typeListsEmitter(id))
        return PlayParam::Class::HueTable;
    if (id == IntensityId)
        return PlayParam::Class::Intensity;
    if (id == AmberId || id == WhiteId || (id >= WarmWhiteId && id <= BrightnessId))
        return PlayParam::Class::OtherColour;
    return PlayParam::Class::General;
}

// Runs before addParam in both rebuild and update, because classOf asks which functions the type
// lists when a parameter is constructed.
void PlayFixElement::readEmitters()
{
    forgetKeptParams();
    m_emitterIds.reset();
    m_listsEmitters = false;
    m_emitterLevels.clear();
    if (!m_model)
        return;
    for (const HueTable& table : m_model->hueTables) {
        // The bit set has room for ids 0 to 255. A table with a larger id gets no bit, but still
        // gets its level entry below.
        if (table.functionId < 256)
            m_emitterIds.set(table.functionId);
        // One entry for each hue table, in the same order: emitterLevel pairs the two lists by
        // index, so leaving a table out here would shift the levels of those after it.
        m_emitterLevels.emplace_back(table.functionId, 0);
    }
    m_listsEmitters = m_emitterIds.any();
}

void PlayFixElement::rebuild()
{
    moveLayoutRevision();
    m_params.clear();
    m_setups.clear();
    m_model = {};
    m_elementFlags = 0;
    // Full level stands until a fixture is found, so a player without one does not scale by a
    // stale maximum.
    m_fixtureLevel = kFullLevel;
    Archive::ConstObjectPtr<Fixture> fixture;
    if (m_fixel)
        fixture = Archive::get<Fixture>(m_fixel->fixtureId());
    if (fixture)
        m_model = Archive::get<FixtureModel>(fixture->fixtureType);
    readEmitters();
    const FixtureModelElement* element = typeElement();
    if (!fixture || !element) {
        // Needed although there is nothing to link: the old array has just been cleared, and
        // relink sets the direct pointers into it to null.
        relink();
        return;
    }
    m_fixtureLevel = static_cast<int32_t>(fixture->maximumIntensity);
    // Set before the addParam calls, which test VirtualIntensity to decide whether a DALI device
    // gets its colour parameters.
    m_elementFlags = element->flags;
    // The definitions come in id order, so with the room reserved each addParam appends and no
    // parameter has to move.
    m_params.reserve(element->parameters.size());
    m_setups.reserve(element->parameters.size());
    for (const auto& [id, definition] : element->parameters)
        addParam(static_cast<int32_t>(id), &definition, *fixture);
    // Also when the element has no parameters, which no addParam relinks.
    relink();
    // After the last relink, since it sets the pan and tilt sources outright from the fixture,
    // where relink only carries over what it finds.
    applyPanTilt(*fixture);
    checkHsv();
}

// Moves the player to a new state of its fixture element without dropping what is playing: a
// parameter present before and after keeps its object and just takes the new definition, while the
// others are removed or added. A null element changes nothing.
void PlayFixElement::update(const Archive::ConstObjectPtr<FixtureElement>& newFixel)
{
    if (!newFixel)
        return;
    moveLayoutRevision();
    const Archive::ConstObjectPtr<Fixture> fixture = Archive::get<Fixture>(newFixel->fixtureId());
    const Archive::ConstObjectPtr<FixtureModel> newModel =
        fixture ? Archive::get<FixtureModel>(fixture->fixtureType) : Archive::ConstObjectPtr<FixtureModel>();
    const FixtureModelElement* element =
        newModel && newFixel->elementIndex() < newModel->elements.size() ? &newModel->elements[newFixel->elementIndex()]
                                                                          : nullptr;
    // The old definitions stay alive until the parameters hold the new ones.
    const Archive::ConstObjectPtr<FixtureModel> oldModel = m_model;
    m_model = newModel;
    forgetKeptParams();
    m_elementFlags = element ? element->flags : 0;
    readEmitters();

    // Merge the parameters with the element's definitions, both in id order.
    static const std::map<uint32_t, Parameter> noDefinitions;
    const std::map<uint32_t, Parameter>& definitions = element ? element->parameters : noDefinitions;
    // Collected first and removed afterwards, because removeParam erases from the array this loop
    // walks.
    std::vector<int32_t> gone;
    for (const PlayParam& param : m_params) {
        if (!definitions.contains(static_cast<uint32_t>(param.kind())))
            gone.push_back(param.kind());
    }
    for (int32_t id : gone)
        removeParam(id);
    for (const auto& [id, definition] : definitions) {
        if (PlayParam* existing = param(static_cast<int32_t>(id)))
            existing->setParameter(&definition);
        else if (fixture)
            addParam(static_cast<int32_t>(id), &definition, *fixture);
    }

    if (fixture) {
        m_fixtureLevel = static_cast<int32_t>(fixture->maximumIntensity);
        applyPanTilt(*fixture);
    }
    // A wheel whose slot names changed reports its next refresh.
    if (m_fixel) {
        // Compares the old names with the new ones, so it has to come before m_fixel is replaced
        // below.
        for (int32_t id : {15, 19, 11, 13}) {
            PlayParam* wheel = param(id);
            if (wheel && m_fixel->rangeLabelOverrides(static_cast<uint32_t>(id))
                             != newFixel->rangeLabelOverrides(static_cast<uint32_t>(id)))
                wheel->forceNotify();
        }
    }
    m_fixel = newFixel;
    m_elementId = static_cast<uint32_t>(newFixel.objectId());
    m_reportedId = reportedIdOf(m_fixel, m_elementId);
    // The flags were reread from the type above, so an HsvOutput cleared earlier is back and has
    // to be tested against the new set of parameters.
    checkHsv();
    (void)oldModel;
}

void PlayFixElement::addParam(int32_t id, const Parameter* definition, const Fixture& fixture)
{
    // The insertion point that keeps the array ordered by id; the binary searches in param and
    // removeParam depend on that order.
    auto position = std::lower_bound(m_params.begin(), m_params.end(), id,
                                     [](const PlayParam& param, int32_t key) { return param.kind() < key; });
    if (position != m_params.end() && position->kind() == id)
        return; // the existing parameter stays
    // A DALI device has no amber and white of its own to drive, and with a virtual
    // intensity no colour parameters either: the DALI records carry those.
    if (m_dali
        && (id == AmberId || id == WhiteId || (id >= CyanId && id <= YellowId && (m_elementFlags & VirtualIntensity))))
        return;
    const bool inverted =
        !m_dali && ((id == PanId && fixture.invertPan) || (id == TiltId && fixture.invertTilt));
    moveLayoutRevision();
    // Taken as an index before the insertion, which invalidates the iterator. The setup then goes
    // in at the same index, keeping the two arrays parallel.
    const auto at = position - m_params.begin();
    m_params.insert(position, PlayParam(classOf(id), id, this, definition, fixture.dimmerCurve, inverted));
    m_setups.insert(m_setups.begin() + at, PlayParam::Setup::of(definition));
    relink();
}

void PlayFixElement::removeParam(int32_t id)
{
    auto position = std::lower_bound(m_params.begin(), m_params.end(), id,
                                     [](const PlayParam& param, int32_t key) { return param.kind() < key; });
    if (position == m_params.end() || position->kind() != id)
        return;
    moveLayoutRevision();
    // The setup goes first: its index is worked out from the iterator, which erasing the parameter
    // invalidates.
    m_setups.erase(m_setups.begin() + (position - m_params.begin()));
    m_params.erase(position);
    relink();
}

// Repairs whatever refers to a parameter by address or position after the array has changed. The
// kept parameters are forgotten first, because their bits number positions that may now belong to
// other parameters.
void PlayFixElement::relink()
{
    forgetKeptParams();
    // Parameters moved in their array: sources and direct pointers follow them. A source
    // other than the parameter itself is only ever pan for tilt or tilt for pan.
    PlayParam* pan = param(PanId);
    PlayParam* tilt = param(TiltId);
    for (PlayParam& p : m_params) {
        p.setPlayer(this);
        if (&p == pan)
            p.setSource(p.source() != &p && tilt ? tilt : &p);
        else if (&p == tilt)
            p.setSource(p.source() != &p && pan ? pan : &p);
        else
            p.setSource(&p);
    }
    // The setups may have been reallocated as well, so the raw pointer to them is taken again.
    m_setupData = m_setups.data();
    for (int i = 0; i < 4; ++i)
        m_direct[i] = param(i);
    m_temperature = param(ColourTemperatureId);
    m_amber = param(AmberId);
    m_white = param(WhiteId);
    m_warmWhite = param(WarmWhiteId);
    m_coolWhite = param(CoolWhiteId);
    m_hue = param(HueId);
    m_saturation = param(SaturationId);
    m_brightness = param(BrightnessId);
    // One bit for each parameter within the prefetch limit: three parameters give (1 << 3) - 1 =
    // 0b111. refreshParams takes the skipped bits out of this mask to find its work.
    m_prefetchedParams = static_cast<uint8_t>((1u << std::min(m_params.size(), PREFETCHED_PARAMS)) - 1);
    noteOutputLayout();
}

namespace {

constexpr size_t kPrefetchedParams = PlayFixElement::PREFETCHED_PARAMS;

template <class Each>
void forPrefetchedParams(const PlayFixElement::Params& params, Each each)
{
    const size_t count = std::min(params.size(), kPrefetchedParams);
    for (size_t i = 0; i < count; ++i)
        each(params[i]);
}

} // namespace

void PlayFixElement::prefetch() const
{
    // The player's second line too: the next step reads its output run there.
    prefetchLine(reinterpret_cast<const char*>(this) + 64);
    forPrefetchedParams(m_params, [](const PlayParam& param) { prefetchParam(&param); });
}

// Follows prefetch, which asked for the lines read here: the parameters themselves, and the
// player's second line with its output run. The run is fetched for writing, as the frame stores
// into it.
void PlayFixElement::prefetchLists() const
{
    forPrefetchedParams(m_params, [](const PlayParam& param) { param.prefetchList(); });
    if (m_outputRunTo)
        prefetchLineForWrite(m_outputRunTo);
}

void PlayFixElement::prefetchTops() const
{
    forPrefetchedParams(m_params, [](const PlayParam& param) { param.prefetchTop(); });
}

void PlayFixElement::applyPanTilt(const Fixture& fixture)
{
    PlayParam* pan = param(PanId);
    PlayParam* tilt = param(TiltId);
    if (!pan || !tilt)
        return;
    pan->setInverted(fixture.invertPan);
    tilt->setInverted(fixture.invertTilt);
    // With the swap each of the two reads the other; without it each reads itself, which also
    // undoes an earlier swap.
    pan->setSource(fixture.swapPanTilt ? tilt : pan);
    tilt->setSource(fixture.swapPanTilt ? pan : tilt);
}

// HsvOutput holds only with hue, saturation and brightness all present. Left set without them, it
// would make colourScale return colours undimmed while writeHsv gave up for want of a parameter.
void PlayFixElement::checkHsv()
{
    if ((m_elementFlags & HsvOutput) && !(param(HueId) && param(SaturationId) && param(BrightnessId)))
        m_elementFlags &= ~HsvOutput;
}

void PlayFixElement::setDimmerCurve(uint16_t number)
{
    for (PlayParam& p : m_params)
        p.setDimmerCurve(number);
}

// Binary search by id, null when the element has no such parameter. The pointer lasts until
// parameters are next added, removed or rebuilt.
PlayParam* PlayFixElement::param(int32_t id)
{
    auto position = std::lower_bound(m_params.begin(), m_params.end(), id,
                                     [](const PlayParam& param, int32_t key) { return param.kind() < key; });
    return position != m_params.end() && position->kind() == id ? &*position : nullptr;
}

const PlayParam* PlayFixElement::param(int32_t id) const
{
    // Casting away const is sound here because the other overload searches and changes nothing.
    return const_cast<PlayFixElement*>(this)->param(id);
}

// --- Masters ------------------------------------------------------------------------------

void PlayFixElement::addMaster(GroupFader* master)
{
    // Null and repeated masters are ignored, so a fader scales this player once and counts it as
    // one user, which removeMaster can undo with one decrement.
    if (!master || std::find(m_masters.begin(), m_masters.end(), master) != m_masters.end())
        return;
    m_masters.push_back(master);
    ++master->users;
    copyInlineMasters();
}

void PlayFixElement::removeMaster(GroupFader* master)
{
    auto found = std::find(m_masters.begin(), m_masters.end(), master);
    if (found == m_masters.end())
        return;
    --master->users;
    m_masters.erase(found);
    copyInlineMasters();
}

void PlayFixElement::clearMasters()
{
    for (GroupFader* master : m_masters)
        --master->users;
    m_masters.clear();
    copyInlineMasters();
}

// Mirrors the first masters into the player so that intensityScale need not follow the vector.
// Must run after each change of m_masters. When they do not all fit, the count becomes the marker
// MASTERS_OUT_OF_LINE, and the partial copy is not used.
void PlayFixElement::copyInlineMasters()
{
    for (size_t i = 0; i < INLINE_MASTERS; ++i)
        m_inlineMasters[i] = i < m_masters.size() ? m_masters[i] : nullptr;
    m_inlineMasterCount =
        m_masters.size() <= INLINE_MASTERS ? static_cast<uint8_t>(m_masters.size()) : MASTERS_OUT_OF_LINE;
}

// --- Frame ------------------------------------------------------------------------------

int32_t PlayFixElement::intensityScale(int32_t value) const
{
    // Starts from the fixture's maximum and multiplies the masters in. A full fixture under one
    // master at 0x8000 gives a scale of 0x8000, and a value of 200 becomes 100.
    int64_t scale = m_fixtureLevel;
    if (m_inlineMasterCount != MASTERS_OUT_OF_LINE) {
        for (size_t i = 0; i < m_inlineMasterCount; ++i)
            scale = rounded16(scale, m_inlineMasters[i]->level);
    } else {
        for (const GroupFader* master : m_masters)
            scale = rounded16(scale, master->level);
    }
    return rounded16(value, scale);
}

// Dims a colour value by the virtual intensity. With ScaleTowardFull the lost share is filled from
// the top of the range instead: at level 0x8000 the 8-bit value 200 becomes 100 + 128 = 228, and
// at level 0 it becomes 255. With HsvOutput the value passes through, as writeHsv applies the
// level to brightness.
int32_t PlayFixElement::colourScale(int32_t value, bool wide) const
{
    if (m_elementFlags & HsvOutput)
        return value;
    int32_t scaled = rounded16(value, m_virtualIntensityLevel);
    if (m_elementFlags & ScaleTowardFull)
        scaled += rounded16(kFullLevel - m_virtualIntensityLevel, wide ? 0xFFFF : 0xFF);
    return scaled;
}

int32_t PlayFixElement::levelOf(const PlayParam* p) const
{
    if (!p)
        return 0;
    // With a maxValue of 255, a base of 128 gives 128 * 0x10000 / 255 = 0x8080; in an inverted
    // range the same base gives 0x10000 - 0x8080 = 0x7F80. A missing parameter counts as level 0.
    const auto level = static_cast<int32_t>((int64_t{p->lastBase} * kFullLevel) / p->maxValue());
    // The level of the function, not of the channel: a range given from high to low
    // carries the function backwards, and the colour rules mix functions.
    return p->rangeInverted() ? kFullLevel - level : level;
}

void PlayFixElement::rgbToHsv(uint32_t& hue, uint32_t& saturation, uint32_t& value) const
{
    const auto channel = [this](int index) {
        // Parameters 1 to 3 are subtractive, so red, green and blue are what each leaves of full.
        // One that the element lacks has level 0 and leaves its channel at full.
        return static_cast<uint32_t>(std::clamp(kFullLevel - levelOf(m_direct[index]), 0, kFullLevel));
    };
    rgbToHsv16(channel(1), channel(2), channel(3), hue, saturation, value);
}

int32_t PlayFixElement::emitterLevel(int32_t id)
{
    if (!typeListsEmitter(id))
        return 0;
    // Worked out on the first request after refreshParams clears the flag, then shared by the
    // other emitters of the frame, so the conversion to hue and saturation runs once for all
    // tables.
    if (!m_emitterCacheFilled) {
        uint32_t hue = 0;
        uint32_t saturation = 0;
        uint32_t value = 0;
        rgbToHsv(hue, saturation, value);
        // A hue of 0x10000 is a whole turn, the same colour as 0.
        if (hue > 0xFFFF)
            hue = 0;
        for (size_t i = 0; i < m_emitterLevels.size(); ++i)
            m_emitterLevels[i].second = EmitterTable::emitterLevel(m_model->hueTables[i], hue, saturation, value);
        m_emitterCacheFilled = true;
    }
    for (const auto& [channel, level] : m_emitterLevels) {
        if (channel == static_cast<uint32_t>(id))
            return level;
    }
    return 0;
}

bool PlayFixElement::topIsRecording(const PlayParam* p)
{
    return p && p->winningElement && p->winningElement->isDmxRecord();
}

// Refreshes the parameters, then applies the rules that derive some from others. Returns the bits
// of the parameters skipped because their last output still holds, for the channel writers to
// leave out.
inline uint8_t PlayFixElement::refreshParams()
{
    m_hueTableDone = false;
    m_emitterCacheFilled = false;
    const size_t count = m_params.size();
    PlayParam* params = m_params.data();
    // The kept parameters hold while their playback stays at or after their start; when
    // it went back, each finds out for itself.
    uint8_t skipped = 0;
    if (m_keptParams) {
        if (static_cast<int32_t>(m_keptPlayback->position) >= m_keptFrom) {
            skipped = m_keptParams;
            // What each skipped parameter's steady frame would have marked.
            m_keptPlayback->outputThisFrame = true;
        } else {
            // The playback went back before the point from which the outputs hold, so nothing is
            // skipped now and keepParams builds the set afresh.
            m_keptParams = 0;
        }
    }
    if (count <= kPrefetchedParams) {
        // The engine's walk asked for all of it while the players before this one refreshed.
        // The parameters in order, by the bits of those the frame does not skip.
        unsigned steady = 0;
        for (unsigned todo = unsigned{m_prefetchedParams} & ~unsigned{skipped}; todo; todo &= todo - 1) {
            const int i = std::countr_zero(todo);
            params[i].refresh(*this);
            steady |= params[i].steadyOnFirstLine() ? 1u << i : 0u;
        }
        // Skipped parameters were not refreshed, but they are still steady and keep their bits.
        m_steadyParams = static_cast<uint8_t>(steady | skipped);
        if (steady)
            keepParams(skipped);
    } else {
        unsigned steady = skipped;
        for (size_t i = 0; i < count; ++i) {
            // Beyond the parameters the engine's walk asked for, a pipeline of prefetches:
            // the parameter's first line six steps ahead, its element list four steps
            // ahead, its second line two steps ahead (nothing for a steady parameter), so
            // that the walk finds it all in cache; the elements come from the walk trail.
            if (i + 6 < count)
                prefetchParamHead(params + i + 6);
            if (i + 4 < count && i + 4 >= kPrefetchedParams)
                params[i + 4].prefetchList();
            if (i + 2 < count && i + 2 >= kPrefetchedParams)
                params[i + 2].prefetchWalkedLine();
            // Parameters from KEPT_PARAMS on have no bit in the masks, so they can be neither
            // skipped nor recorded as steady.
            if (i >= KEPT_PARAMS) {
                params[i].refresh(*this);
            } else if (!((skipped >> i) & 1u)) {
                params[i].refresh(*this);
                steady |= params[i].steadyOnFirstLine() ? 1u << i : 0u;
            }
        }
        m_steadyParams = static_cast<uint8_t>(steady);
        keepParams(skipped);
    }
    // Most fixture types derive no parameter from others: one test of the flags.
    constexpr uint16_t derivations =
        ColourByEmitters | VirtualIntensity | DerivedWhite | DerivedAmber | HsvOutput | WarmCoolWhites;
    if (!(m_elementFlags & derivations) || (m_elementFlags & ColourByEmitters))
        return skipped;

    PlayParam* white = (m_elementFlags & DerivedWhite) ? m_white : nullptr;
    // The virtual intensity is settled before white follows it, and white before mixWhites, which
    // reads white's output back as its level. A recording on top of white or amber is left as it
    // plays.
    if (m_elementFlags & VirtualIntensity) {
        // The array is ordered by id, so an intensity parameter is looked for at the front alone;
        // the class test rules out an element whose first parameter is something else.
        if (!m_params.empty() && m_params.front().paramClass() == PlayParam::Class::Intensity)
            m_params.front().doVirtualRGB(*this);
        if (white && !topIsRecording(white))
            white->followIntensity(*this);
    } else if (white && !topIsRecording(white)) {
        white->deriveWhite(*this);
    }
    if (m_elementFlags & DerivedAmber) {
        if (m_amber && !topIsRecording(m_amber))
            m_amber->deriveAmber(*this);
    }
    if (m_elementFlags & HsvOutput)
        writeHsv();
    else if (m_elementFlags & WarmCoolWhites)
        mixWhites();
    return skipped;
}

// Adds to the kept set those parameters whose output will hold in later frames, so that
// refreshParams can skip them. The first one found names the playback; parameters won by another
// playback are left out and go on being refreshed.
void PlayFixElement::keepParams(uint8_t skipped)
{
    // The hue tables write the colour parameters' change reporting from another
    // parameter's refresh: a frame of theirs is never without effect.
    if (m_listsEmitters)
        return;
    const size_t count = std::min(m_params.size(), KEPT_PARAMS);
    const PlayParam* params = m_params.data();
    uint8_t kept = m_keptParams;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        if ((skipped & bit) || !params[i].keepsItsFrame())
            continue;
        // One playback for all of them, so that a frame tests one position.
        if (!kept) {
            m_keptPlayback = params[i].winningPlayback;
            m_keptFrom = params[i].steadyFrom();
        } else if (params[i].winningPlayback != m_keptPlayback) {
            continue;
        } else {
            // The set holds from the latest of the starts: with parameters steady from 100 and
            // from 250, frames before position 250 refresh both.
            m_keptFrom = std::max(m_keptFrom, params[i].steadyFrom());
        }
        kept |= bit;
    }
    m_keptParams = kept;
}

void PlayFixElement::refresh()
{
    const uint8_t skipped = refreshParams();
    if (m_dali)
        static_cast<DaliPlayFixElement*>(this)->followMasters();
    // With something skipped and the whole output in one wide run, the short writer stores just
    // the refreshed parameters. Other cases go through the general writer, which also receives the
    // skipped bits.
    if (skipped && m_wideRunOnly) [[likely]]
        writeWideRunBut(skipped, m_params.data(), m_outputRunTo, m_wideRunOnly);
    else
        writeOutputTaps(skipped);
}

void PlayFixElement::writeHsv()
{
    PlayParam* hue = m_hue;
    PlayParam* saturation = m_saturation;
    PlayParam* brightness = m_brightness;
    if (!hue || !saturation || !brightness || topIsRecording(hue))
        return;
    uint32_t h = 0;
    uint32_t s = 0;
    uint32_t v = 0;
    rgbToHsv(h, s, v);
    // Brightness takes over the dimming of a virtual intensity, because colourScale leaves the
    // colours unscaled for this output.
    if (m_direct[0] && m_direct[0]->isVirtual())
        v = static_cast<uint32_t>(rounded16(v, m_virtualIntensityLevel));
    if (h >= 0x10000)
        h = 0;
    hue->output = static_cast<uint16_t>(hue->valueOfLevel(static_cast<int32_t>(h)));
    saturation->output = static_cast<uint16_t>(saturation->valueOfLevel(static_cast<int32_t>(s)));
    brightness->output = static_cast<uint16_t>(brightness->valueOfLevel(static_cast<int32_t>(v)));
}

// Splits one white level between warm and cool lamps, and a middle one if present, by the colour
// temperature. a is the temperature's level and c twice that, so the halves of the range meet at a
// = 0x8000. Nothing is written without a temperature, a warm and a cool parameter, or while a
// recording plays on warm.
void PlayFixElement::mixWhites()
{
    const PlayParam* temperature = m_temperature;
    if (!temperature)
        return;
    const int32_t a = levelOf(temperature);
    const int32_t c = 2 * a;

    PlayParam* warm = nullptr;
    PlayParam* cool = nullptr;
    PlayParam* middle = nullptr;
    int32_t b = kFullLevel;
    bool curved = false;
    if (m_elementFlags & DerivedWhite) {
        PlayParam* white = m_white;
        if (!white)
            return;
        // Read before the stores at the end: when the element has just one of the warm and cool
        // parameters, white stands in for the other and its output is overwritten there.
        b = static_cast<int32_t>((int64_t{white->output} * kFullLevel) / white->maxValue());
        curved = true;
        PlayParam* warmWhite = m_warmWhite;
        PlayParam* coolWhite = m_coolWhite;
        if (warmWhite && coolWhite) {
            warm = warmWhite;
            cool = coolWhite;
            middle = white;
        } else if (warmWhite) {
            warm = warmWhite;
            cool = white;
        } else {
            warm = white;
            cool = coolWhite;
        }
    } else {
        if (m_direct[0] && m_direct[0]->isVirtual()) {
            b = static_cast<int32_t>((int64_t{m_direct[0]->output} * kFullLevel) / m_direct[0]->maxValue());
            curved = true;
        }
        warm = m_warmWhite;
        cool = m_coolWhite;
    }
    if (!warm || !cool || topIsRecording(warm))
        return;

    int32_t d = kFullLevel;
    int32_t e = kFullLevel;
    // Each outer lamp stays full up to the centre and fades beyond it. At a = 0x4000 warm is full
    // and cool is 0x8000; at 0xC000 warm is 0x20000 - 0x18000 = 0x8000 and cool is full.
    if (middle && (m_elementFlags & MiddleWhiteFullRange)) {
        if (a > 0x8000)
            d = 0x20000 - c;
        if (a < 0x8000)
            e = c;
    } else if (middle) {
        // Here each outer lamp is lit in its own half alone: at a = 0x4000 warm is 0x8000 and cool
        // 0; at the centre both are 0.
        d = a < 0x8000 ? kFullLevel - c : 0;
        e = a > 0x8000 ? c - kFullLevel : 0;
    } else if (m_elementFlags & LinearWhites) {
        // A straight crossfade whose shares add up to full: a = 0x4000 gives warm 0xC000 and cool
        // 0x4000.
        d = kFullLevel - a;
        e = a;
    } else {
        if (a > 0x8000)
            d = 0x20000 - c;
        if (a < 0x8000)
            e = c;
    }

    int32_t warmValue = warm->valueOfLevel(rounded16(b, d));
    int32_t coolValue = cool->valueOfLevel(rounded16(b, e));
    if (curved) {
        warmValue = warm->curve(warmValue);
        coolValue = cool->curve(coolValue);
    }
    warm->output = static_cast<uint16_t>(warmValue);
    cool->output = static_cast<uint16_t>(coolValue);

    if (middle) {
        if (m_elementFlags & LinearWhites) {
            middle->output = static_cast<uint16_t>(middle->maxValue());
        } else {
            const int32_t share = a <= 0x8000 ? c : 0x20000 - c;
            middle->output = static_cast<uint16_t>(std::clamp(rounded16(share, middle->maxValue()), 0, middle->maxValue()));
        }
    }
}

// --- Playbacks ----------------------------------------------------------------------------

void PlayFixElement::removePlayback(const PlaybackBase* playback)
{
    for (PlayParam& p : m_params)
        p.removePlayback(playback);
}

void PlayFixElement::releasePlayback(const PlaybackBase* playback, int64_t time, int32_t fade)
{
    for (PlayParam& p : m_params)
        p.releasePlayback(playback, static_cast<int32_t>(time), fade);
}

void PlayFixElement::raisePlayback(const PlaybackBase* playback)
{
    for (PlayParam& p : m_params)
        p.raisePlayback(playback);
}

// --- Queries ------------------------------------------------------------------------------

bool PlayFixElement::elementOutput(int32_t parameterId, ElementOutput& output) const
{
    const PlayParam* p = param(parameterId);
    if (!p)
        return false;
    output.valid = true;
    output.baseValue = p->lastBase;
    output.crossfadePath = p->winner.path;
    output.fxTableIndex = p->winner.fxTableIndex;
    if (p->winner.fxTableIndex != 0) {
        const PlayParam::Setup& effect = p->setup();
        output.fxAmplitude = effect.fxAmplitude;
        output.fxPeriod = effect.fxPeriod;
        output.fxOffset = effect.fxOffset;
        // The width is a 16.16 share of the period: a period of 2000 and a width of 0x8000 give a
        // ramp of 1000.
        output.fxRampLength = rounded16(effect.fxPeriod, effect.fxWidth);
        output.negativeFx = effect.negativeFx;
    }
    return true;
}

bool PlayFixElement::daliElementOutput(int32_t parameterId, DaliElementOutput& output) const
{
    const PlayParam* p = param(parameterId);
    if (!p)
        return false;
    output.valid = true;
    output.baseValue = p->lastBase;
    return true;
}

void PlayFixElement::describeParameter(int32_t parameterId, ParameterDescription& output)
{
    output = ParameterDescription();
    const FixtureModelElement* element = typeElement();
    const Parameter* definition = element ? element->parameter(static_cast<uint32_t>(parameterId)) : nullptr;
    PlayParam* p = param(parameterId);
    if (!definition || !p)
        return;
    // The value comes from the source, which for a swapped pan or tilt is the other parameter,
    // while ranges and labels stay those of the parameter asked for.
    PlayParam* source = p->source();
    source->reported = 0; // its next change is reported again
    // No mark on the source: INT_MAX stands in place of a percentage, and the text stays empty.
    if (!source->mark) {
        output.percentage = INT_MAX;
        return;
    }
    const uint16_t v = source->notifiedOutput;
    const int index = definition->rangeIndexOf(v, false);
    // A value outside the defined ranges leaves the cleared description as it is.
    if (index < 0)
        return;
    const ParamRange& range = definition->ranges[static_cast<size_t>(index)];
    output.text = range.label();
    output.rangeKind = range.modes;
    output.rangeInverted = range.isInverted();
    const int32_t span = int32_t{range.high} - int32_t{range.low};
    // Percentages are 16.16. In a range from 10 to 20, flag 0x04 measures from the centre, so 10,
    // 15 and 20 give -100, 0 and 100; without it 15 gives 50. Flag 0x10 reports 50 whatever the
    // value, and a range of one value gives 0 instead of dividing by zero.
    if (range.flags & 0x10) {
        output.percentage = 50 << 16;
    } else if (range.flags & 0x04) {
        output.percentage =
            span == 0 ? 0 : static_cast<int32_t>((int64_t{2 * v - range.low - range.high} * 100 * kFullLevel) / span);
    } else {
        output.percentage = span == 0 ? 0 : static_cast<int32_t>((int64_t{v - range.low} * 100 * kFullLevel) / span);
    }

    if (!isWheel(parameterId))
        return;
    // Prefers the fixture element's label, which takes its own slot names into account, and falls
    // back to the type's label without one.
    const auto slotText = [&](int slot) {
        return m_fixel ? m_fixel->rangeLabel(*element, static_cast<uint32_t>(parameterId), static_cast<uint32_t>(slot))
                       : definition->ranges[static_cast<size_t>(slot)].label();
    };
    output.text = slotText(index);
    // These modes report a whole percentage within the range and name no neighbouring slot: 15 in
    // a range from 10 to 20 gives 50.
    if (range.modes & 0x1c) {
        output.stepValue = span == 0 ? 100 : static_cast<int32_t>((int64_t{v - range.low} * 100) / span);
        return;
    }
    const int count = static_cast<int>(definition->ranges.size());
    const int32_t percentage = output.percentage;
    if (range.flags & 0x20) {
        // The slots form a ring: the one before slot 0 is the last, and below, the one after the
        // last is slot 0.
        output.secondText = slotText(index > 0 ? index - 1 : count - 1);
        output.percentage = (50 << 16) - percentage / 2;
    } else if (percentage == 0) {
        output.percentage = 100 << 16;
    } else if (percentage < 0) {
        output.secondText = slotText(index > 0 ? index - 1 : count - 1);
        output.percentage = -percentage / 2;
    } else {
        output.secondText = slotText(index + 1 < count ? index + 1 : 0);
        output.percentage = (100 << 16) - percentage / 2;
    }
    const int64_t full = p->is16Bit() ? 65535 : 255;
    // Rounded up, so that a value above 0 never shows as 0: in 8 bits, 1 gives (100 + 254) / 255 =
    // 1 and 128 gives 51.
    output.stepValue = static_cast<int32_t>((int64_t{v} * 100 + full - 1) / full);
}
