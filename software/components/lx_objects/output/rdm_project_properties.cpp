#include "output/rdm_project_properties.h"

#include "stream/stream_containers.h"

namespace rdm_project_properties_detail {

// Streams before this version held one schedule for the whole project.
constexpr uint16_t kScheduleMapVersion = 604;
// Before this version a plain yearly rule meant a yearly rule by date.
constexpr uint16_t kPlainYearlyRuleVersion = 685;

} // namespace rdm_project_properties_detail

void TestSchedule::read(InStream& in)
{
    in >> time;
    Archive::readFramed(in, rule);
    if (!time.isValid())
        time = QTime(0, 0);
    if (in.version() < rdm_project_properties_detail::kPlainYearlyRuleVersion
        && rule.type() == Scheduling::RecurrenceType::Yearly)
        rule.setType(Scheduling::RecurrenceType::YearlyByDate);
}

void TestSchedule::write(OutStream& out) const
{
    out << time;
    Archive::writeFramed(out, rule);
}

void RdmProjectProperties::read(InStream& in)
{
    if (in.version() >= rdm_project_properties_detail::kScheduleMapVersion) {
        in >> schedules;
        return;
    }
    std::optional<TestSchedule> schedule;
    in >> schedule;
    schedules.emplace(PROJECT_WIDE_KEY, std::move(schedule));
}

void RdmProjectProperties::write(OutStream& out) const
{
    out << schedules;
}
