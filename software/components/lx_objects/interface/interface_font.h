#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"

class InStream;
class OutStream;

// A font that an interface configuration uses in one of its four font slots. Fonts live
// in array 39; the configuration maps the slot to the font's object id.
class InterfaceFont : public Archive::PersistentClass<InterfaceFont, 295, "InterfaceFont", 39>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    QString fontName;
    // The usage index keeps the highest stored number plus one as the next free one.
    uint32_t fontNumber = 0;
    // The configuration's font slot (0-3) that the font fills.
    int32_t fontSlot = 0;
    // A project resource, named by uuid only.
    QUuid fontResource;
    QString fontText2;
};

// What a theme reference of stream versions 355 to 371 carried in its entry list, kept in
// the load context under the object id for the project upgrade.
struct ThemeLegacyEntries
{
    // One entry, framed by its own number among the records registered as
    // "LegacyStreamedData". The program only reads it; the write mirrors the read, so
    // that one made by the type registry streams like any other record.
    struct Entry : Archive::PersistentValue<504, "LegacyStreamedData">
    {
        // Unframed: the text, then the value.
        void read(InStream& in);
        void write(OutStream& out) const;

        QString text;
        uint8_t value = 0;
    };

    std::map<Archive::ObjectId, std::vector<std::pair<uint8_t, QString>>> entries;
};

// A reference to a touch theme by uuid; read, written and copied with the project, which
// keeps it in its interface theme array.
class Theme : public Archive::PersistentClass<Theme, 461, "Theme", 27>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    QUuid uuid;
    uint32_t themeValue = 0;
};
