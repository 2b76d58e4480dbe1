#pragma once

#include <memory>
#include <utility>

// A member of a usage record that copies share until one of them writes.
//
// Every edit of a usage record works on a clone of the committed record, so a clone
// must not copy the large indexes it does not touch: the clone shares each member with
// its source, and write() takes a private copy of that one member first. The committed
// record is never written, so whatever a reader on another thread holds stays intact.
template <class T>
class SharedMember
{
public:
    SharedMember() : m_value(std::make_shared<T>()) {}
    explicit SharedMember(T value) : m_value(std::make_shared<T>(std::move(value))) {}

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    const T& read() const { return *m_value; }

    // The member for changing; copied first while another record shares it.
    T& write()
    {
        if (m_value.use_count() != 1)
            m_value = std::make_shared<T>(*m_value);
        return *m_value;
    }

    bool operator==(const SharedMember& other) const
    {
        return m_value == other.m_value || *m_value == *other.m_value;
    }

private:
    std::shared_ptr<T> m_value;
};
