#pragma once

#include <chrono>
#include <optional>

#include <QtCore/QObject>

#include "ru_dev/timeline/time_cursor.h"

class QTimer;

// Turns the user's dragging of the timeline cursor into a scrub: started when the
// pointer's time comes in front, the cursor's time polled every 100 ms while it stays in
// front (so a drag moves the simulation at most ten times a second, not on every mouse
// move), finished when any other time type comes in front. The pointer's last time, where
// the user let go, is sent before finished when the polling had not sent it yet. A finished
// may come without a started before it (the simulation's own first position does that).
// GUI thread only.
class TimeScrubber : public QObject
{
    Q_OBJECT

public:
    // The cursor is not owned and must outlive the scrubber.
    explicit TimeScrubber(TimeCursor& cursor, QObject* parent = nullptr);

    bool isPolling() const;

signals:
    void started();
    void timeChanged(std::chrono::milliseconds time);
    void finished();

private:
    void onTimeTypeChanged();
    void onTimeChanged();
    void onTimeout();
    void send(std::chrono::milliseconds time);

    TimeCursor& m_cursor;
    QTimer* m_timer;
    // The pointer's time as it last moved, and the time last sent, while the user scrubs.
    std::optional<std::chrono::milliseconds> m_pointerTime;
    std::optional<std::chrono::milliseconds> m_sentTime;
};
