#pragma once

#include <cstdint>
#include <map>
#include <set>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The pairing of the project with a Brevan lighting processor and the links kept with it.
class BrevanConfigData : public Archive::PersistentClass<BrevanConfigData, 500, "BrevanConfigData", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 17;

    using Links = std::map<QString, std::set<uint32_t>>;

    BrevanConfigData() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    bool enabled = false;
    // As received at pairing; read as UTF-8 where a text is needed.
    QByteArray pairingData;
    // The client's private key and certificates as PEM text, or empty. The project file
    // holds them as they are (its stream form has no other), so the file needs the care
    // of the key itself.
    QByteArray clientCredentials;
    QString pairedIdentity;
    Links linksA;
    Links linksB;
    Links linksC;
};
