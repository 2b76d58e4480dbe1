/*
 * Drives the output settings page's property model against a real project archive and undo stack.
 * A test seeds the controller directly through the archive, then reads values, flags and actions
 * from the model, or edits through setValue and checks what reached the archive and the undo
 * stack. Seeding leaves the undo stack untouched, so the stack counts cover just the edits made
 * through the model. The fixture creates the project objects before it activates the model, and
 * the tests rely on that order.
 */
#include <gtest/gtest.h>

#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtGui/QAction>
#include <QtNetwork/QHostAddress>
#include <QtTest/QSignalSpy>

#include "archive/typed_access.h"
#include "output/controller.h"
#include "project/project_properties.h"
#include "property_model_test_support.h"
#include "property_models/configure_outputs_property_model.h"

namespace configure_outputs_property_model_test {
namespace {

using Model = ConfigureOutputsPropertyModel;

// Every message logged while it lives.
class LogRecorder
{
public:
    // Qt hands back the handler it replaces, and the destructor puts it back. There is one static
    // slot for it, so recorders must not overlap: a second one would store record() itself as the
    // previous handler.
    LogRecorder() { s_previous = qInstallMessageHandler(&LogRecorder::record); }
    ~LogRecorder() { qInstallMessageHandler(s_previous); }
    // Returns a copy taken under the lock, so a caller can loop over it while other threads go on
    // logging.
    static QStringList messages()
    {
        QMutexLocker lock(&s_mutex);
        return s_messages;
    }

private:
    // Qt may call the handler from whichever thread logs, hence the lock. The message is kept and
    // not passed on to the previous handler, so it is not printed while a recorder lives.
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        s_messages.append(message);
    }
    // A Qt message handler is a plain function pointer without a context argument, so what it
    // needs has to be static.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_messages;
};

class ConfigureOutputsPropertyModelTest : public property_model_test::EngineModelTest
{
protected:
    // Leaves one ProjectProperties and one Controller in the archive, both reached as object 0 by
    // the tests, and a model that has been told about the project.
    ConfigureOutputsPropertyModelTest()
    {
        inContext([] {
            Archive::create<ProjectProperties>();
            auto controller = Archive::create<Controller>();
            controller->setKind(7);
        });
        model().onProjectActivated();
    }

    Model& model() { return *models().configureOutputsPropertyModel(); }
    static Archive::ConstObjectPtr<Controller> controller() { return Archive::get<Controller>(0); }

    void setAlternate(bool use, const char* address, const char* mask)
    {
        inContext([&] {
            auto edited = Archive::edit<Controller>(0);
            edited->setUseAlternateIp(use);
            edited->setAlternateIpAddress(QHostAddress(QString::fromLatin1(address)).toIPv4Address());
            edited->setAlternateSubnetMask(QHostAddress(QString::fromLatin1(mask)).toIPv4Address());
        });
    }
};

TEST_F(ConfigureOutputsPropertyModelTest, WithTheAlternateIpOffItsFieldsAreDisabledAndNoProblemIsShown)
{
    // The same loopback pair yields problem 0x2 once the alternate address is in use, so the 0
    // expected below comes from the switch being off.
    setAlternate(false, "127.0.0.1", "255.0.0.0");
    // The comparison is exact: the fields stay on the page, but without the Enabled flag.
    for (const int id : {3, 4, 6})
        EXPECT_EQ(int(model().flags(id)), int(AbstractPropertyModel::Visible)) << id;
    EXPECT_EQ(model().value(Model::AlternateIpProblems).toUInt(), 0u);
    // The problem row is the reverse of the fields: enabled, yet hidden while there is nothing to
    // report.
    EXPECT_EQ(int(model().flags(Model::AlternateIpProblems)), int(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(model().action(Model::FixAlternateIp)->isEnabled());
    EXPECT_EQ(model().propertyIds(), (QList<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(ConfigureOutputsPropertyModelTest, AnUnusableAlternateAddressIsFlaggedAndCanBeSwitchedOff)
{
    const struct
    {
        const char* address;
        const char* mask;
        uint problems;
    } rows[] = {
        {"127.0.0.1", "255.0.0.0", 0x2},    {"10.0.0.5", "255.0.255.0", 0x4}, {"0.0.0.0", "255.0.0.0", 0x1},
        {"10.0.0.0", "255.255.255.0", 0x8}, {"10.0.0.255", "255.255.255.0", 0x10},
        {"10.0.0.5", "255.255.255.255", 0x4}, {"10.0.0.5", "255.255.255.0", 0},
    };
    for (const auto& row : rows) {
        setAlternate(true, row.address, row.mask);
        EXPECT_EQ(model().value(Model::AlternateIpProblems).toUInt(), row.problems) << row.address << " " << row.mask;
        EXPECT_EQ(model().action(Model::FixAlternateIp)->isEnabled(), row.problems != 0) << row.address;
        EXPECT_EQ(model().flags(Model::AlternateIpProblems).testFlag(AbstractPropertyModel::Visible), row.problems != 0);
    }
    // The last row was usable and left the action disabled, so a bad address has to be set again
    // before the action can be triggered.
    setAlternate(true, "127.0.0.1", "255.0.0.0");
    EXPECT_EQ(int(model().flags(Model::AlternateIpAddress)), 3);
    // The action pushes the same command title as the switch itself. Turning the switch off is
    // enough to clear the problem, because the address is judged only while it is in use.
    model().action(Model::FixAlternateIp)->trigger();
    EXPECT_EQ(stack().undoText(), QStringLiteral("Use Alternate IP Address"));
    EXPECT_FALSE(controller()->useAlternateIp());
    EXPECT_EQ(model().value(Model::AlternateIpProblems).toUInt(), 0u);
    EXPECT_FALSE(model().action(Model::FixAlternateIp)->isEnabled());
}

TEST_F(ConfigureOutputsPropertyModelTest, TheDriverTypeIsThePagesOwnAndPushesNothing)
{
    QSignalSpy values(&model(), &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&model(), &AbstractPropertyModel::flagsChanged);
    // Setting the value already held returns false and emits nothing, which is why the spies below
    // count one signal after two calls.
    EXPECT_FALSE(model().setValue(Model::OutputDriver, 1)) << "DMX, as before";
    EXPECT_TRUE(model().setValue(Model::OutputDriver, QVariant::fromValue(OutputDriverType::Sacn)));
    EXPECT_EQ(model().value(Model::OutputDriver).value<OutputDriverType>(), OutputDriverType::Sacn);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values[0][0].toInt(), 0);
    ASSERT_EQ(flags.count(), 1);
    // The new driver changes the flags of row 12 and of no other row.
    EXPECT_EQ(flags[0][0].toInt(), 12);
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(ConfigureOutputsPropertyModelTest, ArtPollEnabledIsStoredAsItsOpposite)
{
    // Seeded as disabled, so that enabling is a real change; setValue refuses a value that is
    // already set.
    inContext([] { Archive::edit<Controller>(0)->setArtPollDisabled(true); });
    EXPECT_FALSE(model().value(Model::ArtPollEnabled).toBool());
    ASSERT_TRUE(model().setValue(Model::ArtPollEnabled, true));
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set ArtPoll Enabled"));
    EXPECT_FALSE(controller()->artPollDisabled());
    EXPECT_TRUE(model().value(Model::ArtPollEnabled).toBool());
}

TEST_F(ConfigureOutputsPropertyModelTest, SwitchesAndRatesAreOneCommandEach)
{
    const struct
    {
        int id;
        QVariant value;
        const char* title;
    } rows[] = {
        {Model::RefreshRate, QVariant::fromValue(DmxRefreshRate::Fast), "Set Refresh Rate"},
        {Model::UseAlternateIp, true, "Use Alternate IP Address"},
        {Model::ArtNetBroadcastDisabled, true, "Set Art-Net Broadcast Disabled"},
        {Model::ArtSyncEnabled, true, "Set ArtSync Enabled"},
        {Model::KinetSyncEnabled, true, "Set KiNET Sync Enabled"},
        {Model::VlanTag, 0x10064, "Set VLAN Tag"},
    };
    // Every row must differ from the controller's initial value, or its first setValue would
    // return false and stop the test.
    for (const auto& row : rows) {
        ASSERT_TRUE(model().setValue(row.id, row.value)) << row.title;
        EXPECT_EQ(stack().undoText(), QString::fromUtf8(row.title));
        // Repeating a value is refused and pushes nothing, so the stack ends with one command per
        // row. For the VLAN tag this means comparing after the cut to 16 bits: 0x10064 is stored
        // as 0x64, and the second 0x10064 must still count as unchanged.
        EXPECT_FALSE(model().setValue(row.id, row.value)) << row.title;
    }
    EXPECT_EQ(controller()->dmxRefreshRate(), DmxRefreshRate::Fast);
    EXPECT_EQ(model().value(Model::VlanTag).toInt(), 0x64) << "the low 16 bits";
    EXPECT_EQ(stack().count(), int(std::size(rows)));
    // The property ids end at 12, so 13 is an unknown row and is refused.
    EXPECT_FALSE(model().setValue(13, true));
}

TEST_F(ConfigureOutputsPropertyModelTest, TwoEditsOfTheAlternateAddressAreOneUndoStep)
{
    setAlternate(true, "10.0.0.5", "255.255.255.0");
    ASSERT_TRUE(model().setValue(Model::AlternateIpAddress, QVariant::fromValue(QHostAddress("10.0.0.6"))));
    ASSERT_TRUE(model().setValue(Model::AlternateIpAddress, QStringLiteral("10.0.0.7")));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set IP Address"));
    EXPECT_EQ(model().value(Model::AlternateIpAddress).value<QHostAddress>(), QHostAddress("10.0.0.7"));
    // Refused input leaves both the stored value and the stack alone, so the undo that follows
    // still takes back the merged address edit.
    EXPECT_FALSE(model().setValue(Model::AlternateIpAddress, QStringLiteral("fe80::1"))) << "no IPv4 address";
    EXPECT_FALSE(model().setValue(Model::AlternateSubnetMask, QStringLiteral("not an address")));
    stack().undo();
    EXPECT_EQ(model().value(Model::AlternateIpAddress).value<QHostAddress>(), QHostAddress("10.0.0.5"));
}

// The password goes to the project properties and back to the page, never into a log or a
// command title.
TEST_F(ConfigureOutputsPropertyModelTest, TheSacnPasswordIsStoredButNeverLoggedOrNamed)
{
    const QString password = QStringLiteral("s3cret-Pass");
    EXPECT_EQ(int(model().flags(Model::SecureSacnPassword)), int(AbstractPropertyModel::Enabled |
                                                                 AbstractPropertyModel::Visible |
                                                                 AbstractPropertyModel::Secret))
        << "the page shows it masked";
    // Installed before the first edit, so that the set, the undo and the redo are all recorded.
    LogRecorder log;
    QSignalSpy values(&model(), &AbstractPropertyModel::valueChanged);
    ASSERT_TRUE(model().setValue(Model::SecureSacnPassword, password));
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set Secure sACN Password"));
    EXPECT_EQ(Archive::get<ProjectProperties>(0)->sacnPassword(), password);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(model().value(Model::SecureSacnPassword).toString(), password);
    // Undo and redo run the command again in both directions, and either could log its value. The
    // redo also leaves the password stored for the last check.
    stack().undo();
    stack().redo();
    for (const QString& message : LogRecorder::messages())
        EXPECT_FALSE(message.contains(password)) << message.toStdString();
    // Looks at the stored bytes behind the accessor: sacnPassword() returns the plain text, while
    // sacnPasswordData must not contain it.
    EXPECT_FALSE(Archive::get<ProjectProperties>(0)->sacnPasswordData.contains(password.toUtf8()))
        << "the project keeps it scrambled";
}

} // namespace
} // namespace configure_outputs_property_model_test
