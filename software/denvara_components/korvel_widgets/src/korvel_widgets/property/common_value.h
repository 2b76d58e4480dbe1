#pragma once

#include <utility>
#include <vector>

#include <QMetaType>
#include <QVariant>
#include <QtGlobal>

// The value of one property gathered over a multiple selection: nothing yet, values that
// disagree, or the one value every contributing object holds. A property model keeps one
// per property as its cache and, on a refresh, gathers new ones and assigns them to the
// cache, announcing only the properties whose assignment changed something.
template <class T>
class CommonValue
{
public:
    enum State
    {
        // No object contributed a value.
        Empty = 0,
        // The contributing objects hold different values.
        Mixed = 1,
        // Every contributing object holds the same value.
        Common = 2,
    };

    CommonValue() = default;
    explicit CommonValue(T value) : m_state(Common), m_value(std::move(value)) {}

    State state() const { return m_state; }
    bool isEmpty() const { return m_state == Empty; }
    bool isMixed() const { return m_state == Mixed; }
    bool isCommon() const { return m_state == Common; }
    // The kept value; a default value unless the state is Common.
    const T& value() const { return m_value; }

    // Merges one more object's value.
    void add(const T& value)
    {
        switch (m_state) {
        case Empty:
            m_state = Common;
            m_value = value;
            break;
        case Common:
            if (!(m_value == value)) {
                m_state = Mixed;
                m_value = T();
            }
            break;
        case Mixed:
            break;
        }
    }

    // The kept value with T's meta-type; invalid unless the state is Common.
    QVariant toVariant() const
    {
        if (m_state != Common)
            return {};
        // Registration makes container types convertible to an iterable variant.
        static const int registered = qRegisterMetaType<T>();
        Q_UNUSED(registered);
        return QVariant::fromValue(m_value);
    }

    // Takes the other's state and value; true when either differed, so that a refresh
    // announces only real changes.
    bool assign(const CommonValue& other)
    {
        if (*this == other)
            return false;
        *this = other;
        return true;
    }

    friend bool operator==(const CommonValue& a, const CommonValue& b)
    {
        return a.m_state == b.m_state && (a.m_state != Common || a.m_value == b.m_value);
    }
    friend bool operator!=(const CommonValue& a, const CommonValue& b) { return !(a == b); }

private:
    State m_state = Empty;
    T m_value{};
};

