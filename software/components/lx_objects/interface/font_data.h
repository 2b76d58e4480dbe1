#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/bitmap_font.h"
#include "output/user_object_id.h"

class InStream;
class OutStream;

// A named bitmap font whose glyphs the playback engine draws when it renders text.
// Font data lives in array 11.
class FontData : public Archive::PersistentClass<FontData, 202, "FontData", 11>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    UserObjectId userObjectId;
    QString fontFamilyName;
    uint32_t fontSizeValue = 16;
    uint8_t fontOptionA = 0;
    uint8_t fontOptionB = 1;
    BitmapFont glyphs;
};
