/*
 * Drives the controller property page with a scripted model and checks the sentences, colours,
 * sections and buttons it presents. A test stores a value or flag set in the model, the model
 * notifies, and the page must have refreshed by the time the setter returns, so checks follow
 * directly without running the event loop. Sentences and actions still come from the real model
 * class, while values and flags are answered from two tables. The engine feeds the model and the
 * model feeds the page, so teardown runs the other way. The last test renders a filled-in page as
 * an image.
 */
#include <gtest/gtest.h>

#include <map>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "appengine/style/zelvo_style.h"
#include "cloud/cloud_types.h"
#include "core/software_version.h"
#include "project/build_info.h"
#include "property_model_test_support.h"
#include "property_models/controller_property_model.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/properties_widget.h"

namespace controller_property_widget_test {
namespace {

using Model = ControllerPropertyModel;
using Flags = AbstractPropertyModel::Flags;
// The flags of a property that a test has not touched: enabled and visible. Hiding something
// therefore takes an explicit setFlags call.
const Flags SHOWN = Flags(AbstractPropertyModel::Enabled) | AbstractPropertyModel::Visible;

// A controller that is never found: the scripted model below says what the network sees.
class IdleNodeState : public ControllerNodeState
{
public:
    void setNodeKey(const NodeKey& key) override { m_key = key; }
    const NodeKey& nodeKey() const override { return m_key; }
    NodeInfo nodeInfo() const override { return {}; }
    QString displayName() const override { return {}; }
    bool isFound() const override { return false; }
    bool isOnLocalNetwork() const override { return false; }
    bool isOnRemoteSite() const override { return false; }
    // The one query answered with true; the other yes-or-no queries say false, so this state
    // reports no session and no log-in but does not claim a failed authentication either.
    bool isAuthenticated() const override { return true; }
    bool hasSession() const override { return false; }
    bool isInTestMode() const override { return false; }
    bool isLoggedIn() const override { return false; }
    bool holdsOverrides(const QUuid&) const override { return false; }
    std::optional<ControllerProjectReport> projectReport() const override { return std::nullopt; }
    bool logout() override { return false; }

private:
    NodeKey m_key;
};

// The controller model with the values and flags a test sets; its own texts (the project
// sentence) and actions are the real ones.
class ScriptedControllerModel : public ControllerPropertyModel
{
public:
    // The base class gets its services from the test engine and takes over the idle node state.
    // The services and the flavour still belong to the engine, so the engine has to outlive the
    // model.
    explicit ScriptedControllerModel(ZelvoAppEngine* engine)
        : ControllerPropertyModel(Members{engine->deviceServices().nodeController(),
                                          engine->deviceServices().cloudFacade(), &engine->flavour()},
                                  std::make_unique<IdleNodeState>())
    {
    }

    // A property that was never set yields an invalid QVariant, which is how the tests present
    // "not known yet" to the page.
    QVariant value(int propertyId) const override
    {
        const auto it = values.find(propertyId);
        return it == values.end() ? QVariant() : it->second;
    }
    // Falls back to SHOWN rather than to empty flags, so a test names just the properties it wants
    // hidden or disabled.
    Flags flags(int propertyId) const override
    {
        const auto it = flagTable.find(propertyId);
        return it == flagTable.end() ? SHOWN : it->second;
    }
    // Stores first and notifies second: a listener that reads value() while handling the
    // notification must already find the new value. Setting an equal value notifies again, as
    // nothing is compared here.
    void set(int propertyId, const QVariant& value)
    {
        values[propertyId] = value;
        notifyValueChanged(propertyId);
    }
    // Same order as set(), for the flags. The value of the property stays as it was.
    void setFlags(int propertyId, Flags flags)
    {
        flagTable[propertyId] = flags;
        notifyFlagsChanged(propertyId);
    }

    // Public so that a test can store a value without a notification, as is done for SiteName; the
    // page then learns of it through a later notification for another property.
    std::map<int, QVariant> values;
    std::map<int, Flags> flagTable;
};

// Builds a fresh model and page for each test on top of the engine that the base fixture provides.
class ControllerPropertyWidgetTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        model = std::make_unique<ScriptedControllerModel>(&engine);
        page = std::make_unique<ControllerPropertyWidget>(model.get());
        page->resize(320, 600);
        page->show();
    }
    // The page was built on a raw pointer to the model, so it goes first. Resetting the model
    // earlier would leave the page with a dangling pointer while it is being destroyed.
    void TearDown() override
    {
        page.reset();
        model.reset();
    }

    // Sends three separate notifications, so the page passes through intermediate states; only the
    // state after the last one is meant to be checked.
    void assign(const QString& serial, const QString& name, bool online)
    {
        model->set(Model::SerialNumber, serial);
        model->set(Model::Name, name);
        model->set(Model::Online, online);
    }

    // Asks whether the widget would be visible if the page were, which covers hidden parents
    // between the two. A label inside a hidden section thus counts as not shown, even if it was
    // not hidden itself.
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(page.get()); }
    // A warning is recognised by its text colour: the label's active WindowText must equal the
    // style's Negative colour.
    static bool warns(const QLabel* label)
    {
        return label->palette().color(QPalette::Active, QPalette::WindowText) == ZelvoStyle::colour(ZelvoStyle::Negative);
    }
    // Derives a version that differs from the running build whatever that build is: 2.4.1 would
    // give 3.4.1 with the same stage. The cast wraps a major of 255 to 0, which still differs.
    static SoftwareVersion otherVersion()
    {
        const SoftwareVersion own = BuildInfo::softwareVersion();
        return SoftwareVersion(uint8_t(own.major() + 1), own.minor(), own.patch(), own.stage());
    }

    // Declared before the page, so that plain member destruction would also remove the page before
    // the model.
    std::unique_ptr<ScriptedControllerModel> model;
    std::unique_ptr<ControllerPropertyWidget> page;
};

TEST_F(ControllerPropertyWidgetTest, TheStatusSentenceNamesTheAssignedControllerAndItsState)
{
    // Nothing has been set yet, so this is the page as its constructor left it. A missing online
    // state is coloured like an offline one.
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("No Vantix Control is assigned to the project."));
    EXPECT_TRUE(warns(page->statusLabel())) << "no online state yet";
    assign(QStringLiteral("004512"), QStringLiteral("Lobby (004512)"), true);
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("Lobby (004512) is online."));
    EXPECT_FALSE(warns(page->statusLabel()));
    model->set(Model::Online, false);
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("Lobby (004512) is offline."));
    EXPECT_TRUE(warns(page->statusLabel()));
    // Compares pointers: the button must carry the model's own action, not a copy, so that changes
    // to the action's text or enabled state reach the button through Qt.
    EXPECT_EQ(page->button(Model::ChangeController)->defaultAction(), model->action(Model::ChangeController));
    EXPECT_TRUE(page->button(Model::ChangeController)->autoRaise());
}

// A name the network reports is shown as it is written, never read as markup, in every
// sentence that carries it.
TEST_F(ControllerPropertyWidgetTest, ANameThatLooksLikeMarkupIsShownAsWritten)
{
    // QLabel guesses the format by default and would take this string for rich text, dropping the
    // tags from the display and trying to resolve the image.
    const QString name = QStringLiteral("<b>Lobby</b> <img src=x> (004512)");
    assign(QStringLiteral("004512"), name, true);
    EXPECT_EQ(page->statusLabel()->text(), name + QStringLiteral(" is online."));
    // The log-in section follows the visibility of the model's action, so no property has to be
    // set for it to appear.
    model->action(Model::LogIn)->setVisible(true);
    ASSERT_TRUE(shown(page->loginSection())) << "the controller asks for a log-in";
    EXPECT_EQ(page->loginLabel()->text(),
              QStringLiteral("Security is enabled on %1: log in to access restricted functions.").arg(name));
    // The format is checked on the labels directly, which covers sentences that do not hold the
    // name at this moment.
    for (const QLabel* sentence : {page->statusLabel(), page->loginLabel(), page->siteLabel(), page->projectLabel(),
                                   page->capacityWarning()})
        EXPECT_EQ(sentence->textFormat(), Qt::PlainText) << sentence->text().toStdString();
    model->action(Model::LogIn)->setVisible(false);
    EXPECT_FALSE(shown(page->loginSection()));
}

TEST_F(ControllerPropertyWidgetTest, TheProjectSentenceAndUploadFollowTheProjectState)
{
    // One project state with the sentence, upload button and colour expected for it. Unknown has
    // an empty sentence but still the warning colour; SameVersion is the one row without a
    // warning.
    struct Row
    {
        Model::ProjectState state;
        const char* text; // a prefix: the test pattern names the flavour's dial position
        bool upload;
        bool warning;
    };
    const Row rows[] = {
        {Model::Unknown, "", false, true},
        {Model::NoProject, "There is no project on Vantix Control.", true, true},
        {Model::TestPattern, "Vantix Control is running a test pattern. To see your programming, turn the rotary dial to ",
         true, true},
        {Model::DifferentProject, "Vantix Control is running a different project (Atrium).", true, true},
        {Model::OlderVersion, "Vantix Control is running an older version of this project.", true, true},
        {Model::NewerVersion, "Vantix Control is running a newer version of this project.", true, true},
        {Model::SameVersion, "Vantix Control is running this project.", false, false},
    };
    // Set before the loop because the DifferentProject sentence quotes it in brackets; the other
    // rows must leave it out.
    model->set(Model::RemoteProjectName, QStringLiteral("Atrium"));
    for (const Row& row : rows) {
        model->set(Model::ProjectStateProperty, QVariant::fromValue(row.state));
        const QString text = page->projectLabel()->text();
        if (row.state == Model::TestPattern)
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(row.text))) << text.toStdString();
        else
            EXPECT_EQ(text, QString::fromUtf8(row.text)) << int(row.state);
        EXPECT_EQ(shown(page->uploadButton()), row.upload) << int(row.state);
        EXPECT_EQ(warns(page->projectLabel()), row.warning) << int(row.state);
    }
    // Without a report the model hides the section.
    model->setFlags(Model::ProjectStateProperty, Flags());
    // Empty flags hide the section, whatever state value was stored last.
    EXPECT_FALSE(shown(page->projectSection()));
    // Visible without Enabled is enough to show the section again.
    model->setFlags(Model::ProjectStateProperty, Flags(AbstractPropertyModel::Visible));
    EXPECT_TRUE(shown(page->projectSection()));
    EXPECT_EQ(page->uploadButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(ControllerPropertyWidgetTest, TheSiteSentenceReadsTheSiteBits)
{
    // Inputs and result of siteText. The rows fix the precedence: 0x1 names the site even next to
    // 0x8; 0x8 alone is told as "different" or "Remote" depending on applicationOnSite; 0x2 and no
    // bits at all read the same.
    struct Row
    {
        uint bits;
        bool applicationOnSite;
        const char* text;
    };
    const Row rows[] = {
        {0x1, false, "Vantix Control is connected to Harbour."},
        {0x1 | 0x8, true, "Vantix Control is connected to Harbour."},
        {0x8, true, "Vantix Control is connected to a different Site."},
        {0x8, false, "Vantix Control is connected to a Remote Site."},
        {0x4, false, "Vantix Control is connecting to a Remote Site..."},
        {0x2, false, "Vantix Control is not connected to a Site."},
        {0, true, "Vantix Control is not connected to a Site."},
    };
    // siteText is static and depends on its three arguments alone, so the table needs neither the
    // model nor the page.
    for (const Row& row : rows) {
        EXPECT_EQ(ControllerPropertyWidget::siteText(row.bits, row.applicationOnSite, QStringLiteral("Harbour")),
                  QString::fromUtf8(row.text))
            << row.bits << " " << row.applicationOnSite;
    }

    // On the page: the model's site state, its name and the application's own connection.
    model->setFlags(Model::RemoteSiteStatus, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(shown(page->siteSection()));
    model->setFlags(Model::RemoteSiteStatus, SHOWN);
    EXPECT_TRUE(shown(page->siteSection()));
    // Stored without a notification. The label picks the name up when the status set further down
    // makes the page build its sentence again.
    model->values[Model::SiteName] = QStringLiteral("Harbour");
    model->set(Model::RemoteSiteStatus, QVariant::fromValue(Cloud::DeviceStatusFlags(Cloud::DeviceStatusFlag::Connected)));
    EXPECT_EQ(page->siteLabel()->text(), QStringLiteral("Vantix Control is connected to a different Site."));
    // The application's own connection is read from the Enabled flag of OnRemoteSite. The default
    // flags include it, which gave "a different Site" above; dropping it turns the same status
    // into "a Remote Site", and the flag notification alone must refresh the label.
    model->setFlags(Model::OnRemoteSite, Flags(AbstractPropertyModel::Visible));
    EXPECT_EQ(page->siteLabel()->text(), QStringLiteral("Vantix Control is connected to a Remote Site."));
    // With Identity the site is named although the application still counts as not connected,
    // matching the first row of the table.
    model->set(Model::RemoteSiteStatus, QVariant::fromValue(Cloud::DeviceStatusFlags(Cloud::DeviceStatusFlag::Identity)));
    EXPECT_EQ(page->siteLabel()->text(), QStringLiteral("Vantix Control is connected to Harbour."));
}

// The section needs both conditions at once: a known version unlike the build's own, and a
// controller on the local network. Each condition is withdrawn in turn while the other holds.
TEST_F(ControllerPropertyWidgetTest, OtherFirmwareIsReportedOnlyOnTheLocalNetwork)
{
    assign(QStringLiteral("004512"), QStringLiteral("Lobby (004512)"), true);
    const SoftwareVersion other = otherVersion();
    model->set(Model::OnLocalNetwork, true);
    model->set(Model::FirmwareVersion, QVariant::fromValue(other));
    EXPECT_TRUE(shown(page->firmwareSection()));
    EXPECT_EQ(page->firmwareWarning()->text(),
              QStringLiteral("Vantix Control is running a different firmware version (%1)").arg(other.toString()));
    EXPECT_TRUE(warns(page->firmwareWarning()));
    EXPECT_EQ(page->firmwareNote()->text(), QStringLiteral("Most functions require a matching firmware version."));
    EXPECT_EQ(page->button(Model::ReloadFirmware)->defaultAction(), model->action(Model::ReloadFirmware));
    // The details row shows the bare version, independent of the warning sentence.
    EXPECT_EQ(page->firmwareValue()->text(), other.toString());

    // The same controller reached only through the remote site.
    model->set(Model::OnLocalNetwork, false);
    EXPECT_FALSE(shown(page->firmwareSection()));
    model->set(Model::OnLocalNetwork, true);
    EXPECT_TRUE(shown(page->firmwareSection()));

    // An equal version must also clear the warning text, not merely hide the section around it.
    model->set(Model::FirmwareVersion, QVariant::fromValue(BuildInfo::softwareVersion()));
    EXPECT_FALSE(shown(page->firmwareSection()));
    EXPECT_EQ(page->firmwareWarning()->text(), QString());
    // An invalid value means the version is unknown, which must not be reported as a different
    // one.
    model->set(Model::FirmwareVersion, QVariant());
    EXPECT_FALSE(shown(page->firmwareSection()));
    EXPECT_EQ(page->firmwareValue()->text(), QString());
}

TEST_F(ControllerPropertyWidgetTest, DetailsOverridesAndTheToolBar)
{
    // The rows are visible by default, so they are hidden here to reach the state in which the
    // whole details block disappears.
    for (const int id : {Model::Capacity, Model::FirmwareVersion, Model::IpAddress})
        model->setFlags(id, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(shown(page->details())) << "no row visible";
    model->setFlags(Model::Capacity, SHOWN);
    model->set(Model::Capacity, 512u);
    EXPECT_TRUE(shown(page->details()));
    EXPECT_TRUE(shown(page->capacityValue()));
    // One visible row brings the block back, but the others keep following their own flags.
    EXPECT_FALSE(shown(page->addressValue()));
    EXPECT_EQ(page->capacityValue()->text(), QStringLiteral("512"));
    model->setFlags(Model::IpAddress, Flags(AbstractPropertyModel::Visible));
    model->set(Model::IpAddress, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(shown(page->addressValue()));
    EXPECT_EQ(page->addressValue()->text(), QStringLiteral("127.0.0.1"));

    // The flags already say visible here; what hides this section is the missing HasOverrides
    // value.
    EXPECT_FALSE(shown(page->overridesSection()));
    model->set(Model::HasOverrides, true);
    EXPECT_TRUE(shown(page->overridesSection()));
    EXPECT_EQ(page->overridesLabel()->text(),
              QStringLiteral("Vantix Control has overrides that can be applied to this project."));
    EXPECT_TRUE(shown(page->button(Model::ConfigureInputs)));

    // Builds the expected tool bar from the model by id. Ids without an action are skipped, and
    // the list comparison makes the order count as well.
    QList<QAction*> leading;
    for (const int id : {1, 2, 3, 4, 5, 6})
        if (QAction* action = model->action(id))
            leading.append(action);
    QList<QAction*> trailing;
    for (const int id : {7, 9, 11})
        if (QAction* action = model->action(id))
            trailing.append(action);
    EXPECT_EQ(page->leadingActions(), leading);
    EXPECT_EQ(page->trailingActions(), trailing);
}

TEST_F(ControllerPropertyWidgetTest, ReviewPicture)
{
    // No notification is needed here, since RemoteSiteStatus is set later and refreshes the
    // sentence that uses the name.
    model->values[Model::SiteName] = QStringLiteral("Harbour Offices");
    assign(QStringLiteral("004512"), QStringLiteral("Lobby (004512)"), true);
    model->set(Model::OnLocalNetwork, true);
    model->set(Model::Capacity, 512u);
    model->set(Model::IpAddress, QStringLiteral("127.0.0.1"));
    model->set(Model::FirmwareVersion, QVariant::fromValue(otherVersion()));
    model->setFlags(Model::RemoteSiteStatus, SHOWN);
    model->set(Model::RemoteSiteStatus, QVariant::fromValue(Cloud::DeviceStatusFlags(Cloud::DeviceStatusFlag::Identity)));
    model->set(Model::ProjectStateProperty, QVariant::fromValue(Model::OlderVersion));
    model->set(Model::HasOverrides, true);
    model->updateIcons();
    // As the properties panel shows it: its tool bar over the scrolled page.
    ControllerPropertyWidget* shown = page.release();
    // The fixture has given the page up, so page is null from here on and the shown() helper,
    // hidden by the local variable, could not be used. The pane leaves scope at the end of the
    // body, before TearDown resets the model.
    PropertiesContainerWidget pane(shown);
    pane.resize(PropertiesWidget::panelWidth(pane.style()), 640);
    pane.show();
    // Lets pending show and layout events run before the picture is taken.
    QApplication::processEvents();
    // Text and layout sizes depend on the logical resolution, so pictures are comparable only at
    // the same value.
    EXPECT_EQ(pane.logicalDpiX(), 96);
    const QImage picture = pane.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Unset or empty means no file is written; the rendering and the null check above run
    // regardless.
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("controller_property_page.png")));
}

} // namespace
} // namespace controller_property_widget_test
