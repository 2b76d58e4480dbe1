#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The project's settings for the controllers' web interface. Projects of stream versions
// 8 to 368 also carried a list of named web-interface entries here; none of them is kept,
// but the load notes in its LegacyStreamedData collector whether the list held any, for
// the project upgrade.
class WebInterfaceProperties
    : public Archive::PersistentClass<WebInterfaceProperties, 177, "WebInterfaceProperties", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 6;

    // One entry of the dropped list, framed as one of the legacy records registered under
    // the name "LegacyStreamedData". The program only reads it; the write mirrors the
    // read, so that one made by the type registry streams like any other record.
    struct LegacyEntry : Archive::PersistentValue<456, "LegacyStreamedData">
    {
        QByteArray data;
        quint8 value = 0;

        void read(InStream& in);
        void write(OutStream& out) const;

        bool operator==(const LegacyEntry&) const = default;
    };
    // Keyed by the entry's name, ordered by UTF-16 code unit as QString compares.
    using LegacyEntries = std::map<QString, LegacyEntry>;

    WebInterfaceProperties() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Reads the framed entry map of streams 300 to 368 into `entries`, emptied first; a
    // name listed twice ends with what was read last.
    static void readLegacyEntries(InStream& in, LegacyEntries& entries);

    bool webOption = false;
    QString webText;

private:
    static void readLegacyList(InStream& in);
};
