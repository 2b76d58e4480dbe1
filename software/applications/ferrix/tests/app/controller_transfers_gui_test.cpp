// The project transfers with a controller, against the stand-in controller on loop-back:
// "Upload project..." on the controller page of the main window (the checks before the
// upload, the transfer with its progress, Retry, Cancel, a time-out, a refused resource
// list and a file that could not be written), and "Download Project..." in the main menu
// (choose, log in, save, open).

#include <gtest/gtest.h>

#include <deque>
#include <future>

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QFuture>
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
#include <QtWidgets/QToolButton>

#include "../controller_comms_test_settings.h"
#include "../controller_helper_test_support.h"
#include "appengine/zelvo_app.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "appengine/usage_tracker.h"
#include "comms/comms_settings.h"
#include "comms/discovery_controller.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/commissioning/prepare_controller_helper_module.h"
#include "helper_gui_driver.h"
#include "helpers/download_project/download_project_helper.h"
#include "helpers/upload_project/upload_project_helper.h"
#include "helpers/upload_project/upload_project_progress_page.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "loopback_comms.h"
#include "output/controller.h"
#include "project/project_file_header.h"
#include "project/project_provenance.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "tests/kit_test_support.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_transfers_gui_test {
namespace {

using comms_test::waitFor;

ZelvoApp& app()
{
    return *ZelvoApp::applicationInstance;
}

ZelvoAppEngine& engine()
{
    return *app().engine();
}

NodeController& nodes()
{
    return *engine().nodeController();
}

void applyCommsSettings(uint16_t discoveryPort, bool onLoopback)
{
    controller_helper_test::applyCommsSettings(nodes(), discoveryPort, onLoopback);
}

void picture(QWidget* helper, const QString& name)
{
    korvel::test::saveReviewPicture(helper, kit_test::pictureName(name, QStringLiteral("upload")));
}

// The helper once it shows a page; one that never does is closed.
UploadProjectHelper* shownHelper()
{
    UploadProjectHelper* helper = nullptr;
    const bool shown = waitFor([&] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if ((helper = qobject_cast<UploadProjectHelper*>(widget)))
                return helper->isVisible() && helper->currentPageId().has_value();
        }
        return false;
    });
    if (shown)
        return helper;
    if (helper)
        helper->reject();
    return nullptr;
}

bool isAt(UploadProjectHelper& helper, int id)
{
    return helper.currentPageId() == std::optional<HelperPageId>(id);
}

QString titleOf(ZelvoHeaderLabel* header)
{
    return header->titleLabel()->text();
}

QString subtitleOf(ZelvoHeaderLabel* header)
{
    return header->subtitleLabel()->text();
}

class ControllerTransfersGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest&) {
            return QStringList{m_dir.filePath(QStringLiteral("show.vnproj"))};
        });
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        ASSERT_TRUE(app().onNewProject());
        ASSERT_TRUE(app().saveProject());
        {
            Archive::EditContext context;
            auto controller = Archive::edit<Controller>(0);
            ASSERT_TRUE(controller);
            controller->setSerialNumber(QStringLiteral("FAKE0001"), 0);
            UsageTracker::commitWithUsage(context);
        }
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        m_fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        setClockOffset(0);
        applyCommsSettings(m_fake.discoveryPort(), true);
        engine().controllerPropertyModel()->refreshFromProject();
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

    // The fake's clock, off the computer's by the seconds; the table hears it at the next
    // status.
    void setClockOffset(int64_t seconds)
    {
        StatusRecord status;
        status.projectId = m_runningProject;
        status.clock = uint64_t(QDateTime::currentSecsSinceEpoch() + seconds);
        m_fake.setStatus(status);
    }

    // The controller page's button, as the properties pane shows it for the selected
    // controller.
    QToolButton* uploadButton()
    {
        // The Network tab, where the controller's page shows.
        engine().contextManager()->setContext(ZelvoContext::Network);
        engine().selectionManager()->clearAll();
        engine().selectionManager()->selectObject(Controller::ARRAY_ID, 0, SelectionManager::SelectExclusive);
        engine().selectionManager()->publishChanges();
        app().mainWindow()->show();
        QToolButton* found = nullptr;
        waitFor([&] {
            for (ControllerPropertyWidget* page : app().mainWindow()->findChildren<ControllerPropertyWidget*>()) {
                QToolButton* button = page->button(ControllerPropertyModel::UploadProject);
                if (button && button->isVisible() && button->isEnabled())
                    found = button;
            }
            return found != nullptr;
        });
        if (!found) {
            for (ControllerPropertyWidget* page : app().mainWindow()->findChildren<ControllerPropertyWidget*>()) {
                QToolButton* button = page->button(ControllerPropertyModel::UploadProject);
                ADD_FAILURE() << "page visible " << page->isVisible() << " button " << (button != nullptr)
                              << " visible " << (button && button->isVisible()) << " enabled "
                              << (button && button->isEnabled());
            }
        }
        return found;
    }

    // Clicks "Upload project..." and drives the helper while it runs modally.
    void runHelper(const std::function<void(UploadProjectHelper&)>& drive)
    {
        QToolButton* button = uploadButton();
        ASSERT_NE(button, nullptr);
        bool driven = false;
        QTimer::singleShot(0, [&] {
            UploadProjectHelper* helper = shownHelper();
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

    static void logIn(UploadProjectHelper& helper)
    {
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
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

    QTemporaryDir m_dir;
    FakeController m_fake;
    QUuid m_runningProject = QUuid::createUuid();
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
        // The first attempt stalls: the fake takes the data and never acknowledges.
        m_fake.setAcknowledges(false);
        ASSERT_TRUE(startUpload(helper));
        UploadProjectProgressPage* progress = helper.progressPage();
        ASSERT_TRUE(waitFor([&] { return m_fake.uploadFrameCount() > 0; }, 10000));
        ASSERT_TRUE(progress->uploadFile());
        picture(&helper, QStringLiteral("upload_progress"));
        firstFile = progress->uploadFile()->fileName().toUtf8();
        // The transfer timer runs out now rather than after its wall-clock wait.
        NodeEntry* entry = nodes().entry(m_fake.key());
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(entry, "onTransferTimeout"));
        ASSERT_TRUE(finished(helper));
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
    EXPECT_EQ(pages, (QList<HelperPageId>{H::LOGIN_PAGE, H::PROGRESS_PAGE, H::FINISH_PAGE, H::PROGRESS_PAGE,
                                          H::FINISH_PAGE}));
    EXPECT_EQ(timedOut, QStringLiteral("The upload timed out."));
    EXPECT_EQ(succeeded, QStringLiteral("Upload Succeeded"));
    EXPECT_TRUE(sameFile) << "Retry sends the file of the first attempt";
    ASSERT_FALSE(retried.isEmpty());
    EXPECT_TRUE(m_fake.uploadedData().startsWith(retried));
    EXPECT_FALSE(retried.startsWith("Dolk")) << "a controller on the local network gets no header";
    EXPECT_EQ(m_fake.uploadKind(), 2) << "project content of the first kind";
    ASSERT_FALSE(details.isEmpty());
    EXPECT_TRUE(details.last().endsWith(QStringLiteral("% complete"))) << details.last().toStdString();
    EXPECT_TRUE(nodes().isLoggedInAs(m_fake.key(), QStringLiteral("alice")));
}

TEST_F(ControllerTransfersGuiTest, CancelDuringTheTransferStopsItAndClosesTheHelper)
{
    bool closed = false;
    runHelper([&](UploadProjectHelper& helper) {
        m_fake.setAcknowledges(false);
        ASSERT_TRUE(startUpload(helper));
        ASSERT_TRUE(waitFor([&] { return m_fake.uploadFrameCount() > 0; }, 10000));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        closed = waitFor([&] { return !helper.isVisible(); });
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(waitFor([&] { return !nodes().nodeInfo(m_fake.key()).hasFlag(NodeInfo::Uploading); }))
        << "the controller's transfer was cancelled";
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
    EXPECT_EQ(history, (QList<HelperPageId>{UploadProjectHelper::START_PAGE, UploadProjectHelper::CLOCK_PAGE}))
        << "the start page stays behind the clock page";
    EXPECT_TRUE(title.startsWith(QStringLiteral("The clock on "))) << title.toStdString();
    EXPECT_EQ(later, QString::number(UploadProjectHelper::LOGIN_PAGE)) << "no clock page again";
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
    const bool ran = helper_gui_driver::runFromMainMenu<DownloadProjectHelper>(
        app().mainWindow()->downloadProjectAction(), [&](DownloadProjectHelper& helper) {
            QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
            QListView* list = helper.controllerPage()->list();
            ASSERT_TRUE(waitFor([&] {
                return list->model()->rowCount() > 0 && (list->model()->index(0, 0).flags() & Qt::ItemIsEnabled);
            }, 10000));
            listTitle = helper.controllerPage()->title()->text();
            detail = DownloadProjectControllerItemDelegate::detailText(list->model()->index(0, 0));
            picture(&helper, QStringLiteral("download_controllers"));
            const QRect row = list->visualRect(list->model()->index(0, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
            if (helper.currentPageId() == std::optional<HelperPageId>(DownloadProjectHelper::LOGIN_PAGE)) {
                HelperLoginWidget* login = helper.loginPage()->loginWidget();
                QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
                QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
                QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            }
            ASSERT_EQ(helper.currentPageId(), std::optional<HelperPageId>(DownloadProjectHelper::SAVE_PATH_PAGE));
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
    EXPECT_EQ(m_fake.lastDownloadFlags(), 0xFF) << "every resource type";
    EXPECT_TRUE(waitFor([&] { return app().projectFilePath() == expected; }, 10000))
        << "the downloaded project opens as one the user opens: " << app().projectFilePath().toStdString();
}

} // namespace
} // namespace controller_transfers_gui_test
