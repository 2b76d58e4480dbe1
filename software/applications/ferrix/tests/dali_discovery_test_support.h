#pragma once

// A project with a DALI universe on the stand-in controller's DALI interface, reached on
// loop-back through the engine's controller table, for the DALI discovery helper's tests.

#include <memory>

#include <QtCore/QTimer>

#include "appengine/dali_controller.h"
#include "core/progress_handler.h"
#include "dali_bus_replies.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "fixture_library/fixture_library.h"
#include "fixture_commands_test_support.h"
#include "helpers/dali_discovery/dali_discovery_device_interface.h"
#include "helpers/dali_discovery/dali_discovery_helper_engine.h"
#include "loopback_comms.h"
#include "output/remote_device.h"
#include "ru_dev/models/dali_ballast_model.h"

namespace dali_discovery_test {

using namespace fixture_commands_test;

constexpr int INTERFACE_ID = 3;
constexpr FixtureModelKey BALLAST_KEY(3, 20, 0);
constexpr FixtureModelKey OTHER_BALLAST_KEY(3, 21, 0);

class DaliDiscoveryTest : public FixtureCommandsTest
{
public:
    void SetUp() override
    {
        FixtureCommandsTest::SetUp();
        setAsideShippedBallastTypes();
        fake.setSessionGroups(NetFrame::AUTH_GROUP_AUTHENTICATED);
        fake.daliBus().setScript([this](uint32_t word) { return randomAddressReply(word); });
        ASSERT_TRUE(fake.listenForSessions());
        ASSERT_TRUE(fake.listenForDatagrams());
        ASSERT_TRUE(fake.listenForDiscovery());
        NodeController& nodes = *engine->deviceServices().nodeController();
        nodes.setSettings(loopback_comms::loopbackSettings(fake.discoveryPort()));
        nodes.interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        inContext([this] {
            auto controller = Archive::edit<Controller>(0);
            controller->setKind(7);
            controller->setSerialNumber(fake.key().identifier(), 0);
            UsageTracker::addDaliInterfaceProvider(INTERFACE_ID, DaliInterfaceProvider{19, 0, 0});
            auto universeObject = Archive::ObjectPtr<Universe>::fromNewObject(
                new Universe(0, UniverseAddress(UniverseAddress::Dali, INTERFACE_ID)));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Universe::ARRAY_ID, id, universeObject);
            daliUniverse = int32_t(id);
            UsageTracker::updateUniverseAddress(*universeObject, true);
            UsageTracker::universePatched(*universeObject);
        });
        refreshPatchCache();
        nodes.start();
        ASSERT_TRUE(comms_test::waitFor([&] { return nodes.isNodeAuthenticated(fake.key()); }));
    }

    void TearDown() override
    {
        helper.reset();
        engine->deviceServices().nodeController()->stop();
        FixtureCommandsTest::TearDown();
    }

    // The engine's library as one without the DALI types the program ships: they stop
    // being DALI types, so that a test's own types are the only ones. The library is this
    // engine's alone and goes with it.
    void setAsideShippedBallastTypes()
    {
        FixtureLibrary* library = engine->libraryServices().fixtureLibrary();
        for (const FixtureLibraryEntry* entry : library->entries()) {
            FixtureModel model = entry->current().model;
            if (model.spec.modelClass != ModelClassDali || library->sourceOf(entry->key) != int(LibrarySource::SystemFolder))
                continue;
            model.spec.modelClass = ModelClassConventional;
            library->replaceFixtureModel(model, LibrarySource::SystemFolder, library->filePath(entry->key));
        }
    }

    // A DALI ballast type of one channel in the fixture library.
    void addLibraryBallastType(FixtureModelKey key, const QString& name, int channels = 1)
    {
        FixtureModel model;
        model.spec.key = key;
        model.spec.name = name;
        model.spec.modelClass = ModelClassDali;
        model.spec.shape = 2;
        model.elements.resize(1);
        model.elements[0].patchPoints = {{0, uint16_t(channels)}};
        engine->libraryServices().fixtureLibrary()->addFixtureModel(model, LibrarySource::Downloaded, QString());
    }

    // The device interface on the DALI universe and the engine over it. The settle before
    // each operation passes at the next turn of the event loop; the clock stands still while
    // the DALI controller runs an operation and moves on otherwise, so that neither a slow
    // loop-back nor the controller's own pauses look like a silent controller.
    void createHelperEngine()
    {
        auto* device = new DaliDiscoveryDeviceInterface(engine->deviceServices().nodeController(),
                                                        engine->deviceServices().daliController());
        device->settleTimer()->setInterval(0);
        device->setClock([this] {
            if (engine->deviceServices().daliController()->operation() == DaliController::Idle)
                now += 50;
            return now;
        });
        device->bindToInterface(INTERFACE_ID);
        deviceInterface = device;
        helper = std::make_unique<DaliDiscoveryHelperEngine>(engine->editingContext(),
                                                             engine->libraryServices().fixtureLibrary(),
                                                             Archive::ObjectId(daliUniverse), device);
    }

    bool waitForReady()
    {
        return comms_test::waitFor([&] { return deviceInterface->isDeviceReady(); });
    }

    DaliBallastModel& ballasts() { return *deviceInterface->ballastModel(); }
    FakeDaliBus& bus() { return fake.daliBus(); }

    // A handler that records nothing; the operations read only its cancel flag.
    static std::unique_ptr<ProgressHandler> handler()
    {
        return std::make_unique<ProgressHandler>(nullptr, nullptr, nullptr);
    }

    void search()
    {
        auto progress = handler();
        deviceInterface->searchBallasts(*progress);
    }

    PatchIndex daliPatch() const
    {
        PatchIndex result;
        const auto range = PatchCache::instance()->index().patchPointsOf(daliUniverse);
        for (auto it = range.first; it != range.second; ++it)
            result.insert(*it);
        return result;
    }

    // The start channels of the DALI universe's patch, ascending.
    std::vector<int> patchedAddresses() const
    {
        std::vector<int> result;
        for (const PatchRecord& point : Archive::get<Universe>(Archive::ObjectId(daliUniverse))->patch())
            result.push_back(int(point.startChannel));
        std::sort(result.begin(), result.end());
        return result;
    }

    std::optional<NetFrame::DaliReply> randomAddressReply(uint32_t word)
    {
        return dali_bus_replies::randomAddressReply(fake.daliBus(), word);
    }

    FakeController fake;
    int32_t daliUniverse = -1;
    int64_t now = 0;
    DaliDiscoveryDeviceInterface* deviceInterface = nullptr;
    std::unique_ptr<DaliDiscoveryHelperEngine> helper;
};

} // namespace dali_discovery_test
