#pragma once

#include <cmath>
#include <memory>
#include <type_traits>

#include <QtCore/QObject>

#include "models/hold_timer.h"

namespace Touch {

// Announces a change of a shown value: aboutToChangeValue just before, valueChanged just
// after.
class ValueChangeEmitter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void aboutToChangeValue();
    void valueChanged();
};

// A value the panel shows that really lives on the host. A local change shows at once and
// is held for HoldTimer::HOLD_MS against the host's reports, which are only stored while
// held; when the hold ends, the last report wins. Adoption from the host leaves value equal
// to remoteValue, so listeners that send only when the two differ never echo a report back.
template <class T>
class RemoteValue : public ValueChangeEmitter
{
public:
    explicit RemoteValue(const T& initial)
        : m_value(initial)
        , m_remoteValue(initial)
        , m_holdTimer(HoldTimer::create())
    {
        connect(m_holdTimer.get(), &HoldTimer::timeout, this, [this] { adoptRemoteValue(); });
    }

    const T& value() const { return m_value; }
    const T& remoteValue() const { return m_remoteValue; }
    bool isHeld() const { return m_holdTimer->isActive(); }
    // Whether the shown value is one the host has not reported: a local change to send.
    bool isLocalChange() const { return differs(m_value, m_remoteValue); }

    // A change made on the panel.
    void setValue(const T& value)
    {
        if (!differs(value, m_value))
            return;
        show(value);
        m_holdTimer->start();
    }

    // A value reported by the host.
    void setRemoteValue(const T& value)
    {
        m_remoteValue = value;
        if (!isHeld())
            adoptRemoteValue();
    }

    // The end of the hold: the host's value wins. A NaN from the host is never shown: the
    // panel keeps the last value it could show.
    void adoptRemoteValue()
    {
        if (isNaN(m_remoteValue) || !differs(m_remoteValue, m_value))
            return;
        show(m_remoteValue);
    }

    // A NaN never counts as equal, so a NaN set locally is always a change.
    static bool differs(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a != b || std::isnan(a) || std::isnan(b);
        else
            return a != b;
    }

private:
    static bool isNaN(const T& value)
    {
        if constexpr (std::is_floating_point_v<T>)
            return std::isnan(value);
        else
            return false;
    }

    void show(const T& value)
    {
        emit aboutToChangeValue();
        m_value = value;
        emit valueChanged();
    }

    T m_value;
    T m_remoteValue;
    std::unique_ptr<HoldTimer> m_holdTimer;
};

} // namespace Touch
