#include "output/pixture_group.h"

#include "stream/stream_containers.h"

void PixtureGroup::read(InStream& in)
{
    m_userObjectId = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::Number32ThenName);
    if (in.version() >= 535)
        in >> m_groupFlags;
    in >> m_groupValue >> m_members;
}

void PixtureGroup::write(OutStream& out) const
{
    writeFramedUserObjectId(out, m_userObjectId);
    out << m_groupFlags << m_groupValue << m_members;
}
