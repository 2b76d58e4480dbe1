/*
 * Moves, resizes, edits and streams one element placed on a timeline. A new end time is passed on
 * to the repeating payloads, whose step shrinks until all steps fit. An edit merges a change
 * record into the element and reports whether its frames must be rendered again. The stream holds
 * the four times, the framed element, the frame array id and the extra value, in that order.
 */
#include "programming/timeline_fragment.h"

#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace TimelineFragmentStream {
constexpr uint16_t NEGATIVE_START_KEPT_FROM = 201;

// Shortens a repeating step so that `steps` of it fit into the duration.
void fitStep(int32_t& step, int64_t steps, int32_t duration)
{
    // Four steps of 500 need 2000, so a duration of 1500 cuts the step to 375. A step that fits is
    // left alone, so a later, longer duration does not restore it.
    if (steps > 0 && int64_t(duration) < steps * int64_t(step))
        step = int32_t(duration / steps);
}

int64_t colourSteps(std::size_t colours, uint8_t mode)
{
    // In mode 2 four colours give 6 steps, but a single colour stays at 1. An empty list gives 0,
    // which fitStep skips before dividing.
    const int64_t n = int64_t(colours);
    return mode == 2 && n > 1 ? 2 * n - 2 : n;
}
} // namespace TimelineFragmentStream

TimelineFragment::TimelineFragment(const TimelineEl& element, int32_t frameArrayId, int32_t start, int32_t end,
                                   int32_t fadeTime, int32_t releaseTime)
    : m_start(start)
    , m_end(end)
    , m_fadeTime(fadeTime)
    , m_releaseTime(releaseTime)
    , m_frameArrayId(frameArrayId)
{
    m_element = element;
}

TimelineFragment::~TimelineFragment() = default;

sortvector_el* TimelineFragment::clone() const
{
    return new TimelineFragment(*this);
}

void TimelineFragment::shiftTo(int32_t time)
{
    // The end moves first because the shift is measured from the old start: 1000 to 3000 shifted
    // to 500 becomes 500 to 2500.
    m_end += time - m_start;
    m_start = time;
}

void TimelineFragment::setEnd(int32_t time)
{
    using namespace TimelineFragmentStream;
    m_end = time;
    const int32_t duration = m_end - m_start;
    ParameterValue& value = m_element.value;
    if (auto* samples = value.record<ColourSampleParameters>())
        fitStep(samples->firstI32, samples->sampleCount, duration);
    else if (auto* sequence = value.record<ColourSequenceParameters>())
        fitStep(sequence->i32, colourSteps(sequence->colours.size(), sequence->mode), duration);
    else if (auto* contour = value.record<ColourSequenceContourParameters>())
        fitStep(contour->i32, colourSteps(contour->colours.size(), contour->mode), duration);
}

bool TimelineFragment::sharesRowKey(const TimelineFragment& other) const
{
    auto a = m_element.linkedRows.begin();
    auto b = other.m_element.linkedRows.begin();
    while (a != m_element.linkedRows.end() && b != other.m_element.linkedRows.end()) {
        if (*a < *b)
            ++a;
        else if (*b < *a)
            ++b;
        else
            return true;
    }
    return false;
}

bool TimelineFragment::applyEl(const TimelineEl& change, int32_t frameArrayIdForNewKind)
{
    bool rebuild = false;
    if (change.kind() == m_element.kind()) {
        // Compared before the merge below, which overwrites the old values.
        rebuild = m_frameArrayId != -1 && m_element.renderDiffers(change);
    } else if (change.kind() != ParameterValue::NO_KIND) {
        // The kind is switched first because applyChanges ignores a record of another kind.
        m_element.value.setKind(change.kind());
        m_frameArrayId = frameArrayIdForNewKind;
        rebuild = frameArrayIdForNewKind != -1;
    }
    m_element.applyChanges(change);
    return rebuild;
}

bool TimelineFragment::operator==(const TimelineFragment& other) const
{
    return getId() == other.getId() && m_start == other.m_start && m_end == other.m_end
           && m_fadeTime == other.m_fadeTime && m_releaseTime == other.m_releaseTime && m_element == other.m_element
           && m_frameArrayId == other.m_frameArrayId && m_extraValue == other.m_extraValue;
}

void TimelineFragment::read(InStream& in)
{
    qint32 start = 0, end = 0, fade = 0, release = 0;
    in >> start >> end >> fade >> release;
    // Only the start is raised, so in such a stream -200 to 800 becomes 0 to 800 and the duration
    // shrinks.
    if (in.version() < TimelineFragmentStream::NEGATIVE_START_KEPT_FROM && start < 0)
        start = 0;
    m_start = start;
    m_end = end;
    m_fadeTime = fade;
    m_releaseTime = release;
    Archive::readFramed(in, m_element);
    quint32 frameArray = 0, extra = 0;
    in >> frameArray >> extra;
    // Written unsigned, so the cast brings 0xFFFFFFFF back as -1, no frame array.
    m_frameArrayId = int32_t(frameArray);
    m_extraValue = extra;
}

void TimelineFragment::write(OutStream& out) const
{
    out << qint32(m_start) << qint32(m_end) << qint32(m_fadeTime) << qint32(m_releaseTime);
    Archive::writeFramed(out, m_element);
    out << quint32(m_frameArrayId) << quint32(m_extraValue);
}
