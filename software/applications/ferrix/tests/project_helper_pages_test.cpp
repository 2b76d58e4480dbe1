#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QDir>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractItemView>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "appengine/usage_tracker.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "commands/edit_gui_features_command.h"
#include "comms/node_controller.h"
#include "core/progress_handler.h"
#include "comms/node_user_editor.h"
#include "comms/node_watcher.h"
#include "review_pictures.h"
#include "comms/rdm_device_discovery.h"
#include "comms/rdm_universe_comms_interface.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/fixture_rdm_uids_model.h"
#include "models/gui_features_manager.h"
#include "models/node_user_database_model.h"
#include "models/rdm_device_model.h"
#include "node_table_test_support.h"
#include "output/fixture.h"
#include "output/remote_device.h"
#include "patch/patch_index.h"
#include "output/universe_address.h"
#include "project/gui_features.h"
#include "widgets/edit_rdm_uids_page.h"
#include "helpers/gui_feature/gui_feature_helper.h"
#include "widgets/gui_features_widget.h"
#include "widgets/object_view_widget.h"
#include "widgets/rdm_discovery_device_interface.h"
#include "widgets/user_database_page.h"
#include "widgets/util/helper/helper_widget.h"

namespace project_helper_pages_test {

// Written only when a review folder is asked for.
void savePicture(QWidget& widget, const QString& name)
{
    korvel::test::saveReviewPicture(&widget, name);
}

class GuiFeaturesWidgetTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([] { addNewObject(GuiFeatures::OBJECT_ID, new GuiFeatures()); });
        setState(GuiFeature::Tags, GuiFeatures::Auto);
        setState(GuiFeature::Dali, GuiFeatures::Auto);
        manager.updateFromProject();
    }

    static void setState(GuiFeature feature, GuiFeatures::State state)
    {
        inContext([&] { Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int32_t(feature), state); });
    }
    static GuiFeatures::State stateOf(GuiFeature feature)
    {
        return Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID)->state(int32_t(feature));
    }
    static int segmentOf(const FeatureControl& control, GuiFeatures::State state)
    {
        return control.findData(int(state));
    }

    GuiFeaturesManager manager;
    UndoManager undo;
};

TEST_F(GuiFeaturesWidgetTest, TheSectionsListTheirFeaturesInOrderWithTheirChoices)
{
    GuiFeaturesWidget widget(manager, std::make_unique<GuiFeaturesWidgetConfig>());
    widget.refreshFromProject();
    // Per row: the feature, its section, and whether it offers Auto.
    struct Row
    {
        GuiFeature feature;
        int section;
        bool hasAuto;
    };
    const Row rows[] = {
        {GuiFeature::Dali, GuiFeaturesWidgetBuilder::Protocols, true},
        {GuiFeature::Stations, GuiFeaturesWidgetBuilder::Devices, false},
        {GuiFeature::Tags, GuiFeaturesWidgetBuilder::Tags, false},
        {GuiFeature::Scheduling, GuiFeaturesWidgetBuilder::Trigger, false},
        {GuiFeature::Interactions, GuiFeaturesWidgetBuilder::Trigger, false},
        {GuiFeature::DynamicScene, GuiFeaturesWidgetBuilder::Editors, false},
        {GuiFeature::TimelineScene, GuiFeaturesWidgetBuilder::Editors, false},
    };
    QGridLayout* grid = widget.gridLayout();
    int previousRow = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.feature));
        FeatureControl* control = widget.control(row.feature);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->hasAuto(), row.hasAuto);
        EXPECT_EQ(control->count(), row.hasAuto ? 3 : 2);
        EXPECT_EQ(control->segments()[0].text, QStringLiteral("Disabled"));
        EXPECT_EQ(control->segments().back().text, QStringLiteral("Enabled"));
        int at = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(control), &at, &column, &rowSpan, &columnSpan);
        EXPECT_GT(at, previousRow) << "the rows follow the helper's order";
        EXPECT_EQ(column, GuiFeaturesWidgetBuilder::CONTROL_COLUMN);
        int sectionAt = -1;
        grid->getItemPosition(grid->indexOf(widget.sectionLabel(row.section)), &sectionAt, &column, &rowSpan,
                              &columnSpan);
        EXPECT_LT(sectionAt, at) << "under its section's title";
        EXPECT_EQ(widget.nameLabel(row.feature)->text(), GuiFeatures::displayName(int32_t(row.feature), 0));
        previousRow = at;
    }
    EXPECT_EQ(widget.sectionLabel(GuiFeaturesWidgetBuilder::Trigger)->text(), QStringLiteral("Trigger"));
    EXPECT_EQ(widget.sectionLabel(GuiFeaturesWidgetBuilder::Trigger)->font().pointSize(), 12);
    EXPECT_EQ(widget.control(GuiFeature::Dali)->currentIndex(), segmentOf(*widget.control(GuiFeature::Dali), GuiFeatures::Auto));
}

TEST_F(GuiFeaturesWidgetTest, AChoiceIsOnlyAnnouncedAndTheCommandPutsTheOldStateBack)
{
    GuiFeaturesWidget widget(manager, std::make_unique<GuiFeaturesWidgetConfig>());
    FeatureControl* tags = widget.control(GuiFeature::Tags);
    QSignalSpy announced(&widget, &GuiFeaturesWidget::featureStateChanged);

    tags->clickSegment(segmentOf(*tags, GuiFeatures::Enabled));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced[0][0].value<GuiFeature>(), GuiFeature::Tags);
    EXPECT_EQ(announced[0][1].value<GuiFeatures::State>(), GuiFeatures::Enabled);
    EXPECT_EQ(stateOf(GuiFeature::Tags), GuiFeatures::Auto) << "the widget never writes the project";
    EXPECT_EQ(QMetaType::fromName("GuiFeatures::State"), QMetaType::fromType<GuiFeatures::State>());

    ASSERT_TRUE(undo.push(new EditGuiFeaturesCommand(GuiFeature::Tags, GuiFeatures::Enabled)));
    EXPECT_EQ(stateOf(GuiFeature::Tags), GuiFeatures::Enabled);
    QUndoStack* stack = undo.activeStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Edit Features"));

    stack->undo();
    EXPECT_EQ(stateOf(GuiFeature::Tags), GuiFeatures::Auto);
    stack->redo();
    EXPECT_EQ(stateOf(GuiFeature::Tags), GuiFeatures::Enabled);

    // The state the feature has already is no edit.
    EditGuiFeaturesCommand same(GuiFeature::Tags, GuiFeatures::Enabled);
    EXPECT_FALSE(same.prepare());
    EXPECT_FALSE(undo.push(new EditGuiFeaturesCommand(GuiFeature::Tags, GuiFeatures::Enabled)));
    EXPECT_EQ(stack->count(), 1);
}

TEST_F(GuiFeaturesWidgetTest, RefreshShowsTheProjectsStatesAndKeepsAFeatureInUseOn)
{
    GuiFeaturesWidget widget(manager, std::make_unique<GuiFeaturesWidgetConfig>());
    QSignalSpy announced(&widget, &GuiFeaturesWidget::featureStateChanged);
    setState(GuiFeature::Scheduling, GuiFeatures::Enabled);
    UsageTracker::addGuiFeatureUse(int(GuiFeature::Interactions));
    setState(GuiFeature::Interactions, GuiFeatures::Auto);
    manager.updateFromProject();
    widget.refreshFromProject();

    FeatureControl* scheduling = widget.control(GuiFeature::Scheduling);
    EXPECT_EQ(scheduling->currentIndex(), segmentOf(*scheduling, GuiFeatures::Enabled));
    FeatureControl* interactions = widget.control(GuiFeature::Interactions);
    EXPECT_EQ(interactions->currentIndex(), segmentOf(*interactions, GuiFeatures::Disabled))
        << "Auto shows as Disabled on a control without Auto";
    EXPECT_FALSE(interactions->segments()[size_t(segmentOf(*interactions, GuiFeatures::Disabled))].enabled)
        << "a feature the project uses cannot be switched off";
    EXPECT_TRUE(scheduling->segments()[size_t(segmentOf(*scheduling, GuiFeatures::Disabled))].enabled);
    EXPECT_FALSE(widget.activeLabel(GuiFeature::Scheduling)->isHidden());
    EXPECT_TRUE(widget.activeLabel(GuiFeature::Stations)->isHidden());
    EXPECT_EQ(announced.count(), 0) << "a refresh is not a choice";

    widget.resize(widget.sizeHint().expandedTo(QSize(560, 0)));
    savePicture(widget, QStringLiteral("gui_features_widget"));
    UsageTracker::releaseGuiFeatureUse(int(GuiFeature::Interactions));
}

// Fixture 1 holds no UID; fixture 2 holds one.
class EditRdmUidsPageTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        first = addFixture(1, {});
        second = addFixture(2, {Rdm::DeviceId{0x4f52, 0, 7}.toUint64()});
    }

    static uint32_t addFixture(int number, std::vector<uint64_t> uids)
    {
        uint32_t id = 0;
        inContext([&] {
            auto fixture = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
            fixture->userId = UserObjectId(number, QStringLiteral("Wash %1").arg(number));
            fixture->rdmUids = std::move(uids);
            Archive::ObjectId objectId = Archive::INVALID_OBJECT;
            Archive::add(Fixture::ARRAY_ID, objectId, fixture);
            id = fixture->objectId();
            UsageTracker::claimFixtureNumber(*fixture);
            for (const uint64_t uid : fixture->rdmUids)
                UsageTracker::updateFixture(uid, int32_t(id));
        });
        return id;
    }

    uint32_t first = 0;
    uint32_t second = 0;
    UndoManager undo;
};

TEST_F(EditRdmUidsPageTest, AddingAndRemovingAreCommandsAndTheListFollowsTheProject)
{
    EditRdmUidsPage page(nullptr, undo, int(first));
    FixtureRdmUidsModel& model = page.model();
    EXPECT_EQ(model.fixtureId(), int(first));
    EXPECT_EQ(model.rowCount(), 0);

    const Rdm::DeviceId uid{0x4f52, 0, 0x12345678};
    model.addUid(uid);
    QUndoStack* stack = undo.activeStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Add RDM UID to Fixture"));
    EXPECT_EQ(Archive::get<Fixture>(first)->rdmUids, std::vector<uint64_t>{uid.toUint64()});
    EXPECT_EQ(model.rowCount(), 1) << "refreshed by the commit";

    stack->undo();
    EXPECT_EQ(model.rowCount(), 0) << "an undo is a change of the fixture too";
    stack->redo();
    ASSERT_EQ(model.rowCount(), 1);

    model.removeUidAt(0);
    EXPECT_EQ(stack->count(), 2);
    EXPECT_TRUE(Archive::get<Fixture>(first)->rdmUids.empty());
    EXPECT_EQ(model.rowCount(), 0);

    // The UID another fixture holds is refused: no command, no row.
    model.addUid(Rdm::DeviceId{0x4f52, 0, 7});
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(model.rowCount(), 0);

    // A change of another fixture leaves the list alone; one of this fixture refreshes it.
    inContext([&] { Archive::edit<Fixture>(first)->rdmUids = {uid.toUint64()}; });
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(EditRdmUidsPageTest, TheTypedUidIsFourHexDigitsEightHexDigitsAndAnOptionalSubDevice)
{
    struct Row
    {
        const char* text;
        bool valid;
        Rdm::DeviceId uid;
    };
    const Row rows[] = {
        {"4f52:12345678", true, {0x4f52, 0, 0x12345678}},
        {"4F52:0000000a:512", true, {0x4f52, 512, 0x0a}},
        {"4f52:0000000a:007", true, {0x4f52, 7, 0x0a}},
        {"4f52:0000000a:513", false, {}},
        {"4f5:12345678", false, {}},
        {"4f52:1234567", false, {}},
        {"4f52:12345678:", false, {}},
        {"x4f52:12345678", false, {}},
    };
    for (const Row& row : rows) {
        const auto parsed = EditRdmUidsPage::parseUid(QString::fromLatin1(row.text));
        EXPECT_EQ(parsed.has_value(), row.valid) << row.text;
        if (parsed && row.valid) {
            EXPECT_EQ(parsed->toUint64(), row.uid.toUint64()) << row.text;
        }
    }
}

TEST_F(EditRdmUidsPageTest, TheEnteredUidIsAddedAndThePageShowsTheFixturesList)
{
    EditRdmUidsPage page(nullptr, undo, int(second));
    ASSERT_EQ(page.model().rowCount(), 1);
    emit page.inputDialog()->finished(QStringLiteral("4f52:00000009:3"));
    ASSERT_EQ(page.model().rowCount(), 2);
    emit page.inputDialog()->finished(QVariant());
    emit page.inputDialog()->finished(QStringLiteral("not a uid"));
    EXPECT_EQ(page.model().rowCount(), 2);
    EXPECT_EQ(page.inputDialog()->placeholderText(), QStringLiteral("Manufacturer:Device(:Subdevice)"));
    page.resize(480, 360);
    savePicture(page, QStringLiteral("edit_rdm_uids_page"));
}

TEST(UserDatabasePageTest, ListsTheUsersOfTheWatchedController)
{
    node_table_test::NodeTable nodes;
    const NodeKey key = NodeKey::ownModel(7, QStringLiteral("VGK-0001"));
    NodeInfo info = node_table_test::NodeTable::local(key, QStringLiteral("10.0.0.7"));
    info.status.users = {{QStringLiteral("operator"), 3}, {QStringLiteral("admin"), 7}};
    nodes.add(key, info);
    NodeEditor watcher(&nodes.controller);
    watcher.setNodeKey(key);
    NodeUserEditor users(&watcher);

    UserDatabasePage page(nullptr, watcher, users);
    ASSERT_EQ(page.model()->rowCount(), 2);
    EXPECT_EQ(page.listWidget()->view()->model(), page.model());
    EXPECT_EQ(page.model()->index(0, 0).data().toString(), QStringLiteral("admin"));
    info.status.users.emplace(QStringLiteral("guard"), 1);
    nodes.change(key, info);
    EXPECT_EQ(page.model()->rowCount(), 3);
    page.resize(480, 360);
    savePicture(page, QStringLiteral("user_database_page"));
}

// Rdm frames go nowhere: the controller table is never asked to send; they are kept.
class QuietComms : public RdmUniverseCommsInterface
{
public:
    using RdmUniverseCommsInterface::RdmUniverseCommsInterface;
    std::vector<QByteArray> frames;

protected:
    bool sendFrame(const QByteArray& frame) override
    {
        frames.push_back(frame);
        return true;
    }
};

Rdm::DeviceInfo device(uint32_t id, uint16_t footprint)
{
    Rdm::DeviceInfo info;
    info.id = Rdm::DeviceId{0x4f52, 0, id};
    info.deviceModelId = 0x0100;
    info.currentPersonality = 1;
    info.personalityCount = 1;
    info.dmxFootprint = footprint;
    info.dmxStartAddress = 1;
    return info;
}

// The device model reads the project's fixtures.
class RdmDiscoveryDeviceInterfaceTest : public command_test::CommandTest
{
};

TEST_F(RdmDiscoveryDeviceInterfaceTest, DiscoveredDevicesBecomeRows)
{
    NodeController nodes;
    FixtureLibrary library{QString(), QString(), QString()};
    RdmDiscoveryDeviceInterface devices(&library, UniverseAddress(UniverseAddress::Dmx, 0), std::make_shared<QuietComms>(&nodes));
    ASSERT_NE(devices.deviceModel(), nullptr);
    EXPECT_EQ(devices.discovery()->interface(), devices.deviceModel()->commsInterface());
    EXPECT_FALSE(devices.canDiscover()) << "no controller";

    emit devices.discovery()->deviceDiscovered(device(5, 12));
    emit devices.discovery()->deviceDiscovered(device(6, 3));
    ASSERT_EQ(devices.deviceModel()->rowCount(), 2);

    // A run that cannot start changes nothing.
    ProgressHandler progress(nullptr, nullptr, nullptr);
    devices.discover(progress);
    EXPECT_EQ(devices.deviceModel()->rowCount(), 2);
}

TEST_F(RdmDiscoveryDeviceInterfaceTest, TheUniverseKeyNamesOutputsUniversesAndPortsOfTheProjectsDevices)
{
    EXPECT_EQ(RdmDiscoveryDeviceInterface::universeKeyOf(UniverseAddress(UniverseAddress::Dmx, 3)),
              Rdm::UniverseKey::dmxOutput(3));
    EXPECT_EQ(RdmDiscoveryDeviceInterface::universeKeyOf(UniverseAddress(UniverseAddress::ArtNet, 0x1234)),
              Rdm::UniverseKey::artNetUniverse(0x1234));
    EXPECT_EQ(RdmDiscoveryDeviceInterface::universeKeyOf(UniverseAddress(UniverseAddress::KuvDmx, 4)).kind(),
              Rdm::UniverseKey::None);

    Archive::ObjectId device = Archive::INVALID_OBJECT;
    inContext([&] {
        auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(
            new RemoteDevice(RDKey(Rdm::UniverseKey::WYK_10_PORT_NODE, 3)));
        Archive::add(RemoteDevice::ARRAY_ID, device, handle);
        device = handle->objectId();
    });
    const UniverseAddress port(UniverseAddress::WykDmx, device, 2);
    const Rdm::UniverseKey key = RdmDiscoveryDeviceInterface::universeKeyOf(port);
    EXPECT_EQ(key, Rdm::UniverseKey::wyk10PortNodePort(3, 2));
    // Hand-checked: kind 128, data bytes type code 110, 0, address 3, port 2.
    EXPECT_EQ(key.kind(), 128);
    EXPECT_EQ(uint32_t(key.data()), 0x0203006Eu);

    inContext([&] { Archive::remove(RemoteDevice::ARRAY_ID, Archive::get<RemoteDevice>(device)); });
    const Rdm::UniverseKey gone = RdmDiscoveryDeviceInterface::universeKeyOf(port);
    EXPECT_EQ(gone.kind(), Rdm::UniverseKey::None) << "the device was deleted";
    EXPECT_EQ(gone.data(), 0);
}

TEST_F(RdmDiscoveryDeviceInterfaceTest, TheControllerIsSetOnceAndAStartAddressIsSentOneBased)
{
    NodeController nodes;
    FixtureLibrary library{QString(), QString(), QString()};
    auto comms = std::make_shared<QuietComms>(&nodes);
    RdmDiscoveryDeviceInterface devices(&library, UniverseAddress(UniverseAddress::Dmx, 0), comms);
    ASSERT_TRUE(devices.setController(QStringLiteral("VGK-0001")));
    EXPECT_EQ(devices.nodeWatcher()->nodeKey(), NodeKey::ownModel(7, QStringLiteral("VGK-0001")));
    EXPECT_FALSE(devices.setController(QStringLiteral("VGK-0001"))) << "the same controller is no change";
    EXPECT_TRUE(devices.setController(QStringLiteral("VGK-0002")));

    QSignalSpy changed(comms.get(), &RdmUniverseCommsInterface::deviceStartAddressChanged);
    EXPECT_TRUE(devices.setDeviceStartAddress(Rdm::DeviceId{0x4f52, 0, 5}, 9));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][1].toUInt(), 10u) << "the device counts from 1";
    EXPECT_EQ(comms->frames.size(), 1u);

    emit devices.discovery()->deviceDiscovered(device(5, 12));
    ASSERT_EQ(devices.devices().size(), 1u);
    EXPECT_EQ(devices.devices()[0].id.toUint64(), (Rdm::DeviceId{0x4f52, 0, 5}).toUint64());
}

TEST_F(RdmDiscoveryDeviceInterfaceTest, AnAddressWithoutAProjectUniverseHasNoPatch)
{
    RdmDiscoveryPatchInterface patch(UniverseAddress(UniverseAddress::Dmx, 7));
    EXPECT_EQ(patch.universeId(), -1);
    EXPECT_FALSE(patch.hasExistingPatch());
    EXPECT_TRUE(patch.patchPoints().empty());
}

} // namespace project_helper_pages_test
