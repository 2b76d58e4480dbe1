/*
 * Checks RdmDeviceModel, a table of discovered devices, against a small fixture library and a
 * comms object that records frames instead of sending them. Tests add device reports, read cells
 * by row, column and role, and edit through setData(); an accepted edit must show both in the
 * recorded frames and in the table. The model under test is watched by an item model tester
 * throughout. The type choices are shared between models, so the fixture saves, empties and
 * restores them around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtGui/QColor>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "comms/net_frame_builders.h"
#include "comms/node_controller.h"
#include "comms/rdm_universe_comms_interface.h"
#include "fixture_commands_test_support.h"
#include "fixture_library/fixture_library.h"
#include "models/rdm_device_model.h"
#include "naming/object_names.h"
#include "ru_dev/commands/rdm_uid_commands.h"

namespace rdm_device_model_test {

using namespace fixture_commands_test;
using Model = RdmDeviceModel;

const Rdm::UniverseKey Universe1 = Rdm::UniverseKey::dmxOutput(0);
constexpr uint16_t EstaId = 0x4f52;
// The leading 3 is the manufacturer number that SetUp() adds to the library together with EstaId.
constexpr FixtureModelKey LibraryWash(3, 8, 0);
constexpr FixtureModelKey LibraryPar(3, 9, 0);

// The interface with the controller replaced by a record of the frames it would send;
// the controller takes every request.
class RecordingComms : public RdmUniverseCommsInterface
{
public:
    using RdmUniverseCommsInterface::RdmUniverseCommsInterface;
    std::vector<QByteArray> frames;
    // The answer sendFrame() gives. With false the frame is still recorded, but the model is told
    // that the request was refused.
    bool sent = true;

protected:
    bool sendFrame(const QByteArray& frame) override
    {
        frames.push_back(frame);
        return sent;
    }
};

// Builds a report with personality 1 of 1, so a test that needs an editable personality has to
// raise personalityCount itself. With the defaults it is a root device of the known manufacturer
// whose model 0x0100 is not in the library.
Rdm::DeviceInfo device(uint32_t id, uint16_t start, uint16_t footprint, uint16_t model = 0x0100,
                       uint16_t subDevice = 0, uint16_t manufacturer = EstaId)
{
    Rdm::DeviceInfo info;
    info.id = Rdm::DeviceId{manufacturer, subDevice, id};
    info.deviceModelId = model;
    info.currentPersonality = 1;
    info.personalityCount = 1;
    info.dmxFootprint = footprint;
    info.dmxStartAddress = start;
    return info;
}

class RdmDeviceModelTest : public FixtureCommandsContextTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsContextTest::SetUp();
        m_formerChoices = Model::typeChoices();
        // Choices left by an earlier test would give types to devices that are expected to be
        // unknown.
        Model::typeChoices().clear();
        library.addManufacturer({3, EstaId, QStringLiteral("Acme Lights")});
        // The key consists of manufacturer, device model and personality. A device(1, 1, 10,
        // 0x0200) reports personality 1, so it is recognised as Wash, and its footprint of 10
        // matches the channels given here.
        addLibraryType(LibraryWash, QStringLiteral("Wash"), 10, RdmKey(EstaId, 0x0200, 1));
        addLibraryType(LibraryPar, QStringLiteral("Par"), 3, RdmKey(EstaId, 0x0300, 1));
        // Uses the key of the support code's spot type, so that a device with model 0x0400 can
        // match a patched spot fixture.
        addLibraryType(SPOT_KEY, QStringLiteral("Spot"), 3, RdmKey(EstaId, 0x0400, 1));
        model = makeModel(Universe1);
        // In Fatal mode a broken rule of the item model interface, such as a wrong row signal,
        // aborts the run at once.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // The tester observes the model and goes first. The model goes before the choices are
        // restored, so it never sees the former ones.
        tester.reset();
        model.reset();
        Model::typeChoices() = m_formerChoices;
        FixtureCommandsContextTest::TearDown();
    }

    void addLibraryType(FixtureModelKey key, const QString& name, uint16_t channels, const RdmKey& rdmKey)
    {
        FixtureModel type;
        type.spec.key = key;
        type.spec.name = name;
        type.spec.rdmKeys = {rdmKey};
        type.elements.resize(1);
        // One element with a single patch point; its channel count is what a device's footprint is
        // compared with.
        type.elements[0].patchPoints = {{0, channels}};
        library.addFixtureModel(type, LibrarySource::SystemLibrary, QString());
    }

    std::unique_ptr<Model> makeModel(const Rdm::UniverseKey& universe)
    {
        // Each model gets its own recorder. The list shares ownership, so the recorders last as
        // long as the fixture does.
        auto made = std::make_shared<RecordingComms>(&nodes);
        comms.push_back(made);
        return std::make_unique<Model>(universe, &library, made, nullptr);
    }
    // The cast holds because makeModel() gives its models no other kind of comms object.
    RecordingComms& commsOf(const Model& of) const { return static_cast<RecordingComms&>(*of.commsInterface()); }

    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->index(row, column).data(role);
    }
    // A cell without a foreground yields an invalid colour, which is not equal to red, so this is
    // simply false there.
    bool red(int row, int column) const { return cell(row, column, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red); }

    Model::TypeChoices m_formerChoices;
    NodeController nodes;
    FixtureLibrary library{QString(), QString(), QString()};
    std::vector<std::shared_ptr<RecordingComms>> comms;
    std::unique_ptr<Model> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(RdmDeviceModelTest, RowsShowTheDevicesIdentityAndTexts)
{
    // Outside the limits on purpose: start 600 and footprint 700 both exceed the 512 slots of a
    // universe. It shares its id with the other device and differs in manufacturer and sub-device,
    // so the id alone can't tell the rows apart.
    Rdm::DeviceInfo flagged = device(0x12ab, 600, 700, 0x0abc, 3, 0x7a7a);
    flagged.deviceFlags = Rdm::DeviceInfo::FLAG_PROXY | Rdm::DeviceInfo::FLAG_HAS_SUB_DEVICES |
                          Rdm::DeviceInfo::FLAG_PROXIED;
    model->addDevice(device(0x12ab, 1, 10, 0x0200));
    model->addDevice(flagged);

    EXPECT_EQ(model->columnCount(), 10);
    EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Start Address"));
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(cell(0, 1).toString(), QStringLiteral("000012ab"));
    EXPECT_EQ(cell(1, 1).toString(), QStringLiteral("000012ab:3"));
    // The sort value keeps the id above the low 16 bits and the sub-device in them, here
    // 0x12ab0003, so sub-devices sort directly after their root device.
    EXPECT_EQ(cell(1, 1, Model::SortRole).toULongLong(), (0x12abull << 16) | 3);
    EXPECT_EQ(cell(0, 3).toString(), QStringLiteral("Acme Lights"));
    EXPECT_EQ(cell(1, 3).toString(), QStringLiteral("Unknown (id: 0x7a7a)"));
    EXPECT_EQ(cell(1, 4).toString(), QStringLiteral("0x0abc"));
    EXPECT_EQ(cell(1, 9).toString(), QStringLiteral("Proxy, Sub devices, Proxied"));
    EXPECT_EQ(cell(0, 9).toString(), QString());
    EXPECT_EQ(cell(1, 8).toString(), QStringLiteral("-"));
    EXPECT_FALSE(cell(1, 7).isValid()) << "a footprint beyond the universe";
    EXPECT_EQ(cell(0, 7).toUInt(), 10u);
    EXPECT_EQ(cell(0, 5).toString(), QStringLiteral("1")) << "no description yet";
    EXPECT_EQ(cell(0, 6).toString(), QStringLiteral("Wash"));
    EXPECT_EQ(cell(0, 2, Model::DeviceIdRole).value<Rdm::DeviceId>(), (Rdm::DeviceId{EstaId, 0, 0x12ab}));
    EXPECT_EQ(cell(0, 0, Model::RdmKeyRole).value<RdmKey>(), RdmKey(EstaId, 0x0200, 1));
    EXPECT_EQ(cell(0, 0, Model::LinkedFixtureRole).toInt(), -1);
    EXPECT_EQ(model->flags(model->index(0, 0)), Qt::ItemIsEnabled);
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model->indexOfDevice(Rdm::DeviceId{0x7a7a, 3, 0x12ab}, 4), model->index(1, 4));
    // All three parts of the id must match; sub-device 0 of the same manufacturer was never added.
    EXPECT_FALSE(model->indexOfDevice(Rdm::DeviceId{0x7a7a, 0, 0x12ab}).isValid());

    // Descriptions the controller reports replace the numbers.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    const Rdm::DeviceVariant variant(model->devices()[0]);
    // The explicit length of 10 keeps the three padding zeros after the seven characters, and the
    // cell must show the text without them.
    emit nodes.rdmParamDescriptionUpdated(Rdm::DescriptionKey(variant, Rdm::DescriptionKey::MODEL_DESCRIPTION),
                                          QByteArray("Wash 10\0\0\0", 10));
    emit nodes.rdmParamDescriptionUpdated(
        Rdm::DescriptionKey(variant, Rdm::DescriptionKey::PERSONALITY_DESCRIPTION, uint8_t(1)), "Standard");
    EXPECT_EQ(cell(0, 4).toString(), QStringLiteral("Wash 10"));
    EXPECT_EQ(cell(0, 5).toString(), QStringLiteral("Standard"));
    ASSERT_EQ(changed.count(), 2);
    // A model description is announced for the whole column, from the first row to the last,
    // although only the first row's text changed.
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(0, 4));
    EXPECT_EQ(changed[0][1].toModelIndex(), model->index(1, 4));
}

TEST_F(RdmDeviceModelTest, ClashingRangesAreRedUntilTheReportedAddressMovesOneAway)
{
    // Both devices cover slots 1 to 10, and each of them is marked, not only the later one.
    model->addDevice(device(1, 1, 10, 0x0200));
    model->addDevice(device(2, 1, 10, 0x0200));
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(red(row, 8)) << row;
        EXPECT_EQ(cell(row, 8, Qt::ToolTipRole).toString(),
                  QStringLiteral("The device's address clashes with another discovered device."));
    }
    RecordingComms& wire = commsOf(*model);
    // Start addresses outside 1 to 512 never reach the device.
    for (const uint address : {0u, 513u, 70000u})
        EXPECT_FALSE(model->setData(model->index(1, 8), address)) << address;
    EXPECT_FALSE(model->setData(model->index(1, 8), 1u)) << "unchanged";
    EXPECT_TRUE(wire.frames.empty());

    // Slots 11 to 20 start right after 1 to 10, so neighbouring ranges don't count as a clash.
    // Moving one device also clears the mark on the other, which shows that clashes are worked out
    // again for all rows.
    EXPECT_TRUE(model->setData(model->index(1, 8), 11u));
    ASSERT_EQ(wire.frames.size(), 1u);
    EXPECT_EQ(wire.frames[0], NetFrame::buildRdmSetStartAddress(Universe1, Rdm::DeviceId{EstaId, 0, 2}, 11));
    EXPECT_EQ(wire.frames[0].mid(27, 2), QByteArray("\x00\x0b", 2)) << "the 1-based address, big-endian";
    // The new address is in the table as soon as the request is accepted, without a further report
    // from the device.
    EXPECT_EQ(cell(1, 8).toUInt(), 11u);
    EXPECT_FALSE(red(0, 8));
    EXPECT_FALSE(red(1, 8));
    EXPECT_FALSE(cell(0, 8, Qt::ToolTipRole).isValid());

    // A request the controller refuses changes nothing and says so.
    wire.sent = false;
    // Address 1 is in range and differs from 11, so the refusal by the comms object is the reason
    // for the false.
    EXPECT_FALSE(model->setData(model->index(1, 8), 1u));
    EXPECT_EQ(cell(1, 8).toUInt(), 11u);
}

// A controller that answers twice for one device (a repeated reply in one run) must not
// make it two devices that clash with each other.
TEST_F(RdmDeviceModelTest, ARepeatedReportReplacesTheDevicesRowWithWhatItSaidLast)
{
    model->addDevice(device(1, 1, 10, 0x0200));
    model->addDevice(device(2, 20, 10, 0x0200));
    // The old row is removed and the new report is added at the end, which moves device 2 up to
    // row 0. The ranges are then 20 to 29 and 40 to 49; the first report's 1 to 10 no longer
    // counts.
    model->addDevice(device(1, 40, 10, 0x0200));
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->devices()[0].id, (Rdm::DeviceId{EstaId, 0, 2}));
    EXPECT_EQ(model->devices()[1].id, (Rdm::DeviceId{EstaId, 0, 1}));
    EXPECT_EQ(cell(1, 8).toUInt(), 40u);
    EXPECT_FALSE(red(0, 8));
    EXPECT_FALSE(red(1, 8));
    EXPECT_EQ(model->indexOfDevice(Rdm::DeviceId{EstaId, 0, 1}), model->index(1, 0));
}

TEST_F(RdmDeviceModelTest, UnknownIdentitiesTakeTheUsersTypeChoiceForLaterRuns)
{
    // No library type has the key with model 0x0999, which is what makes the type cell editable.
    // The second device is recognised and keeps a fixed type.
    model->addDevice(device(1, 1, 3, 0x0999));
    model->addDevice(device(2, 20, 10, 0x0200));
    EXPECT_EQ(cell(0, 6).toString(), QStringLiteral("Unknown"));
    EXPECT_TRUE(red(0, 6));
    EXPECT_EQ(cell(0, 6, Qt::ToolTipRole).toString(), QStringLiteral("The device's type is unknown."));
    EXPECT_TRUE(model->flags(model->index(0, 6)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->flags(model->index(1, 6)).testFlag(Qt::ItemIsEditable)) << "the library knows it";
    EXPECT_FALSE(red(1, 6));
    EXPECT_FALSE(model->flags(model->index(0, 5)).testFlag(Qt::ItemIsEditable)) << "one personality";
    EXPECT_TRUE(model->flags(model->index(0, 8)).testFlag(Qt::ItemIsEditable));

    // Par has three channels like the device, so choosing it also clears the red mark.
    EXPECT_TRUE(model->setData(model->index(0, 6), QVariant::fromValue(LibraryPar)));
    EXPECT_FALSE(model->setData(model->index(0, 6), QVariant::fromValue(LibraryPar))) << "the same type";
    EXPECT_EQ(cell(0, 6).toString(), QStringLiteral("Par"));
    EXPECT_FALSE(red(0, 6));
    EXPECT_EQ(cell(0, 6, Model::FixtureModelKeyRole).value<FixtureModelKey>(), LibraryPar);

    // A choice with the wrong channel count is accepted and kept; the mismatch is only shown.
    EXPECT_TRUE(model->setData(model->index(0, 6), QVariant::fromValue(LibraryWash)));
    EXPECT_TRUE(red(0, 6)) << "ten channels against three";
    EXPECT_EQ(cell(0, 6, Qt::ToolTipRole).toString(),
              QStringLiteral("The device's footprint doesn't match the footprint of Wash."));

    // Another universe, another run: the same identity is proposed the chosen type.
    auto other = makeModel(Rdm::UniverseKey::dmxOutput(1));
    // A different device, id 9, gets the type all the same: the choice belongs to the identity,
    // not to the single device. The last choice, Wash, is the one that counts.
    other->addDevice(device(9, 1, 10, 0x0999));
    EXPECT_EQ(other->index(0, 6).data().toString(), QStringLiteral("Wash"));
    EXPECT_TRUE(other->flags(other->index(0, 6)).testFlag(Qt::ItemIsEditable)) << "a choice, not recognised";
}

TEST_F(RdmDeviceModelTest, PersonalityEditsGoToTheDeviceAndComeBackAsReports)
{
    Rdm::DeviceInfo multi = device(1, 1, 10, 0x0200);
    // More than one personality makes the cell editable.
    multi.personalityCount = 3;
    model->addDevice(multi);
    EXPECT_TRUE(model->flags(model->index(0, 5)).testFlag(Qt::ItemIsEditable));
    const auto personality = cell(0, 5, Qt::EditRole).value<RdmPersonality>();
    EXPECT_EQ(personality.current, 1);
    EXPECT_EQ(personality.count, 3);
    // With no descriptions reported, the editor is offered the plain numbers.
    EXPECT_EQ(personality.descriptions, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    RdmPersonality next = personality;
    // Returns false without sending, which is why only one frame is counted below.
    EXPECT_FALSE(model->setData(model->index(0, 5), QVariant::fromValue(next))) << "the current one";
    next.current = 2;
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model->setData(model->index(0, 5), QVariant::fromValue(next)));
    RecordingComms& wire = commsOf(*model);
    ASSERT_EQ(wire.frames.size(), 1u);
    EXPECT_EQ(wire.frames[0], NetFrame::buildRdmSetPersonality(Universe1, model->devices()[0].id, 2));
    EXPECT_EQ(cell(0, 5, Model::SortRole).toUInt(), 2u);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(0, 5));
    // The key carries the current personality, so an accepted edit changes what the library is
    // asked for.
    EXPECT_EQ(cell(0, 0, Model::RdmKeyRole).value<RdmKey>(), RdmKey(EstaId, 0x0200, 2));
}

TEST_F(RdmDeviceModelTest, OneDeviceIdentifiesAtATimeAndTheOldOneIsStoppedFirst)
{
    model->addDevice(device(1, 1, 10, 0x0200));
    model->addDevice(device(2, 11, 10, 0x0200));
    // Copies of the ids, because the last check needs one after clear() has emptied the device
    // list.
    const Rdm::DeviceId a = model->devices()[0].id;
    const Rdm::DeviceId b = model->devices()[1].id;
    RecordingComms& wire = commsOf(*model);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model->setData(model->index(0, 0), true));
    EXPECT_EQ(cell(0, 0).toString(), QStringLiteral("Yes"));
    EXPECT_TRUE(cell(0, 0, Qt::EditRole).toBool());
    EXPECT_FALSE(model->setData(model->index(0, 0), true)) << "already identifying";
    // Starting the second device sends two frames: off for the first, then on for the second. In
    // the other order both would identify for a moment.
    EXPECT_TRUE(model->setData(model->index(1, 0), true));
    EXPECT_EQ(cell(0, 0).toString(), QString());
    EXPECT_EQ(cell(1, 0).toString(), QStringLiteral("Yes"));
    const std::vector<QByteArray> expected{NetFrame::buildRdmIdentify(Universe1, a, true),
                                           NetFrame::buildRdmIdentify(Universe1, a, false),
                                           NetFrame::buildRdmIdentify(Universe1, b, true)};
    EXPECT_EQ(wire.frames, expected);
    // One signal for each accepted edit. The second covers both rows, since the first row's cell
    // went blank as the second turned to Yes.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changed[1][1].toModelIndex(), model->index(1, 0));

    model->clear();
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_EQ(wire.frames.size(), 4u);
    // Clearing the table must not leave a device identifying, so the one still active is told to
    // stop.
    EXPECT_EQ(wire.frames[3], NetFrame::buildRdmIdentify(Universe1, b, false));
    EXPECT_FALSE(model->setData(QModelIndex(), true));
}

TEST_F(RdmDeviceModelTest, LinkedFixturesAreCheckedAndMismatchedLinksAreDroppedVisibly)
{
    const Archive::ObjectId spot = addPatchedFixture(spotType, 7, 1);
    const Archive::ObjectId bar = addPatchedFixture(barType, 8, 20);
    // The link is stored in the fixture as the device's 64-bit id. It is in place before the
    // reports arrive, and the model finds it when a device is added.
    ASSERT_TRUE(undo.push(new AddRdmUidToFixtureCommand(uint32_t(spot), Rdm::DeviceId{EstaId, 0, 1}.toUint64())));
    ASSERT_TRUE(undo.push(new AddRdmUidToFixtureCommand(uint32_t(bar), Rdm::DeviceId{EstaId, 0, 2}.toUint64())));

    model->addDevice(device(1, 1, 3, 0x0400));  // a spot, linked to the spot fixture
    model->addDevice(device(2, 20, 10, 0x0200)); // a wash, linked to the bar fixture
    EXPECT_EQ(cell(0, 0, Model::LinkedFixtureRole).toInt(), int(spot));
    EXPECT_EQ(cell(0, 2).toString(), ObjectNames::fixtureName(spot, true));
    EXPECT_EQ(cell(0, 6).toString(), QStringLiteral("Spot"));
    EXPECT_FALSE(red(0, 6));
    EXPECT_FALSE(model->flags(model->index(0, 6)).testFlag(Qt::ItemIsEditable)) << "linked";
    // A link takes precedence over the library: the device is recognised as a Wash, but the cell
    // names the type of the fixture it is linked to and turns red.
    EXPECT_EQ(cell(1, 6).toString(), QStringLiteral("Bar")) << "the linked fixture's type";
    EXPECT_TRUE(red(1, 6));
    EXPECT_EQ(cell(1, 6, Qt::ToolTipRole).toString(),
              QStringLiteral("The device's type doesn't match %1.").arg(ObjectNames::fixtureName(bar, true)));

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Only the second link goes. Without it the type falls back to the one the library recognises,
    // so the red mark disappears as well.
    model->dropMismatchedLinks();
    EXPECT_EQ(cell(0, 0, Model::LinkedFixtureRole).toInt(), int(spot)) << "a matching link stays";
    EXPECT_EQ(cell(1, 0, Model::LinkedFixtureRole).toInt(), -1);
    EXPECT_EQ(cell(1, 2).toString(), QString());
    EXPECT_EQ(cell(1, 6).toString(), QStringLiteral("Wash"));
    EXPECT_FALSE(red(1, 6));
    ASSERT_EQ(changed.count(), 1) << "the dropped link is announced";
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(1, 0));
    // The range runs over all ten columns, as the link affects several cells of the row.
    EXPECT_EQ(changed[0][1].toModelIndex(), model->index(1, 9));
}

TEST_F(RdmDeviceModelTest, NamesInToolTipsReadAsTheyStand)
{
    const Archive::ObjectId spot = addPatchedFixture(spotType, 7, 1);
    // The name contains a tag and an ampersand, which a tool tip read as rich text would interpret
    // instead of showing.
    inContext([&] { Archive::edit<Fixture>(spot)->userId.setName(QStringLiteral("<b>Stage</b> & left")); });
    ASSERT_TRUE(undo.push(new AddRdmUidToFixtureCommand(uint32_t(spot), Rdm::DeviceId{EstaId, 0, 1}.toUint64())));
    // The mismatch is needed to get a tool tip that names the fixture at all.
    model->addDevice(device(1, 1, 10, 0x0200)); // a wash with ten channels on a spot fixture
    const QString tip = cell(0, 6, Qt::ToolTipRole).toString();
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>Stage"))) << tip.toStdString();
    // The name has to arrive escaped, so that the rendered tip shows it exactly as the user typed
    // it.
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;Stage&lt;/b&gt; &amp; left"))) << tip.toStdString();
}

} // namespace rdm_device_model_test
