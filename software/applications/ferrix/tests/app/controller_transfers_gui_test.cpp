// The project transfers with a controller, against the stand-in controller on loop-back:
// "Upload project..." on the controller page of the main window (the checks before the
// upload, the transfer with its progress, Retry, Cancel, a time-out, a refused resource
// list and a file that could not be written), "Download and apply..." on the same page (the
// controller's overrides applied as one undoable step), and "Download Project..." in the
// main menu (choose, log in, save, open).

#include <cerrno>
#include <gtest/gtest.h>

#include <QtWidgets/QProgressBar>

#include <algorithm>
#include <deque>
#include <future>

#include <unistd.h>

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QJsonArray>
#include <QtCore/QPromise>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include "../../../common/tests/cloud_test_support.h"
#include "../controller_comms_test_settings.h"
#include "child_process_outcome.h"
#include "controller_comms_gui_support.h"
#include "appengine/flavour_definition.h"
#include "../helper_context_from_engine.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "appengine/usage_tracker.h"
#include "comms/comms_settings.h"
#include "comms/discovery_controller.h"
#include "comms/node_controller.h"
#include "comms/net_frame.h"
#include "comms/remote_site_node_record.h"
#include "os/clock.h"
#include "project/build_info.h"
#include "s3_test_support.h"
#include "appengine/zelvo_cloud_facade.h"
#include "comms/node_entry.h"
#include "comms/node_watcher.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "fake_controller_frames.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/commissioning/prepare_controller_helper_module.h"
#include "helper_gui_driver.h"
#include "helpers/download_overrides/download_overrides_helper.h"
#include "helpers/download_project/download_project_helper.h"
#include "helpers/upload_project/upload_project_helper.h"
#include "helpers/upload_project/upload_project_progress_page.h"
#include "io/archive_project.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "loopback_comms.h"
#include "archive/database_files.h"
#include "archive/object_ptr.h"
#include "archive/project_database.h"
#include "io/file_archive.h"
#include "stream/version_exception.h"
#include "groups/space.h"
#include "util/scheduling_event.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "naming/object_names.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_overrides.h"
#include "project/project_file_header.h"
#include "project_file_test_support.h"
#include "other_instance.h"
#include "groups/group.h"
#include "output/universe.h"
#include "project/project_properties.h"
#include "ru_dev/commands/project_profile_command.h"
#include "project/project_provenance.h"
#include "project/zelvo_project.h"
#include "stream_test_io.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "tests/controller_helper_test_support.h"
#include "tests/kit_test_support.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_transfers_gui_test {
namespace {

using comms_test::waitFor;
using controller_helper_test::shownHelper;
using helper_gui_driver::subtitleOf;
using helper_gui_driver::titleOf;
using controller_comms_gui_support::applyCommsSettings;
using controller_comms_gui_support::addRemoteSiteOnlyController;
using controller_comms_gui_support::bindTheProjectsController;
using controller_comms_gui_support::nodes;
using running_app::app;
using running_app::engine;

void picture(QWidget* helper, const QString& name)
{
    // Texts set just now are laid out first, as the next turn of the event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    korvel::test::saveReviewPicture(helper, kit_test::pictureName(name, QStringLiteral("upload")));
}

// The whole window, for a message that lies over the helper.
void windowPicture(const QString& name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    korvel::test::saveReviewPicture(app().mainWindow(), kit_test::pictureName(name, QStringLiteral("upload")));
}

bool isAt(const HelperWidget& helper, int id)
{
    return helper.currentPageId() == std::optional<HelperPageId>(id);
}


// Runs the action once the condition holds, from a timer that fires inside whatever event
// loop runs then: a helper's transfer waits in a loop of its own, from which the test's
// waits would not return before the transfer ends.
void whenTrue(QObject* owner, std::function<bool()> condition, std::function<void()> action)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, condition = std::move(condition), action = std::move(action)] {
        if (!condition())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

// Answers the next message shown over a helper with the button of the text, from inside
// the message's own loop; its title goes to title, and onShown runs before the click.
void answerNextMessage(const QString& buttonText, QString* title = nullptr, std::function<void()> onShown = {})
{
    QTimer::singleShot(0, [=] {
        ZelvoMessageOverlayDialog* shown = nullptr;
        waitFor([&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                if (auto* dialog = qobject_cast<ZelvoMessageOverlayDialog*>(widget); dialog && dialog->isVisible())
                    shown = dialog;
            }
            return shown != nullptr;
        });
        if (!shown) {
            ADD_FAILURE() << "no message to answer with " << buttonText.toStdString();
            return;
        }
        if (title)
            *title = titleOf(shown->header());
        if (onShown)
            onShown();
        for (QAbstractButton* button : shown->buttonBox()->buttons()) {
            if (button->text() == buttonText) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    });
}

// A fixture without RDM UIDs; its ObjectId.
uint32_t addFixture()
{
    Archive::EditContext context;
    auto fixture = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::add(Fixture::ARRAY_ID, id, fixture);
    const uint32_t added = fixture->objectId();
    UsageTracker::commitWithUsage(context);
    return added;
}

std::vector<uint64_t> uidsOf(uint32_t fixture)
{
    const auto found = Archive::get<Fixture>(Archive::ObjectId(fixture));
    return found ? found->rdmUids : std::vector<uint64_t>();
}

// An override database as a controller sends it: the folder "archive.dolk" packed as
// tar.gz, with the overrides as object 0 of its array 0 (none: an empty database), and
// any extra entries after it.
// The controller's own objects may stand in its place instead (misc, taking the place of the
// overrides) and in its schedule.
QByteArray overrideArchive(const std::optional<FixtureOverrides>& overrides,
                           const std::vector<std::pair<QString, QByteArray>>& extra = {},
                           Archive::ObjectBase* misc = nullptr, const std::vector<Archive::ObjectBase*>& schedule = {})
{
    QTemporaryDir folder;
    // Built by its id, never made the current database: the open project's engine thread
    // reads the current database while it runs.
    const Archive::DatabaseId id =
        Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::overrideDatabaseArrayDescriptors());
    if (overrides || misc || !schedule.empty()) {
        Archive::EditContext context(id);
        auto object = overrides ? Archive::ObjectPtr<Archive::ObjectBase>::fromNewObject(new FixtureOverrides(*overrides))
                                : Archive::ObjectPtr<Archive::ObjectBase>::fromNewObject(misc);
        Archive::ObjectId slot = FixtureOverrides::OBJECT_ID;
        if (object)
            Archive::add(0, slot, object, id);
        for (Archive::ObjectBase* event : schedule) {
            auto scheduled = Archive::ObjectPtr<Archive::ObjectBase>::fromNewObject(event);
            Archive::ObjectId eventSlot = Archive::INVALID_OBJECT;
            Archive::add(52, eventSlot, scheduled, id);
        }
        context.commit();
    }
    const QUuid fileUuid = QUuid::createUuid();
    const QString path = folder.filePath(QStringLiteral("archive.dolk"));
    Archive::saveDatabaseAs(path, currentStreamVersion, Archive::SaveAsOption::Binary, Archive::SaveAsOption::Folder,
                            &fileUuid, id);
    Archive::destroyDatabase(id);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &bytes, FileArchive::TarGzip) || !archive.addPath(path, QStringLiteral("archive.dolk")))
        return QByteArray();
    for (const auto& [name, data] : extra) {
        if (!archive.addData(data, name))
            return QByteArray();
    }
    return archive.close() ? bytes.data() : QByteArray();
}

// The overrides that give the fixture these RDM UIDs, made for the fixture as it stands.
FixtureOverrides uidsFor(uint32_t fixture, std::vector<uint64_t> uids)
{
    FixtureOverrides overrides;
    overrides.entries[fixture] =
        FixtureOverrideEntry{{}, std::move(uids), Archive::get<Fixture>(Archive::ObjectId(fixture)).sequence()};
    return overrides;
}

// A tar.gz with one entry.
QByteArray archiveOf(const QString& name, const QByteArray& data)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &bytes, FileArchive::TarGzip) || !archive.addData(data, name))
        return QByteArray();
    return archive.close() ? bytes.data() : QByteArray();
}

// The node table's clock runs on from the real one by the offset the test moves; the real
// clock is back once the returned keeper goes.
std::shared_ptr<void> clockRunningOnBy(const int64_t& offset)
{
    nodes().setTickSource([&offset] { return int64_t(tickCount()) + offset; });
    return std::shared_ptr<void>(nullptr, [](void*) { nodes().setTickSource({}); });
}

class ControllerTransfersGuiTest : public ::testing::Test
{
protected:
    // Downloads the override database through the helper and finishes it: nothing is applied,
    // no undo step is made and the controller's overrides count as taken.
    void expectNothingAppliedAndTheControllerMarked(const QByteArray& archive);

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest&) {
            return QStringList{m_dir.filePath(QStringLiteral("show.vnproj"))};
        });
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        ASSERT_TRUE(app().onNewProject());
        ASSERT_TRUE(app().saveProject());
        ASSERT_NO_FATAL_FAILURE(assignTheFake());
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        m_fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        setClockOffset(0);
        applyCommsSettings(m_fake.discoveryPort(), true);
        engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
        helper_gui_driver::showWindowForPictures();
        // The table lives as long as the application: the session must be this test's fake's.
        ASSERT_TRUE(waitFor([&] { return nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0; }, 10000));
        ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).lastStatus != 0; }, 10000));
    }

    void TearDown() override
    {
        m_fake.closeSessions();
        waitFor([&] { return !nodes().isConnected(m_fake.key()); }, 10000);
        applyCommsSettings(9, false);
        app().setProjectModified(false);
        app().canCloseProject();
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
    }

    // The stand-in as the open project's controller.
    void assignTheFake()
    {
        Archive::EditContext context;
        auto controller = Archive::edit<Controller>(0);
        ASSERT_TRUE(controller);
        controller->setSerialNumber(m_fake.key().identifier(), 0);
        UsageTracker::commitWithUsage(context);
    }

    // A downloaded project opens in place of the open one: "Download Project..." is off while
    // a project is open, so the user closes it first, as from the main menu.
    void closeTheProject()
    {
        app().setProjectModified(false);
        QAction* download = app().mainWindow()->downloadProjectAction();
        EXPECT_FALSE(download->isEnabled()) << "off while a project is open";
        KorvelApp::closeAction->trigger();
        EXPECT_TRUE(download->isEnabled()) << "on once the project is closed";
    }

    // The fake's clock, off the computer's by the seconds; the table hears it at the next
    // status, which it asks for with each discovery reply: discovery is asked now rather
    // than at the table's next sweep.
    void setClockOffset(int64_t seconds)
    {
        StatusRecord status;
        status.projectId = m_runningProject;
        status.configuration = m_runningConfiguration;
        status.clock = uint64_t(QDateTime::currentSecsSinceEpoch() + seconds);
        m_fake.setStatus(status);
        nodes().discoveryController().sendDiscoveryRequest();
    }

    // The controller runs the open project, so it may hold overrides for it; the
    // controller page offers them once the table heard the status.
    void runTheOpenProject()
    {
        m_runningProject = Archive::databaseUuid();
        m_runningConfiguration = StatusRecord::CONFIG_PROJECT_LOADED;
        setClockOffset(0);
        ControllerPropertyModel& model = *engine().workspaceServices().controllerPropertyModel();
        EXPECT_TRUE(waitFor([&] { return model.value(ControllerPropertyModel::HasOverrides).toBool(); }, 10000));
    }

    // The controller page's button, as the properties pane shows it for the selected
    // controller.
    QToolButton* uploadButton() { return actionButton(ControllerPropertyModel::UploadProject); }

    // With fromToolBar, the button of the page's tool bar above it instead: the one a
    // controller the page says nothing of the project of offers.
    QToolButton* actionButton(ControllerPropertyModel::ActionId id, bool fromToolBar = false)
    {
        // The Network tab, where the controller's page shows.
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
        engine().editingContext().selectionManager()->clearAll();
        engine().editingContext().selectionManager()->selectObject(Controller::ARRAY_ID, 0,
                                                                   SelectionManager::SelectExclusive);
        engine().editingContext().selectionManager()->publishChanges();
        app().mainWindow()->show();
        QToolButton* found = nullptr;
        waitFor([&] {
            for (ControllerPropertyWidget* page : app().mainWindow()->findChildren<ControllerPropertyWidget*>()) {
                QToolButton* button = page->button(id);
                if (!fromToolBar && button && button->isVisible() && button->isEnabled())
                    found = button;
            }
            QAction* action = engine().workspaceServices().controllerPropertyModel()->action(id);
            for (QToolButton* button : app().mainWindow()->findChildren<QToolButton*>()) {
                if (fromToolBar && button->defaultAction() == action && button->isVisible() && button->isEnabled())
                    found = button;
            }
            return found != nullptr;
        });
        if (!found) {
            for (ControllerPropertyWidget* page : app().mainWindow()->findChildren<ControllerPropertyWidget*>()) {
                QToolButton* button = page->button(id);
                ADD_FAILURE() << "page visible " << page->isVisible() << " button " << (button != nullptr)
                              << " visible " << (button && button->isVisible()) << " enabled "
                              << (button && button->isEnabled());
            }
        }
        return found;
    }

    // Clicks "Upload project..." and drives the helper while it runs modally.
    // The stand-in asks for a login: the upload asks for it first, with its reason, and the
    // helper is driven from the page the login leads to.
    void runHelper(const std::function<void(UploadProjectHelper&)>& drive)
    {
        runFromButton<UploadProjectHelper>(ControllerPropertyModel::UploadProject, [&](UploadProjectHelper& helper) {
            if (isAt(helper, UploadProjectHelper::LOGIN_PAGE)) {
                EXPECT_EQ(helper.loginPage()->message(), UploadProjectHelper::uploadLoginMessage());
                logIn(helper);
                ASSERT_TRUE(waitFor([&] { return !isAt(helper, UploadProjectHelper::LOGIN_PAGE); }, 10000))
                    << helper.loginPage()->lastResult();
            }
            drive(helper);
        });
    }

    // Clicks the controller page's button and drives the helper it opens.
    template <class Helper>
    void runFromButton(ControllerPropertyModel::ActionId id, const std::function<void(Helper&)>& drive,
                       bool fromToolBar = false)
    {
        QToolButton* button = actionButton(id, fromToolBar);
        ASSERT_NE(button, nullptr);
        bool driven = false;
        QTimer::singleShot(0, [&] {
            Helper* helper = shownHelper<Helper>();
            if (!helper)
                return;
            driven = true;
            drive(*helper);
            if (helper->isVisible())
                helper->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(driven);
    }

    template <class Helper>
    static void logIn(Helper& helper)
    {
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
    }

    // Download and apply's Download, through the login, until the overrides are applied or
    // have failed.
    static void downloadUntilAppliedOrFailed(DownloadAndApplyOverridesHelper& helper)
    {
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        if (isAt(helper, DownloadAndApplyOverridesHelper::LOGIN_PAGE))
            logIn(helper);
        ASSERT_TRUE(waitFor([&] {
            return isAt(helper, DownloadAndApplyOverridesHelper::APPLY_PAGE) ||
                   isAt(helper, DownloadAndApplyOverridesHelper::FAILED_PAGE);
        }, 10000));
    }

    // From the start page through the login to the progress page.
    static bool startUpload(UploadProjectHelper& helper)
    {
        if (!waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE) && helper.nextButton()->isEnabled(); })) {
            ADD_FAILURE() << "at page " << (helper.currentPageId() ? int(*helper.currentPageId()) : -1) << " "
                          << (helper.currentPage() ? helper.currentPage()->objectName().toStdString() : "") << " next "
                          << helper.nextButton()->isEnabled();
            return false;
        }
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        if (isAt(helper, UploadProjectHelper::LOGIN_PAGE))
            logIn(helper);
        const bool on = isAt(helper, UploadProjectHelper::PROGRESS_PAGE) || isAt(helper, UploadProjectHelper::FINISH_PAGE);
        if (!on)
            ADD_FAILURE() << "at " << (helper.currentPage() ? helper.currentPage()->objectName().toStdString() : "")
                          << " " << helper.loginPage()->lastResult();
        return on;
    }

    static bool finished(UploadProjectHelper& helper)
    {
        return waitFor([&] { return isAt(helper, UploadProjectHelper::FINISH_PAGE); }, 20000);
    }

    // On the download helper's first page: clicks this test's controller in the list and
    // logs in; true on the save-path page. Also gives the list's title and the row's detail.
    bool chooseTheFake(DownloadProjectHelper& helper, QString* listTitle = nullptr, QString* detail = nullptr)
    {
        QListView* list = helper.controllerPage()->list();
        QModelIndex found;
        waitFor([&] {
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if (index.data(Qt::EditRole).value<NodeKey>() == m_fake.key() && (index.flags() & Qt::ItemIsEnabled))
                    found = index;
            }
            return found.isValid();
        }, 10000);
        if (!found.isValid()) {
            ADD_FAILURE() << "the controller is not offered";
            return false;
        }
        if (listTitle)
            *listTitle = helper.controllerPage()->title()->text();
        if (detail)
            *detail = DownloadProjectControllerItemDelegate::detailText(found);
        picture(&helper, QStringLiteral("download_controllers"));
        list->scrollTo(found);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found).center());
        if (isAt(helper, DownloadProjectHelper::LOGIN_PAGE))
            logIn(helper);
        const bool on = isAt(helper, DownloadProjectHelper::SAVE_PATH_PAGE);
        if (!on)
            ADD_FAILURE() << "not on the save-path page";
        return on;
    }

    // The project file SetUp saved, as this program writes it.
    QByteArray savedProject() const
    {
        QFile saved(m_dir.filePath(QStringLiteral("show.vnproj")));
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }

    // From the main menu with no project open: the fake chosen, the path typed, the
    // transfer run to its end page; the page's title and subtitle, and whether it was the
    // success page. Finish (with "Open the project" as it is) or Cancel closes the helper.
    struct DownloadOutcome
    {
        bool succeeded = false;
        QString title;
        QString subtitle;
    };
    // With overwrite, the file at the path is there and the user agrees to replace it.
    DownloadOutcome downloadFromTheMainMenu(const QString& typed, const QString& pictureName = QString(),
                                            bool overwrite = false)
    {
        DownloadOutcome outcome;
        const bool ran = helper_gui_driver::runFromMainMenu<DownloadProjectHelper>(
            app().mainWindow()->downloadProjectAction(), [&](DownloadProjectHelper& helper) {
                ASSERT_TRUE(chooseTheFake(helper));
                QTest::keyClicks(helper.savePathPage()->pathWidget()->lineEdit(), typed);
                if (overwrite)
                    answerNextMessage(QStringLiteral("Overwrite"));
                QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
                ASSERT_TRUE(waitFor([&] {
                    return isAt(helper, DownloadProjectHelper::SUCCEEDED_PAGE) ||
                           isAt(helper, DownloadProjectHelper::FAILED_PAGE);
                }, 20000));
                outcome.succeeded = isAt(helper, DownloadProjectHelper::SUCCEEDED_PAGE);
                ZelvoHeaderLabel* header =
                    outcome.succeeded ? helper.succeededPage()->header() : helper.failedPage()->header();
                outcome.title = titleOf(header);
                outcome.subtitle = subtitleOf(header);
                if (!pictureName.isEmpty())
                    picture(&helper, pictureName);
                QTest::mouseClick(outcome.succeeded ? helper.finishButton() : helper.cancelButton(), Qt::LeftButton);
            });
        EXPECT_TRUE(ran);
        helper_gui_driver::deliverPosted();
        QCoreApplication::processEvents();
        return outcome;
    }

    // Each test's controller is new to the table, which remembers applied overrides by
    // controller for as long as the program runs.
    static QString nextSerial()
    {
        static int count = 0;
        return QStringLiteral("XFER%1").arg(++count, 4, 10, QLatin1Char('0'));
    }

    QTemporaryDir m_dir;
    FakeController m_fake{QStringLiteral("VGK"), nextSerial()};
    QUuid m_runningProject = QUuid::createUuid();
    uint32_t m_runningConfiguration = 0;
};

TEST_F(ControllerTransfersGuiTest, UploadsWithProgressAndRetriesATimedOutTransferWithTheSameFile)
{
    QList<HelperPageId> pages;
    QStringList details;
    QString timedOut;
    QString succeeded;
    QByteArray firstFile;
    QByteArray retried;
    bool sameFile = false;
    runHelper([&](UploadProjectHelper& helper) {
        QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        picture(&helper, QStringLiteral("upload_start"));
        UploadProjectProgressPage* progress = helper.progressPage();
        // The first attempt stalls: the fake takes the data and never acknowledges. The
        // transfer waits in a loop of its own; from inside it, once data went out, the
        // transfer timer runs out now rather than after its wall-clock wait.
        m_fake.setAcknowledges(false);
        int stalledWait = 0;
        whenTrue(&helper, [&] { return m_fake.uploadFrameCount() > 0; }, [&] {
            if (progress->uploadFile())
                firstFile = progress->uploadFile()->fileName().toUtf8();
            picture(&helper, QStringLiteral("upload_progress"));
            if (NodeEntry* entry = nodes().entry(m_fake.key()))
                stalledWait = entry->forceTransferTimeout();
        });
        ASSERT_TRUE(startUpload(helper));
        ASSERT_TRUE(finished(helper));
        EXPECT_EQ(stalledWait, 5000) << "the first window waits 5000 ms for its acknowledgement";
        ASSERT_FALSE(firstFile.isEmpty());
        timedOut = subtitleOf(helper.finishPage()->header());
        picture(&helper, QStringLiteral("upload_failed"));

        m_fake.setAcknowledges(true);
        // The page shows each report of the controller before the next arrives.
        QObject::connect(&nodes(), &NodeController::nodeUploadProgress, &helper,
                         [&](const NodeKey&, int, int) { details << subtitleOf(progress->header()); });
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::FINISH_PAGE) &&
                                         helper.finishPage()->result() == 0; }, 20000));
        sameFile = progress->uploadFile() && progress->uploadFile()->fileName().toUtf8() == firstFile;
        QFile sent(progress->uploadFile()->fileName());
        if (sent.open(QIODevice::ReadOnly))
            retried = sent.readAll();
        succeeded = titleOf(helper.finishPage()->header());
        picture(&helper, QStringLiteral("upload_succeeded"));
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    });
    using H = UploadProjectHelper;
    // The login came before the start page: Upload Project goes straight to the transfer.
    EXPECT_EQ(pages, (QList<HelperPageId>{H::PROGRESS_PAGE, H::FINISH_PAGE, H::PROGRESS_PAGE, H::FINISH_PAGE}));
    EXPECT_EQ(timedOut, QStringLiteral("The upload timed out."));
    EXPECT_EQ(succeeded, QStringLiteral("Upload Succeeded"));
    EXPECT_TRUE(sameFile) << "Retry sends the file of the first attempt";
    ASSERT_FALSE(retried.isEmpty());
    EXPECT_TRUE(m_fake.uploadedData().startsWith(retried));
    EXPECT_FALSE(retried.startsWith("Dolk")) << "a controller on the local network gets no header";
    EXPECT_EQ(m_fake.uploadKind(), 2) << "project content of the first kind";
    ASSERT_FALSE(details.isEmpty());
    // Before the last acknowledgement the whole file is out: the page waits for it.
    EXPECT_TRUE(details.last().endsWith(QStringLiteral("% complete")) ||
                details.last().endsWith(QStringLiteral(" to confirm that it received the project.")))
        << details.last().toStdString();
    EXPECT_TRUE(nodes().isLoggedInAs(m_fake.key(), QStringLiteral("alice")));
}

// The controller goes away in the middle of an upload: the page names the lost connection
// and the controller, Retry is off while the controller is gone and says it waits for it,
// and once it is back Retry sends the project, whose last page says what went where.
TEST_F(ControllerTransfersGuiTest, AControllerLostDuringTheUploadIsNamedAndRetryWaitsForIt)
{
    int64_t offset = 0;
    const std::shared_ptr<void> realClock = clockRunningOnBy(offset);
    const NodeKey key = m_fake.key();
    runHelper([&](UploadProjectHelper& helper) {
        const QString name = helper.watcher().displayName();
        ASSERT_FALSE(name.isEmpty());
        // Killed once data went out: it answers nothing more and its session closes.
        m_fake.setAcknowledges(false);
        bool killed = false;
        whenTrue(&helper, [&] { return m_fake.uploadFrameCount() > 0; }, [&] {
            m_fake.setDropReplies(true);
            m_fake.closeSessions();
            killed = true;
        });
        // The transfer's own wait for an acknowledgement ends now rather than on the wall clock.
        whenTrue(&helper, [&] { return killed && !nodes().isConnected(key); }, [&] {
            if (NodeEntry* entry = nodes().entry(key))
                entry->forceTransferTimeout();
        });
        ASSERT_TRUE(startUpload(helper));
        ASSERT_TRUE(finished(helper));
        EXPECT_EQ(titleOf(helper.finishPage()->header()), QStringLiteral("Upload Failed"));
        EXPECT_EQ(subtitleOf(helper.finishPage()->header()),
                  QStringLiteral("The connection to %1 was lost during the upload. Retry waits until it is found on "
                                 "the network again, then sends the project again.")
                      .arg(name));
        picture(&helper, QStringLiteral("upload_lost"));

        // Gone from the network: Retry is off and says what it waits for.
        offset += NodeController::LOCAL_PRESENCE_MS + 1;
        nodes().sweepNodes();
        ASSERT_TRUE(waitFor([&] { return !helper.watcher().isFound(); }));
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Retry"));
        EXPECT_FALSE(helper.nextButton()->isEnabled());
        EXPECT_EQ(helper.nextButton()->toolTip(),
                  QStringLiteral("Waiting for %1: Retry is available once it is found on the network again.")
                      .arg(name));
        EXPECT_FALSE(helper.finishPage()->retryNote()->isVisible()) << "the reason says it already";
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(helper_gui_driver::shownWhole(helper.finishPage()->header()->subtitleLabel()));
            windowPicture(QStringLiteral("upload_waiting_%1").arg(screen.width()));
        }

        // Back: Retry is offered again and sends the project.
        m_fake.setDropReplies(false);
        m_fake.setAcknowledges(true);
        nodes().discoveryController().sendDiscoveryRequest();
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled() && nodes().isConnected(key) &&
                                         nodes().isNodeAuthenticated(key); }, 10000));
        EXPECT_TRUE(helper.nextButton()->toolTip().isEmpty());
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        if (isAt(helper, UploadProjectHelper::LOGIN_PAGE))
            logIn(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::FINISH_PAGE) &&
                                         helper.finishPage()->result() == 0; }, 20000));
        ASSERT_TRUE(helper.progressPage()->uploadFile());
        const QString sent = ObjectNames::byteSizeText(uint64_t(helper.progressPage()->uploadFile()->size()));
        EXPECT_EQ(titleOf(helper.finishPage()->header()), QStringLiteral("Upload Succeeded"));
        EXPECT_TRUE(subtitleOf(helper.finishPage()->header())
                        .startsWith(QStringLiteral("The project \"%1\" (%2) was sent to %3.")
                                        .arg(ZelvoApp::projectDisplayName(), sent, name)))
            << subtitleOf(helper.finishPage()->header()).toStdString();
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            windowPicture(QStringLiteral("upload_sent_%1").arg(screen.width()));
        }
        helper_gui_driver::showWindowForPictures();
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(m_fake.uploadedData().size() > 0);
}

// An upload that timed out with the controller still there keeps its reason; once the
// controller is gone from the network as well, a line under the reason says what the
// disabled Retry waits for, and goes when the controller is back.
TEST_F(ControllerTransfersGuiTest, RetryOffAfterAnotherFailureSaysWhatItWaitsFor)
{
    int64_t offset = 0;
    const std::shared_ptr<void> realClock = clockRunningOnBy(offset);
    const NodeKey key = m_fake.key();
    runHelper([&](UploadProjectHelper& helper) {
        const QString name = helper.watcher().displayName();
        m_fake.setAcknowledges(false);
        whenTrue(&helper, [&] { return m_fake.uploadFrameCount() > 0; }, [&] {
            if (NodeEntry* entry = nodes().entry(key))
                entry->forceTransferTimeout();
        });
        ASSERT_TRUE(startUpload(helper));
        ASSERT_TRUE(finished(helper));
        QLabel* note = helper.finishPage()->retryNote();
        EXPECT_EQ(subtitleOf(helper.finishPage()->header()), QStringLiteral("The upload timed out."));
        EXPECT_TRUE(helper.nextButton()->isEnabled());
        EXPECT_FALSE(note->isVisible()) << "Retry is on";

        m_fake.setDropReplies(true);
        offset += NodeController::LOCAL_PRESENCE_MS + 1;
        nodes().sweepNodes();
        ASSERT_TRUE(waitFor([&] { return !helper.watcher().isFound(); }));
        EXPECT_FALSE(helper.nextButton()->isEnabled());
        const QString why =
            QStringLiteral("Waiting for %1: Retry is available once it is found on the network again.").arg(name);
        EXPECT_EQ(helper.nextButton()->toolTip(), why);
        EXPECT_EQ(subtitleOf(helper.finishPage()->header()), QStringLiteral("The upload timed out."));
        ASSERT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), why);
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(helper_gui_driver::shownWhole(note));
            windowPicture(QStringLiteral("upload_retry_note_%1").arg(screen.width()));
        }
        helper_gui_driver::showWindowForPictures();

        m_fake.setDropReplies(false);
        nodes().discoveryController().sendDiscoveryRequest();
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }, 10000));
        EXPECT_FALSE(note->isVisible());
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
}

TEST_F(ControllerTransfersGuiTest, CancelDuringTheTransferStopsItAndClosesTheHelper)
{
    bool closed = false;
    bool duringTransfer = false;
    runHelper([&](UploadProjectHelper& helper) {
        m_fake.setAcknowledges(false);
        // The transfer waits in a loop of its own: Cancel is clicked from inside it, while
        // the controller holds the first window unacknowledged.
        whenTrue(&helper, [&] { return m_fake.uploadFrameCount() > 0; }, [&] {
            duringTransfer = nodes().nodeInfo(m_fake.key()).hasFlag(NodeInfo::Uploading);
            QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(startUpload(helper));
        closed = waitFor([&] { return !helper.isVisible(); });
    });
    EXPECT_TRUE(duringTransfer);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(nodes().nodeInfo(m_fake.key()).hasFlag(NodeInfo::Uploading));
    EXPECT_TRUE(waitFor([&] {
        const QList<QByteArray> frames = m_fake.receivedFrames();
        return std::any_of(frames.begin(), frames.end(),
                           [](const QByteArray& frame) { return NetFrame::isKind(frame, NetMessage::TRANSFER_CANCEL); });
    })) << "the controller is told the transfer was cancelled";
}

// A project that has gone out whole waits only for the controller's acknowledgement: the page
// says so rather than "0% complete" beside a bar that has moved on, and says 100% once the
// controller has confirmed.
TEST_F(ControllerTransfersGuiTest, OnceEveryByteIsSentTheProgressSaysItWaitsForTheController)
{
    QString waiting;
    qint64 fileSize = 0;
    QStringList details;
    // How full the bar is, in percent, while the text says all is sent.
    double barShown = -1.0;
    runHelper([&](UploadProjectHelper& helper) {
        UploadProjectProgressPage* progress = helper.progressPage();
        m_fake.setAcknowledges(false);
        whenTrue(&helper, [&] {
            return m_fake.uploadFrameCount() > 0 && uint64_t(m_fake.uploadedData().size()) >= m_fake.uploadAnnouncedTotal();
        }, [&] {
            fileSize = qint64(m_fake.uploadAnnouncedTotal());
            waitFor([&] { return subtitleOf(progress->header()).startsWith(QStringLiteral("All ")); });
            waiting = subtitleOf(progress->header());
            const QProgressBar* bar = progress->progressBar();
            barShown = bar->maximum() > bar->minimum() ? 100.0 * (bar->value() - bar->minimum())
                                                           / (bar->maximum() - bar->minimum())
                                                     : -1.0;
            for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
                helper_gui_driver::resizeToScreen(screen.width(), screen.height());
                QCoreApplication::processEvents();
                picture(&helper, QStringLiteral("upload_waiting_for_acknowledgement_%1").arg(screen.width()));
            }
            helper_gui_driver::showWindowForPictures();
            QObject::connect(&nodes(), &NodeController::nodeUploadProgress, &helper,
                             [&](const NodeKey&, int, int) { details << subtitleOf(progress->header()); });
            m_fake.sendToSessions(FakeFrames::transferAck(m_fake.uploadAnnouncedTotal()));
        });
        ASSERT_TRUE(startUpload(helper));
        EXPECT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::FINISH_PAGE); }, 20000));
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    });
    ASSERT_GT(fileSize, 0) << "the whole project went out in the first window";
    // Named as every other page names the controller: its type with the serial in brackets.
    NodeWatcher named(&nodes());
    named.setNodeKey(m_fake.key());
    const QString displayName = named.displayName();
    EXPECT_EQ(displayName, QStringLiteral("Vantix Control (%1)").arg(m_fake.key().identifier()));
    EXPECT_EQ(waiting, QStringLiteral("All %1 sent. Waiting for %2 to confirm that it received the project.")
                           .arg(ObjectNames::byteSizeText(uint64_t(fileSize)), displayName));
    // The bar says what the text says: the project has gone out; only the confirmation is
    // left. It stood near 0 % beside "All ... sent".
    EXPECT_GE(barShown, 90.0);
    EXPECT_LT(barShown, 100.0) << "not yet confirmed";
    ASSERT_FALSE(details.isEmpty());
    EXPECT_EQ(details.last(), QStringLiteral("100% complete"));
}

// Where the attempt ends before anything is sent: a resource list the table does not take
// (another request is pending) and an upload file that could not be written.
TEST_F(ControllerTransfersGuiTest, AnAttemptThatCannotStartEndsWithItsReasonAndSendsNothing)
{
    struct Case
    {
        const char* name;
        bool pendingRequest;
        bool writeFails;
        QString subtitle;
    };
    const Case cases[] = {
        {"refused resource list", true, false, QStringLiteral("The connection failed.")},
        {"failed write", false, true, QStringLiteral("The project could not be written for the upload.")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const int framesBefore = m_fake.uploadFrameCount();
        auto pending = std::make_shared<QList<QUuid>>();
        auto promise = std::make_shared<QPromise<void>>();
        m_fake.setResources({}, 100, !row.pendingRequest);
        if (row.pendingRequest) {
            ASSERT_TRUE(nodes().requestResourceList(m_fake.key(), pending, promise));
        }
        QString subtitle;
        QString title;
        runHelper([&](UploadProjectHelper& helper) {
            if (row.writeFails) {
                helper.progressPage()->setWriter([](const SaveRequest&, QIODevice& device, const ProjectFileHeader*,
                                                    ProgressHandler*) {
                    device.write("half a project");
                    return false;
                });
            }
            ASSERT_TRUE(startUpload(helper));
            ASSERT_TRUE(finished(helper));
            title = titleOf(helper.finishPage()->header());
            subtitle = subtitleOf(helper.finishPage()->header());
            if (row.writeFails) {
                EXPECT_FALSE(helper.progressPage()->uploadFile()) << "no file is kept for a Retry";
            }
        });
        EXPECT_EQ(title, QStringLiteral("Upload Failed"));
        EXPECT_EQ(subtitle, row.subtitle);
        EXPECT_EQ(m_fake.uploadFrameCount(), framesBefore) << "nothing was sent";
        m_fake.setResources({}, 100, true);
        if (row.pendingRequest) {
            // The test's own request ends now rather than at its time-out.
            const QFuture<void> future = promise->future();
            if (NodeEntry* entry = nodes().entry(m_fake.key()))
                entry->finishResourceList();
            EXPECT_TRUE(future.isFinished());
        }
    }
}

TEST_F(ControllerTransfersGuiTest, AWrongClockOffersToSetItOrToUploadAnyway)
{
    setClockOffset(-2 * 3600);
    NodeWatcher watcher(&nodes());
    watcher.setNodeKey(m_fake.key());
    ASSERT_TRUE(waitFor([&] { return !watcher.isClockWithin(UploadProjectHelper::CLOCK_TOLERANCE_S); }, 10000));

    QList<HelperPageId> history;
    QString title;
    QString later;
    runHelper([&](UploadProjectHelper& helper) {
        ASSERT_TRUE(helper.module().isComplete()) << "the stand-in controller is prepared";
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::CLOCK_PAGE));
        for (const HelperHistoryEntry& entry : helper.history())
            history.append(entry.id);
        title = titleOf(helper.clockPage()->header());
        picture(&helper, QStringLiteral("upload_clock"));
        CardButton* anyway = helper.clockPage()->button(QVariant::fromValue(UploadAnyway));
        ASSERT_NE(anyway, nullptr);
        QTest::mouseClick(anyway, Qt::LeftButton);
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::START_PAGE));
        EXPECT_TRUE(helper.uploadAnyway());
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        later = helper.currentPageId() ? QString::number(*helper.currentPageId()) : QString();
    });
    ASSERT_GE(history.size(), 2);
    EXPECT_EQ(history.mid(history.size() - 2),
              (QList<HelperPageId>{UploadProjectHelper::START_PAGE, UploadProjectHelper::CLOCK_PAGE}))
        << "the start page stays behind the clock page";
    EXPECT_TRUE(title.startsWith(QStringLiteral("The clock on "))) << title.toStdString();
    EXPECT_EQ(later, QString::number(UploadProjectHelper::PROGRESS_PAGE))
        << "no clock page again, and no second login";
}

// The header the remote site's queue gets, byte by byte: "Dolk", version 4, the project's
// UUID, content kind 4, the newest provenance key, project type 2 and the edition.
TEST_F(ControllerTransfersGuiTest, TheRemoteHeaderCarriesTheProjectAndItsNewestProvenanceRecord)
{
    const QUuid project = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
    Archive::setDatabaseUuid(project);
    uint32_t provenance = 0;
    if (const auto record = Archive::get<ProjectProvenance>(15))
        provenance = record->lastRecordId();
    bool built = false;
    QByteArray bytes;
    runHelper([&](UploadProjectHelper& helper) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(helper.progressPage()->remoteHeader().write(buffer));
        bytes = buffer.data();
        built = true;
    });
    ASSERT_TRUE(built);
    QByteArray expected("Dolk\x00\x04", 6);
    expected += QByteArray::fromHex("00112233445566778899aabbccddeeff");
    expected += char(4);
    expected += char((provenance >> 24) & 0xFF);
    expected += char((provenance >> 16) & 0xFF);
    expected += char((provenance >> 8) & 0xFF);
    expected += char(provenance & 0xFF);
    expected += char(2);
    expected += char(1);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    const QString name = UploadProjectProgressPage::remoteUploadName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("show.")) && name.endsWith(QStringLiteral(".upload.vnproj")))
        << name.toStdString();
}

// The controller holds RDM UIDs for a fixture of the project. The first download breaks off
// half way and times out; Retry downloads into the emptied file, and Finish applies the
// overrides as one undoable step and marks the controller, whose page stops offering them.
TEST_F(ControllerTransfersGuiTest, DownloadAndApplyTakesTheControllersOverridesAsOneUndoStepAfterARetry)
{
    const uint32_t fixture = addFixture();
    const FixtureOverrides overrides = uidsFor(fixture, {0x4f5200000007, 0x4f5200000009});
    const QByteArray archive = overrideArchive(overrides);
    ASSERT_FALSE(archive.isEmpty());
    runTheOpenProject();
    QUndoStack* stack = engine().editingContext().undoManager()->baseStack();
    const int stepsBefore = stack->count();
    // Half of it in the first attempt, then nothing more.
    m_fake.setDownloadContent(archive.left(archive.size() / 2), 1000);
    m_fake.setDownloadAnnouncedTotal(uint64_t(archive.size()));
    m_fake.setDownloadEnds(false);

    QList<HelperPageId> pages;
    QString startTitle;
    QString startSubtitle;
    QString failedSubtitle;
    QString progressDetail;
    QString applyTitle;
    QString finishText;
    bool othersIgnored = false;
    runFromButton<DownloadAndApplyOverridesHelper>(ControllerPropertyModel::DownloadAndApply,
                                                   [&](DownloadAndApplyOverridesHelper& helper) {
        QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        ASSERT_TRUE(isAt(helper, DownloadAndApplyOverridesHelper::START_PAGE));
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }));
        startTitle = titleOf(helper.startPage()->header());
        startSubtitle = subtitleOf(helper.startPage()->header());
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Download"));
        picture(&helper, QStringLiteral("overrides_start"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(isAt(helper, DownloadAndApplyOverridesHelper::LOGIN_PAGE));
        picture(&helper, QStringLiteral("overrides_login"));
        // Half the data is in: the transfer timer runs out now rather than after its wait.
        const int half = int(archive.size() / 2);
        int received = 0;
        QObject::connect(&nodes(), &NodeController::nodeDownloadProgress, &helper,
                         [&](const NodeKey& key, int done, int) { received = key == m_fake.key() ? done : received; });
        whenTrue(&helper, [&] { return received >= half; },
                 [&] {
                     progressDetail = subtitleOf(helper.progressPage()->header());
                     picture(&helper, QStringLiteral("overrides_progress"));
                     // Another controller's reports neither end nor change this wait.
                     const NodeKey other = NodeKey::ownModel(7, QStringLiteral("OTHER"));
                     emit nodes().nodeDownloadProgress(other, 999999, 0);
                     emit nodes().nodeDownloadResult(other, NodeController::TransferOk);
                     QCoreApplication::processEvents();
                     othersIgnored = isAt(helper, DownloadAndApplyOverridesHelper::PROGRESS_PAGE)
                                     && subtitleOf(helper.progressPage()->header()) == progressDetail;
                     if (NodeEntry* entry = nodes().entry(m_fake.key()))
                         entry->forceTransferTimeout();
                 });
        logIn(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, DownloadAndApplyOverridesHelper::FAILED_PAGE); }, 10000));
        failedSubtitle = subtitleOf(helper.failedPage()->header());
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Retry"));
        picture(&helper, QStringLiteral("overrides_failed"));

        m_fake.setDownloadContent(archive, 1000);
        m_fake.setDownloadAnnouncedTotal(std::nullopt);
        m_fake.setDownloadEnds(true);
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, DownloadAndApplyOverridesHelper::APPLY_PAGE); }, 10000))
            << subtitleOf(helper.failedPage()->header()).toStdString();
        applyTitle = titleOf(helper.applyPage()->header());
        finishText = helper.finishButton()->text();
        EXPECT_TRUE(uidsOf(fixture).empty()) << "nothing is applied before Finish";
        picture(&helper, QStringLiteral("overrides_apply"));
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !helper.isVisible(); }));
    });
    using H = DownloadAndApplyOverridesHelper;
    EXPECT_EQ(pages, (QList<HelperPageId>{H::LOGIN_PAGE, H::PROGRESS_PAGE, H::FAILED_PAGE, H::PROGRESS_PAGE,
                                          H::APPLY_PAGE}));
    EXPECT_EQ(startTitle, QStringLiteral("The overrides are ready to be downloaded"));
    EXPECT_TRUE(startSubtitle.startsWith(QStringLiteral("Press Download to download the overrides from ")))
        << startSubtitle.toStdString();
    EXPECT_TRUE(failedSubtitle.endsWith(QStringLiteral(" took too long to respond."))) << failedSubtitle.toStdString();
    EXPECT_TRUE(progressDetail.startsWith(QStringLiteral("Received "))) << progressDetail.toStdString();
    EXPECT_TRUE(othersIgnored);
    EXPECT_EQ(applyTitle, QStringLiteral("The download is complete"));
    EXPECT_EQ(finishText, QStringLiteral("Apply overrides"));
    EXPECT_EQ(uidsOf(fixture), (std::vector<uint64_t>{0x4f5200000007, 0x4f5200000009}));
    ASSERT_EQ(stack->count(), stepsBefore + 1) << "one step";
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Apply RDM UID Overrides"));
    EXPECT_TRUE(nodes().overridesApplied(m_fake.key()));
    EXPECT_TRUE(waitFor([&] {
        return !engine().workspaceServices().controllerPropertyModel()->value(
            ControllerPropertyModel::HasOverrides).toBool();
    })) << "the controller page stops offering them";
    stack->undo();
    EXPECT_TRUE(uidsOf(fixture).empty()) << "undo takes the UIDs back";
}

// What the controller sent cannot be unpacked or loaded: Finish shows the failure and keeps
// the page, a second Finish tries the whole unpack again, nothing reaches the project or
// any folder outside the helper's own, and the controller keeps its overrides on offer.
TEST_F(ControllerTransfersGuiTest, OverridesThatCannotBeUnpackedChangeNothingAndMarkNothing)
{
    const uint32_t fixture = addFixture();
    const FixtureOverrides overrides = uidsFor(fixture, {0x4f5200000007});
    const QString escaped = QStringLiteral("escaped-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const struct
    {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"a name that climbs out", overrideArchive(overrides, {{QStringLiteral("../") + escaped, "payload"}})},
        {"an absolute name", overrideArchive(overrides, {{QStringLiteral("/tmp/") + escaped, "payload"}})},
        {"not an archive", QByteArray("this is no archive at all")},
    };
    runTheOpenProject();
    QUndoStack* stack = engine().editingContext().undoManager()->baseStack();
    const int stepsBefore = stack->count();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.bytes.isEmpty());
        m_fake.setDownloadContent(row.bytes, 1000);
        int messages = 0;
        QString message;
        QString folder;
        runFromButton<DownloadAndApplyOverridesHelper>(ControllerPropertyModel::DownloadAndApply,
                                                       [&](DownloadAndApplyOverridesHelper& helper) {
            folder = helper.overrides().storage().folderPath();
            ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }));
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            if (isAt(helper, DownloadAndApplyOverridesHelper::LOGIN_PAGE))
                logIn(helper);
            ASSERT_TRUE(waitFor([&] { return isAt(helper, DownloadAndApplyOverridesHelper::APPLY_PAGE); }, 10000));
            for (int attempt = 0; attempt < 2; ++attempt) {
                answerNextMessage(QStringLiteral("Ok"), &message, [&] {
                    if (++messages == 1)
                        windowPicture(QStringLiteral("overrides_apply_failed"));
                });
                QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
                EXPECT_TRUE(isAt(helper, DownloadAndApplyOverridesHelper::APPLY_PAGE)) << "the page stays";
            }
            QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(messages, 2) << "each Finish tries again";
        EXPECT_EQ(message, QStringLiteral("The overrides failed to apply to the project."));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).dir().filePath(escaped)));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/") + escaped));
        EXPECT_TRUE(uidsOf(fixture).empty());
        EXPECT_EQ(stack->count(), stepsBefore);
        EXPECT_FALSE(nodes().overridesApplied(m_fake.key()));
        EXPECT_TRUE(engine().workspaceServices().controllerPropertyModel()->value(
            ControllerPropertyModel::HasOverrides).toBool());
    }
}

// Without a controller assigned to the project there is nothing to download from.
TEST_F(ControllerTransfersGuiTest, WithoutAnAssignedControllerTheOverridesCannotBeDownloaded)
{
    QString title;
    QString subtitle;
    bool nextEnabled = true;
    QString why;
    DownloadAndApplyOverridesHelper helper(helperContextOf<DeviceServices>(engine()), QString(), nullptr);
    QTimer::singleShot(0, [&] {
        if (!waitFor([&] { return helper.isVisible() && isAt(helper, DownloadAndApplyOverridesHelper::START_PAGE); })) {
            helper.reject();
            return;
        }
        title = titleOf(helper.startPage()->header());
        subtitle = subtitleOf(helper.startPage()->header());
        nextEnabled = helper.nextButton()->isEnabled();
        why = helper.nextButton()->toolTip();
        picture(&helper, QStringLiteral("overrides_start_unassigned"));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
    helper.exec();
    EXPECT_EQ(title, QStringLiteral("The overrides cannot be downloaded"));
    EXPECT_EQ(subtitle, QStringLiteral("There is no Vantix Control assigned to the project."));
    EXPECT_FALSE(nextEnabled);
    EXPECT_EQ(why, subtitle) << "the disabled Download says what the page says";
}

// Download, off, says why, in the very words of the page's subtitle: for a controller that
// is not there, and for one found only on the remote site, which the page must not ask to
// press Download for.
TEST_F(ControllerTransfersGuiTest, TheOverridesStartPageSaysWhyDownloadIsOff)
{
    const NodeKey remote = addRemoteSiteOnlyController(m_fake.key().identifier());
    struct Row
    {
        const char* what;
        QString identifier;
        QString reason; // %1: the controller's name; empty: Download is on
    };
    const Row rows[] = {
        {"offline", QStringLiteral("ELSEWHERE"), QStringLiteral("%1 is not online.")},
        {"remote", remote.identifier(), QStringLiteral("Downloading the overrides is not supported via cloud.")},
        {"local", m_fake.key().identifier(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DownloadAndApplyOverridesHelper helper(helperContextOf<DeviceServices>(engine()), row.identifier, nullptr);
        ASSERT_TRUE(helper.showPage(DownloadAndApplyOverridesHelper::START_PAGE));
        const QString name = helper.overrides().watcher().displayName();
        const QString reason = row.reason.contains(QLatin1String("%1")) ? row.reason.arg(name) : row.reason;
        EXPECT_EQ(helper.startPage()->isValid(), reason.isEmpty());
        EXPECT_EQ(helper.startPage()->invalidReason(), reason);
        EXPECT_EQ(helper.nextButton()->isEnabled(), reason.isEmpty());
        EXPECT_EQ(helper.nextButton()->toolTip(), reason);
        ZelvoHeaderLabel* header = helper.startPage()->header();
        EXPECT_EQ(titleOf(header), reason.isEmpty() ? QStringLiteral("The overrides are ready to be downloaded")
                                                    : QStringLiteral("The overrides cannot be downloaded"));
        EXPECT_EQ(subtitleOf(header),
                  reason.isEmpty() ? QStringLiteral("Press Download to download the overrides from %1.").arg(name)
                                   : reason);
        helper.show();
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(helper_gui_driver::shownWhole(header->subtitleLabel()));
            picture(&helper, QStringLiteral("overrides_start_%1_%2").arg(QLatin1String(row.what)).arg(screen.width()));
        }
        helper.hide();
        helper_gui_driver::showWindowForPictures();
        QCoreApplication::processEvents();
    }
}

// A database without a FixtureOverrides object applies nothing and makes no undo step, but
// the controller's overrides count as taken.
TEST_F(ControllerTransfersGuiTest, AnOverrideDatabaseWithoutOverridesMarksTheControllerWithoutAnUndoStep)
{
    expectNothingAppliedAndTheControllerMarked(overrideArchive(std::nullopt));
}

// The same for a database whose overrides' place holds another of the controller's objects,
// of a class a project keeps elsewhere: it is left aside, not taken for a damaged download,
// and the events of the schedule beside it are read.
TEST_F(ControllerTransfersGuiTest, AnotherClassAtTheOverridesPlaceIsLeftAsideAndTheControllerMarked)
{
    auto* event = new Scheduling::Event();
    event->targetObjectId = 3;
    expectNothingAppliedAndTheControllerMarked(overrideArchive(std::nullopt, {}, new Space(), {event}));
}

void ControllerTransfersGuiTest::expectNothingAppliedAndTheControllerMarked(const QByteArray& archive)
{
    ASSERT_FALSE(archive.isEmpty());
    m_fake.setDownloadContent(archive, 1000);
    runTheOpenProject();
    QUndoStack* stack = engine().editingContext().undoManager()->baseStack();
    const int stepsBefore = stack->count();
    bool closed = false;
    runFromButton<DownloadAndApplyOverridesHelper>(ControllerPropertyModel::DownloadAndApply,
                                                   [&](DownloadAndApplyOverridesHelper& helper) {
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        if (isAt(helper, DownloadAndApplyOverridesHelper::LOGIN_PAGE))
            logIn(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, DownloadAndApplyOverridesHelper::APPLY_PAGE); }, 10000));
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        closed = waitFor([&] { return !helper.isVisible(); });
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(stack->count(), stepsBefore);
    EXPECT_TRUE(nodes().overridesApplied(m_fake.key()));
}

// Cancel while the overrides come in: the controller's transfer stops, the helper closes at
// once, nothing reaches the project, and the next attempt downloads them rather than
// finding the controller still busy with the one given up.
TEST_F(ControllerTransfersGuiTest, CancelDuringTheOverridesDownloadStopsItAndAppliesNothing)
{
    const uint32_t fixture = addFixture();
    const FixtureOverrides overrides = uidsFor(fixture, {0x4f520000000b});
    const QByteArray archive = overrideArchive(overrides);
    ASSERT_FALSE(archive.isEmpty());
    runTheOpenProject();
    QUndoStack* stack = engine().editingContext().undoManager()->baseStack();
    const int stepsBefore = stack->count();
    // Half of it, then nothing more while the user waits.
    m_fake.setDownloadContent(archive.left(archive.size() / 2), 1000);
    m_fake.setDownloadAnnouncedTotal(uint64_t(archive.size()));
    m_fake.setDownloadEnds(false);

    bool closed = false;
    QList<int> results;
    runFromButton<DownloadAndApplyOverridesHelper>(ControllerPropertyModel::DownloadAndApply,
                                                   [&](DownloadAndApplyOverridesHelper& helper) {
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }));
        int received = 0;
        QObject::connect(&nodes(), &NodeController::nodeDownloadProgress, &helper,
                         [&](const NodeKey& key, int done, int) { received = key == m_fake.key() ? done : received; });
        QObject::connect(&nodes(), &NodeController::nodeDownloadResult, &helper, [&](const NodeKey& key, int code) {
            if (key == m_fake.key())
                results.append(code);
        });
        // From inside the transfer's wait, as the user clicks while the data comes in.
        whenTrue(&helper, [&] { return received >= int(archive.size() / 2); }, [&] {
            EXPECT_TRUE(isAt(helper, DownloadAndApplyOverridesHelper::PROGRESS_PAGE));
            QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
            closed = !helper.isVisible();
        });
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        if (isAt(helper, DownloadAndApplyOverridesHelper::LOGIN_PAGE))
            logIn(helper);
        waitFor([&] { return !helper.isVisible(); }, 10000);
    });
    EXPECT_TRUE(closed) << "Cancel closed the helper";
    EXPECT_EQ(results, QList<int>{NodeController::TransferCancelled})
        << "the controller's transfer was cancelled, not left to run out";
    // The stand-in hears the cancel over its socket, after the helper has closed.
    EXPECT_TRUE(waitFor([&] {
        const QList<QByteArray> frames = m_fake.receivedFrames();
        return std::any_of(frames.begin(), frames.end(), [](const QByteArray& frame) {
            return NetFrame::isKind(frame, NetMessage::TRANSFER_CANCEL);
        });
    })) << "the controller was told";
    EXPECT_EQ(stack->count(), stepsBefore) << "nothing applied";
    EXPECT_TRUE(uidsOf(fixture).empty());
    EXPECT_FALSE(nodes().overridesApplied(m_fake.key()));

    // Downloaded whole the next time.
    m_fake.setDownloadContent(archive, 1000);
    m_fake.setDownloadAnnouncedTotal(std::nullopt);
    m_fake.setDownloadEnds(true);
    runFromButton<DownloadAndApplyOverridesHelper>(ControllerPropertyModel::DownloadAndApply,
                                                   [&](DownloadAndApplyOverridesHelper& helper) {
        ASSERT_NO_FATAL_FAILURE(downloadUntilAppliedOrFailed(helper));
        ASSERT_TRUE(isAt(helper, DownloadAndApplyOverridesHelper::APPLY_PAGE))
            << subtitleOf(helper.failedPage()->header()).toStdString();
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    });
    EXPECT_EQ(uidsOf(fixture), (std::vector<uint64_t>{0x4f520000000b}));
}

// Overrides that come short, long or larger than any that could be unpacked: the failed
// page says what went wrong with the overrides, the last before more than the bound is
// stored, and nothing reaches the project.
TEST_F(ControllerTransfersGuiTest, OverridesThatComeShortLongOrTooLargeFailWithTheirReason)
{
    const uint32_t fixture = addFixture();
    const FixtureOverrides overrides = uidsFor(fixture, {0x4f520000000d});
    const QByteArray archive = overrideArchive(overrides);
    ASSERT_FALSE(archive.isEmpty());
    runTheOpenProject();
    QUndoStack* stack = engine().editingContext().undoManager()->baseStack();
    const int stepsBefore = stack->count();
    struct Case
    {
        const char* name;
        uint64_t announced;
        QString reason;
    };
    const Case cases[] = {
        {"short", uint64_t(archive.size()) + 100, QStringLiteral(" ended the transfer before it had sent all the overrides.")},
        {"long", uint64_t(archive.size()) / 2, QStringLiteral(" sent more than the size of the overrides it announced.")},
        // Bounded by what a project file's archive can be, or by the temporary folder's room
        // where that is less.
        {"too large", uint64_t(1) << 40, QStringLiteral(" offered is too large to download: ")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        m_fake.setDownloadContent(archive, 1000);
        m_fake.setDownloadAnnouncedTotal(row.announced);
        m_fake.setDownloadEnds(true);
        QString subtitle;
        qint64 stored = -1;
        runFromButton<DownloadAndApplyOverridesHelper>(ControllerPropertyModel::DownloadAndApply,
                                                       [&](DownloadAndApplyOverridesHelper& helper) {
            ASSERT_NO_FATAL_FAILURE(downloadUntilAppliedOrFailed(helper));
            ASSERT_TRUE(isAt(helper, DownloadAndApplyOverridesHelper::FAILED_PAGE));
            subtitle = subtitleOf(helper.failedPage()->header());
            if (const QSharedPointer<QFile> file = helper.overrides().storage().downloadFile())
                stored = file->size();
            if (row.announced > uint64_t(archive.size()) * 2)
                picture(&helper, QStringLiteral("overrides_too_large"));
            QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        });
        EXPECT_TRUE(subtitle.contains(row.reason)) << subtitle.toStdString();
        if (row.announced > uint64_t(archive.size()) * 2) {
            EXPECT_TRUE(subtitle.contains(QStringLiteral(": the overrides cannot be larger than "))
                        || subtitle.contains(QStringLiteral(": there is room for only ")))
                << subtitle.toStdString();
        }
        EXPECT_LE(stored, qint64(archive.size()));
        EXPECT_EQ(stack->count(), stepsBefore) << "nothing applied";
        EXPECT_TRUE(uidsOf(fixture).empty());
    }
}

// A controller that runs this project may hold overrides an upload would lose: Next on the
// start page warns, and the upload goes on only once "I understand" is ticked, a tick
// that re-entering the page clears.
TEST_F(ControllerTransfersGuiTest, UploadWarnsOfOverridesTheControllerHoldsUntilUnderstood)
{
    runTheOpenProject();
    QString title;
    bool blockedBeforeTick = false;
    QString whyBeforeTick;
    QString whyAfterTick = QStringLiteral("unset");
    bool clearedOnReturn = false;
    std::optional<HelperPageId> afterTick;
    runHelper([&](UploadProjectHelper& helper) {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE) && helper.nextButton()->isEnabled(); }));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::OVERRIDES_PAGE));
        title = titleOf(helper.overridesPage()->header());
        blockedBeforeTick = !helper.nextButton()->isEnabled();
        whyBeforeTick = helper.nextButton()->toolTip();
        picture(&helper, QStringLiteral("upload_overrides"));
        QCheckBox* understood = helper.overridesPage()->understood();
        QTest::mouseClick(understood, Qt::LeftButton, {}, QPoint(8, understood->height() / 2));
        ASSERT_TRUE(helper.nextButton()->isEnabled());
        whyAfterTick = helper.nextButton()->toolTip();
        QTest::mouseClick(helper.backButton(), Qt::LeftButton);
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::START_PAGE));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::OVERRIDES_PAGE));
        clearedOnReturn = !understood->isChecked() && !helper.nextButton()->isEnabled();
        QTest::mouseClick(understood, Qt::LeftButton, {}, QPoint(8, understood->height() / 2));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        afterTick = helper.currentPageId();
    });
    EXPECT_EQ(title, QStringLiteral("There are unapplied overrides"));
    EXPECT_TRUE(blockedBeforeTick);
    EXPECT_EQ(whyBeforeTick, QStringLiteral("Tick \"I understand\" to upload the project and lose the overrides."));
    EXPECT_TRUE(whyAfterTick.isEmpty());
    EXPECT_TRUE(clearedOnReturn);
    EXPECT_EQ(afterTick, std::optional<HelperPageId>(UploadProjectHelper::PROGRESS_PAGE))
        << "logged in before the start page: on to the upload";
}

// A file at the chosen path is replaced only after the user agrees, and only by a complete
// download: a transfer that breaks off leaves it as it was, and Retry fetches it again.
TEST_F(ControllerTransfersGuiTest, DownloadProjectAsksBeforeOverwritingAndRetriesABrokenTransfer)
{
    // The controller holds a project file as this program saves it.
    const QByteArray project = savedProject();
    ASSERT_GT(project.size(), 4000);
    const int half = int(project.size() / 2);
    const QString typed = m_dir.filePath(QStringLiteral("existing"));
    const QString path = typed + QStringLiteral(".vnproj");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's own file");
    }
    m_fake.setDownloadContent(project.left(half), 2000);
    m_fake.setDownloadAnnouncedTotal(uint64_t(project.size()));
    m_fake.setDownloadEnds(false);
    auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    QString question;
    bool stayedAfterCancel = false;
    QString failed;
    QByteArray afterBreak;
    QString succeeded;
    closeTheProject();
    const bool ran = helper_gui_driver::runFromMainMenu<DownloadProjectHelper>(
        app().mainWindow()->downloadProjectAction(), [&](DownloadProjectHelper& helper) {
            ASSERT_TRUE(chooseTheFake(helper));
            EXPECT_EQ(helper.savePathPage()->pathWidget()->nameFilters(),
                      QStringList{app().uiText(KorvelApp::UiText::ProjectFileType) + QStringLiteral(" (*.vnproj)")})
                << "the project type has the name the other file dialogs give it";
            QTest::keyClicks(helper.savePathPage()->pathWidget()->lineEdit(), typed);
            answerNextMessage(QStringLiteral("Cancel"), &question,
                              [&] { windowPicture(QStringLiteral("download_overwrite")); });
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            stayedAfterCancel = isAt(helper, DownloadProjectHelper::SAVE_PATH_PAGE);
            int received = 0;
            QObject::connect(&nodes(), &NodeController::nodeDownloadProgress, &helper,
                             [&](const NodeKey& key, int done, int) { received = key == m_fake.key() ? done : received; });
            // Everything the first attempt gets is in: its timer runs out now.
            whenTrue(&helper, [&] { return received >= half; }, [&] {
                picture(&helper, QStringLiteral("download_progress"));
                if (NodeEntry* entry = nodes().entry(m_fake.key()))
                    entry->forceTransferTimeout();
            });
            answerNextMessage(QStringLiteral("Overwrite"));
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return isAt(helper, DownloadProjectHelper::FAILED_PAGE); }, 10000));
            failed = subtitleOf(helper.failedPage()->header());
            afterBreak = contents();
            picture(&helper, QStringLiteral("download_failed"));

            m_fake.setDownloadContent(project, 2000);
            m_fake.setDownloadAnnouncedTotal(std::nullopt);
            m_fake.setDownloadEnds(true);
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return isAt(helper, DownloadProjectHelper::SUCCEEDED_PAGE); }, 10000));
            succeeded = subtitleOf(helper.succeededPage()->header());
            helper.succeededPage()->openBox()->setChecked(false);
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        });
    ASSERT_TRUE(ran);
    EXPECT_EQ(question, QStringLiteral("Confirm overwrite"));
    EXPECT_TRUE(stayedAfterCancel);
    EXPECT_TRUE(failed.endsWith(QStringLiteral(" took too long to respond."))) << failed.toStdString();
    EXPECT_EQ(afterBreak, QByteArray("the user's own file")) << "a broken transfer replaces nothing";
    EXPECT_EQ(succeeded, QStringLiteral("The project was saved to %1.").arg(path));
    EXPECT_EQ(contents(), project);
}

// Cancel while the project arrives stops the controller's transfer, closes the helper and
// writes no file.
TEST_F(ControllerTransfersGuiTest, CancelDuringADownloadStopsItAndWritesNothing)
{
    m_fake.setDownloadContent(QByteArray(20000, 'p'), 2000);
    m_fake.setDownloadAnnouncedTotal(40000);
    m_fake.setDownloadEnds(false);
    const QString typed = m_dir.filePath(QStringLiteral("cancelled"));
    bool closed = false;
    closeTheProject();
    const bool ran = helper_gui_driver::runFromMainMenu<DownloadProjectHelper>(
        app().mainWindow()->downloadProjectAction(), [&](DownloadProjectHelper& helper) {
            ASSERT_TRUE(chooseTheFake(helper));
            QTest::keyClicks(helper.savePathPage()->pathWidget()->lineEdit(), typed);
            int received = 0;
            QObject::connect(&nodes(), &NodeController::nodeDownloadProgress, &helper,
                             [&](const NodeKey& key, int done, int) { received = key == m_fake.key() ? done : received; });
            whenTrue(&helper, [&] { return received >= 20000; },
                     [&] { QTest::mouseClick(helper.cancelButton(), Qt::LeftButton); });
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            closed = waitFor([&] { return !helper.isVisible(); }, 10000);
        });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(waitFor([&] { return !nodes().nodeInfo(m_fake.key()).hasFlag(NodeInfo::Downloading); }))
        << "the controller's transfer was cancelled";
    EXPECT_FALSE(QFileInfo::exists(typed + QStringLiteral(".vnproj")));
}

// "Set the clock" on the clock warning, once logged in (the upload logs in first): send the
// computer's time, wait until the controller reports a new clock, then back at the start
// with the upload on its way.
TEST_F(ControllerTransfersGuiTest, SettingTheClockFromTheWarningSendsTheTimeAndGoesOn)
{
    setClockOffset(-2 * 3600);
    NodeWatcher watcher(&nodes());
    watcher.setNodeKey(m_fake.key());
    ASSERT_TRUE(waitFor([&] { return !watcher.isClockWithin(UploadProjectHelper::CLOCK_TOLERANCE_S); }, 10000));
    int clockFrames = 0;
    QObject::connect(&m_fake, &FakeController::frameReceived, &m_fake, [&](const QByteArray& frame) {
        if (!NetFrame::isKind(frame, NetMessage::SET_CLOCK))
            return;
        ++clockFrames;
        // The controller takes the time: its next status tells.
        setClockOffset(0);
    });
    QList<HelperPageId> pages;
    std::optional<HelperPageId> afterStart;
    runHelper([&](UploadProjectHelper& helper) {
        QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::CLOCK_PAGE));
        CardButton* set = helper.clockPage()->button(QVariant::fromValue(SetTheClock));
        ASSERT_NE(set, nullptr);
        QTest::mouseClick(set, Qt::LeftButton);
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::SET_CLOCK_PAGE)) << "no second login";
        picture(&helper, QStringLiteral("upload_set_clock"));
        ASSERT_TRUE(helper.setClockPage()->automaticButton()->isChecked());
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE); }, 10000));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        afterStart = helper.currentPageId();
        if (isAt(helper, UploadProjectHelper::PROGRESS_PAGE))
            finished(helper);
    });
    EXPECT_EQ(clockFrames, 1);
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages.mid(0, 2),
              (QList<HelperPageId>{UploadProjectHelper::SET_CLOCK_PAGE, UploadProjectHelper::CLOCK_WAIT_PAGE}));
    EXPECT_EQ(afterStart, std::optional<HelperPageId>(UploadProjectHelper::PROGRESS_PAGE))
        << "logged in already and the clock is right now";
}

// A controller known only through the remote site: the start page offers the remote road,
// the remote-site page asks whether the controller takes the project at once, and the
// upload file, with its header, goes through the upload queue to the object store and on
// to the controller. The remote site and its store are fakes over TLS on loop-back with
// certificates the test makes.
TEST_F(ControllerTransfersGuiTest, AControllerOnlyOnTheRemoteSiteGetsTheProjectThroughTheUploadQueue)
{
    ASSERT_TRUE(cloud_test::certificates().isValid()) << cloud_test::certificates().error().toStdString();
    cloud_test::CloudEnvironment env;
    const std::shared_ptr<CloudConnection> connection = engine().deviceServices().cloudFacade()->connection();
    ASSERT_TRUE(connection) << "the project has a remote-site connection";
    connection->setOriginDomain(cloud_test::portalHost);
    connection->setApiDomain(QLatin1String(cloud_test::serviceHost));
    env.service.on("POST", "/authenticate", cloud_test::json(200, {{"meta", QJsonObject{{"token", "t1"}}}}));
    env.service.on("GET", "/users/current", cloud_test::json(200, {{"data", QJsonObject{{"id", "u1"}}}}));
    cloud_test::Outcome<Cloud::LoginState> login;
    connection->login(QStringLiteral("ann@example.com"), QStringLiteral("secret"))->then(connection.get(), login.callback());
    ASSERT_TRUE(waitFor([&] { return login.calls == 1; }, 10000));
    ASSERT_EQ(login.value, Cloud::LoginState::LoggedIn) << login.error.toStdString();
    connection->setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));

    QStringList log;
    QByteArray stored;
    env.service.on("POST", "/logical_devices/dev-9/file_uploads", [&](const net_test::ReceivedRequest&) {
        log << QStringLiteral("targets");
        return cloud_test::json(200, {{"data", QJsonObject{{"attributes", QJsonObject{{"files", QJsonArray{QJsonObject{
                                          {"bucket", cloud_test::objectStoreBucket}, {"path", "site/show.vnproj"}}}}}}}}});
    });
    env.service.on("POST", "/logical_devices/dev-9/file_uploads/transfer", [&](const net_test::ReceivedRequest&) {
        log << QStringLiteral("transfer");
        return cloud_test::Answer{204, {}};
    });
    env.service.on("GET", "/file_uploads/sign", [](const net_test::ReceivedRequest& request) {
        QByteArray toSign;
        for (const auto& [key, value] : cloud_test::FakeHttpsServer::queryOf(request)) {
            if (key == QLatin1String("to_sign"))
                toSign = value.toUtf8();
        }
        const QByteArray signature =
            korvel::test::testSignature(toSign.split('\n').value(2).left(8), "eu-west-2", "s3", toSign);
        return cloud_test::json(200, {{"data", QJsonObject{{"attributes", QJsonObject{
                                          {"signature", QString::fromLatin1(signature)},
                                          {"accessKeyId", korvel::test::testAccessKeyId}}}}}});
    });
    env.store.on("PUT", "/site/show.vnproj", [&](const net_test::ReceivedRequest& request) {
        log << QStringLiteral("store");
        stored = request.body;
        return cloud_test::Answer{200, {}, {{"ETag", "\"single\""}}};
    });

    const NodeKey remote = addRemoteSiteOnlyController(m_fake.key().identifier());
    bindTheProjectsController(remote);

    QList<HelperPageId> pages;
    QString startSubtitle;
    QString question;
    int result = -1;
    runFromButton<UploadProjectHelper>(ControllerPropertyModel::UploadProject, [&](UploadProjectHelper& helper) {
        QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE) && helper.nextButton()->isEnabled(); }));
        startSubtitle = subtitleOf(helper.startPage()->header());
        picture(&helper, QStringLiteral("upload_start_remote"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::CLOUD_PAGE));
        picture(&helper, QStringLiteral("upload_remote_site"));
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Upload Project"));
        // The resource list of a controller without a session ends now rather than at its
        // time-out.
        whenTrue(&helper, [&] { return titleOf(helper.progressPage()->header()) == QStringLiteral("Requesting resources list"); },
                 [&] {
                     if (NodeEntry* entry = nodes().entry(remote))
                         entry->finishResourceList();
                 });
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(finished(helper));
        result = helper.progressPage()->result();
        picture(&helper, QStringLiteral("upload_remote_succeeded"));
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    }, true);
    EXPECT_EQ(startSubtitle, QStringLiteral("The project will be uploaded to Lobby."));
    EXPECT_EQ(pages, (QList<HelperPageId>{UploadProjectHelper::CLOUD_PAGE, UploadProjectHelper::PROGRESS_PAGE,
                                          UploadProjectHelper::FINISH_PAGE}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, (QStringList{"targets", "store", "transfer"}));
    EXPECT_TRUE(stored.startsWith(QByteArray("Dolk\x00\x04", 6))) << "the remote road's file carries the header";
    EXPECT_EQ(stored.mid(6, 16), Archive::databaseUuid().toRfc4122());
    EXPECT_EQ(m_fake.uploadFrameCount(), 0) << "nothing went to the controller on the local network";
}

// The stored form of every object the project keeps, by array and id: what the round trip
// through the controller must give back. The project properties stand without the second
// name that opening gives them (the file's name).
std::map<std::pair<Archive::ArrayId, Archive::ObjectId>, QByteArray> projectObjects()
{
    std::map<std::pair<Archive::ArrayId, Archive::ObjectId>, QByteArray> objects;
    const auto keep = [&objects](Archive::ArrayId array, const Archive::ObjectBase& object) {
        objects[{array, object.objectId()}] = korvel::test::binaryBytes([&object](OutStream& out) { object.write(out); });
    };
    for (const Archive::ArrayDescriptor& array : Archive::projectArrayDescriptors()) {
        if (array.arrayId < 0 || array.flags == Archive::ArrayDescriptor::BinaryTransient)
            continue;
        for (auto it = Archive::iterate(array.arrayId); it.advance();) {
            if (array.arrayId == 0 && it->objectId() == ProjectProperties::OBJECT_ID) {
                ProjectProperties properties(*Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID));
                properties.fallbackName.clear();
                keep(0, properties);
                continue;
            }
            keep(array.arrayId, *it);
        }
    }
    return objects;
}

// A controller on the local network gets the project without its header, and a download
// brings back what it holds: the helper puts the header in front, and the project opens
// with the objects that were uploaded.
TEST_F(ControllerTransfersGuiTest, AProjectUploadedAndDownloadedAgainOpensWithTheSameObjects)
{
    const uint32_t fixture = addFixture();
    int uploadResult = -1;
    runHelper([&](UploadProjectHelper& helper) {
        ASSERT_TRUE(startUpload(helper));
        ASSERT_TRUE(finished(helper));
        uploadResult = helper.finishPage()->result();
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    });
    ASSERT_EQ(uploadResult, 0);
    const QByteArray held = m_fake.uploadedData();
    ASSERT_FALSE(held.isEmpty());
    ASSERT_FALSE(held.startsWith("Dolk")) << "the local road sends no header";
    const auto uploaded = projectObjects();
    ASSERT_TRUE(uploaded.count({Fixture::ARRAY_ID, fixture}));
    // The controller now holds and runs what it was sent.
    const QUuid project = Archive::databaseUuid();
    m_fake.setDownloadContent(held, 4000);
    m_runningProject = project;
    setClockOffset(0);
    ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).status.projectId == project; }, 10000));

    closeTheProject();
    const QString expected = m_dir.filePath(QStringLiteral("round_trip.vnproj"));
    QStringList boxes;
    Korvel::setMessageBoxRunner([&](QMessageBox& box) { boxes << box.text(); });
    const DownloadOutcome outcome = downloadFromTheMainMenu(m_dir.filePath(QStringLiteral("round_trip")),
                                                            QStringLiteral("download_round_trip"));
    EXPECT_TRUE(outcome.succeeded) << outcome.subtitle.toStdString();
    EXPECT_EQ(outcome.subtitle, QStringLiteral("The project was saved to %1.").arg(expected));
    ASSERT_TRUE(waitFor([&] { return app().projectFilePath() == expected; }, 10000))
        << "the downloaded project opens: " << boxes.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QStringLiteral(" / ")).toStdString();

    QFile saved(expected);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_GT(bytes.size(), ProjectFileHeader::WRITTEN_SIZE);
    // 44 6F 6C 6B "Dolk", 00 04 version 4, the project's UUID, 04 controller content,
    // 00 00 00 00 no provenance key, 02 this product family, then the edition.
    EXPECT_EQ(bytes.left(6), QByteArray::fromHex("446f6c6b0004"));
    EXPECT_EQ(bytes.mid(6, 16), project.toRfc4122());
    EXPECT_EQ(bytes.mid(22, 6), QByteArray::fromHex("040000000002"));
    EXPECT_EQ(int8_t(bytes[28]), int8_t(app().flavour().editionId()));
    EXPECT_EQ(bytes.mid(ProjectFileHeader::WRITTEN_SIZE), held) << "behind the header, what the controller holds";
    EXPECT_TRUE(projectObjects() == uploaded) << "the project's objects are those uploaded";
}

// The reason the open gives for the header of these bytes, as the open's own check finds it.
QString openersHeaderReason(const QByteArray& bytes)
{
    ZelvoProject probe(int8_t(app().flavour().editionId()), false);
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QString error;
    probe.readHeader(device, error);
    return probe.errorReason();
}

// A project file of this edition: its header in front of a tar.gz of the entries.
QByteArray projectFileOf(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    return project_file_test::projectFileOf(int8_t(app().flavour().editionId()), entries);
}

// A download that brings no project this program opens, or not what was announced, ends
// on the failure page with the reason, from the main menu of the main window. The file the
// user chose to overwrite keeps its bytes and mode, and nothing is left in the temporary
// folder.
TEST_F(ControllerTransfersGuiTest, ADownloadThatWouldNotOpenFailsAndLeavesTheChosenFileAsItWas)
{
    const QByteArray project = savedProject();
    ASSERT_GT(project.size(), ProjectFileHeader::WRITTEN_SIZE);
    QByteArray otherEdition = project;
    otherEdition[28] = char(9);
    QByteArray otherProduct = project;
    otherProduct[27] = char(1);
    otherProduct[28] = char(app().flavour().editionId());
    QByteArray tooNew = project;
    tooNew[5] = char(5);
    struct Row
    {
        const char* what;
        QByteArray content;
        std::optional<uint64_t> announced;
        // The end of the page's subtitle; with notAProject, behind "...not a project that
        // can be opened: ".
        QString ending;
        bool notAProject;
        const char* picture;
    };
    const Row rows[] = {
        {"a database folder holding only a text file",
         projectFileOf({{QStringLiteral("archive.dolk/notes.txt"), "These are notes, not a project."}}), std::nullopt,
         QStringLiteral("a file of its project database is missing or damaged."), true, "download_refused_database"},
        {"a database folder holding a single 64 MiB file",
         projectFileOf({{QStringLiteral("archive.dolk/big.dolk"), QByteArray(64 << 20, '\0')}}), std::nullopt,
         QStringLiteral("a file of its project database is missing or damaged."), true, nullptr},
        {"more bytes than announced", project, uint64_t(project.size() - 100),
         QStringLiteral(" sent more than the size of the project it announced."), false, nullptr},
        {"fewer bytes than announced", project, uint64_t(project.size() + 100),
         QStringLiteral(" ended the transfer before it had sent the whole project."), false, nullptr},
        {"bytes that are no archive", QByteArray(30000, 'p'), std::nullopt,
         QStringLiteral("its packed content is damaged or cut short."), true, nullptr},
        {"a project cut short", project.left(project.size() / 2), std::nullopt, FileArchive::cutShortReason() + QLatin1Char('.'),
         true, nullptr},
        {"an archive without a project database", archiveOf(QStringLiteral("notes.txt"), "hello"), std::nullopt,
         QStringLiteral("it holds no project database."), true, nullptr},
        {"a header of another edition", otherEdition, std::nullopt, openersHeaderReason(otherEdition) + QLatin1Char('.'),
         true, nullptr},
        {"a header of another product", otherProduct, std::nullopt, openersHeaderReason(otherProduct) + QLatin1Char('.'),
         true, nullptr},
        {"a header too new", tooNew, std::nullopt, openersHeaderReason(tooNew) + QLatin1Char('.'), true, nullptr},
        {"more than a project file can be", QByteArray(20000, 'p'), uint64_t(1) << 50, QString(), false,
         "download_refused_too_large"},
    };
    closeTheProject();
    // The temporary folder the download keeps what comes in, of this test alone.
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray previousTemporary = qgetenv("TMPDIR");
    const bool hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const std::shared_ptr<void> restoreTemporary(nullptr, [&](void*) {
        if (hadTemporary)
            qputenv("TMPDIR", previousTemporary);
        else
            qunsetenv("TMPDIR");
    });
    const QString typed = m_dir.filePath(QStringLiteral("chosen"));
    const QString path = typed + QStringLiteral(".vnproj");
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                          QFileDevice::WriteUser | QFileDevice::ReadGroup;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.content.isEmpty());
        {
            QFile chosen(path);
            ASSERT_TRUE(chosen.open(QIODevice::WriteOnly | QIODevice::Truncate));
            chosen.write("the user's own file");
        }
        ASSERT_TRUE(QFile::setPermissions(path, mode));
        m_fake.setDownloadContent(row.content, 4000);
        m_fake.setDownloadAnnouncedTotal(row.announced);
        const DownloadOutcome outcome =
            downloadFromTheMainMenu(typed, row.picture ? QString::fromLatin1(row.picture) : QString(), true);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.title, QStringLiteral("The download failed."));
        if (row.notAProject) {
            EXPECT_TRUE(outcome.subtitle.contains(QStringLiteral(" is not a project that can be opened: ")))
                << outcome.subtitle.toStdString();
        }
        if (!row.ending.isEmpty()) {
            EXPECT_TRUE(outcome.subtitle.endsWith(row.ending)) << outcome.subtitle.toStdString();
        } else {
            EXPECT_TRUE(outcome.subtitle.contains(QStringLiteral(" is too large to download: ")))
                << outcome.subtitle.toStdString();
        }
        QFile chosen(path);
        ASSERT_TRUE(chosen.open(QIODevice::ReadOnly));
        EXPECT_EQ(chosen.readAll(), QByteArray("the user's own file"));
        EXPECT_EQ(QFile::permissions(path), mode);
        EXPECT_TRUE(QDir(temporary.path()).isEmpty())
            << QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(app().projectFilePath().isEmpty()) << "nothing was opened";
    }
    m_fake.setDownloadAnnouncedTotal(std::nullopt);
}

// A downloaded project whose archive is whole and whose database is damaged inside ends on
// the failure page with what is wrong with it, and nothing is written at the chosen path.
// Each download runs in a child process of its own, so that one that ends the program
// fails its row.
TEST_F(ControllerTransfersGuiTest, ADownloadedProjectWhoseDatabaseIsDamagedFailsWithWhatIsWrong)
{
    const QByteArray project = savedProject();
    const std::vector<std::pair<QString, QByteArray>> entries =
        project_file_test::entriesOf(project, m_dir.filePath(QStringLiteral("unpacked")));
    // The database's largest array file.
    std::size_t largest = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString& name = entries[i].first;
        if (name.startsWith(QStringLiteral("archive.dolk/")) && name.endsWith(QStringLiteral(".dolk"))
            && (largest == entries.size() || entries[i].second.size() > entries[largest].second.size()))
            largest = i;
    }
    ASSERT_LT(largest, entries.size());
    ASSERT_GT(entries[largest].second.size(), 100);
    const QString arrayFile = entries[largest].first.section(QLatin1Char('/'), 1);
    const struct
    {
        const char* what;
        QByteArray content;
        const char* words;
    } rows[] = {
        {"an array file cut inside its data", entries[largest].second.left(entries[largest].second.size() / 2),
         "ends before its content does, so it was cut short"},
        {"an array file of other bytes", QByteArray(3000, 'g'), "is not a file of a project database"},
    };
    closeTheProject();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::pair<QString, QByteArray>> damaged = entries;
        damaged[largest].second = row.content;
        const QByteArray content =
            project_file_test::archivedAfter(project.left(ProjectFileHeader::WRITTEN_SIZE), damaged);
        ASSERT_FALSE(content.isEmpty());
        const QString typed = m_dir.filePath(QStringLiteral("damaged %1").arg(&row - rows));
        const QString ending = QStringLiteral(" is not a project that can be opened: a file of its project database is "
                                              "missing or damaged: %1 %2.")
                                   .arg(arrayFile, QString::fromLatin1(row.words));
        EXPECT_EXIT(child_process_outcome::endWithTheOutcome([&] {
                        m_fake.setDownloadContent(content, 4000);
                        m_fake.setDownloadAnnouncedTotal(std::nullopt);
                        const DownloadOutcome outcome = downloadFromTheMainMenu(typed);
                        EXPECT_FALSE(outcome.succeeded);
                        EXPECT_EQ(outcome.title.toStdString(), "The download failed.");
                        EXPECT_TRUE(outcome.subtitle.endsWith(ending)) << outcome.subtitle.toStdString();
                        EXPECT_FALSE(QFileInfo::exists(typed + QStringLiteral(".vnproj"))) << "nothing written";
                        EXPECT_TRUE(app().projectFilePath().isEmpty()) << "nothing was opened";
                    }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// The user logged in once. The controller then drops out, for longer than the table keeps a
// controller it does not hear, and comes back: the table logs in again with the saved
// login, so the next helper goes on without asking.
TEST_F(ControllerTransfersGuiTest, AControllerBackFromDroppingOutIsNotAskedForTheLoginAgain)
{
    closeTheProject();
    const NodeKey key = m_fake.key();
    const auto chooseAndCancel = [&] {
        QList<HelperPageId> pages;
        const bool ran = helper_gui_driver::runFromMainMenu<DownloadProjectHelper>(
            app().mainWindow()->downloadProjectAction(), [&](DownloadProjectHelper& helper) {
                QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
                EXPECT_TRUE(chooseTheFake(helper));
                QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
            });
        EXPECT_TRUE(ran);
        return pages;
    };
    ASSERT_TRUE(chooseAndCancel().contains(DownloadProjectHelper::LOGIN_PAGE)) << "asked the first time";
    ASSERT_TRUE(nodes().isLoggedInAs(key, QStringLiteral("alice")));

    int64_t offset = 0;
    const std::shared_ptr<void> realClock = clockRunningOnBy(offset);
    m_fake.setDropReplies(true);
    m_fake.closeSessions();
    ASSERT_TRUE(waitFor([&] { return !nodes().isConnected(key); }));
    offset += NodeController::LOCAL_PRESENCE_MS + 1;
    nodes().sweepNodes();
    ASSERT_FALSE(nodes().isNodeKnown(key)) << "lost";
    m_fake.setDropReplies(false);
    nodes().discoveryController().sendDiscoveryRequest();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(key) && nodes().isNodeAuthenticated(key); }, 10000))
        << "logged in again by the table";
    const QList<HelperPageId> again = chooseAndCancel();
    EXPECT_FALSE(again.contains(DownloadProjectHelper::LOGIN_PAGE)) << "not asked again";
    EXPECT_TRUE(again.contains(DownloadProjectHelper::SAVE_PATH_PAGE));
}

TEST_F(ControllerTransfersGuiTest, DownloadProjectFromTheMainMenuSavesTheControllersProjectAndOpensIt)
{
    // The controller holds a project file as this program saves it.
    QFile saved(m_dir.filePath(QStringLiteral("show.vnproj")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    m_fake.setDownloadContent(saved.readAll(), 4000);
    saved.close();
    const QString typed = m_dir.filePath(QStringLiteral("fetched"));
    const QString expected = typed + QStringLiteral(".vnproj");
    app().setProjectModified(false);

    QList<HelperPageId> pages;
    QString listTitle;
    QString detail;
    QString subtitle;
    closeTheProject();
    const bool ran = helper_gui_driver::runFromMainMenu<DownloadProjectHelper>(
        app().mainWindow()->downloadProjectAction(), [&](DownloadProjectHelper& helper) {
            QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
            ASSERT_TRUE(chooseTheFake(helper, &listTitle, &detail));
            QTest::keyClicks(helper.savePathPage()->pathWidget()->lineEdit(), typed);
            picture(&helper, QStringLiteral("download_save_path"));
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] {
                return helper.currentPageId() == std::optional<HelperPageId>(DownloadProjectHelper::SUCCEEDED_PAGE) ||
                       helper.currentPageId() == std::optional<HelperPageId>(DownloadProjectHelper::FAILED_PAGE);
            }, 20000));
            subtitle = subtitleOf(helper.succeededPage()->header());
            picture(&helper, QStringLiteral("download_succeeded"));
            ASSERT_TRUE(helper.succeededPage()->openBox()->isChecked());
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        });
    ASSERT_TRUE(ran);
    helper_gui_driver::deliverPosted();
    QCoreApplication::processEvents();
    EXPECT_EQ(listTitle, QStringLiteral("Select Vantix Control to download the project from"));
    EXPECT_TRUE(detail.startsWith(QStringLiteral("Project: "))) << detail.toStdString();
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last(), DownloadProjectHelper::SUCCEEDED_PAGE);
    EXPECT_EQ(subtitle, QStringLiteral("The project was saved to %1.").arg(expected));
    QFile fetched(expected);
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly)) << "saved with the extension added";
    saved.open(QIODevice::ReadOnly);
    EXPECT_EQ(fetched.readAll(), saved.readAll());
    // The controller's project holds its keys and passwords: its owner's only.
    EXPECT_EQ(fetched.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                       | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(m_fake.lastDownloadFlags(), 0xFF) << "every resource type";
    EXPECT_TRUE(waitFor([&] { return app().projectFilePath() == expected; }, 10000))
        << "the downloaded project opens as one the user opens: " << app().projectFilePath().toStdString();
}

// The name of an array's file in a project's database folder.
QString arrayFileName(const std::vector<std::pair<QString, QByteArray>>& entries, Archive::ArrayId array)
{
    for (const Archive::ArrayDescriptor& descriptor : Archive::projectArrayDescriptors()) {
        if (descriptor.arrayId != array)
            continue;
        for (const auto& entry : entries) {
            if (entry.first.startsWith(QStringLiteral("archive.dolk/") + descriptor.name + QLatin1Char('.')))
                return entry.first;
        }
    }
    return QString();
}

// Projects with their database not as this program writes it, downloaded over the user's own
// file: the controller's project with its universe and group database files swapped, and one
// whose database holds only its description. The download takes exactly what File > Open
// takes of the same file (the backup question before an older project answered Ignore),
// since its check is the open's: one that the open refuses (both: files holding another
// file's objects, a database of its description alone) ends on the failure page with the reason,
// and the user's file keeps its bytes and its mode. Each row runs in a child process of its
// own, so that one that ends the program fails its row.
TEST_F(ControllerTransfersGuiTest, ADownloadTakesWhatFileOpenTakesAndKeepsTheUsersFileOtherwise)
{
    const QByteArray project = savedProject();
    std::vector<std::pair<QString, QByteArray>> entries =
        project_file_test::entriesOf(project, m_dir.filePath(QStringLiteral("unpacked")));
    ASSERT_FALSE(entries.empty());
    const QString universes = arrayFileName(entries, Universe::ARRAY_ID);
    const QString groups = arrayFileName(entries, Group::ARRAY_ID);
    ASSERT_FALSE(universes.isEmpty());
    ASSERT_FALSE(groups.isEmpty());
    std::vector<std::pair<QString, QByteArray>> swapped = entries;
    std::vector<std::pair<QString, QByteArray>> described;
    for (auto& entry : swapped) {
        if (entry.first == universes)
            entry.first = groups;
        else if (entry.first == groups)
            entry.first = universes;
        if (entry.first == QStringLiteral("archive.dolk/.pellix_project"))
            described.push_back(entry);
    }
    ASSERT_EQ(described.size(), 1u);
    const QByteArray header = project.left(ProjectFileHeader::WRITTEN_SIZE);
    const struct
    {
        const char* what;
        QByteArray content;
        // What File > Open must make of it, where this program already knows.
        std::optional<bool> opens;
    } rows[] = {
        {"the universe and group files swapped", project_file_test::archivedAfter(header, swapped), false},
        {"only the database's description", project_file_test::archivedAfter(header, described), false},
    };
    closeTheProject();
    const QFileDevice::Permissions ownersOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QFileDevice::Permissions mode = ownersOnly | QFileDevice::ReadGroup;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.content.isEmpty());
        const QString typed = m_dir.filePath(QStringLiteral("own %1").arg(&row - rows));
        const QString path = typed + QStringLiteral(".vnproj");
        EXPECT_EXIT(child_process_outcome::endWithTheOutcome([&] {
                        // File > Open of what the controller holds.
                        const QString given = m_dir.filePath(QStringLiteral("given %1.vnproj").arg(&row - rows));
                        QFile file(given);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                        file.write(row.content);
                        file.close();
                        QStringList shown;
                        Korvel::setMessageBoxRunner([&](QMessageBox& box) {
                            shown << box.text() + QStringLiteral(" / ") + box.informativeText();
                            if (QAbstractButton* ignore = box.button(QMessageBox::Ignore))
                                ignore->click();
                        });
                        QCoreApplication::postEvent(&app(), new FileOpenedEvent(given));
                        helper_gui_driver::deliverPosted();
                        Korvel::setMessageBoxRunner({});
                        const bool opens = app().projectFilePath() == given;
                        if (row.opens) {
                            EXPECT_EQ(opens, *row.opens) << shown.join(QStringLiteral(" | ")).toStdString();
                        }
                        if (opens)
                            closeTheProject();

                        // The same downloaded over the user's own file.
                        {
                            QFile own(path);
                            ASSERT_TRUE(own.open(QIODevice::WriteOnly));
                            own.write("the user's own file");
                        }
                        ASSERT_TRUE(QFile::setPermissions(path, mode));
                        m_fake.setDownloadContent(row.content, 4000);
                        m_fake.setDownloadAnnouncedTotal(std::nullopt);
                        Korvel::setMessageBoxRunner([](QMessageBox& box) {
                            if (QAbstractButton* ignore = box.button(QMessageBox::Ignore))
                                ignore->click();
                        });
                        const DownloadOutcome outcome = downloadFromTheMainMenu(typed, QString(), true);
                        EXPECT_EQ(outcome.succeeded, opens) << "as File > Open: " << outcome.subtitle.toStdString();
                        QFile own(path);
                        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
                        if (!opens) {
                            EXPECT_EQ(outcome.title.toStdString(), "The download failed.");
                            EXPECT_TRUE(outcome.subtitle.contains(QStringLiteral(" is not a project that can be opened: ")))
                                << outcome.subtitle.toStdString();
                            EXPECT_EQ(own.readAll(), QByteArray("the user's own file"));
                            EXPECT_EQ(QFile::permissions(path), mode);
                            EXPECT_TRUE(app().projectFilePath().isEmpty()) << "nothing was opened";
                        } else {
                            EXPECT_EQ(own.readAll(), row.content);
                            EXPECT_EQ(QFile::permissions(path), ownersOnly) << "as a Save leaves it";
                        }
                        Korvel::setMessageBoxRunner({});
                    }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// A download whose check cannot be made, since this machine cannot write out what came (a
// full disk under the folder the check unpacks into), is no finding about the project: the
// failure page says the disk is full and where, and the user's file stays as it was.
TEST_F(ControllerTransfersGuiTest, ADownloadThatCannotBeCheckedOnAFullDiskSaysSoAndKeepsTheUsersFile)
{
    const QByteArray project = savedProject();
    closeTheProject();
    const QString typed = m_dir.filePath(QStringLiteral("own"));
    const QString path = typed + QStringLiteral(".vnproj");
    {
        QFile own(path);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("the user's own file");
    }
    m_fake.setDownloadContent(project, 4000);
    m_fake.setDownloadAnnouncedTotal(std::nullopt);
    FileArchive::setWriteErrorForTesting([](const QString&) { return ENOSPC; });
    const std::shared_ptr<void> restore(nullptr, [](void*) { FileArchive::setWriteErrorForTesting(nullptr); });
    const DownloadOutcome outcome = downloadFromTheMainMenu(typed, QString(), true);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.title.toStdString(), "The download failed.");
    EXPECT_TRUE(outcome.subtitle.startsWith(
        QStringLiteral("The project was not saved over the file you chose: it could not be checked. The disk is full.")))
        << outcome.subtitle.toStdString();
    EXPECT_FALSE(outcome.subtitle.contains(QStringLiteral("not a project"))) << outcome.subtitle.toStdString();
    QFile own(path);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the user's own file"));
    EXPECT_TRUE(app().projectFilePath().isEmpty()) << "nothing was opened";
}

// A downloaded project in place of the user's file (0640) gives the file the mode that a Save
// gives a project file, its owner's only, since it holds the controller's keys and
// passwords. Downloaded onto a file that another instance of the program holds open, under
// any name of it (a link, a hard link, "..", a doubled slash), the download keeps that file
// as it was and says why, naming it; onto a file this instance holds, it says that it is
// the project open here. Downloaded elsewhere and opened, the project holds its file's lock
// against the other instance.
TEST_F(ControllerTransfersGuiTest, ADownloadKeepsAFileAnotherInstanceHoldsAndHoldsTheLockOfTheFileItOpens)
{
    const QByteArray project = savedProject();
    ASSERT_FALSE(project.isEmpty());
    m_fake.setDownloadContent(project, 4000);
    m_fake.setDownloadAnnouncedTotal(std::nullopt);
    closeTheProject();
    const QFileDevice::Permissions ownersOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

    const QString typed = m_dir.filePath(QStringLiteral("own"));
    const QString own = typed + QStringLiteral(".vnproj");
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    ASSERT_TRUE(QFile::setPermissions(own, ownersOnly | QFileDevice::ReadGroup));
    const DownloadOutcome replaced = downloadFromTheMainMenu(typed, QString(), true);
    EXPECT_TRUE(replaced.succeeded) << replaced.subtitle.toStdString();
    ASSERT_TRUE(waitFor([&] { return app().projectFilePath() == own; }, 10000));
    EXPECT_EQ(QFile::permissions(own), ownersOnly) << "as a Save leaves it";
    m_runningProject = QUuid::createUuid();
    // The downloaded project is open here: another instance finds its lock.
    {
        other_instance::OtherInstance other;
        other.start(own, false);
        EXPECT_EQ(other.outcome(), other_instance::LOCKED) << other.output().toStdString();
        EXPECT_TRUE(other.letGo()) << other.output().toStdString();
    }
    closeTheProject();

    // Now the other instance holds it.
    const QByteArray held = [&] {
        QFile file(own);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    other_instance::OtherInstance other;
    other.start(own, true);
    ASSERT_EQ(other.outcome(), other_instance::OPENED) << other.output().toStdString();
    // Under every name of the file: the same path, a symbolic link, a hard link, a path
    // through "..", a doubled slash.
    ASSERT_TRUE(QFile::link(own, m_dir.filePath(QStringLiteral("link.vnproj"))));
    ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(m_dir.filePath(QStringLiteral("hard.vnproj"))).constData()),
              0);
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("sub"))));
    const QString names[] = {typed, m_dir.filePath(QStringLiteral("link")), m_dir.filePath(QStringLiteral("hard")),
                             m_dir.path() + QStringLiteral("/sub/../own"), m_dir.path() + QStringLiteral("//own")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const DownloadOutcome kept = downloadFromTheMainMenu(
            name, name == typed ? QStringLiteral("download_refused_held") : QString(), true);
        EXPECT_FALSE(kept.succeeded);
        EXPECT_EQ(kept.title, QStringLiteral("The download failed."));
        EXPECT_EQ(kept.subtitle.toStdString(),
                  (QStringLiteral("The project was not saved. ") + KorvelApp::heldFileRefusal(name + QStringLiteral(".vnproj")))
                      .toStdString());
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256),
                  QCryptographicHash::hash(held, QCryptographicHash::Sha256))
            << "the other instance's file is as it was";
        EXPECT_TRUE(app().projectFilePath().isEmpty()) << "nothing was opened";
    }
    EXPECT_TRUE(other.letGo()) << other.output().toStdString();

    // A file whose lock this instance holds is not said to be another instance's: the
    // download names it as the project open here.
    {
        const QByteArray before = [&] {
            QFile file(own);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const std::unique_ptr<ArchiveProject> here(app().createProject(true));
        ASSERT_TRUE(here);
        ASSERT_TRUE(here->create(QUuid::createUuid(), QString(), nullptr));
        ASSERT_TRUE(here->holdFileLock(own));
        const DownloadOutcome onTheOpen = downloadFromTheMainMenu(typed, QString(), true);
        EXPECT_FALSE(onTheOpen.succeeded);
        EXPECT_EQ(onTheOpen.subtitle.toStdString(),
                  QStringLiteral("The project was not saved. The file %1 is the file of the project open here: the "
                                 "download would take its place under the open project, whose next save would "
                                 "write over it.")
                      .arg(Korvel::unbrokenPath(own))
                      .toStdString());
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

// The upload's last page names the project as Project Properties name it, before its first
// save and after it, rather than by its file; only a project without a name goes by its
// file's.
TEST_F(ControllerTransfersGuiTest, TheLastPageNamesTheProjectAsProjectPropertiesDo)
{
    const auto sentText = [&] {
        QString subtitle;
        runHelper([&](UploadProjectHelper& helper) {
            if (!startUpload(helper) || !finished(helper))
                return;
            EXPECT_EQ(helper.finishPage()->result(), 0);
            subtitle = subtitleOf(helper.finishPage()->header());
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        });
        return subtitle;
    };
    const auto sends = [](const QString& name) { return QStringLiteral("The project \"%1\" (").arg(name); };
    EXPECT_TRUE(sentText().startsWith(sends(QStringLiteral("show")))) << "no name: the file's";

    // A new project, named in Project Properties and never saved.
    app().setProjectModified(false);
    ASSERT_TRUE(app().onNewProject());
    ASSERT_NO_FATAL_FAILURE(assignTheFake());
    engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
    engine().editingContext().undoManager()->push(makeSetProjectProfileCommand({QStringLiteral("Trial H"), {}, {}}));
    ASSERT_EQ(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->profile().name, QStringLiteral("Trial H"));
    const QString unsaved = ZelvoApp::projectDisplayName();
    EXPECT_NE(unsaved, QStringLiteral("Trial H"));
    QString text = sentText();
    EXPECT_TRUE(text.startsWith(sends(QStringLiteral("Trial H")))) << text.toStdString();

    // Saved under a file name of its own.
    Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest&) {
        return QStringList{m_dir.filePath(QStringLiteral("trialh.vnproj"))};
    });
    ASSERT_TRUE(app().saveProject());
    EXPECT_EQ(ZelvoApp::projectDisplayName(), QStringLiteral("trialh"));
    text = sentText();
    EXPECT_TRUE(text.startsWith(sends(QStringLiteral("Trial H")))) << text.toStdString();
}

} // namespace
} // namespace controller_transfers_gui_test
