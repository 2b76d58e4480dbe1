#include "stream/korvel_core_types.h"

#include "core/geo_coord.h"
#include "core/midi_message.h"
#include "core/rgb_data.h"
#include "core/software_version.h"

#include <mutex>

#include "archive/directory_base.h"
#include "archive/object_base.h"
#include "archive/object_tag.h"
#include "archive/persistent_class.h"
#include "stream/object_tag_stream.h"
#include "stream/stream_tags.h"
#include "stream/type_registry.h"

namespace StreamDetail {

struct FrameworkType
{
    int typeNumber;
    const char* name;
    Archive::ObjectFactory factory;
};

// The framework's own structures. An ObjectTag and a DirectoryBase are no ObjectBase;
// the registry makes them wrapped in the object that carries a registered value.
const FrameworkType kFrameworkTypes[] = {
    {StreamTag::OldFormatArchiveDatabase, "OldFormatArchiveDatabase", nullptr},
    {StreamTag::ArchiveArray, "ArchiveArray", nullptr},
    {StreamTag::ObjectBase, "ObjectBase", &Archive::makeObject<Archive::ObjectBase>},
    {StreamTag::DirectoryBase, "DirectoryBase", &Archive::makeObject<Archive::ValueObject<DirectoryBase>>},
    {StreamTag::ArchiveFileObjectPtr, "ArchiveFileObjectPtr", nullptr},
    {StreamTag::ObjectTag, "ObjectTag", &Archive::makeObject<Archive::ValueObject<ObjectTag>>},
    {StreamTag::ArchiveDatabase, "ArchiveDatabase", nullptr},
};

} // namespace StreamDetail

void registerKorvelCoreTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (const auto& kind : StreamTag::valueKindNames())
            Archive::TypeRegistry::registerType({kind.tag, QString::fromLatin1(kind.name), nullptr});
        for (const auto& type : StreamDetail::kFrameworkTypes)
            Archive::TypeRegistry::registerType({type.typeNumber, QString::fromLatin1(type.name), type.factory});
        Archive::TypeRegistry::registerType(Archive::valueTypeRegistration<MidiMessage>());
        Archive::TypeRegistry::registerType(Archive::valueTypeRegistration<RGBData>());
        // Signals, queued connections and QVariant streams look these up by name; a
        // static initialiser in a static library could be dropped by the linker.
        qRegisterMetaType<GeoCoord>("GeoCoord");
        qRegisterMetaType<SoftwareVersion>("SoftwareVersion");
    });
}
