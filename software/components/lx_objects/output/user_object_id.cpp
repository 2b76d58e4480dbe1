/*
 * Keeps an object's user number and name and reads them from framed and older streams. Names from
 * every form pass through setName(), so streamed names are sanitised like typed ones. The stream
 * version decides between the framed form and the legacy order that the calling class names.
 */
#include "output/user_object_id.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "output/sanitise_object_name.h"

UserObjectId::UserObjectId(int32_t number, const QString& name) : m_number(number)
{
    setName(name);
}

void UserObjectId::setName(const QString& name)
{
    m_name = sanitiseObjectName(name);
}

void UserObjectId::read(InStream& in)
{
    quint32 number = 0;
    QString name;
    in >> number >> name;
    // The number travels as an unsigned bit pattern: -1 is stored as 0xFFFFFFFF and becomes -1
    // again here.
    m_number = int32_t(number);
    setName(name);
}

void UserObjectId::write(OutStream& out) const
{
    out << quint32(m_number) << m_name;
}

UserObjectId UserObjectId::readLegacy(InStream& in, LegacyForm form)
{
    QString name;
    switch (form) {
    case LegacyForm::Number16ThenName: {
        // Unsigned, so a stored 65535 stays 65535 and does not turn into -1.
        quint16 number = 0;
        in >> number >> name;
        return UserObjectId(number, name);
    }
    case LegacyForm::Number32ThenName: {
        quint32 number = 0;
        in >> number >> name;
        return UserObjectId(int32_t(number), name);
    }
    case LegacyForm::NameThenNumber32: {
        quint32 number = 0;
        in >> name >> number;
        return UserObjectId(int32_t(number), name);
    }
    }
    // Reached only with a form outside the enumerators, in which case nothing has been read.
    return UserObjectId();
}

UserObjectId UserObjectId::readVersioned(InStream& in, LegacyForm legacyForm)
{
    if (in.version() < 300)
        return readLegacy(in, legacyForm);
    UserObjectId id;
    readFramedUserObjectId(in, id);
    return id;
}

void readFramedUserObjectId(InStream& in, UserObjectId& id)
{
    Archive::readFramed(in, id);
}

void writeFramedUserObjectId(OutStream& out, const UserObjectId& id)
{
    Archive::writeFramed(out, id);
}
