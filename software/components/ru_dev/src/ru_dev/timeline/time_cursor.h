#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QtCore/QObject>

// The one time that the timeline views draw as their cursor line. Several sources set a
// time each under their own type; the lowest type that has a time is shown, and clearing
// it falls back to the next. GUI thread only.
class TimeCursor : public QObject
{
    Q_OBJECT

public:
    // A lower number wins.
    enum TimeType : int32_t
    {
        // The pointer over the timeline or the time scale while a button is held, or the
        // element painter's preview.
        PointerTime = 0,
        // The playback position of the simulated timeline.
        PlaybackTime = 1,
        // The position of the selection or of the last click.
        SelectedTime = 2,
    };
    Q_ENUM(TimeType)

    explicit TimeCursor(QObject* parent = nullptr);

    std::optional<std::chrono::milliseconds> time() const;
    std::optional<TimeType> timeType() const;

    void setTime(std::chrono::milliseconds time, TimeType type);
    void clearTime(TimeType type);
    void clear();

signals:
    void timeChanged(std::optional<std::chrono::milliseconds> time);
    void timeTypeChanged(std::optional<TimeCursor::TimeType> type);

private:
    struct Entry
    {
        std::chrono::milliseconds time;
        TimeType type;
    };

    void announceFirst();

    // Ascending by type, one entry a type.
    std::vector<Entry> m_entries;
};
