#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include <QtCore/QEvent>
#include <QtCore/QString>

// The status variables an IO module declares for its instances: named texts each
// instance sets while it runs, published to the application once per engine cycle.

// One instance's current values: one entry per declared variable, empty at first.
class IoMInstanceStatus
{
public:
    using Values = std::map<QString, QString>;

    // The variables the instance's module declares; empty when the instance or its module
    // is not stored.
    static IoMInstanceStatus build(uint32_t instanceId);

    bool contains(const QString& name) const { return m_values.count(name) > 0; }
    // Empty for an undeclared name.
    QString value(const QString& name) const;
    // An undeclared name is ignored.
    void setValue(const QString& name, const QString& value);

private:
    Values m_values;
};

// Changed status values, per instance id, posted to the application object.
class IoMStatusChangedEvent : public QEvent
{
public:
    using Changes = std::map<int32_t, IoMInstanceStatus::Values>;

    explicit IoMStatusChangedEvent(Changes changes) : QEvent(eventType()), changes(std::move(changes)) {}
    static QEvent::Type eventType();

    Changes changes;
};

// Collects the status changes of every instance of the runtime between two engine cycles.
class IoMStatusPublisher
{
public:
    // A value equal to the one last published leaves no pending change.
    void setStatus(int32_t instanceId, const QString& name, const QString& value);
    // Posts the pending changes (when there are any) to the application object and takes
    // them as published.
    void publish();

    IoMStatusChangedEvent::Changes pending() const;

private:
    mutable std::mutex m_mutex;
    IoMStatusChangedEvent::Changes m_pending;
    IoMStatusChangedEvent::Changes m_published;
};
