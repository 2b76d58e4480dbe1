#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "playback/interaction_registry.h"

class ScheduleEngine;

// The "Suppress Schedule" endpoint of the interactions: a source that reports when the
// schedule was turned off or on, and a sink through which an interaction turns it off
// or on.
class SuppressScheduleSource : public InteractionSource
{
public:
    // Stores the value and marks it present and changed, unless it was present with the
    // same value already.
    void setValue(bool off);
    // What a change says; the runtime clears `changed` once it has read it.
    QString describeChange() const;

    bool value = false;
    bool present = false;
    bool changed = false;
};

class SuppressScheduleSink : public InteractionSink
{
public:
    explicit SuppressScheduleSink(ScheduleEngine& engine) : m_engine(engine) {}

    QString describeState() const;
    // Turns the schedule off (true) or on (false) at the engine time; returns the note the
    // runtime keeps of it. A value that is not a bool changes nothing.
    QString receive(const QVariant& value, int64_t engineTime);

private:
    ScheduleEngine& m_engine;
};
