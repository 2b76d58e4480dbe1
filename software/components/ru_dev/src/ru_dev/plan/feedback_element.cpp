/*
 * Keeps the few live values a plan draws for each fixture element: intensity, colour, wheel
 * positions, gobo pictures and strobe. markChanged sets bits in an atomic mask and raises a change
 * count; refresh later empties the mask in one exchange and reads back the parameters behind the
 * bits. For many elements at once, FeedbackReadings gathers the values first: add for each
 * element, then take, then a Scope around the refreshes. read looks in that set before it asks the
 * reader. tick moves on the strobes, wheels and rotations that refresh has started, and the
 * factory picks the class and seeds the first mask through setUp.
 */
#include "ru_dev/plan/feedback_element.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "framebuilding/emitter_table.h"
#include "output/fixture_model.h"
#include "output/fixture_model_element.h"
#include "playback/play_fix_element.h"
#include "playback/playback_api.h"
#include "ru_dev/operations/background_operations.h"
#include "ru_dev/plan/plan_feedback_resources.h"

namespace {

constexpr int32_t FEEDBACK_FULL_PERCENT = 0x640000; // 100 % in 16.16

// The whole percent of a 16.16 percentage, 0 to 100.
int32_t feedbackWholePercent(int32_t value)
{
    // The shift drops the fraction, so 50.5 % gives 50. INT_MAX would come out as 100, so callers
    // have to test for "no value" before they call this.
    return std::clamp(value >> 16, 0, 100);
}

uint32_t feedbackBit(int32_t parameterId)
{
    // Works for ids 0 to 31 only. The function ids end at 27, which leaves bit 28 free for
    // EMITTER_CHANGED in the same mask.
    return 1u << uint32_t(parameterId);
}

const QColor& feedbackInvalidColour()
{
    static const QColor colour;
    return colour;
}

// The value of the parameter's function, 16.16 percent: a reading runs along its range's
// label, which for a range given from high to low is the function backwards (a cyan
// channel labelled "Red" reads 100 % where the light has no cyan). INT_MAX stays no value.
int32_t feedbackFunctionPercent(const ParameterDescription& reading)
{
    // INT_MAX has to leave before the subtraction below, which would clamp it to full and turn "no
    // value" into a real 0 %.
    if (reading.percentage == INT_MAX || !reading.rangeInverted)
        return reading.percentage;
    // An inverted range that reads 30 % gives 70 %.
    return FEEDBACK_FULL_PERCENT - std::clamp(reading.percentage, 0, FEEDBACK_FULL_PERCENT);
}

bool feedbackLabelIs(const QString& label, const char* word)
{
    return label.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

std::atomic<FeedbackParameterReader> FeedbackElement::s_reader{nullptr};

// The index must lie in 0 to 100, which feedbackWholePercent guarantees for a percentage. The
// curve lifts low values: entry 25 is 53, entry 50 is 73, and both ends stay at 0 and 100. The
// table is built once, on the first call.
const uint8_t* FeedbackElement::gammaTable()
{
    static const std::array<uint8_t, 101> table = [] {
        std::array<uint8_t, 101> t{};
        for (int i = 0; i <= 100; ++i)
            t[size_t(i)] = uint8_t(std::pow(float(i) / 100.0f, 0.45f) * 100.0f);
        return t;
    }();
    return table.data();
}

FeedbackElement::FeedbackElement(int32_t elementId, PlanFeedbackResources* context,
                                 bool intensityInColour, bool colourNotMixed)
    : m_context(context), m_elementId(elementId), m_intensityInColour(intensityInColour),
      m_colourNotMixed(colourNotMixed)
{
    // Builds the table along with the first element, so that no refresh or colour mix has to do
    // it.
    gammaTable();
}

const QColor& FeedbackElement::beamColour() const
{
    return feedbackInvalidColour();
}

const std::vector<FeedbackElement::GoboImages>& FeedbackElement::goboImages() const
{
    static const std::vector<GoboImages> none;
    return none;
}

// Must finish before the engine thread can mark this element: markChanged looks into m_emitters
// without a lock, and the store at the end replaces the whole mask, including marks already in it.
void FeedbackElement::setUp(const FixtureModelElement& element, const std::vector<HueTable>& emitters,
                            bool leaveOutAmberAndWhite)
{
    uint32_t mask = 0;
    for (const auto& [id, parameter] : element.parameters) {
        (void)parameter;
        if (id < uint32_t(FixtureFunctionId::COUNT))
            mask |= feedbackBit(int32_t(id));
    }
    if (leaveOutAmberAndWhite)
        mask &= ~(feedbackBit(FixtureFunctionId::Amber) | feedbackBit(FixtureFunctionId::White));
    if (element.flags & FixtureModelElement::HueTableMixing) {
        for (const HueTable& emitter : emitters) {
            // Only emitters with an entry in the table are kept; for the id of one without,
            // markChanged returns false. The map holds plain pointers into the table and does not
            // own the values. If two emitters share a function id, the first one stays.
            if (const EmitterValues* values = EmitterTable::instance().find(emitter.name))
                m_emitters.emplace(int32_t(emitter.functionId), values);
        }
        // The first refresh mixes the emitters as well.
        if (!m_emitters.empty())
            mask |= EMITTER_CHANGED;
    }
    m_dirty.store(mask, std::memory_order_release);
}

// Runs on the engine thread, so it touches nothing but the two atomics and a map that no longer
// changes after setUp.
bool FeedbackElement::markChanged(int32_t parameterId)
{
    if (parameterId >= 0 && parameterId < FixtureFunctionId::COUNT) {
        m_dirty.fetch_or(feedbackBit(parameterId), std::memory_order_acq_rel);
    } else if (m_emitters.find(parameterId) != m_emitters.end()) {
        // All emitters share one bit, because a change in one of them means summing them all
        // again.
        m_dirty.fetch_or(EMITTER_CHANGED, std::memory_order_acq_rel);
    } else {
        return false;
    }
    // Counted after the bit is set, so that a thread which sees the new count also finds the bit
    // in the mask.
    m_changeCount.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

FeedbackParameterReader FeedbackElement::reader()
{
    FeedbackParameterReader r = s_reader.load(std::memory_order_acquire);
    return r ? r : &PlaybackAPI::elementParameterValue;
}

void FeedbackElement::read(int32_t parameterId, ParameterDescription& output) const
{
    // A parameter marked after the set was gathered may be missing from it; the lookup then yields
    // null and the reader below supplies the value.
    if (const FeedbackReadings* readings = FeedbackReadings::current()) {
        if (const ParameterDescription* taken = readings->find(m_elementId, parameterId)) {
            output = *taken;
            return;
        }
    }
    reader()(m_elementId, parameterId, output);
}

// --- FeedbackReadings ----------------------------------------------------------------

namespace {

// A plain pointer without synchronisation, so scopes and the refreshes that use them have to stay
// on one thread.
const FeedbackReadings* s_currentReadings = nullptr;

// The engine's locks are held for at most this many readings at a time, so that a large
// plan's refresh never holds up an engine frame for long.
constexpr size_t FEEDBACK_READINGS_PER_HOLD = 1024;

int64_t feedbackReadingKey(int32_t elementId, int32_t parameterId)
{
    // The cast to uint32_t keeps a negative parameter id from spreading its sign bits over the
    // element id. Element 2 with parameter 15 gives 0x20000000F, which sorts after every parameter
    // of element 1.
    return (int64_t(elementId) << 32) | int64_t(uint32_t(parameterId));
}

} // namespace

// Constructor and destructor are defined here because the header only declares
// ParameterDescription, and the vector of them needs the full type.
FeedbackReadings::FeedbackReadings() = default;
FeedbackReadings::~FeedbackReadings() = default;

// find searches m_keys by halving, so the keys have to be appended in ascending order. Within one
// element that holds because function ids 0 to 27 come first and the emitter map then runs through
// its higher ids in order.
void FeedbackReadings::add(const FeedbackElement& element)
{
    // Only looks at the mask and leaves the bits set, since the element's refresh still has to
    // take them.
    uint32_t dirty = element.dirtyMask();
    if (!dirty)
        return;
    // A wheel or a rotation is read with its mode (ids 10 to 21 in pairs), and a change of
    // the emitters or of the colour mix reads every emitter.
    constexpr uint32_t pairs = 0x003FFC00u;
    const uint32_t inPairs = dirty & pairs;
    // The even ids 10 to 20 are the modes and the odd ids 11 to 21 their values, so each bit is
    // copied to its partner. If Gobo (15) is set, shifting right by one adds GoboMode (14); if
    // GoboMode is set, shifting left adds Gobo.
    dirty |= ((inPairs & 0x00155400u) << 1) | ((inPairs & 0x002AA800u) >> 1);
    const int32_t id = element.elementId();
    for (int32_t parameter = 0; parameter < FixtureFunctionId::COUNT; ++parameter) {
        if (dirty & feedbackBit(parameter))
            m_keys.push_back(feedbackReadingKey(id, parameter));
    }
    // The same condition under which mixColour reads the emitters; the two have to be kept in
    // step, or the emitter values are read one by one during the refresh.
    const uint32_t mixing = FeedbackElement::EMITTER_CHANGED | feedbackBit(FixtureFunctionId::Cyan) |
                            feedbackBit(FixtureFunctionId::Magenta) | feedbackBit(FixtureFunctionId::Yellow);
    if (dirty & mixing) {
        for (const auto& [parameter, values] : element.emitters()) {
            (void)values;
            m_keys.push_back(feedbackReadingKey(id, parameter));
        }
    }
}

void FeedbackReadings::take()
{
    // Gives m_values the length of m_keys, which is how find recognises that the set has been
    // taken.
    m_values.assign(m_keys.size(), ParameterDescription());
    std::vector<int32_t> elements(m_keys.size());
    std::vector<int32_t> parameters(m_keys.size());
    for (size_t i = 0; i < m_keys.size(); ++i) {
        elements[i] = int32_t(m_keys[i] >> 32);
        parameters[i] = int32_t(uint32_t(m_keys[i]));
    }
    // A reader put in by a scope has no batch form, so it is called once for each key and the
    // engine is not asked at all.
    if (const FeedbackParameterReader own = FeedbackElement::s_reader.load(std::memory_order_acquire)) {
        for (size_t i = 0; i < m_keys.size(); ++i)
            own(elements[i], parameters[i], m_values[i]);
        return;
    }
    for (size_t start = 0; start < m_keys.size(); start += FEEDBACK_READINGS_PER_HOLD) {
        // The last batch takes what is left: 2500 keys are read as 1024, 1024 and 452.
        const size_t count = std::min(FEEDBACK_READINGS_PER_HOLD, m_keys.size() - start);
        PlaybackAPI::elementParameterValues(elements.data() + start, parameters.data() + start,
                                            m_values.data() + start, count);
    }
}

void FeedbackReadings::clear()
{
    m_keys.clear();
    m_values.clear();
}

const ParameterDescription* FeedbackReadings::find(int32_t elementId, int32_t parameterId) const
{
    // The lengths differ between add and take, when the keys have no values yet. Null sends the
    // caller to the reader.
    if (m_values.size() != m_keys.size())
        return nullptr;
    const int64_t key = feedbackReadingKey(elementId, parameterId);
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (at == m_keys.end() || *at != key)
        return nullptr;
    return &m_values[size_t(at - m_keys.begin())];
}

// Keeps only the pointer, so the readings must outlive the scope. Scopes can be nested, as each
// one puts back what it found, and a null pointer turns the lookup off for its lifetime.
FeedbackReadings::Scope::Scope(const FeedbackReadings* readings) : m_previous(s_currentReadings)
{
    s_currentReadings = readings;
}

FeedbackReadings::Scope::~Scope()
{
    s_currentReadings = m_previous;
}

const FeedbackReadings* FeedbackReadings::current()
{
    return s_currentReadings;
}

// Changes colour in place: a component whose bit is not set keeps its value from an earlier
// refresh, so the caller has to pass the same stored colour each time.
void FeedbackElement::mixColour(uint32_t dirty, ParameterDescription& reading, QColor& colour) const
{
    if (!colour.isValid())
        colour = QColor(0, 0, 0);
    static constexpr int32_t cmy[3] = {FixtureFunctionId::Cyan, FixtureFunctionId::Magenta, FixtureFunctionId::Yellow};
    for (int i = 0; i < 3; ++i) {
        if (!(dirty & feedbackBit(cmy[i])))
            continue;
        read(cmy[i], reading);
        const int32_t value = feedbackFunctionPercent(reading);
        if (value == INT_MAX)
            continue;
        const int64_t v = std::clamp<int64_t>(value, 0, FEEDBACK_FULL_PERCENT);
        // Cyan takes away red, magenta green and yellow blue. 25 % cyan leaves (100 - 25) * 255 /
        // 100 = 191 for red.
        const int component = int((FEEDBACK_FULL_PERCENT - v) * 255 / FEEDBACK_FULL_PERCENT);
        if (i == 0)
            colour.setRed(component);
        else if (i == 1)
            colour.setGreen(component);
        else
            colour.setBlue(component);
    }
    const bool cmyChanged = dirty & (feedbackBit(1) | feedbackBit(2) | feedbackBit(3));
    // Without emitters the subtractive colour above is the result. With them, a change of either
    // kind sums all emitters again, and the sum replaces the components just set.
    if (m_emitters.empty() || (!(dirty & EMITTER_CHANGED) && !cmyChanged))
        return;
    EmitterValues sum;
    double largest = 0;
    for (const auto& [id, values] : m_emitters) {
        read(id, reading);
        const int32_t value = feedbackFunctionPercent(reading);
        // One emitter without a value stops the sum, since a partial one would show a wrong hue;
        // colour then keeps what it holds at this point.
        if (value == INT_MAX)
            return;
        const double e = std::clamp(double(value) / 6553600.0, 0.0, 1.0);
        sum.x += e * values->x;
        sum.y += e * values->y;
        sum.z += e * values->z;
        largest = std::max(largest, e);
    }
    // With all emitters at zero there is no hue to work out, so the colour is black.
    if (largest <= 0) {
        colour = QColor(0, 0, 0);
        return;
    }
    const QColor mixed = EmitterTable::colour(sum);
    // The sum gives the hue and the strongest emitter the brightness. With the strongest at 50 %
    // the table gives 73, so a red of 200 is drawn as 146.
    const int g = gammaTable()[std::min(100, int(largest * 100))];
    colour = QColor(mixed.red() * g / 100, mixed.green() * g / 100, mixed.blue() * g / 100, 255);
}

// --- FeedbackICMYElement -------------------------------------------------------------

FeedbackICMYElement::FeedbackICMYElement(int32_t elementId, PlanFeedbackResources* context,
                                         bool intensityInColour, bool colourNotMixed, bool gamma)
    : FeedbackElement(elementId, context, intensityInColour, colourNotMixed), m_gamma(gamma)
{
}

void FeedbackICMYElement::refresh()
{
    // Taking and clearing the mask is one step, so a mark that arrives during this refresh stays
    // for the next one.
    const uint32_t dirty = takeDirty();
    if (!dirty)
        return;
    ParameterDescription reading;
    if (dirty & feedbackBit(FixtureFunctionId::Intensity)) {
        read(FixtureFunctionId::Intensity, reading);
        // A reading that carries a text is not taken as a level, and the last intensity stays.
        if (reading.text.isEmpty() && reading.percentage != INT_MAX) {
            m_rawIntensity = uint8_t(feedbackWholePercent(feedbackFunctionPercent(reading)));
            // The raw percent is kept beside the displayed one because the colour below is divided
            // by the true level and not by the gamma corrected one.
            m_displayedIntensity = m_gamma ? gammaTable()[m_rawIntensity] : m_rawIntensity;
        }
    }
    if (dirty & feedbackBit(FixtureFunctionId::ColourTemperature)) {
        read(FixtureFunctionId::ColourTemperature, reading);
        if (reading.percentage != INT_MAX) {
            m_temperature = uint8_t(feedbackWholePercent(feedbackFunctionPercent(reading)));
            m_temperatureValid = true;
        }
    }
    QColor colour;
    if (m_colourNotMixed) {
        // Leaving here keeps the earlier colour and its valid flag.
        if (!(dirty & feedbackBit(FixtureFunctionId::Colour)))
            return;
        read(FixtureFunctionId::Colour, reading);
        colour = QColor(Qt::white);
    } else {
        // m_working holds the mix before the division below. Mixing into m_colour would divide the
        // same components again on every refresh.
        mixColour(dirty, reading, m_working);
        // Takes the intensity back out of colour levels that carry it: at 50 % a red of 100
        // becomes 200, and at 40 % a red of 120 would be 300 and is capped at 255. Zero is left
        // out because it would divide by zero, and 100 because it changes nothing.
        if (m_intensityInColour && m_rawIntensity >= 1 && m_rawIntensity <= 99) {
            const int raw = m_rawIntensity;
            colour = QColor(std::min(255, m_working.red() * 100 / raw), std::min(255, m_working.green() * 100 / raw),
                            std::min(255, m_working.blue() * 100 / raw), 255);
        } else {
            colour = m_working;
        }
    }
    m_colour = colour;
    m_colourValid = colour.isValid();
}

// --- FeedbackMoverElement ------------------------------------------------------------

FeedbackMoverElement::FeedbackMoverElement(int32_t elementId, PlanFeedbackResources* context,
                                           bool colourNotMixed, FeedbackElementBits* animated)
    : FeedbackElement(elementId, context, false, colourNotMixed), m_animated(animated)
{
    // A mover that does not mix never changes this, so its beam stays white.
    m_mixedColour = QColor(Qt::white);
    m_gobos.resize(2);
}

void FeedbackMoverElement::setWheelEntries(const FixtureModelElement& element)
{
    // A function the element lacks gives an empty list, and so a wheel without entries. "Open,
    // Star, Dots, Open" gives three entries, because the repeated first slot is dropped before the
    // test for empty labels.
    const auto labels = [&](int32_t functionId) {
        std::vector<QString> result;
        if (const Parameter* parameter = element.parameter(uint32_t(functionId))) {
            for (const ParamRange& range : parameter->ranges)
                result.push_back(range.label());
        }
        // A wheel that returns to its first slot lists it again at the end.
        if (result.size() > 1 && result.back() == result.front())
            result.pop_back();
        // A wheel without labels has nothing to turn through: it is drawn static.
        if (std::all_of(result.begin(), result.end(), [](const QString& label) { return label.isEmpty(); }))
            result.clear();
        return result;
    };
    // Only the number of entries counts for a colour wheel; stepping runs over it, and each entry
    // is white.
    m_colourWheels[0].colours.assign(labels(FixtureFunctionId::Colour).size(), QColor(Qt::white));
    m_colourWheels[1].colours.assign(labels(FixtureFunctionId::Colour2).size(), QColor(Qt::white));
    m_goboWheels[0].names = labels(FixtureFunctionId::Gobo);
    m_goboWheels[1].names = labels(FixtureFunctionId::Gobo2);
    if (!m_context)
        return;
    // The pictures the wheels can show are read now, once per fixture element, so that a
    // refresh only looks them up: each slot, and the first wheel's slots without the
    // rotation mark a label may carry (refresh shows them shortened).
    std::vector<QString> names = m_goboWheels[1].names;
    // For "Star <>" both "Star <>" and "Star" are prepared: updateWheel cuts the mark off the
    // current label only, while the next label and the names used when stepping keep it.
    for (const QString& name : m_goboWheels[0].names) {
        names.push_back(name);
        for (const char* mark : {" <>", " >", " <"}) {
            if (name.endsWith(QLatin1String(mark))) {
                names.push_back(name.chopped(int(qstrlen(mark))));
                break;
            }
        }
    }
    m_context->prepare(names);
}

void FeedbackMoverElement::setAnimation(uint8_t bit, bool on)
{
    const uint8_t before = m_animation;
    m_animation = on ? uint8_t(m_animation | bit) : uint8_t(m_animation & ~bit);
    // An id outside the bitset would make set or reset throw. The element's own animation bits are
    // already updated by now.
    if (!m_animated || m_elementId < 0 || m_elementId >= FEEDBACK_MAX_ELEMENTS)
        return;
    // The shared bit stands for "any animation at all", so it changes only when the first one
    // starts or the last one stops. A strobe that ends while a wheel still spins leaves it set.
    if (!before && m_animation)
        m_animated->set(size_t(m_elementId));
    else if (before && !m_animation)
        m_animated->reset(size_t(m_elementId));
}

void FeedbackMoverElement::readShutter(const ParameterDescription& reading, bool throughIntensity)
{
    // The label is tested before the percentage, so "open" at 0 % opens the shutter. A reading
    // with neither a known label nor a value changes nothing.
    if (feedbackLabelIs(reading.text, "open")) {
        m_dark = false;
        m_strobeThroughIntensity = false;
        setAnimation(AnimStrobe, false);
    } else if (feedbackLabelIs(reading.text, "closed") || reading.percentage == 0) {
        m_dark = true;
        m_strobeThroughIntensity = false;
        setAnimation(AnimStrobe, false);
    } else if (reading.percentage != INT_MAX) {
        // Measured in ticks: 100 % gives 1, 50 % gives 10 and anything below 1 % gives 20.
        m_strobeInterval = (100 - feedbackWholePercent(reading.percentage)) * 19 / 100 + 1;
        // Remembers which channel started the strobe, so that refresh can end it when the
        // intensity channel returns to a plain level.
        m_strobeThroughIntensity = throughIntensity;
        setAnimation(AnimStrobe, true);
    }
}

void FeedbackMoverElement::updateWheel(Wheel& wheel, int32_t modeId, int32_t wheelId, bool gobo, uint8_t bit)
{
    ParameterDescription reading;
    read(wheelId, reading);
    if (reading.percentage == INT_MAX)
        return;
    uint16_t mode = uint16_t(reading.rangeKind);
    ParameterDescription modeReading;
    read(modeId, modeReading);
    // A range of the mode function overrides the mode that the wheel's own range gives.
    if (modeReading.percentage != INT_MAX && modeReading.rangeKind != 0)
        mode = uint16_t(modeReading.rangeKind);
    wheel.mode = mode;

    QString label = reading.text;
    QString nextLabel = reading.secondText;
    if (gobo && &wheel == &m_goboWheels[0]) {
        static const std::pair<const char*, uint16_t> marks[] = {
            {" <>", RangeModeBit::RotateBoth}, {" >", RangeModeBit::RotateForward}, {" <", RangeModeBit::RotateBackward}};
        // Cleared first, so that moving to a gobo without a mark ends the rotation the last label
        // asked for. refresh passes the result to updateRotation.
        m_labelRotation = 0;
        for (const auto& [suffix, rotation] : marks) {
            if (label.endsWith(QLatin1String(suffix))) {
                label.chop(int(qstrlen(suffix)));
                m_labelRotation = rotation;
                m_rotations[0].mode = rotation;
                break;
            }
        }
    }

    const int32_t count = wheel.entryCount();
    // The continuous, snap and index bits win over spin bits. A wheel without entries is handled
    // as static too, which keeps the modulo by count below from dividing by zero.
    const bool isStatic = mode == 0 || (mode & (RangeModeBit::Continuous | RangeModeBit::Snap | RangeModeBit::Index));
    if (isStatic || count == 0) {
        const int32_t percent = feedbackWholePercent(reading.percentage);
        if (gobo) {
            // In snap mode one label is shown whole: at 30 % the second one, from 50 % on the
            // first. Otherwise the position places the wheel between the two, and 30 % gives 70.
            wheel.currentName = (mode & RangeModeBit::Snap) ? (percent >= 50 ? label : nextLabel) : label;
            wheel.nextName = nextLabel;
        } else {
            wheel.currentName.clear();
            wheel.nextName.clear();
        }
        wheel.position = (mode & RangeModeBit::Snap) ? 0 : 100 - percent;
        // Makes the next spin start again from the slot shown at that time.
        wheel.index = -1;
        wheel.speed = 0;
        setAnimation(bit, false);
        return;
    }
    int32_t d = std::clamp(reading.stepValue, 0, 100);
    if (mode & RangeModeBit::SpinBackward)
        d = -d;
    else if (mode & RangeModeBit::SpinBoth)
        d = 2 * d - 100;
    // d lies within -100 to 100, so neither divisor reaches zero. 0 gives speed 0, 50 gives 1, 90
    // gives 9 and 100 gives 100, with negative d mirrored. In SpinBoth a step value of 50 is
    // standstill.
    wheel.speed = d >= 0 ? 100 / (101 - d) : -100 / (d + 101);
    // At this speed each tick moves one whole slot, so starting from 0 keeps the slots aligned.
    if (wheel.speed == 100 || wheel.speed == -100)
        wheel.position = 0;
    // Only a wheel that was not turning gets a start slot. One already turning keeps its place and
    // takes over just the new speed. A label that is not among the names starts at slot 0.
    if (wheel.index == -1) {
        int32_t start = 0;
        if (gobo) {
            const auto it = std::find(wheel.names.begin(), wheel.names.end(), label);
            if (it != wheel.names.end())
                start = int32_t(it - wheel.names.begin());
        }
        wheel.index = start;
        wheel.current = start;
        wheel.next = (start + 1) % count;
    }
    if (gobo) {
        wheel.currentName = wheel.names[size_t(wheel.current)];
        wheel.nextName = wheel.names[size_t(wheel.next)];
    }
    setAnimation(bit, true);
}

void FeedbackMoverElement::updateRotation(Rotation& rotation, int32_t modeId, int32_t valueId, uint8_t bit,
                                          bool marked)
{
    ParameterDescription reading;
    read(valueId, reading);
    if (reading.percentage == INT_MAX)
        return;
    uint16_t mode = uint16_t(reading.rangeKind);
    ParameterDescription modeReading;
    read(modeId, modeReading);
    if (modeReading.percentage != INT_MAX && modeReading.rangeKind != 0)
        mode = uint16_t(modeReading.rangeKind);
    if (marked)
        mode = m_labelRotation;
    rotation.mode = mode;
    const int64_t v = std::max<int64_t>(0, reading.percentage);
    if (mode & (RangeModeBit::RotateForward | RangeModeBit::RotateBackward | RangeModeBit::RotateBoth)) {
        // Tenths of a degree per tick: 100 % gives 60.0 and 50 % gives 30.0. A RotateBoth that
        // comes from a label mark uses the step value instead, where 0 gives -6.0, 30 stands still
        // and 60 gives 6.0.
        float speed = float((v * 6 + 9) >> 16) / 10.0f;
        if (mode & RangeModeBit::RotateBackward)
            speed = -speed;
        else if ((mode & RangeModeBit::RotateBoth) && marked)
            speed = float(2 * reading.stepValue - 60) / 10.0f;
        rotation.speed = speed;
        setAnimation(bit, true);
    } else {
        // Without a rotation bit the value is a fixed angle: 25 % gives 90.0 degrees and 100 %
        // gives 360.0.
        rotation.angle = std::clamp(float((v * 9) >> 14) / 10.0f, 0.0f, 360.0f);
        rotation.speed = 0;
        setAnimation(bit, false);
    }
}

void FeedbackMoverElement::updateGoboImages()
{
    for (int i = 0; i < 2; ++i) {
        GoboImages& images = m_gobos[size_t(i)];
        const Wheel& wheel = m_goboWheels[i];
        // The name serves as the cache key, so a picture is looked up only when its slot changes.
        // Both names start empty, and an empty name therefore keeps the null picture.
        if (images.currentName != wheel.currentName) {
            images.currentName = wheel.currentName;
            images.current = m_context ? PellixOperations::goboPixmap(*m_context, images.currentName) : QPixmap();
        }
        if (images.nextName != wheel.nextName) {
            images.nextName = wheel.nextName;
            images.next = m_context ? PellixOperations::goboPixmap(*m_context, images.nextName) : QPixmap();
        }
    }
}

// The order matters. Strobe follows intensity, so its reading has the last word on the shutter;
// the first gobo wheel comes before its rotation, which needs the mark from the label; the
// pictures come last, when the names are settled.
void FeedbackMoverElement::refresh()
{
    const uint32_t dirty = takeDirty();
    if (!dirty)
        return;
    ParameterDescription reading;
    if (dirty & feedbackBit(FixtureFunctionId::Intensity)) {
        read(FixtureFunctionId::Intensity, reading);
        if (reading.text.isEmpty()) {
            if (reading.percentage != INT_MAX)
                m_intensity = gammaTable()[feedbackWholePercent(feedbackFunctionPercent(reading))];
            // Ends only a strobe that the intensity channel started; one from the Strobe function
            // keeps running.
            if (m_strobeThroughIntensity) {
                m_strobeThroughIntensity = false;
                m_dark = false;
                setAnimation(AnimStrobe, false);
            }
        } else {
            // A text means the channel is in a shutter range, so the level counts as full and the
            // shutter alone decides whether light shows.
            m_intensity = 100;
            readShutter(reading, true);
        }
    }
    if (dirty & feedbackBit(FixtureFunctionId::Strobe)) {
        read(FixtureFunctionId::Strobe, reading);
        readShutter(reading, false);
    }
    if (!m_colourNotMixed)
        mixColour(dirty, reading, m_mixedColour);

    const auto changed = [dirty](int32_t a, int32_t b) { return dirty & (feedbackBit(a) | feedbackBit(b)); };
    using namespace FixtureFunctionId;
    if (changed(ColourMode, Colour))
        updateWheel(m_colourWheels[0], ColourMode, Colour, false, AnimColourWheel1);
    if (changed(ColourMode2, Colour2))
        updateWheel(m_colourWheels[1], ColourMode2, Colour2, false, AnimColourWheel2);
    if (changed(GoboMode, Gobo))
        updateWheel(m_goboWheels[0], GoboMode, Gobo, true, AnimGoboWheel1);
    if (changed(GoboMode2, Gobo2))
        updateWheel(m_goboWheels[1], GoboMode2, Gobo2, true, AnimGoboWheel2);
    // A gobo change counts as well, because the new label may bring or drop a rotation mark.
    if (changed(GoboRotationMode, GoboRotation) || changed(GoboMode, Gobo))
        updateRotation(m_rotations[0], GoboRotationMode, GoboRotation, AnimGoboRotation1, m_labelRotation != 0);
    if (changed(GoboRotationMode2, GoboRotation2))
        updateRotation(m_rotations[1], GoboRotationMode2, GoboRotation2, AnimGoboRotation2, false);
    if (dirty & feedbackBit(Iris)) {
        read(Iris, reading);
        // Turned round: an iris at 30 % gives a beam size of 70.
        if (reading.percentage != INT_MAX)
            m_beamSize = uint8_t(100 - feedbackWholePercent(feedbackFunctionPercent(reading)));
    }
    updateGoboImages();
}

bool FeedbackMoverElement::stepWheel(Wheel& wheel)
{
    const int32_t count = wheel.entryCount();
    if (count == 0)
        return false;
    // One wrap is enough, since the speed never exceeds 100 either way. With four slots, current
    // 0, position 5 and speed 9, the position becomes -4 and then 96, current goes to 3 and next
    // to 0.
    wheel.position -= wheel.speed;
    if (wheel.position >= 100) {
        wheel.current = wheel.next;
        wheel.next = (wheel.next + 1) % count;
        wheel.position -= 100;
    } else if (wheel.position < 0) {
        wheel.next = wheel.current;
        wheel.current = (wheel.current + count - 1) % count;
        wheel.position += 100;
    }
    // Keeps the index off -1, so that a later updateWheel lets the wheel run on.
    wheel.index = wheel.current;
    if (!wheel.names.empty()) {
        wheel.currentName = wheel.names[size_t(wheel.current)];
        wheel.nextName = wheel.names[size_t(wheel.next)];
    }
    return true;
}

void FeedbackMoverElement::tick()
{
    bool changed = false;
    if (m_animation & AnimStrobe) {
        // Light shows for one tick, then stays off for the interval plus one. At interval 1 that
        // is a cycle of three ticks, at 20 one of 22.
        if (m_dark) {
            if (m_strobeCountdown == 0)
                m_dark = false;
            else
                --m_strobeCountdown;
        } else {
            m_strobeCountdown = m_strobeInterval;
            m_dark = true;
        }
        changed = true;
    }
    if (m_animation & AnimColourWheel1)
        changed |= stepWheel(m_colourWheels[0]);
    if (m_animation & AnimColourWheel2)
        changed |= stepWheel(m_colourWheels[1]);
    bool gobosMoved = false;
    if (m_animation & AnimGoboWheel1)
        gobosMoved |= stepWheel(m_goboWheels[0]);
    if (m_animation & AnimGoboWheel2)
        gobosMoved |= stepWheel(m_goboWheels[1]);
    for (int i = 0; i < 2; ++i) {
        const uint8_t bit = i == 0 ? AnimGoboRotation1 : AnimGoboRotation2;
        if (!(m_animation & bit))
            continue;
        // fmod keeps the sign, so a backward turn from 10 by -30 gives -20, which the next step
        // lifts to 340.
        float angle = std::fmod(m_rotations[i].angle + m_rotations[i].speed, 360.0f);
        if (angle < 0)
            angle += 360.0f;
        m_rotations[i].angle = angle;
        changed = true;
    }
    if (gobosMoved)
        updateGoboImages();
    // The mask is not involved in animation, so the change count is the only sign that the element
    // looks different.
    if (changed || gobosMoved)
        countChange();
}

// --- Factory -------------------------------------------------------------------------

std::unique_ptr<FeedbackElement> createFeedbackElement(int32_t elementId, const FixtureModelElement& element,
                                                       PlanFeedbackResources* context,
                                                       FeedbackElementBits* animated, int32_t kind,
                                                       const std::vector<HueTable>& emitters)
{
    const bool mixes = element.flags & FixtureModelElement::CmyMixing;
    const bool colourWheel = element.flags & FixtureModelElement::VirtualColour;
    const bool hasEmitters = element.flags & FixtureModelElement::HueTableMixing;
    // Emitters count as a mix even on an element with a virtual colour; cyan, magenta and yellow
    // alone do not.
    const bool mixesShown = hasEmitters || (mixes && !colourWheel);
    // An element whose intensity is derived from its colour levels carries it in them.
    const Parameter* intensity = element.parameter(uint32_t(FixtureFunctionId::Intensity));
    const bool marker = intensity && intensity->isVirtual;

    std::unique_ptr<FeedbackElement> result;
    bool leaveOut = false;
    switch (kind) {
    case ModelClassSpot:
    case ModelClassWash:
    case ModelClassMirror: {
        auto mover = std::make_unique<FeedbackMoverElement>(elementId, context, !mixesShown, animated);
        // Has to run before the move into result, whose base type does not offer this method.
        mover->setWheelEntries(element);
        result = std::move(mover);
        break;
    }
    case ModelClassDali:
    case ModelClassKvessa:
        result = std::make_unique<FeedbackICMYElement>(elementId, context, marker, colourWheel, true);
        leaveOut = true;
        break;
    // With emitters the intensity is not divided out of the colour, because the emitter mix
    // already sets its own brightness. The fountain class alone shows its intensity without gamma.
    default:
        result = std::make_unique<FeedbackICMYElement>(elementId, context, marker && !hasEmitters, !mixesShown,
                                                       kind != ModelClassFountain);
        break;
    }
    // Fills the first mask from the element's functions, so that the first refresh reads them
    // without waiting for a mark.
    result->setUp(element, emitters, leaveOut);
    return result;
}

// The reader is shared by all elements and threads, so the swap affects every one of them. Nested
// scopes must end in reverse order, since each puts back the reader it replaced.
FeedbackParameterReaderScope::FeedbackParameterReaderScope(FeedbackParameterReader reader)
    : m_previous(FeedbackElement::s_reader.exchange(reader, std::memory_order_acq_rel))
{
}

FeedbackParameterReaderScope::~FeedbackParameterReaderScope()
{
    FeedbackElement::s_reader.store(m_previous, std::memory_order_release);
}
