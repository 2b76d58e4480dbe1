/*
 * Carries one add or change at a time behind the event property interface. startNew or beginEdit
 * opens the edit, the setters act only while the mode is not None, one of the request methods
 * reads the outcome, and reset closes it. m_extent, m_rule and m_end are the values that getters
 * and requests use; the members from m_startTime down are held back for switching between
 * alternatives.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include <QtCore/QObject>

#include "models/event_property_model_interface.h"
#include "models/schedule_exchange_records.h"

namespace Touch {

// Held here only through a shared_ptr, for which the forward declaration is enough; the source
// file includes the full type to call it.
class EventDetails;

// The working copy of the event being added or changed on the station. For properties
// that switch between alternatives it keeps the last value of each, so that switching
// back restores it, and it notes which properties the user changed.
class EventEditModel : public QObject, public EventPropertyModelInterface
{
    Q_OBJECT

public:
    enum class EditMode
    {
        // No edit is open: the setters return at once.
        None = 0,
        NewEvent = 1,
        // Covers a whole series as well as a single instance; the loaded details decide which of
        // the two it is.
        ExistingEvent = 2,
    };

    explicit EventEditModel(QObject* parent = nullptr);
    ~EventEditModel() override;

    // Drops an edit that is still open and starts from today's date.
    void startNew();
    // Null details are accepted: the values are then defaults, and neither edit request is filled.
    void beginEdit(const std::shared_ptr<EventDetails>& details);
    void reset();

    EditMode mode() const { return m_mode; }
    bool isAddingNew() const { return m_mode == EditMode::NewEvent; }
    // At most one of isAddingNew, isEditingInstance and isEditingSeries is true, so at most one
    // request method returns a filled record.
    bool isEditingInstance() const;
    bool isEditingSeries() const;
    uint32_t editFlags() const { return m_flags; }

    // Outside the matching edit: event -1 and defaults.
    NewEventRequest newEventRequest() const;
    // Carries the edit flags along with the extent, the rule and the end.
    EventSeriesEditRequest seriesEditRequest() const;
    // Carries the instance's date and the extent, but not the recurrence values.
    EventInstanceEditRequest instanceEditRequest() const;

    QDate startDate() const override;
    void setStartDate(const QDate& date) override;
    QTime startTime() const override;
    void setStartTime(const QTime& time) override;
    Scheduling::TimeType startTimeType() const override;
    void setStartTimeType(Scheduling::TimeType type) override;
    QString startTimeTypeString() const override;
    Scheduling::AstroType startAstroType() const override;
    void setStartAstroType(Scheduling::AstroType type) override;
    QString startAstroTypeString() const override;
    // Offsets and durations are whole minutes here and seconds in the extent.
    std::chrono::minutes startAstroOffset() const override;
    void setStartAstroOffset(std::chrono::minutes offset) override;
    Scheduling::EventEndType eventEndType() const override;
    void setEventEndType(Scheduling::EventEndType type) override;
    QString eventEndTypeString() const override;
    QDate endDate() const override;
    void setEndDate(const QDate& date) override;
    QTime endTime() const override;
    void setEndTime(const QTime& time) override;
    Scheduling::AstroType endAstroType() const override;
    void setEndAstroType(Scheduling::AstroType type) override;
    QString endAstroTypeString() const override;
    std::chrono::minutes endAstroOffset() const override;
    void setEndAstroOffset(std::chrono::minutes offset) override;
    std::chrono::minutes endDuration() const override;
    void setEndDuration(std::chrono::minutes duration) override;
    Scheduling::RecurrenceType recurrenceType() const override;
    void setRecurrenceType(Scheduling::RecurrenceType type) override;
    QString recurrenceTypeString() const override;
    uint recurrenceDailyFrequency() const override;
    void setRecurrenceDailyFrequency(uint frequency) override;
    uint recurrenceDayOfMonth() const override;
    void setRecurrenceDayOfMonth(uint day) override;
    Scheduling::DayFlags recurrenceWeeklyDays() const override;
    void setRecurrenceWeeklyDays(Scheduling::DayFlags days) override;
    QString recurrenceWeeklyDaysString() const override;
    Scheduling::DayFlags recurrenceMonthlyOnWeekDays() const override;
    void setRecurrenceMonthlyOnWeekDays(Scheduling::DayFlags days) override;
    QString recurrenceMonthlyOnWeekDaysString() const override;
    Scheduling::WeekFlags recurrenceMonthlyOnWeeks() const override;
    void setRecurrenceMonthlyOnWeeks(Scheduling::WeekFlags weeks) override;
    QString recurrenceMonthlyOnWeeksString() const override;
    Scheduling::RecurrenceEndType recurrenceEndType() const override;
    void setRecurrenceEndType(Scheduling::RecurrenceEndType type) override;
    QString recurrenceEndTypeString() const override;
    QDate recurrenceEndDate() const override;
    void setRecurrenceEndDate(const QDate& date) override;
    uint recurrenceEndCount() const override;
    void setRecurrenceEndCount(uint count) override;

private:
    // The gate that the property setters check first.
    bool editing() const { return m_mode != EditMode::None; }
    // Takes the flag as a plain number, which the source file casts back to its enum type.
    void note(uint32_t flag);
    // The remembered values applied again, each with its flag and signal.
    void applyEndDate();
    void applyEndTime();
    void applyEndAstro();
    void applyDuration();
    void applyDailyFrequency();
    void applyWeeklyDays();
    void applyMonthlyByDay();
    void applyRecurrenceEndDate();
    // The apply methods do not check for an open edit; the setters that call them have done so.
    void applyRecurrenceEndCount();
    void emitStartAstro();
    void emitEndAstro();

    EditMode m_mode = EditMode::None;
    Scheduling::Extent m_extent;
    Scheduling::RecurrenceRule m_rule;
    Scheduling::RecurrenceEnd m_end;
    std::set<QDate> m_exceptions;
    // Null for a new event and after reset. The event id and instance date of the edit requests
    // come from here.
    std::shared_ptr<EventDetails> m_details;
    // Collected over the whole edit and emptied by reset.
    uint32_t m_flags = 0;

    // From here on come the remembered values. Each is written by its setter and by beginEdit, and
    // copied into the working values when its alternative is chosen.
    QTime m_startTime;
    Scheduling::AstroTime m_startAstro;
    QDate m_endDate;
    QTime m_endTime;
    Scheduling::AstroTime m_endAstro;
    std::chrono::minutes m_duration{60};
    uint m_dailyFrequency = 1;
    Scheduling::DayFlags m_weeklyDays = 0;
    // Matches the 2 that recurrenceEndCount reports when the end is not a count.
    int32_t m_recurrenceEndCount = 2;
    QDate m_recurrenceEndDate;
    // Week days in the low byte, weeks in the high byte.
    uint16_t m_monthlyByDay = 0;
};

} // namespace Touch
