#include "output/layout.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void Layout::read(InStream& in)
{
    m_userObjectId = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::Number32ThenName);
    Archive::readFramed(in, m_properties);
    if (in.version() >= 300)
        in >> m_extraInt;
}

void Layout::write(OutStream& out) const
{
    writeFramedUserObjectId(out, m_userObjectId);
    Archive::writeFramed(out, m_properties);
    out << m_extraInt;
}
