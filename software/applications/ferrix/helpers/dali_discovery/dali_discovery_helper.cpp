/*
 * Builds the helper's pages once, in the constructor, and decides which of them follows which: the
 * pages report through signals and callbacks, and the slots here choose the next one. The ballast
 * list is the hub. The search and the addressing operations go back to it, activating a ballast
 * leads to the clash or the address page, and Next leads on to the patching pages, some of which
 * are passed over when their question does not arise. Bus work runs in the tasks of the progress
 * pages on the device interface, while the engine carries the actions and the patching choices.
 * The device must be bound before the engine and the pages are created.
 */
#include "dali_discovery_helper.h"

#include <QtGui/QAction>
#include <QtWidgets/QVBoxLayout>

#include "appengine/flavour_definition.h"
#include "appengine/main_window_host.h"
#include "appengine/rotary_dial_properties.h"
#include "appengine/services/device_services.h"
#include "archive/typed_access.h"
#include "comms/channel_highlighter.h"
#include "core/progress_handler.h"
#include "device_types/device_model.h"
#include "dali_ballast_address_page.h"
#include "dali_ballast_type_pages.h"
#include "dali_discovery_device_interface.h"
#include "dali_discovery_helper_engine.h"
#include "discovered_dali_ballasts_page.h"
#include "helpers/commissioning/node_login_page.h"
#include "output/universe.h"
#include "ru_dev/models/dali_ballast_model.h"
#include "widgets/zelvo_header_label.h"

namespace {

// Takes the bits as they are, without checking them; 0 gives an empty mask.
HelperNavigationMask daliPageButtons(int bits)
{
    return HelperNavigationMask::fromInt(bits);
}

} // namespace

// --- DaliDiscoveryStartPage -------------------------------------------------------------------

DaliDiscoveryStartPage::DaliDiscoveryStartPage(HelperWidget* helper,
                                               AbstractDaliDiscoveryDeviceInterface& deviceInterface,
                                               const RotaryDialProperties& dial)
    : HelperInfoPage(helper), m_device(deviceInterface), m_dial(dial)
{
    connect(&m_device, &AbstractDaliDiscoveryDeviceInterface::deviceReadyChanged, this,
            &DaliDiscoveryStartPage::refresh);
    // The start conditions other than the bus's readiness (the login, a test pattern, a
    // transfer) change without it.
    connect(m_device.nodeWatcher(), &NodeWatcher::nodeChanged, this, &DaliDiscoveryStartPage::refresh);
    // Readiness alone would miss changes between two states that are both not ready: going from
    // NodeNotAuthenticated to DaliBusUnavailable leaves the ready flag false, yet alters isValid()
    // and problem().
    connect(&m_device, &AbstractDaliDiscoveryDeviceInterface::onlineStateChanged, this,
            &DaliDiscoveryStartPage::refresh);
    // Gives the page its first texts and verdict without waiting for one of the signals above.
    retranslateUi();
}

bool DaliDiscoveryStartPage::isValid() const
{
    const NodeWatcher& watcher = *m_device.nodeWatcher();
    if (!watcher.isOnLocalNetwork() || !watcher.isInitialised() || !watcher.isSameNetwork()
        || !watcher.isSameFirmware() || watcher.isInTestMode() || watcher.isTransferring())
        return false;
    // The bus is usable only within a session: without one, Discover leads to the login page
    // first, so the controller's waiting for the login does not keep the user out.
    const int state = m_device.onlineState();
    // Once a session exists, NodeNotAuthenticated no longer passes: the controller has yet to
    // catch up with the login, and the page waits for Online.
    return state == DaliControllerOnlineState::Online
           || (state == DaliControllerOnlineState::NodeNotAuthenticated && !m_device.isAuthenticated());
}

// Returns the text of the first condition that fails, so the order of the tests decides what the
// user reads when several fail at once. An empty result does not mean that discovery can start:
// the online state may still be one that isValid() refuses, which invalidReason() covers with a
// text of its own.
QString DaliDiscoveryStartPage::problem() const
{
    const NodeWatcher& watcher = *m_device.nodeWatcher();
    const QString name = watcher.displayName();
    if (watcher.nodeKey().identifier().isEmpty()) {
        if (const QString type = watcher.typeName(); !type.isEmpty())
            return tr("There is no %1 assigned to the project.").arg(type);
        // No controller carries the universe's interface, so the key names no type either:
        // what is missing is the controller the interface must be on.
        const QString controller = QString::fromLatin1(MainWindowHost::CONTROLLER_PRODUCT_NAME);
        // Each article has a whole sentence to itself, so a translation never has to fit an
        // article into a fragment.
        return (nameTakesAn(controller) ? tr("This DALI interface is not on an %1.")
                                        : tr("This DALI interface is not on a %1."))
            .arg(controller);
    }
    // Tested ahead of the network, so a controller that cannot be found gets this text whatever
    // isOnLocalNetwork() returns.
    if (!watcher.isFound())
        return tr("%1 is not online.").arg(name);
    if (!watcher.isOnLocalNetwork())
        return tr("DALI discovery is not supported via cloud.");
    if (!watcher.isInitialised())
        return tr("The security settings of %1 need to be initialised before it can be used.").arg(name);
    if (!watcher.isSameNetwork())
        return tr("%1 is on the wrong network.").arg(name);
    if (!watcher.isSameFirmware())
        return tr("%1 is running a different firmware version.").arg(name);
    // This arg() overload fills both markers in one pass, so a controller name that happens to
    // contain "%2" is left alone.
    if (watcher.isInTestMode())
        return tr("%1 is running a test pattern.\nTurn the rotary dial to %2 to continue.").arg(name, m_dial.runLabel());
    if (watcher.isTransferring())
        return tr("%1 is currently performing a file transfer.").arg(name);
    // By now the controller itself has passed every test; what remains is the bus, hence the
    // interface's name beside the controller's.
    if (m_device.onlineState() == DaliControllerOnlineState::DaliBusUnavailable)
        return tr("%1 is not joined to %2.").arg(m_device.deviceName(), name);
    return QString();
}

QString DaliDiscoveryStartPage::subtitle() const
{
    const QString text = problem();
    return text.isEmpty() ? tr("Press Discover to start.") : text;
}

QString DaliDiscoveryStartPage::invalidReason() const
{
    if (isValid())
        return QString();
    const QString text = problem();
    // The controller is fine but its DALI controller has not yet reported the bus usable.
    return text.isEmpty() ? tr("Wait until %1 reports that the DALI bus can be used.").arg(m_device.deviceName())
                          : text;
}

// Works everything out from the current state and ignores what the signals carry, so they may
// arrive in any order and repeat without harm.
void DaliDiscoveryStartPage::refresh()
{
    setTitle(isValid() ? tr("DALI discovery is ready to start.") : tr("DALI discovery cannot be started."));
    setSubtitle(subtitle());
    emit validityChanged();
}

void DaliDiscoveryStartPage::retranslateUi()
{
    setNextButtonText(tr("Discover"));
    refresh();
}

// --- DaliBallastClashResolutionPage ------------------------------------------------------------

DaliBallastClashResolutionPage::DaliBallastClashResolutionPage(HelperWidget* helper,
                                                               AbstractDaliDiscoveryDeviceInterface& deviceInterface)
    : HelperProgressPage(helper)
{
    // The address is read when the task runs, not when it is set up here, so setClashAddress() has
    // to be called before the page is shown.
    task = [this, device = &deviceInterface](ProgressHandler& progress) {
        device->resolveClash(m_clashAddress, progress);
    };
}

// --- DaliDiscoveryHelper -------------------------------------------------------------------------

DaliDiscoveryHelper::DaliDiscoveryHelper(int universeId, const HelperContext<DeviceServices>& context,
                                         FixtureLibrary* fixtureLibrary, QWidget* parent)
    : HelperWidget(parent), m_context(context), m_universe(Archive::ObjectId(universeId))
{
    setObjectName(QStringLiteral("daliDiscoveryHelper"));
    // Stays -1 when the archive has no such universe; the device is then bound to that id and the
    // pages are built all the same.
    int interfaceId = -1;
    if (const auto universe = Archive::get<Universe>(m_universe))
        interfaceId = int(universe->address().value());
    const DeviceServices& devices = context.services();
    m_device = new DaliDiscoveryDeviceInterface(devices.nodeController(), devices.daliController());
    // Has to come before the pages: the login page copies the node key from the device's watcher,
    // and the ballast model fetched below is the one of the bound interface.
    m_device->bindToInterface(interfaceId);
    m_engine = new DaliDiscoveryHelperEngine(context.editing(), fixtureLibrary, m_universe, m_device);

    createDiscoveryPages();
    createAddressingPages();
    createPatchingPages();

    if (QAbstractItemModel* model = m_device->ballastModel()) {
        // On the ballast page, Next depends on the number of rows, so a reset may enable or
        // disable it. The other pages do not look at the count and need no signal.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (currentPageId() == std::optional<HelperPageId>(BallastsPage))
                emit validityChanged();
        });
    }
    // A search starts at once, whereas the two actions below give ballasts new addresses and
    // therefore ask first.
    connect(m_engine->discoverAction(), &QAction::triggered, this, [this] { showPage(SearchPage); });
    connect(m_engine->addressAction(), &QAction::triggered, this, [this] {
        if (confirm(tr("Are you sure you want to address the ballasts?"),
                    tr("This will assign an address to all ballasts that don't have one."), tr("Address ballasts")))
            showPage(AddressBallastsPage);
    });
    connect(m_engine->readdressAllAction(), &QAction::triggered, this, [this] {
        if (confirm(tr("Are you sure you want to readdress all ballasts?"),
                    tr("This will remove the addresses from all of the discovered ballasts and assign each one a "
                       "new address."),
                    tr("Readdress all")))
            showPage(ReaddressAllPage);
    });
    connect(m_ballasts, &DiscoveredDaliBallastsPage::ballastActivated, this, &DaliDiscoveryHelper::onBallastActivated);
    // Comes last because it writes to the login page, the ballast page and the engine, which must
    // all exist by then.
    retranslateUi();
}

DaliDiscoveryHelper::~DaliDiscoveryHelper()
{
    // Done while the device is certainly alive; m_device is not used again after the engine is
    // deleted.
    m_device->highlighter()->setActive(false);
    // The pages hold the engine and its device: they go first.
    for (HelperPage* page : std::initializer_list<HelperPage*>{m_start, m_login, m_search, m_ballasts, m_address,
                                                               m_clash, m_addressBallasts, m_readdressAll, m_overwrite,
                                                               m_autoAssign, m_assignTypes})
        delete page;
    delete m_engine;
}

void DaliDiscoveryHelper::createDiscoveryPages()
{
    m_start = new DaliDiscoveryStartPage(this, *m_device, m_context.flavour().rotaryDialProperties());
    m_start->setButtonMask(daliPageButtons(10));
    m_start->setNextAction([this] { startDiscovery(); });
    addPage(StartPage, m_start);

    m_login = new NodeLoginPage(this, m_context.services().nodeController());
    // The login page has a watcher of its own. With the device's key, the login goes to the
    // controller that carries this universe's interface and to no other.
    m_login->watcher()->setNodeKey(m_device->nodeWatcher()->nodeKey());
    m_login->setButtonMask(daliPageButtons(11));
    // The same sequence startDiscovery() shows when a session already exists. The list comes ahead
    // of the search because the search page returns to it.
    connect(m_login, &NodeLoginPage::authenticated, this, [this] { showPageSequence({BallastsPage, SearchPage}); });
    addPage(LoginPage, m_login);

    m_search = new HelperProgressPage(this);
    m_search->setButtonMask(daliPageButtons(1));
    // searchBallasts() returns only when the search is complete, cancelled or silent for too long,
    // so the page's task lasts as long as the search.
    m_search->task = [this](ProgressHandler& progress) { m_device->searchBallasts(progress); };
    m_search->setRejectAction([this] { return returnToBallasts(); });
    // Goes back without looking at lastOperationTimedOut(): a search that ends in silence brings
    // no message, unlike the addressing operations.
    connect(m_search, &AbstractHelperProgressPage::complete, this, [this] { backToPage(BallastsPage); });
    addPage(SearchPage, m_search);

    m_ballasts = new DiscoveredDaliBallastsPage(this, *m_engine);
    m_ballasts->setButtonMask(daliPageButtons(6));
    // The page that follows depends on the universe and the library, so it is chosen at the moment
    // of the click.
    m_ballasts->setNextAction([this] { showTypePages(); });
    addPage(BallastsPage, m_ballasts);
}

void DaliDiscoveryHelper::createAddressingPages()
{
    m_address = new DaliBallastAddressPage(this, *m_device);
    m_address->setButtonMask(daliPageButtons(12));
    // Going back with Commit's reason carries the move out; with Cancel's it changes nothing.
    m_address->setAcceptAction([this] { return returnToBallasts(); });
    m_address->setRejectAction([this] { return returnToBallasts(); });
    addPage(AddressPage, m_address);

    m_clash = new DaliBallastClashResolutionPage(this, *m_device);
    m_clash->setButtonMask(daliPageButtons(0));
    m_clash->setRejectAction([this] { return returnToBallasts(); });
    connect(m_clash, &AbstractHelperProgressPage::complete, this, &DaliDiscoveryHelper::onBusOperationComplete);
    addPage(ClashPage, m_clash);

    m_addressBallasts = new HelperProgressPage(this);
    m_addressBallasts->setButtonMask(daliPageButtons(0));
    m_addressBallasts->task = [this](ProgressHandler& progress) { m_device->addressBallasts(progress); };
    // The bus finishes the addressing whatever the user does; the helper waits for it.
    m_addressBallasts->setRejectAction([] { return false; });
    connect(m_addressBallasts, &AbstractHelperProgressPage::complete, this, &DaliDiscoveryHelper::onBusOperationComplete);
    addPage(AddressBallastsPage, m_addressBallasts);

    m_readdressAll = new HelperProgressPage(this);
    m_readdressAll->setButtonMask(daliPageButtons(0));
    m_readdressAll->task = [this](ProgressHandler& progress) { m_device->readdressAllBallasts(progress); };
    m_readdressAll->setRejectAction([this] { return returnToBallasts(); });
    connect(m_readdressAll, &AbstractHelperProgressPage::complete, this, &DaliDiscoveryHelper::onBusOperationComplete);
    addPage(ReaddressAllPage, m_readdressAll);
}

void DaliDiscoveryHelper::createPatchingPages()
{
    m_overwrite = new ConfirmDaliPatchOverwritePage(this);
    connect(m_overwrite, &HelperMenuPage::activated, this, [this](const QVariant& data) {
        // Stored before the next page appears. When the universe has no patch this page is passed
        // over, and the engine keeps the setting it already had.
        m_engine->setDiscardExistingPatch(data.value<ConfirmDaliPatchOverwritePage::Option>()
                                          == ConfirmDaliPatchOverwritePage::DiscardAllPatch);
        // The second half of the choice in showTypePages(), made here because the question about
        // the patch came in between.
        showPage(m_engine->hasSingleAvailableType() ? AutoAssignPage : AssignTypesPage);
    });
    addPage(OverwritePage, m_overwrite);

    m_autoAssign = new AutoAssignDaliBallastTypesPage(this, *m_engine);
    // Only a refusal is dealt with here, by moving on to the manual assignment; for a true answer
    // this slot does nothing. Data that does not convert to true counts as a refusal.
    connect(m_autoAssign, &HelperMenuPage::activated, this, [this](const QVariant& data) {
        if (!data.toBool())
            showPage(AssignTypesPage);
    });
    addPage(AutoAssignPage, m_autoAssign);

    m_assignTypes = new AssignDaliBallastTypesPage(this, *m_engine);
    addPage(AssignTypesPage, m_assignTypes);
}

// Without a session the login page comes first, and its authenticated signal then leads to the
// same two pages, so both ways end in the search.
void DaliDiscoveryHelper::startDiscovery()
{
    if (m_device->isAuthenticated())
        showPageSequence({BallastsPage, SearchPage});
    else
        showPage(LoginPage);
}

void DaliDiscoveryHelper::onBusOperationComplete()
{
    // The page changes first, so the message appears over the list it speaks of.
    backToPage(BallastsPage);
    // The wait gave up on a controller that fell silent: the list shows what the bus
    // reported until then, which the user must not take for the finished result.
    if (m_device->lastOperationTimedOut())
        showMessage(this, tr("The controller stopped answering."),
                    tr("%1 did not finish the operation. The list shows what was found until then.")
                        .arg(m_device->deviceName()),
                    tr("OK"));
}

// Serves as accept and reject action of several pages. The page change is already made here, and
// false is the same answer the addressing page gives when it stays where it is.
bool DaliDiscoveryHelper::returnToBallasts()
{
    backToPage(BallastsPage);
    return false;
}

void DaliDiscoveryHelper::showTypePages()
{
    // Ballasts lit from the list would otherwise stay lit on the pages that follow.
    m_device->highlightBuffer()->clear();
    // The existing patch is asked about before the types. With a patch and a single type, the
    // overwrite page comes first and its handler then leads to the automatic assignment; with
    // neither, the user goes straight to the manual page.
    if (m_engine->universeHasPatch())
        showPage(OverwritePage);
    else if (m_engine->hasSingleAvailableType())
        showPage(AutoAssignPage);
    else
        showPage(AssignTypesPage);
}

bool DaliDiscoveryHelper::confirm(const QString& title, const QString& text, const QString& confirmText)
{
    const QVariant answer = execDialog(this, title, text, {{tr("Cancel"), 0, false}, {confirmText, 2, true}});
    // An invalid answer counts as Cancel, so nothing on the bus changes without an explicit yes.
    return answer.isValid() && answer.toBool();
}

void DaliDiscoveryHelper::onBallastActivated(uint address)
{
    // Both ways from here need the bus, so an activation while it is not ready is dropped without
    // a message.
    if (!m_device->isDeviceReady())
        return;
    const DaliBallastModel* model = m_device->ballastModel();
    // Without a model no clash can be known, and the address page opens instead.
    if (model && model->isClash(int(address))) {
        if (confirm(tr("Are you sure you want to resolve the clash?"),
                    tr("One of the ballasts at address %1 will be assigned a random available address.")
                        .arg(address + 1),
                    tr("Resolve clash"))) {
            // Set before the page is shown, since the page's task reads it when it runs.
            m_clash->setClashAddress(int(address));
            showPage(ClashPage);
        }
        // Also taken after Cancel, so an address that clashes does not open the address page from
        // here.
        return;
    }
    m_address->setCurrentAddress(int(address));
    showPage(AddressPage);
}

// True only while the ballast page is shown, and a missing model counts as an empty list. On any
// other page the answer is false, even with no ballast found, so that the search and login pages
// are not affected.
bool DaliDiscoveryHelper::hasNothingToPatch() const
{
    const QAbstractItemModel* model = m_device->ballastModel();
    return currentPageId() == std::optional<HelperPageId>(BallastsPage) && (!model || model->rowCount() == 0);
}

HelperNavigationMask DaliDiscoveryHelper::enabledButtons() const
{
    // Finish stays enabled so that the user can close the helper on an empty list.
    if (hasNothingToPatch())
        return HelperNavigationMask(HelperNavigation::Finish);
    return HelperNavigation::Next | HelperNavigation::Finish;
}

QString DaliDiscoveryHelper::disabledReason(HelperNavigation button) const
{
    // Uses the same test as enabledButtons(), so Next has this reason exactly when that method
    // leaves it out.
    if (button == HelperNavigation::Next && hasNothingToPatch())
        return tr("There are no discovered ballasts to patch.");
    return QString();
}

void DaliDiscoveryHelper::updateIcons()
{
    m_engine->reloadIcons();
}

void DaliDiscoveryHelper::retranslateUi()
{
    setTitle(tr("Discover DALI Ballasts"));
    // A call that comes before the pages are created sets the title only. The constructor calls
    // again once they exist.
    if (m_login) {
        m_login->setMessage(tr("You must log in to perform discovery."));
        m_ballasts->setNextButtonText(tr("Patch"));
        m_ballasts->setFinishButtonText(tr("Close"));
        m_engine->retranslate();
    }
    HelperWidget::retranslateUi();
}
