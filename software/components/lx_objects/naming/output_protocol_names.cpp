#include "output/object_names.h"

#include <QtCore/QCoreApplication>

namespace object_names_detail {

struct ProtocolName
{
    uint32_t kind;
    const char* name;
};

// Protocol and product names stay as they are in every language.
constexpr ProtocolName protocolNames[] = {
    {1, "DMX"},       {2, "Velloc"},   {4, "Art-Net"}, {8, "KiNET"},  {16, "sACN"},           {32, "DVI"},
    {64, "KUV DMX"}, {128, "WYK DMX"}, {256, "WYK SDI"}, {512, "DALI"}, {1024, "kVessa Quibbet"},
};

} // namespace object_names_detail

namespace ObjectNames {

QString outputProtocolName(uint32_t universeKind)
{
    for (const object_names_detail::ProtocolName& row : object_names_detail::protocolNames)
        if (row.kind == universeKind)
            return QString::fromLatin1(row.name);
    return QCoreApplication::translate("ObjectNames", "Unknown");
}

} // namespace ObjectNames
