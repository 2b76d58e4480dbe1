/*
 * Turns a table of DALI values into output records, one per target, scales their level by the
 * intensity masters and posts them. rebuildDali must run before addTarget, which picks a target's
 * colour type from the parameters found for its patch point and refuses a patch point that has
 * none. sendValues remembers the unscaled level, the scaled level, the end of the fade and the
 * time; followMasters later compares against these and posts the level again when the masters have
 * changed it. DaliPlayEl sends nothing: it only moves the parameter's value along the fade.
 */
#include "playback/dali_play_fix_element.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <mutex>
#include <set>

#include "archive/typed_access.h"
#include "dali/dali_el.h"
#include "dali/dali_fade_time.h"
#include "dali/dali_white_amber.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "playback/output_live.h"
#include "playback/play_el_pool.h"
#include "playback/play_param.h"
#include "os/log_message.h"

namespace dali_player_detail {

constexpr int32_t kDaliWhole = 0x10000;
constexpr uint8_t kNoFadeCode = 255;
constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kNsPerCentisecond = 10'000'000;
constexpr uint32_t kDefaultWarmest = 2500;
constexpr uint32_t kDefaultCoolest = 7000;
constexpr uint8_t kWarmWhiteKey = 23;
constexpr uint8_t kCoolWhiteKey = 24;
constexpr unsigned kDaliLogCategory = 5;
constexpr int kDaliFailureSeverity = 2;

// A DALI output record names its interface in one byte: an interface numbered above 255
// would reach another interface's bus, so its patch drives nothing. Each such interface
// is logged once for the process.
bool interfaceFitsRecord(int32_t interface)
{
    if (interface >= 0 && interface <= 255)
        return true;
    static std::mutex mutex;
    static std::set<int32_t> logged;
    std::lock_guard lock(mutex);
    if (logged.insert(interface).second)
        logMessage(kDaliLogCategory, kDaliFailureSeverity,
                   "DALI: interface %d cannot be addressed by DALI output (above 255); its patch sends nothing",
                   int(interface));
    return false;
}

int64_t steadyNanoseconds()
{
    // A steady clock does not jump when the wall time is set, so the differences taken from it
    // stay true intervals.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DaliPlayFixElement::Clock s_daliClock = &steadyNanoseconds;

// The fade of a code in nanoseconds; 0 for 255 (none) and the codes without a fade.
int64_t fadeNanoseconds(uint8_t code)
{
    if (code == kNoFadeCode)
        return 0;
    // The seconds are cut to whole milliseconds first: 2 s gives 2000 ms and then 2,000,000,000
    // ns.
    return static_cast<int64_t>(Dali::fadeTimeSeconds(code) * 1000.0f) * kNsPerMs;
}

uint8_t byteOf(int64_t v)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

} // namespace dali_player_detail

using namespace dali_player_detail;

// --- DaliPlayEl ---------------------------------------------------------------------------

PlayElPtr DaliPlayEl::create(PlaybackBase* playback, uint32_t key)
{
    void* memory = PlayElPool<DaliPlayEl>::allocate();
    return PlayElPtr(new (memory) DaliPlayEl(playback, key));
}

void DaliPlayEl::initialise(int32_t parameterKind, PlayParam& param, uint8_t level, uint8_t fadeCode, int32_t time)
{
    targetLevel = level;
    // The element's fade counts in hundredths of a second, so 2 s becomes 200. Code 255 gives 0,
    // and refresh then shows the target level at once.
    const int32_t fade =
        fadeCode == kNoFadeCode ? 0 : static_cast<int32_t>(Dali::fadeTimeSeconds(fadeCode) * 100.0f);
    PlayEl::setTiming(parameterKind, param, time, fade, 0, 1);
}

bool DaliPlayEl::refresh(PlayParam& param)
{
    // Another element has already won the parameter, so this one writes nothing. It still reports
    // a pending fade for as long as its fade time is set.
    if (param.winningPlayback) {
        clearTouched();
        return m_fadeTime != 0;
    }
    // The start level is taken once, at the first refresh that gets this far, so the fade begins
    // from the parameter's start value at that moment and not from the one at initialise.
    if (!(m_flags & Started)) {
        startLevel = static_cast<uint8_t>(param.startValue);
        m_flags |= Started;
    }
    markOnStage();
    int32_t level = targetLevel;
    if (m_fadeTime != 0) {
        const int32_t elapsed = now() - m_startTime;
        // The start time still lies ahead: the old level holds until then.
        if (elapsed < 0) {
            level = startLevel;
        } else if (elapsed >= m_fadeTime) {
            // Clearing the fade time marks the fade as done: the level stays at the target, later
            // refreshes skip the arithmetic and the result becomes false.
            m_fadeTime = 0;
        } else {
            // The elapsed share in 16.16, then the rounded step. From 100 to 200 with a fade of
            // 200 and 50 elapsed, f is 16384, the step is 25 and the level 125. The 64-bit types
            // keep the products from overflowing.
            const int64_t f = (int64_t{elapsed} * kDaliWhole) / m_fadeTime;
            const int64_t delta = ((int64_t{targetLevel} - startLevel) * f + 0x8000) >> 16;
            level = static_cast<int32_t>(std::max<int64_t>(startLevel + delta, 0));
        }
    }
    param.base = param.baseWithoutTransparency = static_cast<uint16_t>(level);
    param.winningPlayback = m_playback;
    param.winningElement = this;
    param.winnerFraction = PlayParam::UNKNOWN_FRACTION;
    return m_fadeTime != 0;
}

// --- DaliPlayFixElement -------------------------------------------------------------------

DaliPlayFixElement::DaliPlayFixElement(const Archive::ConstObjectPtr<FixtureElement>& fixel, uint32_t elementId,
                                       const PlayCurves* curves)
    : PlayFixElement(fixel, elementId, curves), m_fixtureId(fixel ? static_cast<int32_t>(fixel->fixtureId()) : -1)
{
    m_dali = true;
}

void DaliPlayFixElement::setClock(Clock clock)
{
    // Null brings the steady clock back.
    s_daliClock = clock ? clock : &steadyNanoseconds;
}

int64_t DaliPlayFixElement::now()
{
    return s_daliClock();
}

void DaliPlayFixElement::rebuildDali()
{
    rebuild();
    // Cleared before the type is looked up, so an element without a type is left with no patch
    // point parameters and addTarget accepts nothing for it.
    m_patchPointParameters.clear();
    const FixtureModelElement* element = typeElement();
    if (!element)
        return;
    // The patch points follow each other with their channel counts; a parameter with a
    // channel of its own serves the patch point that holds its channel offset.
    uint32_t first = 0;
    for (const PatchPointData& point : element->patchPoints) {
        uint64_t& ids = m_patchPointParameters[point.patchGroup];
        for (const auto& [id, definition] : element->parameters) {
            // The ids are kept as bits of a 64-bit mask, and shifting by 64 or more would be
            // undefined.
            if (definition.isVirtual || id >= 64 || definition.patchOffset == Parameter::NO_PATCH_OFFSET)
                continue;
            // With patch points of 1 and 3 channels, the first holds offset 0 and the second
            // offsets 1 to 3, so a parameter at offset 2 sets its bit in the second.
            if (definition.patchOffset >= first && definition.patchOffset < first + point.channels)
                ids |= uint64_t{1} << id;
        }
        first += point.channels;
    }
}

uint64_t DaliPlayFixElement::patchPointParameters(int32_t patchPoint) const
{
    const auto found = m_patchPointParameters.find(patchPoint);
    return found == m_patchPointParameters.end() ? 0 : found->second;
}

void DaliPlayFixElement::addTarget(int32_t universeAddress, uint8_t daliAddress, int32_t patchPoint)
{
    if (!dali_player_detail::interfaceFitsRecord(universeAddress))
        return;
    const auto found = m_patchPointParameters.find(patchPoint);
    if (found == m_patchPointParameters.end() || found->second == 0)
        return;
    const uint64_t ids = found->second;
    const auto holds = [ids](int id) { return (ids >> id) & 1; };
    // The type stays NoColour when the patch point serves several parameters but none of ids 0 to
    // 6.
    Target target{universeAddress, daliAddress, patchPoint, NoColour, 255};
    // A single bit means a single parameter, and the number of trailing zeros is its id: mask 8
    // gives id 3. Its level is then sent plainly, even when the parameter is a colour.
    if (std::popcount(ids) == 1) {
        target.colourType = PlainLevel;
        target.parameterId = static_cast<uint8_t>(std::countr_zero(ids));
    } else if (holds(4)) {
        target.colourType = ColourTemperature;
    } else if (holds(5) || holds(6)) {
        target.colourType = Rgbwaf;
    } else if (holds(1) || holds(2) || holds(3)) {
        target.colourType = XyColour;
    } else if (holds(0)) {
        target.colourType = PlainLevel;
    }
    m_targets.push_back(target);
}

void DaliPlayFixElement::removeTarget(int32_t universeAddress, uint8_t daliAddress, int32_t patchPoint)
{
    // All three values must match; every entry that does is removed, and no match changes nothing.
    std::erase_if(m_targets, [&](const Target& t) {
        return t.universeAddress == universeAddress && t.daliAddress == daliAddress && t.patchPoint == patchPoint;
    });
}

std::vector<DaliOutput::Record> DaliPlayFixElement::buildFrames(const DaliEl& values, int fadeOverride) const
{
    const uint8_t code = fadeOverride >= 0 ? static_cast<uint8_t>(fadeOverride) : values.daliOption;
    // The white keys are added to a copy, as the caller's table must stay as it was.
    DaliEl t = values;
    if ((elementFlags() & WarmCoolWhites) && t.contains(DaliEl::COLOUR_TEMPERATURE)) {
        const int64_t a = t.value(DaliEl::COLOUR_TEMPERATURE);
        // Up to 127 the warm white stays full while the cool white rises; from 128 the cool white
        // is full and the warm white falls. With a = 64 and level 200, b is 32896, so warm gets
        // 200 and cool 100. At 255 warm is 0 and cool has the whole level.
        int64_t b = 2 * ((a * kDaliWhole + 127) / 255);
        int64_t c = kDaliWhole;
        if (a >= 128) {
            c = 0x20000 - b;
            b = kDaliWhole;
        }
        const int64_t level = t.value(DaliEl::LEVEL);
        t.setValue(kWarmWhiteKey, byteOf((level * c + 0x8000) >> 16));
        t.setValue(kCoolWhiteKey, byteOf((level * b + 0x8000) >> 16));
    }

    uint32_t warmest = kDefaultWarmest;
    uint32_t coolest = kDefaultCoolest;
    bool rangeRead = false;
    std::vector<DaliOutput::Record> frames;
    frames.reserve(m_targets.size());
    for (const Target& target : m_targets) {
        DaliOutput::Record frame = DaliOutput::initUnsetTarget();
        frame[0] = static_cast<uint8_t>(target.universeAddress);
        frame[1] = static_cast<uint8_t>(target.daliAddress | 0x40);
        frame[3] = code;
        // Such a table carries no colour, so each target gets the plain level whatever its colour
        // type, NoColour included.
        if (t.isSingleZeroKey()) {
            DaliOutput::setLevel(frame, t.valueOr(DaliEl::LEVEL, false));
            frames.push_back(frame);
            continue;
        }
        switch (target.colourType) {
        case PlainLevel: {
            const uint8_t id = target.parameterId;
            DaliOutput::setLevel(frame, t.valueOr(id, id >= CyanId && id <= YellowId));
            break;
        }
        case XyColour: {
            // The light is 255 minus the stored value: 0 stored is full light and 255 none.
            const double r = (255 - t.value(DaliEl::RED)) / 255.0;
            const double g = (255 - t.value(DaliEl::GREEN)) / 255.0;
            const double b = (255 - t.value(DaliEl::BLUE)) / 255.0;
            // These are the usual weights from linear sRGB to XYZ. Full red alone gives X = 0.4124
            // and a sum of 0.6443, so x is 41947 of 65535. With no light the sum is 0, and the
            // test below avoids dividing by it.
            const double X = 0.4124 * r + 0.3576 * g + 0.1805 * b;
            const double Y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const double Z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
            const double sum = X + Y + Z;
            const uint16_t x = sum > 0 ? static_cast<uint16_t>(X * 0xFFFF / sum) : 0;
            const uint16_t y = sum > 0 ? static_cast<uint16_t>(Y * 0xFFFF / sum) : 0;
            // A table without a level sends the colour at full level.
            const uint8_t level = t.contains(DaliEl::LEVEL) ? t.value(DaliEl::LEVEL) : 255;
            DaliOutput::setXy(frame, x, y, level, static_cast<uint8_t>(255 - t.value(DaliEl::RED)),
                              static_cast<uint8_t>(255 - t.value(DaliEl::GREEN)),
                              static_cast<uint8_t>(255 - t.value(DaliEl::BLUE)));
            break;
        }
        case ColourTemperature: {
            // The fixture is looked up at most once per call, and only when a colour temperature
            // target needs it. If it is not found, the defaults of 2500 and 7000 stay.
            if (!rangeRead) {
                rangeRead = true;
                if (const auto fixture = Archive::get<Fixture>(m_fixtureId)) {
                    warmest = fixture->daliProperties.minColourTemperature;
                    coolest = fixture->daliProperties.maxColourTemperature;
                }
            }
            const int64_t position = t.valueOr(DaliEl::COLOUR_TEMPERATURE, false);
            // Position 0 is the warmest end and 254 the coolest: with the defaults, 127 gives 2500
            // + 4500 * 127 / 254 = 4750.
            const int64_t kelvin = int64_t{warmest} + (int64_t{coolest} - int64_t{warmest}) * position / 254;
            DaliOutput::setColourTemperature(frame, t.valueOr(DaliEl::LEVEL, false),
                                             static_cast<uint32_t>(std::max<int64_t>(kelvin, 0)));
            break;
        }
        case Rgbwaf: {
            uint8_t r = t.valueOr(DaliEl::RED, true);
            uint8_t g = t.valueOr(DaliEl::GREEN, true);
            uint8_t b = t.valueOr(DaliEl::BLUE, true);
            uint8_t white = 0;
            uint8_t amber = 0;
            // White or amber values in the table are used as they are; they are derived from the
            // colour only when the table has neither.
            if (t.contains(DaliEl::FIFTH_CHANNEL) || t.contains(DaliEl::SIXTH_CHANNEL)) {
                white = t.valueOr(DaliEl::SIXTH_CHANNEL, false);
                amber = t.valueOr(DaliEl::FIFTH_CHANNEL, false);
            } else {
                const uint16_t flags = elementFlags();
                Dali::extractWhiteAmber(r, g, b, white, amber, (flags & DerivedWhite) && !(flags & LinearWhites));
            }
            DaliOutput::setRgbwaf(frame, r, g, b, white, amber, t.valueOr(DaliEl::LEVEL, false));
            break;
        }
        default:
            continue; // no colour type: no record
        }
        frames.push_back(frame);
    }
    return frames;
}

void DaliPlayFixElement::post(const DaliOutput::Record& record) const
{
    OutputLive::postDaliOutput(record);
}

void DaliPlayFixElement::sendValues(const DaliEl& values, int fadeOverride)
{
    const int64_t time = now();
    for (DaliOutput::Record& frame : buildFrames(values, fadeOverride)) {
        // The level is kept before scaling, because followMasters scales it afresh; starting from
        // the scaled one would apply the masters twice. With several targets the last record's
        // level remains.
        m_lastLevel = DaliOutput::levelOf(frame);
        const uint8_t scaled = static_cast<uint8_t>(intensityScale(m_lastLevel));
        m_lastScaledLevel = scaled;
        DaliOutput::setLevelOf(frame, scaled);
        // Read from the record, so a fade override counts here too.
        m_fadeEnd = time + fadeNanoseconds(frame[3]);
        post(frame);
        m_lastSend = time;
    }
}

void DaliPlayFixElement::followMasters()
{
    const int64_t time = now();
    // The masters are looked at no more than once in 250 ms, counted from the last send or the
    // last look.
    if (time - m_lastSend < FOLLOW_INTERVAL_NS)
        return;
    const PlayParam* intensity = colourParam(0);
    // Nothing is sent again while no playback holds the intensity.
    if (intensity && intensity->winningPlayback) {
        const uint8_t s = static_cast<uint8_t>(intensityScale(m_lastLevel));
        if (s != m_lastScaledLevel) {
            DaliEl table;
            table.setValue(DaliEl::LEVEL, s);
            // The device gets only the rest of the running fade, in hundredths of a second: with
            // 1.5 s left, 150 is turned into a code. After the fade's end the code is 0.
            const int code = time >= m_fadeEnd ? 0 : Dali::fadeTimeCode((m_fadeEnd - time) / kNsPerCentisecond);
            // The records are posted directly, as their level is already scaled. Going through
            // sendValues would scale it a second time and overwrite the unscaled level.
            for (const DaliOutput::Record& frame : buildFrames(table, code))
                post(frame);
            m_lastScaledLevel = s;
        }
    }
    m_lastSend = time;
}
