#include "view_states/tab_bar_view_states.h"

#include "stream/stream_containers.h"

namespace TabBarViewStatesDetail {

constexpr uint16_t kTriggerEditorsVersion = 101;
constexpr uint16_t kTimelineRowsVersion = 106;
constexpr uint16_t kTimelineValuesVersion = 180;

} // namespace TabBarViewStatesDetail

void TimelineTransformData::read(InStream& in)
{
    in >> first >> second;
}

void TimelineTransformData::write(OutStream& out) const
{
    out << first << second;
}

void TimelineViewState::read(InStream& in)
{
    readTabs(in);
    in >> timelineTransforms;
    if (in.version() >= TabBarViewStatesDetail::kTimelineRowsVersion)
        in >> rows;
    if (in.version() >= TabBarViewStatesDetail::kTimelineValuesVersion)
        in >> values;
}

void TimelineViewState::write(OutStream& out) const
{
    writeTabs(out);
    out << timelineTransforms << rows << values;
}

std::optional<TimelineTransformData> TimelineViewState::transformFor(uint32_t timelineId) const
{
    const auto found = timelineTransforms.find(timelineId);
    if (found == timelineTransforms.end())
        return std::nullopt;
    return found->second;
}

void TimelineViewState::setTransform(uint32_t timelineId, const TimelineTransformData& data)
{
    timelineTransforms.insert_or_assign(timelineId, data);
}

std::vector<uint32_t> TimelineViewState::rowValues() const
{
    return {rows.begin(), rows.end()};
}

void TimelineViewState::setRowValues(const std::vector<uint32_t>& newValues)
{
    rows.clear();
    rows.reserve(newValues.size());
    for (const uint32_t value : newValues)
        rows.push_back(uint16_t(value & 0xFFFF));
}

void SourceCodeEditorData::read(InStream& in)
{
    in >> first >> second >> third;
}

void SourceCodeEditorData::write(OutStream& out) const
{
    out << first << second << third;
}

void TriggerViewState::read(InStream& in)
{
    readTabs(in);
    in >> values;
    if (in.version() >= TabBarViewStatesDetail::kTriggerEditorsVersion)
        in >> editors;
}

void TriggerViewState::write(OutStream& out) const
{
    writeTabs(out);
    out << values << editors;
}
