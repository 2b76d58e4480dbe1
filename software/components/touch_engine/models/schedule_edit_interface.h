#pragma once

namespace Touch {

// The edit operations of the schedule page, as the QML layer calls them.
class ScheduleEditInterface
{
public:
    virtual ~ScheduleEditInterface();

    virtual void startAddNewEvent() = 0;
    virtual void startEditSeries() = 0;
    virtual void startEditInstance() = 0;
    virtual void cancel() = 0;
    virtual void commit() = 0;
    virtual void deleteSeries() = 0;
    virtual void deleteInstance() = 0;
};

} // namespace Touch
