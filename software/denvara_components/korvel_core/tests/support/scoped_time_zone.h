#pragma once

#include <ctime>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

namespace korvel_test {

// Sets the process time zone (the TZ variable, which the C library and Qt's system zone
// both follow) for one test and puts the previous one back, so that results do not
// depend on the machine's own zone.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (qEnvironmentVariableIsSet("TZ"))
            m_previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_previous)
            qputenv("TZ", *m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<QByteArray> m_previous;
};

} // namespace korvel_test
