/*
 * Streams an IO module and resolves its handler types in both directions. A type key leads through
 * typeIndex to a template index, which selects an entry in the configuration's list for the key's
 * array; typeIds leads from array and index back to a type id. Lookups that fail give NONE or an
 * empty name.
 */
#include "io_modules/io_module.h"

#include "stream/stream_containers.h"

namespace io_module_detail {

constexpr uint16_t NAME_FROM = 139;
constexpr uint16_t PROPERTIES_FROM = 150;

} // namespace io_module_detail

uint16_t IoModule::templateIndexFor(const IoMTypeKey& key) const
{
    const auto found = typeIndex.find(key);
    return found == typeIndex.end() ? NONE : found->second;
}

QString IoModule::handlerName(const IoMTypeKey& key) const
{
    const auto found = typeIndex.find(key);
    if (found == typeIndex.end())
        return QString();
    const IoMHandlerTemplates& templates = configuration.handlerTemplates(key.arrayId);
    // The index and the list are streamed separately, so the bound is checked here: index 3 in a
    // list of three templates gives an empty name.
    if (found->second >= templates.size())
        return QString();
    return templates[found->second].name;
}

uint16_t IoModule::typeIdFor(uint32_t arrayId, uint16_t templateIndex) const
{
    const auto array = typeIds.find(arrayId);
    if (array == typeIds.end())
        return NONE;
    const auto found = array->second.find(templateIndex);
    return found == array->second.end() ? NONE : found->second;
}

void IoModule::read(InStream& in)
{
    using namespace io_module_detail;
    const uint16_t version = in.version();
    in >> name;
    // Names of older streams are not the module's name.
    if (version < NAME_FROM)
        name.clear();
    Archive::readFramed(in, package);
    Archive::readFramed(in, configuration);
    in >> typeIndex >> typeIds;
    // Cleared first, so that a stream before version 150 leaves no properties of an earlier read
    // behind.
    properties.clear();
    if (version >= PROPERTIES_FROM)
        in >> properties;
}

void IoModule::write(OutStream& out) const
{
    out << name;
    Archive::writeFramed(out, package);
    Archive::writeFramed(out, configuration);
    out << typeIndex << typeIds << properties;
}
