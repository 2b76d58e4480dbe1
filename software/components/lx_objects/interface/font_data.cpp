#include "interface/font_data.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void FontData::read(InStream& in)
{
    userObjectId = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::NameThenNumber32);
    in >> fontFamilyName >> fontSizeValue >> fontOptionA;
    if (in.version() >= 137)
        in >> fontOptionB;
    else
        fontOptionB = 1;
    Archive::readFramed(in, glyphs);
}

void FontData::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userObjectId);
    out << fontFamilyName << fontSizeValue << fontOptionA << fontOptionB;
    Archive::writeFramed(out, glyphs);
}
