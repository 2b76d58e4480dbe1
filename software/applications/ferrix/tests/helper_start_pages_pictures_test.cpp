// Review pictures of the first pages of the controller and device helpers, as each helper
// opens on them: with no controller assigned, with one assigned that is not online, and
// with one ready where the helper still opens on its first page, at scales 1 and 2 (written only when KORVEL_WIDGET_SHOTS names a folder).

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QtCore/QStringList>
#include <QtWidgets/QLabel>

#include "helper_context_from_engine.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "helpers/configure_remote_device/configure_remote_device_helper.h"
#include "helpers/controller_log/controller_log_viewer_helper.h"
#include "helpers/dali_discovery/dali_discovery_helper.h"
#include "helpers/firmware_reload/reload_firmware_helpers.h"
#include "helpers/live_output/enable_live_output_helper.h"
#include "helpers/rdm_discovery/rdm_discovery_helper.h"
#include "helpers/upload_project/upload_project_helper.h"
#include "kit_test_support.h"
#include "live_output_test_support.h"
#include "output/remote_device.h"
#include "review_pictures.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/zelvo_header_label.h"

namespace helper_start_pages_pictures_test {
namespace {

using kit_test::renderAt;

class HelperStartPagesPicturesTest : public live_output_test::LiveOutputTest
{
protected:
    using MakeHelper = std::function<std::unique_ptr<HelperWidget>(QWidget* parent)>;

    // Opens the helper in a window of its preferred size and shoots it, once it shows the
    // page with the id given and that page's header has a title.
    void shoot(const QString& name, HelperPageId start, const MakeHelper& make)
    {
        QWidget window;
        std::unique_ptr<HelperWidget> helper = make(&window);
        ASSERT_TRUE(helper->initialise()) << name.toStdString();
        window.resize(helper->preferredSize().expandedTo(QSize(560, 420)));
        helper->resize(window.size());
        ASSERT_TRUE(kit_test::showActive(&window));
        helper->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(helper->currentPageId(), std::optional<HelperPageId>(start)) << name.toStdString();
        const auto* header = helper->page(start)->findChild<ZelvoHeaderLabel*>();
        ASSERT_NE(header, nullptr) << name.toStdString();
        EXPECT_FALSE(header->titleLabel()->text().isEmpty()) << name.toStdString();
        for (qreal ratio : {1.0, 2.0})
            korvel::test::saveReviewPicture(renderAt(&window, ratio), QStringLiteral("%1_x%2").arg(name).arg(ratio));
    }

    // Every helper, or those named.
    void shootAll(const QString& state, const QStringList& only = {})
    {
        const QString serial = live_output_test::SERIAL;
        RemoteDevice station(RDKey(113, 1));
        station.setSerialNumber(QStringLiteral("TS0001"));
        const std::pair<const char*, std::pair<HelperPageId, MakeHelper>> helpers[] = {
            {"configure_controller", {ConfigureControllerHelper::START_PAGE, [&](QWidget* parent) {
                 return std::make_unique<ConfigureControllerHelper>(helperContextOf<DeviceServices>(engine), serial,
                                                                    parent);
             }}},
            {"upload_project", {UploadProjectHelper::START_PAGE, [&](QWidget* parent) {
                 return std::make_unique<UploadProjectHelper>(helperContextOf<DeviceServices>(engine),
                                                              engine.workspaceServices().controllerPropertyModel(),
                                                              serial, parent);
             }}},
            {"controller_log", {ControllerLogViewerHelper::START_PAGE, [&](QWidget* parent) {
                 return std::make_unique<ControllerLogViewerHelper>(helperContextOf<DeviceServices>(engine), serial,
                                                                    parent);
             }}},
            {"reload_controller_firmware", {ReloadControllerFirmwareHelper::START_PAGE, [&](QWidget* parent) {
                 return std::make_unique<ReloadControllerFirmwareHelper>(helperContextOf<DeviceServices>(engine),
                                                                         serial,
                                                                         parent);
             }}},
            {"reload_device_firmware", {ReloadRemoteDeviceFirmwareHelper::START_PAGE, [&](QWidget* parent) {
                 return std::make_unique<ReloadRemoteDeviceFirmwareHelper>(helperContextOf<DeviceServices>(engine),
                                                                           station, parent);
             }}},
            {"configure_remote_device", {ConfigureRemoteDeviceHelper::START_PAGE, [&](QWidget* parent) {
                 return std::make_unique<ConfigureRemoteDeviceHelper>(helperContextOf<DeviceServices>(engine),
                                                                      station, parent);
             }}},
            {"enable_live_output", {EnableOutputHelper::START_PAGE, [&](QWidget* parent) {
                 return std::make_unique<EnableLiveOutputHelper>(&nodes(), &manager(), key(), parent);
             }}},
            {"enable_patch_highlight", {EnableOutputHelper::START_PAGE, [&](QWidget* parent) {
                 return std::make_unique<EnablePatchHighlightHelper>(&nodes(), &manager(), key(), parent);
             }}},
            {"dali_discovery", {DaliDiscoveryHelper::StartPage, [&](QWidget* parent) {
                 return std::make_unique<DaliDiscoveryHelper>(int(dali), helperContextOf<DeviceServices>(engine),
                                                              engine.libraryServices().fixtureLibrary(), parent);
             }}},
            {"rdm_discovery", {RdmDiscoveryHelper::StartPage, [&](QWidget* parent) {
                 return std::make_unique<RdmDiscoveryHelper>(helperContextOf<DeviceServices>(engine),
                                                             engine.libraryServices().fixtureLibrary(),
                                                             RdmDiscoveryHelper::addressOfUniverse(int32_t(dmx)),
                                                             parent);
             }}},
        };
        for (const auto& [name, helper] : helpers) {
            if (only.isEmpty() || only.contains(QString::fromUtf8(name)))
                shoot(QStringLiteral("start_page_%1_%2").arg(QString::fromUtf8(name), state), helper.first,
                      helper.second);
        }
    }

    Archive::ObjectId dali = Archive::INVALID_OBJECT;
    Archive::ObjectId dmx = Archive::INVALID_OBJECT;
};

TEST_F(HelperStartPagesPicturesTest, EveryStartPageWithoutAControllerOfflineAndReadyAtTwoScales)
{
    // The table's sweep would take the controller made by hand off the local network part
    // of the way through, and the pictures would change from one run to the next.
    nodes().stop();
    // A DALI universe on an interface nothing carries, and a DMX output of the controller.
    dali = addUniverse(UniverseAddress::Dali, 3);
    dmx = addUniverse(UniverseAddress::Dmx, 0);
    shootAll(QStringLiteral("unassigned"));
    assignController();
    shootAll(QStringLiteral("offline"));
    // Ready, the others go on past their first page.
    makeReady();
    shootAll(QStringLiteral("ready"), {QStringLiteral("reload_controller_firmware"),
             QStringLiteral("reload_device_firmware"),
                                       QStringLiteral("configure_remote_device"), QStringLiteral("dali_discovery"),
                                       QStringLiteral("rdm_discovery")});
}

} // namespace
} // namespace helper_start_pages_pictures_test
