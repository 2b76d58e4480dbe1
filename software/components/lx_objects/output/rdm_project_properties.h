#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <QtCore/QTime>

#include "archive/persistent_class.h"
#include "event/recurrence_rule.h"

class InStream;
class OutStream;

// When an RDM test runs: a time of day on the days a recurrence rule picks.
struct TestSchedule : Archive::PersistentValue<653, "TestSchedule">
{
    // The fields inside the schedule's frame. An invalid time reads as midnight.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const TestSchedule&) const = default;

    QTime time{0, 0};
    Scheduling::RecurrenceRule rule;
};

// The project's RDM test schedules by key, kept with the project for the controller that
// runs it. The key -1 is the project-wide entry; an entry may hold no schedule.
class RdmProjectProperties : public Archive::PersistentClass<RdmProjectProperties, 654, "RdmProjectProperties", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 21;
    static constexpr int32_t PROJECT_WIDE_KEY = -1;

    RdmProjectProperties() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::map<int32_t, std::optional<TestSchedule>> schedules;
};
