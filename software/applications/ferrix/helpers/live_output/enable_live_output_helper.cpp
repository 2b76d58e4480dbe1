/*
 * Leads the user from a controller that cannot be used yet to a page that offers to switch a
 * function on. A shared base class holds the watcher and the page changes, and two subclasses
 * supply the texts for live output and for highlight. Each change of the controller first
 * refreshes the start page's explanation and then lets the helper choose a page from the manager's
 * readiness. The function at the end wraps both helpers in a callback that reports whether the
 * user finished.
 */
#include "helpers/live_output/enable_live_output_helper.h"

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QVBoxLayout>

#include "archive/archive_access.h"
#include "helpers/commissioning/node_login_page.h"
#include "models/live_output_manager.h"
#include "widgets/zelvo_header_label.h"

namespace enable_live_output_helper_detail {

HelperNavigationMask buttons(int bits)
{
    return HelperNavigationMask::fromInt(bits);
}

} // namespace enable_live_output_helper_detail

using namespace enable_live_output_helper_detail;

// --- Start page -------------------------------------------------------------------------------

EnableOutputStartPage::EnableOutputStartPage(HelperWidget* helper, NodeWatcher* watcher)
    : HelperInfoPage(helper), m_watcher(watcher)
{
    // This connection is made before the helper's own in setUpPages(), and Qt calls slots in the
    // order they were connected, so the texts are up to date before the helper changes pages.
    connect(watcher, &NodeWatcher::nodeChanged, this, &EnableOutputStartPage::updateStatus);
}

// Looks the text up under the subclass's context. Plain tr() would use this base class's name and
// miss the translations kept for each twin.
QString EnableOutputStartPage::translated(const char* text) const
{
    return QCoreApplication::translate(context(), text);
}

// A null project id means the controller runs no project, so it is ruled out before the comparison
// and cannot match a null database id.
bool EnableOutputStartPage::isRunningThisProject() const
{
    if (!Archive::findDatabase())
        return false;
    const QUuid projectId = m_watcher->status().projectId;
    return !projectId.isNull() && projectId == Archive::databaseUuid();
}

// Each condition here has its own sentence in reasonText(). One added only here would show the
// "unavailable" title with no reason below it.
bool EnableOutputStartPage::isValid() const
{
    return m_watcher->isOnLocalNetwork() && m_watcher->isInitialised() && m_watcher->isSameFirmware() &&
           m_watcher->isSameNetwork() && isRunningThisProject();
}

// The order matters, as only the first obstacle is reported. An unassigned controller comes first
// and is named by its type; an offline one comes before the checks on its network, firmware and
// project.
QString EnableOutputStartPage::reasonText() const
{
    const QString name = m_watcher->displayName();
    if (m_watcher->nodeKey().identifier().isEmpty())
        return translated("There is no %1 assigned to the project.").arg(m_watcher->typeName());
    if (!m_watcher->isFound())
        return translated("%1 is not online.").arg(name);
    if (!m_watcher->isOnLocalNetwork())
        return translated(cloudText());
    if (!m_watcher->isInitialised())
        return translated("The security settings of %1 need to be initialised before it can be used.").arg(name);
    if (!m_watcher->isSameNetwork())
        return translated("%1 is on the wrong network.").arg(name);
    if (!m_watcher->isSameFirmware())
        return translated("%1 is running a different firmware version. Try reloading the firmware.").arg(name);
    // Tested before isRunningThisProject(), which is also false for a null id, so that a
    // controller without a project is not said to run a different one.
    if (m_watcher->status().projectId.isNull())
        return translated("%1 is not running a project. Try uploading this project.").arg(name);
    if (!isRunningThisProject())
        return translated("%1 is running a different project. Try uploading this project.").arg(name);
    return QString();
}

// Calls pure virtual functions through the texts, so it must not run from this class's
// constructor; retranslateUi() fills the page in first. The validity signal goes out on every
// call, even when nothing changed.
void EnableOutputStartPage::updateStatus()
{
    setTitle(isValid() ? QString() : translated(unavailableText()));
    setSubtitle(reasonText());
    emit validityChanged();
}

void EnableOutputStartPage::retranslateUi()
{
    updateStatus();
}

// --- Finish page ------------------------------------------------------------------------------

EnableOutputFinishPage::EnableOutputFinishPage(HelperWidget* helper)
    : HelperPage(helper), m_header(new ZelvoHeaderLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addStretch();
}

// The texts come from pure virtual functions, which is why the constructor leaves the header
// empty.
void EnableOutputFinishPage::retranslateUi()
{
    m_header->setTitle(titleText());
    m_header->setSubtitle(subtitleText());
}

// --- Helper -----------------------------------------------------------------------------------

EnableOutputHelper::EnableOutputHelper(NodeController* nodeController, LiveOutputManager* manager,
                                       const NodeKey& key, QWidget* parent)
    : HelperWidget(parent), m_nodeController(nodeController), m_manager(manager), m_watcher(nodeController)
{
    m_watcher.setNodeKey(key);
}

// Has to run before the first retranslateUi(), which uses the login page.
void EnableOutputHelper::setUpPages(EnableOutputStartPage* startPage, HelperPage* finishPage)
{
    m_startPage = startPage;
    m_finishPage = finishPage;
    m_loginPage = new NodeLoginPage(this, m_nodeController);
    // The login page has a watcher of its own, so it needs the same key to log in to the same
    // controller.
    m_loginPage->watcher()->setNodeKey(m_watcher.nodeKey());
    // The bits add up: 8 is Cancel, 10 adds 2 for Next, and 12 adds 4 for Finish.
    m_startPage->setButtonMask(buttons(8));
    m_loginPage->setButtonMask(buttons(10));
    m_finishPage->setButtonMask(buttons(12));
    addPage(START_PAGE, m_startPage);
    addPage(LOGIN_PAGE, m_loginPage);
    addPage(FINISH_PAGE, m_finishPage);
    connect(m_loginPage, &NodeLoginPage::authenticated, this, [this] { showPage(FINISH_PAGE); });
    // Connected once all three pages exist, as onNodeChanged() uses them without a null check.
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &EnableOutputHelper::onNodeChanged);
}

void EnableOutputHelper::showReadyPage()
{
    showPage(m_watcher.isAuthenticated() ? FINISH_PAGE : LOGIN_PAGE);
}

bool EnableOutputHelper::initialise()
{
    if (m_manager->readiness() != LiveOutputManager::NotReady)
        showReadyPage();
    else
        showPage(START_PAGE);
    return true;
}

// If the controller drops out on the finish page, the user returns to the start page; when it is
// ready again, the helper moves on to finish, or to login if authentication was lost. showPage()
// runs only when backToPage() returns false.
void EnableOutputHelper::onNodeChanged()
{
    // The manager hears the same change first: its readiness is the controller's as of now.
    if (m_manager->readiness() == LiveOutputManager::NotReady) {
        // A helper that opened on the login or the finish page never passed the start page:
        // it is shown now, as Finish must not switch the function on meanwhile.
        backToPage(START_PAGE) || showPage(START_PAGE);
        return;
    }
    // Only the start page moves on by itself. On the login and finish pages a change that leaves
    // the controller ready must not disturb the user.
    if (m_startPage->isCurrentPage())
        showReadyPage();
}

void EnableOutputHelper::retranslateUi()
{
    setTitle(helperTitle());
    m_loginPage->setMessage(loginMessage());
    HelperWidget::retranslateUi();
}

// --- The twins --------------------------------------------------------------------------------

const char* EnableLiveOutputStartPage::unavailableText() const
{
    // The macro only marks the text for the translation tools and returns it unchanged;
    // translated() looks it up later. Its context has to equal the string context() returns, or
    // the lookup fails. The other twin follows the same rule.
    return QT_TRANSLATE_NOOP("EnableLiveOutputStartPage", "Live output is unavailable.");
}

const char* EnableLiveOutputStartPage::cloudText() const
{
    return QT_TRANSLATE_NOOP("EnableLiveOutputStartPage", "Live output is not supported via cloud.");
}

EnableLiveOutputHelper::EnableLiveOutputHelper(NodeController* nodeController, LiveOutputManager* manager,
                                               const NodeKey& key, QWidget* parent)
    : EnableOutputHelper(nodeController, manager, key, parent)
{
    setObjectName(QStringLiteral("enableLiveOutputHelper"));
    // Both calls belong in the subclass's constructor: the titles and messages are pure virtual in
    // the base, so they can be asked for only from here on, and the pages have to exist first.
    setUpPages(new EnableLiveOutputStartPage(this, watcher()), new EnableLiveOutputFinishPage(this));
    retranslateUi();
}

const char* EnablePatchHighlightStartPage::unavailableText() const
{
    return QT_TRANSLATE_NOOP("EnablePatchHighlightStartPage", "Highlight is unavailable.");
}

const char* EnablePatchHighlightStartPage::cloudText() const
{
    return QT_TRANSLATE_NOOP("EnablePatchHighlightStartPage", "Highlight is not supported via cloud.");
}

EnablePatchHighlightHelper::EnablePatchHighlightHelper(NodeController* nodeController, LiveOutputManager* manager,
                                                       const NodeKey& key, QWidget* parent)
    : EnableOutputHelper(nodeController, manager, key, parent)
{
    setObjectName(QStringLiteral("enablePatchHighlightHelper"));
    setUpPages(new EnablePatchHighlightStartPage(this, watcher()), new EnablePatchHighlightFinishPage(this));
    retranslateUi();
}

// The callback holds the manager by reference, so the manager has to outlive it. Any kind other
// than LiveOutputHelper gets the highlight helper. Cancelling returns false, and the helper is
// destroyed on return either way.
LiveOutputManager::HelperRunner enableOutputHelperRunner(LiveOutputManager& manager)
{
    return [&manager](LiveOutputManager::HelperKind kind, const NodeKey& key) {
        std::unique_ptr<EnableOutputHelper> helper;
        if (kind == LiveOutputManager::LiveOutputHelper)
            helper = std::make_unique<EnableLiveOutputHelper>(&manager.nodeController(), &manager, key);
        else
            helper = std::make_unique<EnablePatchHighlightHelper>(&manager.nodeController(), &manager, key);
        return helper->exec() == QDialog::Accepted;
    };
}
