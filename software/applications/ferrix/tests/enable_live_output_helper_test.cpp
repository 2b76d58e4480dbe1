// The helpers that "Live Output" and "Highlight" run while the project's controller is not
// ready: the reason they give, and how they follow the controller to the login and the
// finish page by themselves.

#include <gtest/gtest.h>

#include <functional>

#include <QtWidgets/QLabel>

#include "helpers/commissioning/node_login_page.h"
#include "helpers/live_output/enable_live_output_helper.h"
#include "live_output_test_support.h"
#include "widgets/password_edit_widget.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace enable_live_output_helper_test {
namespace {

using live_output_test::SERIAL;

// Starts each test with an assigned controller and an active manager. The tests then change the
// controller's node entry and announce it, and look at which page the helper has moved to by
// itself.
class EnableLiveOutputHelperTest : public live_output_test::LiveOutputTest
{
protected:
    void SetUp() override
    {
        assignController();
        manager().activate();
    }

    // Builds either helper behind the common base class, so the same checks run for live output
    // and highlight. The first page is chosen from the node's state at this moment, so a test that
    // wants another start page must prepare the node before calling this.
    std::unique_ptr<EnableOutputHelper> makeHelper(bool highlight = false)
    {
        std::unique_ptr<EnableOutputHelper> helper;
        if (highlight)
            helper = std::make_unique<EnablePatchHighlightHelper>(&nodes(), &manager(), manager().watchedKey());
        else
            helper = std::make_unique<EnableLiveOutputHelper>(&nodes(), &manager(), manager().watchedKey());
        // As exec would: the pages take their texts when polished.
        helper->ensurePolished();
        helper->initialise();
        return helper;
    }
    static QString title(const EnableOutputHelper& helper) { return helper.startPage()->header()->titleLabel()->text(); }
    static QString reason(const EnableOutputHelper& helper)
    {
        return helper.startPage()->header()->subtitleLabel()->text();
    }
    // The history ends with the page being shown, so its last entry is the current page.
    static HelperPageId current(const EnableOutputHelper& helper) { return helper.history().back().id; }
    // The controller wants a login: it has a datagram key, and we are not logged in.
    void requireLogin()
    {
        // The key is set and the groups are cleared before the one signal, so listeners see both
        // changes together. The tests add the node first, so that there is an entry to change.
        nodes().entry(key())->setMulticastKey(1);
        nodes().entry(key())->setGroups(0);
        emit nodes().nodeConfigChanged(key());
    }
    // Only the model is set, so that the info still belongs to the same controller; without a
    // sender address it counts as not online.
    NodeInfo lostInfo() const
    {
        NodeInfo info;
        info.model = key().type();
        return info;
    }
};

// With no controller there is nothing to wait for, so the helper stays on its first page even when
// a change is signalled.
TEST_F(EnableLiveOutputHelperTest, WithoutAnAssignedControllerTheStartPageSaysSoAndStays)
{
    // Takes back the assignment made in SetUp; the helper is created afterwards and gets the empty
    // key.
    assignController(QString());
    ASSERT_TRUE(manager().watchedKey().identifier().isEmpty());
    auto helper = makeHelper();
    EXPECT_EQ(current(*helper), EnableOutputHelper::START_PAGE);
    EXPECT_EQ(title(*helper), QStringLiteral("Live output is unavailable."));
    // The text names the type of controller, as there is no device whose display name could be
    // used.
    EXPECT_EQ(reason(*helper),
              QStringLiteral("There is no %1 assigned to the project.").arg(helper->watcher()->typeName()));
    // Without this check an empty type name would go unnoticed, because the expected text above is
    // built from the same value.
    EXPECT_FALSE(helper->watcher()->typeName().isEmpty());
    EXPECT_FALSE(helper->startPage()->isValid());
    EXPECT_EQ(helper->startPage()->invalidReason(), reason(*helper));
    emit nodes().nodeConfigChanged(manager().watchedKey());
    EXPECT_EQ(current(*helper), EnableOutputHelper::START_PAGE);
    // The masks are compared as raw integers: all three contain 8, the login page adds 2 (10) and
    // the finish page adds 4 (12).
    EXPECT_EQ(helper->startPage()->buttonMask(), HelperNavigationMask::fromInt(8));
    EXPECT_EQ(helper->loginPage()->buttonMask(), HelperNavigationMask::fromInt(10));
    EXPECT_EQ(helper->finishPage()->buttonMask(), HelperNavigationMask::fromInt(12));
    EXPECT_EQ(helper->loginPage()->header()->subtitleLabel()->text(),
              QStringLiteral("You must log in to enable the live output."));
}

// Each case spoils an otherwise ready controller in one way and expects the matching text, once
// for each helper. The title depends only on which helper it is, the reason on the case.
TEST_F(EnableLiveOutputHelperTest, TheStartPageGivesTheFirstReasonThatApplies)
{
    struct Case
    {
        const char* what;
        // Receives a ready info and breaks it in place.
        std::function<void(NodeInfo&)> spoil;
        QString liveOutput; // %1: the controller's display name
        QString highlight;
    };
    const QString cloudLive = QStringLiteral("Live output is not supported via cloud.");
    const QString cloudHighlight = QStringLiteral("Highlight is not supported via cloud.");
    const QString different = QStringLiteral("%1 is running a different project. Try uploading this project.");
    const Case cases[] = {
        {"lost", [](NodeInfo& info) { info.senderAddress.setIp(QHostAddress()); },
         QStringLiteral("%1 is not online."), QStringLiteral("%1 is not online.")},
        {"remote site only",
         [](NodeInfo& info) {
             // The address is cleared just as in the "lost" case; the remote site fields alone
             // turn "not online" into the cloud text, so the remote site has to be considered
             // first.
             info.senderAddress.setIp(QHostAddress());
             info.remoteSiteDevice = QStringLiteral("device");
             info.remoteSiteState = 1;
         },
         cloudLive, cloudHighlight},
        {"uninitialised", [](NodeInfo& info) { info.setFlag(NodeInfo::Uninitialised, true); },
         QStringLiteral("The security settings of %1 need to be initialised before it can be used."),
         QStringLiteral("The security settings of %1 need to be initialised before it can be used.")},
        {"wrong network", [](NodeInfo& info) { info.setFlag(NodeInfo::WrongNetwork, true); },
         QStringLiteral("%1 is on the wrong network."), QStringLiteral("%1 is on the wrong network.")},
        {"other firmware", [](NodeInfo& info) { info.setFlag(NodeInfo::FirmwareMismatch, true); },
         QStringLiteral("%1 is running a different firmware version. Try reloading the firmware."),
         QStringLiteral("%1 is running a different firmware version. Try reloading the firmware.")},
        {"no project", [](NodeInfo& info) { info.status.projectId = QUuid(); },
         QStringLiteral("%1 is not running a project. Try uploading this project."),
         QStringLiteral("%1 is not running a project. Try uploading this project.")},
        {"another project", [](NodeInfo& info) { info.status.projectId = QUuid::createUuid(); }, different,
         different},
    };
    for (const bool highlight : {false, true}) {
        // One helper lives through all cases, so its texts have to follow each change and not only
        // be right when it is created.
        auto helper = makeHelper(highlight);
        for (const Case& c : cases) {
            // A new ready info for each case keeps the damage of one case out of the next.
            NodeInfo info = readyInfo(Archive::databaseUuid());
            c.spoil(info);
            addNode(info);
            const QString expected = highlight ? c.highlight : c.liveOutput;
            // Read after addNode, because the name belongs to the controller as it is now.
            const QString name = helper->watcher()->displayName();
            // The cloud texts have no %1, and QString::arg prints a warning when it finds no place
            // marker, so they are compared as they are.
            EXPECT_EQ(reason(*helper), expected.contains(QLatin1String("%1")) ? expected.arg(name) : expected)
                << c.what;
            EXPECT_EQ(helper->startPage()->invalidReason(), reason(*helper)) << c.what;
            EXPECT_EQ(title(*helper), highlight ? QStringLiteral("Highlight is unavailable.")
                                                : QStringLiteral("Live output is unavailable."))
                << c.what;
            EXPECT_EQ(current(*helper), EnableOutputHelper::START_PAGE) << c.what;
        }
    }
}

// Follows one controller through a change of project: to the login page when it wants a login,
// back to the start when it is lost, and directly to the finish page when no login is needed.
TEST_F(EnableLiveOutputHelperTest, UploadingTheProjectMovesOnToTheLoginOrTheFinish)
{
    // A random project id makes the controller run a different project. That keeps the helper on
    // the start page although a login is required too.
    addNode(readyInfo(QUuid::createUuid()));
    requireLogin();
    {
        auto helper = makeHelper();
        ASSERT_EQ(current(*helper), EnableOutputHelper::START_PAGE);
        NodeInfo info = readyInfo(Archive::databaseUuid());
        // Replaces only the info inside the entry, so the key and groups set by requireLogin stay.
        // Nothing is announced until the signal on the next line.
        nodes().entry(key())->info() = info;
        emit nodes().nodeConfigChanged(key());
        EXPECT_EQ(manager().readiness(), LiveOutputManager::ReadyNotLoggedIn);
        EXPECT_EQ(current(*helper), EnableOutputHelper::LOGIN_PAGE);
        EXPECT_TRUE(title(*helper).isEmpty()) << "a valid start page has no title";
        EXPECT_TRUE(reason(*helper).isEmpty());
        EXPECT_TRUE(helper->startPage()->invalidReason().isEmpty());
        EXPECT_EQ(helper->loginPage()->watcher()->nodeKey(), key());

        // Losing the controller on the login page goes back to the start, dropping the login.
        addNode(lostInfo());
        EXPECT_EQ(current(*helper), EnableOutputHelper::START_PAGE);
        // A single entry means the login page was taken out of the history; going back as a new
        // step would leave three.
        EXPECT_EQ(helper->history().size(), 1u);
    }
    // No login needed: straight to the finish page, which says what Finish does.
    nodes().entry(key())->setMulticastKey(0);
    // The helper of the block above is gone by now, and the key of 0 alone removes the need for a
    // login. The foreign project makes the next helper begin on the start page again.
    addNode(readyInfo(QUuid::createUuid()));
    auto helper = makeHelper(true);
    addNode(readyInfo(Archive::databaseUuid()));
    EXPECT_EQ(manager().readiness(), LiveOutputManager::Ready);
    EXPECT_EQ(current(*helper), EnableOutputHelper::FINISH_PAGE);
    // finishPage() returns a more general page type, and the cast is unchecked, so it relies on
    // the helper creating an EnableOutputFinishPage.
    auto* finish = static_cast<EnableOutputFinishPage*>(helper->finishPage());
    EXPECT_EQ(finish->header()->titleLabel()->text(), QStringLiteral("Highlight is now available."));
    EXPECT_EQ(finish->header()->subtitleLabel()->text(), QStringLiteral("Press Finish to enable highlight."));
}

// The start page is left out when nothing is wrong with the controller except the missing login.
TEST_F(EnableLiveOutputHelperTest, AReadyControllerThatNeedsALoginStartsOnTheLoginPage)
{
    // The node must be ready and want a login before makeHelper, since the point is the page
    // chosen at the start and not a later move.
    addNode(readyInfo(Archive::databaseUuid()));
    requireLogin();
    ASSERT_EQ(manager().readiness(), LiveOutputManager::ReadyNotLoggedIn);
    auto helper = makeHelper();
    EXPECT_EQ(current(*helper), EnableOutputHelper::LOGIN_PAGE);

    // A login that cannot be sent (no session, no datagram socket) is reported on the page.
    NodeLoginPage* login = helper->loginPage();
    EXPECT_FALSE(login->isValid()) << "no user name yet";
    login->loginWidget()->setUsername(QStringLiteral("admin"));
    EXPECT_FALSE(login->isValid()) << "no password yet";
    login->loginWidget()->passwordWidget()->lineEdit()->setText(QStringLiteral("secret"));
    EXPECT_TRUE(login->isValid());
    // The page being valid only means that both fields are filled in. The attempt itself fails,
    // returns false, puts a message in the error label and leaves the helper where it is.
    EXPECT_FALSE(login->attemptLogin());
    EXPECT_FALSE(login->loginWidget()->errorLabel()->text().isEmpty());
    EXPECT_EQ(current(*helper), EnableOutputHelper::LOGIN_PAGE);

    // Logged in some other way: the page's signal moves on to the finish page.
    emit login->authenticated();
    // The node's groups were not touched, so the move comes from the page's signal and not from a
    // change of the controller's state.
    EXPECT_EQ(current(*helper), EnableOutputHelper::FINISH_PAGE);
}

} // namespace
} // namespace enable_live_output_helper_test
