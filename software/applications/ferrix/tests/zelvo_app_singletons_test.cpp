#include <gtest/gtest.h>

#include "app/zelvo_app.h"
#include "archive/edit_context.h"
#include "dali/dali_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "scratch_project_database.h"

// A singleton's place that holds an object of another class gets a fresh object of the
// right class; one of the right class is kept as it is.
TEST(ZelvoAppSingletons, WrongClassIsReplacedRightClassIsKept)
{
    ScratchProjectDatabase database;
    {
        Archive::EditContext context(database.id());
        addNewObject<MqttIntegrationSettings>(23, new MqttIntegrationSettings());
        context.commit();
    }
    {
        Archive::EditContext context(database.id());
        ZelvoApp::ensureProjectSingleton<DaliIntegrationSettings>(0, 23, database.id());
        ZelvoApp::ensureProjectSingleton<MqttIntegrationSettings>(0, 24, database.id());
        ZelvoApp::ensureProjectSingleton<MqttIntegrationSettings>(0, 24, database.id());
        context.commit();
    }
    EXPECT_NE(dynamic_cast<const DaliIntegrationSettings*>(Archive::get(0, 23, database.id()).get()), nullptr);
    const auto mqtt = Archive::get(0, 24, database.id());
    ASSERT_NE(dynamic_cast<const MqttIntegrationSettings*>(mqtt.get()), nullptr);

    const auto before = mqtt;
    {
        Archive::EditContext context(database.id());
        ZelvoApp::ensureProjectSingleton<MqttIntegrationSettings>(0, 24, database.id());
        context.commit();
    }
    EXPECT_EQ(Archive::get(0, 24, database.id()).get(), before.get()) << "an existing singleton is left alone";
}
