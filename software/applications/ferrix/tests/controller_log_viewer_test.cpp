// The controller log viewer: entries cut from the streamed bytes (a table of the awkward
// ones, each also fed in two chunks cut at every position), the delayed rendering on an
// injected clock, and the helper opened with "View log..." on the controller page against
// the stand-in controller on loop-back, with and without a login for clearing.

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "command_test_support.h"
#include "appengine/services/device_services.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/node_controller.h"
#include "controller_helper_test_support.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "fake_controller_frames.h"
#include "helper_context_test_support.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/controller_log/controller_log_viewer_helper.h"
#include "loopback_comms.h"
#include "output/controller.h"
#include "property_model_test_support.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_log_viewer_test {
namespace {

using comms_test::waitFor;

// What a line head reads for a moment, in the system locale, as the viewer writes it.
QString headOf(const QDate& date, const QTime& time)
{
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(time, format.trimmed()) +
           QLatin1Char(' ');
}

QByteArray entry(const char* offset, const char* seconds, const char* message)
{
    return QByteArray("\x07") + "ab" + offset + seconds + message;
}

struct LogCase
{
    const char* name;
    QByteArray bytes;
    QString expected;
    // Cut in two anywhere, a single entry renders the same; two entries would take the
    // order of their chunks.
    bool single = true;
};

std::vector<LogCase> logCases()
{
    const QDate epoch(1970, 1, 1);
    return {
        {"utc offset 5A0 at the epoch", entry("5A0", "000000000", "Boot\n"), headOf(epoch, QTime(0, 0)) + "Boot\n"},
        {"offset 5DC is an hour ahead", entry("5DC", "000000E10", "Ahead\n"), headOf(epoch, QTime(2, 0)) + "Ahead\n"},
        {"a late time", entry("5A0", "05E0BE100", "Late\n"),
         headOf(QDate(2020, 1, 1), QTime(0, 0)) + "Late\n"},
        {"no start byte renders nothing", QByteArray("ab5A0000000000 no entry\n"), QString()},
        {"bytes before the first entry are skipped", "junk" + entry("5A0", "000000000", "A\n"),
         headOf(epoch, QTime(0, 0)) + "A\n"},
        {"a 0x07 one byte after the start", QByteArray("\x07\x07" "b5A0000000000One\n"),
         headOf(epoch, QTime(0, 0)) + "One\n"},
        {"a 0x07 two bytes after the start", QByteArray("\x07" "a\x07" "5A0000000000Two\n"),
         headOf(epoch, QTime(0, 0)) + "Two\n"},
        {"two entries in one chunk keep their order",
         entry("5A0", "000000000", "First\n") + entry("5A0", "00000003C", "Second\n"),
         headOf(epoch, QTime(0, 0)) + "First\n" + headOf(epoch, QTime(0, 1)) + "Second\n", false},
        {"a message in UTF-8", entry("5A0", "000000000", "Gr\xc3\xbc\xc3\x9f" "e\n"),
         headOf(epoch, QTime(0, 0)) + QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e\n")},
    };
}

TEST(ControllerLogTextTest, EntriesRenderTheSameInOneChunkOrTwoCutAnywhere)
{
    for (const LogCase& c : logCases()) {
        SCOPED_TRACE(c.name);
        ControllerLogText whole;
        whole.append(c.bytes);
        EXPECT_EQ(whole.render(), c.expected);
        for (qsizetype cut = 0; c.single && cut <= c.bytes.size(); ++cut) {
            ControllerLogText split;
            split.append(c.bytes.left(cut));
            split.append(c.bytes.mid(cut));
            EXPECT_EQ(split.render(), c.expected) << "cut at " << cut;
        }
    }
}

TEST(ControllerLogTextTest, LaterChunksComeFirstAndAnEntryCutBetweenThemStaysWhole)
{
    const QByteArray first = entry("5A0", "000000000", "one\n");
    const QByteArray second = entry("5A0", "00000003C", "two\n");
    const QByteArray third = entry("5A0", "000000078", "three\n");
    const QDate epoch(1970, 1, 1);
    const QString one = headOf(epoch, QTime(0, 0)) + "one\n";
    const QString two = headOf(epoch, QTime(0, 1)) + "two\n";
    const QString three = headOf(epoch, QTime(0, 2)) + "three\n";

    ControllerLogText separate;
    separate.append(first);
    separate.append(second);
    EXPECT_EQ(separate.render(), two + one);

    for (qsizetype cut = 1; cut < second.size(); ++cut) {
        ControllerLogText log;
        log.append(first + second.left(cut));
        log.append(second.mid(cut) + third);
        EXPECT_EQ(log.render(), three + one + two) << "cut at " << cut;
    }
}

class ControllerLogModelTest : public ::testing::Test
{
protected:
    ControllerLogModelTest() { model.setClock([this] { return now; }); }

    NodeKey key = NodeKey::ownModel(7, QStringLiteral("LOG00001"));
    NodeController nodes;
    ControllerLogViewerHelperModel model{nodes, key};
    int64_t now = 5000;
};

TEST_F(ControllerLogModelTest, ChunksRenderOnceAHundredMillisecondsAfterTheFirstOfABurst)
{
    model.setStreaming(true);
    EXPECT_EQ(model.state(), ControllerLogViewerHelperModel::Receiving);
    const int before = model.renderCount();
    for (int i = 0; i < 20; ++i) {
        model.receive(key, entry("5A0", "000000000", "x\n"));
        now += 4;
    }
    model.receive(NodeKey::ownModel(7, QStringLiteral("OTHER001")), entry("5A0", "000000000", "other\n"));
    model.advance();
    EXPECT_TRUE(model.isEmpty()) << "rendered before the delay";
    now = 5099;
    model.advance();
    EXPECT_TRUE(model.isRenderPending());
    now = 5100;
    model.advance();
    EXPECT_EQ(model.renderCount(), before + 1);
    EXPECT_EQ(model.state(), ControllerLogViewerHelperModel::Received);
    EXPECT_FALSE(model.document()->toPlainText().contains(QStringLiteral("other")));
    EXPECT_EQ(model.document()->toPlainText().count(QStringLiteral("x")), 20);
}

TEST_F(ControllerLogModelTest, DataWithoutEntriesLeavesReceivingAfterOneSecond)
{
    model.setStreaming(true);
    model.receive(key, QByteArray("no start byte here"));
    now += 100;
    model.advance();
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.state(), ControllerLogViewerHelperModel::Receiving);
    now = 5999;
    model.advance();
    EXPECT_EQ(model.state(), ControllerLogViewerHelperModel::Receiving);
    now = 6000;
    model.advance();
    EXPECT_EQ(model.state(), ControllerLogViewerHelperModel::Received);
}

TEST_F(ControllerLogModelTest, StoppingKeepsTheLinesAndIgnoresLateChunks)
{
    model.setStreaming(true);
    model.receive(key, entry("5A0", "000000000", "kept\n"));
    model.setStreaming(false);
    EXPECT_EQ(model.state(), ControllerLogViewerHelperModel::Stopped);
    EXPECT_TRUE(model.document()->toPlainText().contains(QStringLiteral("kept"))) << "a pending chunk is shown";
    EXPECT_TRUE(model.text().isEmpty());
    model.receive(key, entry("5A0", "000000000", "late\n"));
    now += 1000;
    model.advance();
    EXPECT_TRUE(model.document()->toPlainText().contains(QStringLiteral("kept")));
    model.setStreaming(true);
    EXPECT_EQ(model.state(), ControllerLogViewerHelperModel::Received) << "a restart does not say receiving again";
}

// --- Through the controller page against the stand-in controller -----------------------------

template <class Function>
void inContext(Function&& function)
{
    command_test::commitEditWithUsage(std::forward<Function>(function));
}

using controller_helper_test::ListeningFake;

// Clicks the button of the text on the next confirmation shown.
void answerNextDialog(const QString& button)
{
    QTimer::singleShot(0, [button] {
        ZelvoMessageOverlayDialog* found = nullptr;
        waitFor([&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* dialog = qobject_cast<ZelvoMessageOverlayDialog*>(widget);
                if (dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        });
        if (!found) {
            ADD_FAILURE() << "no confirmation shown";
            return;
        }
        for (auto* push : found->findChildren<QPushButton*>()) {
            if (push->text() == button) {
                push->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button.toStdString();
    });
}

class ControllerLogViewerHelperTest : public ::testing::Test
{
protected:
    ControllerLogViewerHelperTest()
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
        nodes().interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        nodes().start();
        inContext([] {
            auto controller = Archive::create<Controller>();
            controller->setKind(7);
            controller->setSerialNumber(QStringLiteral("FAKE0001"), 0);
        });
        engine.workspaceServices().controllerPropertyModel()->refreshFromProject();
    }

    NodeController& nodes() { return *engine.deviceServices().nodeController(); }
    FakeController& fake() { return listener.fake; }

    // The LOG frames the fake received with the action, in order.
    int logFrames(LogAction action) const
    {
        int seen = 0;
        for (const QByteArray& frame : listener.fake.receivedFrames()) {
            if (NetFrame::isKind(frame, NetMessage::LOG) && frame.size() > 12 && uint8_t(frame[12]) == uint8_t(action))
                ++seen;
        }
        return seen;
    }

    // Runs "View log..." from the controller page; the body drives the shown helper.
    void runViewLog(const std::function<void(ControllerLogViewerHelper&)>& body)
    {
        engine.editingContext().selectionManager()->clearAll();
        engine.editingContext().selectionManager()->selectObject(Controller::ARRAY_ID, 0,
                                                                 SelectionManager::SelectExclusive);
        auto page = std::make_unique<ControllerPropertyWidget>(engine.workspaceServices().controllerPropertyModel());
        page->show();
        // "View log..." is one of the page's leading actions, which the properties pane
        // shows as buttons above the page; triggering it is what its button does.
        QAction* viewLog = engine.workspaceServices().controllerPropertyModel()->action(
            ControllerPropertyModel::ViewLog);
        ASSERT_TRUE(page->leadingActions().contains(viewLog));
        controller_helper_test::runHelperFromAction<ControllerLogViewerHelper>(viewLog, body);
    }

    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    ListeningFake listener;
    ZelvoAppEngine engine{nullptr, property_model_test::unreadFlavour()};
};

bool at(ControllerLogViewerHelper& helper, int id)
{
    return helper.currentPageId() == std::optional<HelperPageId>(id);
}

QToolButton* clearButton(ControllerLogViewerHelper& helper)
{
    return qobject_cast<QToolButton*>(helper.logPage()->toolBar()->widgetForAction(helper.model().clearAction()));
}

TEST_F(ControllerLogViewerHelperTest, StreamsTheLogAndClearsItAfterALogin)
{
    ASSERT_TRUE(listener.listening);
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    ASSERT_FALSE(nodes().isNodeAuthenticated(fake().key()));
    const QByteArray first = entry("5A0", "000000000", "Started\n");
    const QByteArray second = entry("5A0", "00000003C", "Scene 4 recalled\n");
    runViewLog([&](ControllerLogViewerHelper& helper) {
        ASSERT_TRUE(waitFor([&] { return at(helper, ControllerLogViewerHelper::LOG_PAGE); }));
        korvel::test::saveReviewPicture(&helper, QStringLiteral("controller_log_receiving"));
        ASSERT_TRUE(waitFor([&] { return logFrames(LogAction::START) == 1; }));
        EXPECT_TRUE(helper.logPage()->title()->text().startsWith(QStringLiteral("Receiving log from ")));
        // The fake cuts the second entry across its two frames.
        fake().sendToSessions(FakeFrames::logText(first + second.left(9)));
        fake().sendToSessions(FakeFrames::logText(second.mid(9)));
        const QString expected = headOf(QDate(1970, 1, 1), QTime(0, 0)) + "Started\n" +
                                 headOf(QDate(1970, 1, 1), QTime(0, 1)) + "Scene 4 recalled\n";
        ASSERT_TRUE(waitFor([&] { return helper.model().document()->toPlainText() == expected; }))
            << helper.model().document()->toPlainText().toStdString();
        EXPECT_TRUE(helper.logPage()->view()->isVisible());
        EXPECT_TRUE(helper.logPage()->title()->text().endsWith(QStringLiteral("'s log")));
        EXPECT_EQ(helper.startPage()->invalidReason(), QString()) << "a controller whose log can be viewed";
        korvel::test::saveReviewPicture(&helper, QStringLiteral("controller_log_full"));

        answerNextDialog(QStringLiteral("Clear log"));
        QTest::mouseClick(clearButton(helper), Qt::LeftButton);
        ASSERT_TRUE(at(helper, ControllerLogViewerHelper::LOGIN_PAGE));
        EXPECT_EQ(helper.loginPage()->message(), QStringLiteral("You must log in to clear the log."));
        EXPECT_EQ(logFrames(LogAction::CLEAR), 0);
        EXPECT_TRUE(waitFor([&] { return logFrames(LogAction::STOP) >= 1; })) << "streaming stops on the login page";
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, ControllerLogViewerHelper::LOG_PAGE));
        EXPECT_TRUE(waitFor([&] { return logFrames(LogAction::CLEAR) == 1; }));
        EXPECT_TRUE(helper.model().isEmpty());
        EXPECT_FALSE(helper.logPage()->view()->isVisible());
        EXPECT_TRUE(helper.logPage()->title()->text().endsWith(QStringLiteral("'s log is empty")));
        EXPECT_TRUE(waitFor([&] { return logFrames(LogAction::START) == 2; })) << "streaming restarts";
        korvel::test::saveReviewPicture(&helper, QStringLiteral("controller_log_empty"));
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(waitFor([&] { return logFrames(LogAction::STOP) >= 2; })) << "closing stops streaming";
}

TEST_F(ControllerLogViewerHelperTest, ALoggedInSessionClearsAtOnceAndCancelKeepsTheLog)
{
    ASSERT_TRUE(listener.listening);
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    ASSERT_EQ(nodes().login(fake().key(), QStringLiteral("alice"), QStringLiteral("s3cret")), NodeController::LoginOk);
    runViewLog([&](ControllerLogViewerHelper& helper) {
        ASSERT_TRUE(waitFor([&] { return at(helper, ControllerLogViewerHelper::LOG_PAGE); }));
        ASSERT_TRUE(waitFor([&] { return logFrames(LogAction::START) == 1; }));
        fake().sendToSessions(FakeFrames::logText(entry("5A0", "000000000", "Kept\n")));
        ASSERT_TRUE(waitFor([&] { return !helper.model().isEmpty(); }));

        answerNextDialog(QStringLiteral("Cancel"));
        QTest::mouseClick(clearButton(helper), Qt::LeftButton);
        EXPECT_TRUE(at(helper, ControllerLogViewerHelper::LOG_PAGE));
        EXPECT_FALSE(helper.model().isEmpty());

        answerNextDialog(QStringLiteral("Clear log"));
        QTest::mouseClick(clearButton(helper), Qt::LeftButton);
        EXPECT_TRUE(at(helper, ControllerLogViewerHelper::LOG_PAGE)) << "no login asked for";
        EXPECT_TRUE(waitFor([&] { return logFrames(LogAction::CLEAR) == 1; }));
        EXPECT_TRUE(helper.model().isEmpty());
    });
}

// The helper alone, over the same project and a controller table of its own started on
// loop-back: it reads nothing else, so no engine is built.
class ControllerLogViewerHelperAloneTest : public ::testing::Test
{
protected:
    ControllerLogViewerHelperAloneTest()
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
        controller_helper_test::applyCommsSettings(nodes, listener.fake.discoveryPort(), true);
        inContext([] {
            auto controller = Archive::create<Controller>();
            controller->setKind(7);
            controller->setSerialNumber(QStringLiteral("FAKE0001"), 0);
        });
    }

    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    ListeningFake listener;
    NodeController nodes;
    helper_context_test::EditingContextFixture editing;
    const DeviceServices devices{DeviceServices::Members{.nodeController = &nodes}};
};

TEST_F(ControllerLogViewerHelperAloneTest, AControllerThatIsNotOnlineKeepsTheStartPage)
{
    ASSERT_TRUE(listener.listening);
    ControllerLogViewerHelper helper(editing.helperContext(devices), QStringLiteral("GONE0001"));
    ASSERT_TRUE(helper.initialise());
    // At a window's size, as the main window shows it, so that the picture is of the page whole.
    helper.resize(800, 500);
    helper.show();
    EXPECT_TRUE(at(helper, ControllerLogViewerHelper::START_PAGE));
    EXPECT_EQ(helper.startPage()->header()->titleLabel()->text(), QStringLiteral("The log cannot be viewed."));
    EXPECT_TRUE(helper.startPage()->header()->subtitleLabel()->text().endsWith(QStringLiteral(" is not online.")));
    EXPECT_EQ(helper.startPage()->invalidReason(), helper.startPage()->header()->subtitleLabel()->text());
    korvel::test::saveReviewPicture(&helper, QStringLiteral("controller_log_start"));
    helper.reject();
}

} // namespace
} // namespace controller_log_viewer_test
