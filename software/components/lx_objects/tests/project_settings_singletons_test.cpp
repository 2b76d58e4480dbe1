/*
 * Checks that each listed project settings class keeps its object under a fixed ObjectId of array
 * 0, with a fixed type number and registered name. A template turns each class into a plain table
 * row with two closures, so one loop can add all the objects and a second can look them up. The
 * adds run inside one edit context, and the lookups come after its commit. The database has to be
 * created and made current first, since the add and get calls name no database.
 */
#include <functional>

#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "audio_buses/audio_buses.h"
#include "integrations/brevan_config_data.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/kvessa_outputs.h"
#include "integrations/kvessa_scenes.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "output/direct_connect_addresses.h"
#include "output/ethernet_sources.h"
#include "output/rdm_project_properties.h"
#include "project/gui_features.h"
#include "project/project_properties.h"
#include "project/project_provenance.h"
#include "timecode_buses/timecode_buses.h"

namespace project_settings_singletons_test {

// The numbers here are literals from the table, not the class's own constants, so a change to a
// class's id or type number shows up as a failure.
struct Singleton
{
    const char* name;
    int32_t typeNumber;
    Archive::ObjectId objectId;
    // Adds a default object at its fixed ObjectId of array 0.
    std::function<void()> add;
    // Whether typed access finds an object of the class there.
    std::function<bool()> found;
};

template <class T>
Singleton singleton(const char* name, int32_t typeNumber, Archive::ObjectId objectId)
{
    // The untyped lookup and the object count in the test go to array 0 only, so a class kept in
    // another array must not compile here.
    static_assert(T::ARRAY_ID == 0, "project singletons live in array 0");
    return {name, typeNumber, objectId,
            [] {
                auto object = Archive::ObjectPtr<T>::fromNewObject(new T());
                // The id is taken from the class, not from objectId of the row; a row whose number
                // differs then fails at the untyped lookup.
                Archive::ObjectId id = T::OBJECT_ID;
                Archive::add(T::ARRAY_ID, id, object);
            },
            [] { return Archive::get<T>(T::OBJECT_ID).hasObject(); }};
}

// Each settings object is the one object of its kind, at the ObjectId that every project
// gives it, and typed access reaches it there.
TEST(ProjectSettingsSingletons, LiveAtTheirFixedObjectIds)
{
    const Singleton singletons[] = {
        singleton<ProjectProperties>("ProjectProperties", 101, 0),
        singleton<GuiFeatures>("GuiFeatures", 100, 2),
        singleton<ProjectProvenance>("ProjectProvenance", 365, 15),
        singleton<TimecodeBuses>("TimecodeBuses", 104, 3),
        singleton<AudioBuses>("AudioBuses", 105, 4),
        singleton<EthernetSources>("EthernetSources", 106, 5),
        singleton<DirectConnectAddresses>("DirectConnectAddresses", 212, 13),
        singleton<BrevanConfigData>("BrevanConfigData", 500, 17),
        singleton<SimpleEthernetApiSettings>("SimpleEthernetApiSettings", 553, 19),
        singleton<KVessaOutputs>("KVessaOutputs", 650, 20),
        singleton<RdmProjectProperties>("RdmProjectProperties", 654, 21),
        singleton<KVessaScenes>("KVessaScenes", 655, 22),
        singleton<MqttIntegrationSettings>("MqttIntegrationSettings", 756, 24),
        singleton<EthernetOutputIntegrationSettings>("EthernetOutputIntegrationSettings", 770, 25),
    };

    Archive::DatabaseDescriptor descriptor;
    descriptor.name = QStringLiteral("Project");
    const Archive::DatabaseId database =
        Archive::createDatabase(descriptor, {{0, Archive::ArrayDescriptor::Binary, QStringLiteral("misc"), 100}});
    Archive::setCurrentDatabase(database);
    {
        Archive::EditContext context;
        for (const Singleton& s : singletons)
            s.add();
        context.commit();
    }
    for (const Singleton& s : singletons) {
        SCOPED_TRACE(s.name);
        // This lookup goes by the class's OBJECT_ID, the next one by the number in the table. Both
        // have to reach an object.
        EXPECT_TRUE(s.found());
        const auto stored = Archive::get(0, s.objectId);
        // Ends the test when nothing is stored, because the next check dereferences the result.
        ASSERT_TRUE(stored.hasObject());
        EXPECT_EQ(stored->typeNumber(), s.typeNumber);
        EXPECT_EQ(Archive::TypeRegistry::typeName(s.typeNumber), QString::fromLatin1(s.name));
    }
    // The 14 rows must leave 14 objects, which also shows that no two of them share an id and that
    // nothing else was put into the array.
    EXPECT_EQ(Archive::objectCount(0), int32_t(std::size(singletons)));
    Archive::destroyDatabase(database);
}

} // namespace project_settings_singletons_test
