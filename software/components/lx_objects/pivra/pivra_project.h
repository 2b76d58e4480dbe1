#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"

// The project model of one edition, kept in a project folder of its own. This program
// registers its classes so that such databases can be read, kept, copied and written
// back; it interprets none of their fields.
namespace Pivra {

// The project header of an edition's project.
class Project : public Archive::PersistentClass<Project, 350, "Pivra">
{
public:
    // Ordered by the first value, then the second.
    using Pair = std::pair<uint32_t, uint32_t>;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    QUuid firstUuid;
    QString name;
    QUuid secondUuid;
    uint32_t number = 0;
    QString text;
    std::map<uint32_t, std::set<Pair>> groupedPairs;
    std::map<Pair, QString> namedPairs;
};

} // namespace Pivra
