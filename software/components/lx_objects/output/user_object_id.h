#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The number and name under which the user sees a project object. The name never holds
// a line feed.
class UserObjectId : public Archive::PersistentValue<441, "UserObjectId">
{
public:
    // How a class stored its number and name before the framed form of stream version 300.
    enum class LegacyForm
    {
        Number16ThenName,
        Number32ThenName,
        NameThenNumber32,
    };

    UserObjectId() = default;
    UserObjectId(int32_t number, const QString& name);

    int32_t number() const { return m_number; }
    void setNumber(int32_t number) { m_number = number; }
    const QString& name() const { return m_name; }
    // Line feeds become spaces; carriage returns stay.
    void setName(const QString& name);

    // The number as a 32-bit unsigned value, then the name; framed by the caller.
    void read(InStream& in);
    void write(OutStream& out) const;

    static UserObjectId readLegacy(InStream& in, LegacyForm form);
    // Framed from stream version 300, in the class's legacy form before.
    static UserObjectId readVersioned(InStream& in, LegacyForm legacyForm);

    bool operator==(const UserObjectId&) const = default;

private:
    int32_t m_number = 0;
    QString m_name;
};

void readFramedUserObjectId(InStream& in, UserObjectId& id);
void writeFramedUserObjectId(OutStream& out, const UserObjectId& id);
