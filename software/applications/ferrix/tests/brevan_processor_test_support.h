#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "app/zelvo_app_engine.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "integrations/brevan_config_data.h"
#include "narv_test_support.h"
#include "output/controller.h"
#include "processor/brevan_comms_manager.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "theme_test_support.h"

namespace brevan_processor_test {

// The engine is given a reference to the flavour, so the object is a static that outlives every
// fixture.
inline const FlavourDefinition& processorFlavour()
{
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

// A project with its defaults and a controller (serial "FAKE0001"), paired with the
// processor given, in a working folder of the test's own, and an engine whose comms
// manager reaches the stand-in proxy on loopback.
class ProcessorProjectTest : public ::testing::Test
{
protected:
    static constexpr const char* CONTROLLER_SERIAL = "FAKE0001";

    void openProject(const QByteArray& pairedSerial)
    {
        // The defaults and the controller are committed before the engine exists, so activation
        // finds a finished project and the undo stack starts without these edits.
        project.attachDatabase(database.id(), false);
        {
            Archive::EditContext context;
            ProjectDefaults::ensureDefaults(database.id());
            auto controller = Archive::ObjectPtr<Controller>::fromNewObject(new Controller());
            controller->setKind(7);
            controller->setSerialNumber(QString::fromLatin1(CONTROLLER_SERIAL), 0);
            Archive::ObjectId id = 0;
            Archive::add(Controller::ARRAY_ID, id, controller);
            auto config = Archive::edit<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
            config->pairingData = pairedSerial;
            context.commit();
        }
        engine = std::make_unique<ZelvoAppEngine>(nullptr, processorFlavour());
        engine->integrationServices().brevanCommsManager()->proxyClient().setPort(proxy.port());
        engine->activateProject(project, folders.path(QStringLiteral("project")), nullProgressHandler());
    }

    // A test may have reset the engine itself, hence the check. A fixture that overrides this has
    // to call it after releasing everything that refers to the engine.
    void TearDown() override
    {
        if (engine)
            engine->deactivateProject(nullProgressHandler());
        engine.reset();
    }

    void connectToProxy()
    {
        engine->integrationServices().brevanCommsManager()->connectToController(QHostAddress::LocalHost);
        ASSERT_TRUE(proxy.waitForOpening());
    }

    // The proxy reports the list; back once the manager has heard it.
    void report(const std::vector<Narv::Processor>& processors)
    {
        // Waits for exactly one signal, so a single report must not make the manager announce its
        // list twice.
        QSignalSpy heard(engine->integrationServices().brevanCommsManager(), &BrevanCommsManager::processorsChanged);
        proxy.sendProcessors(narv_test::processorMap(processors));
        ASSERT_TRUE(narv_test::waitFor([&] { return heard.size() == 1; }));
    }

    // The engine is declared last and therefore destroyed first, while the project, the database,
    // the folders and the proxy it works with still exist.
    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    narv_test::FakeProxy proxy;
    std::unique_ptr<ZelvoAppEngine> engine;
};

} // namespace brevan_processor_test
