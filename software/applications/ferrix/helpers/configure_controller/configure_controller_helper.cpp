/*
 * Runs the dialog that configures a controller: start page, login or first security setup, then a
 * menu leading to network, users, clock, storage and advanced settings. The pages share one
 * NodeEditor, held by the model, whose nodeChanged signal refreshes their texts and lets the
 * helper move forward when the controller appears or back to the start when it leaves the local
 * network. Settings that take time follow one pattern: arm a predicate on a wait page, show that
 * page, and go back when it reports completion. The model needs its controller before the pages
 * are created.
 */
#include "helpers/configure_controller/configure_controller_helper.h"

#include <bit>

#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/device_services.h"
#include "appengine/style/zelvo_style.h"
#include "comms/node_controller.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/configure_controller/configure_controller_pages.h"
#include "naming/object_names.h"
#include "widgets/user_database_page.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace configure_controller_helper_detail {

constexpr uint8_t OWN_CONTROLLER_MODEL = 7;
// Interval at which the menu rewrites the clock card while it is visible.
constexpr int CLOCK_REFRESH_MS = 500;

} // namespace configure_controller_helper_detail

// --- ConfigureControllerHelperModel -----------------------------------------------------------

ConfigureControllerHelperModel::ConfigureControllerHelperModel(NodeController& controller)
    : m_controller(controller), m_editor(&controller), m_userEditor(&m_editor)
{
}

ConfigureControllerHelperModel::~ConfigureControllerHelperModel() = default;

// Points the shared editor, and so the pages that use it, at another controller. The login page
// has a watcher of its own that receives the key once, in createPages, so a later call here would
// not reach it.
void ConfigureControllerHelperModel::setController(const QString& identifier)
{
    m_identifier = identifier;
    m_editor.setNodeKey(NodeKey::ownModel(configure_controller_helper_detail::OWN_CONTROLLER_MODEL, identifier));
}

// --- ConfigureControllerStartPage -------------------------------------------------------------

ConfigureControllerStartPage::ConfigureControllerStartPage(HelperWidget* helper, ConfigureControllerHelperModel& model)
    : HelperInfoPage(helper), m_model(model)
{
    setObjectName(QStringLiteral("configureControllerStartPage"));
    connect(&m_model.editor(), &NodeWatcher::nodeChanged, this, &ConfigureControllerStartPage::refresh);
    refresh();
}

// Being reachable on the local network is the only condition; login and security setup are handled
// by later pages.
bool ConfigureControllerStartPage::isValid() const
{
    return m_model.editor().isOnLocalNetwork();
}

void ConfigureControllerStartPage::retranslateUi()
{
    refresh();
}

// Runs on each node change and emits validityChanged even when the answer is the same, so
// listeners must tolerate repeats.
void ConfigureControllerStartPage::refresh()
{
    setTitle(isValid() ? QString() : tr("The %1 cannot be configured.").arg(m_model.editor().typeName()));
    setSubtitle(subtitleText());
    emit validityChanged();
}

// The cases run from the most basic obstacle on: no controller assigned, then found locally
// (nothing to explain), then found but only through the cloud, and last not found at all. The
// missing identifier is tested first because without one there is no particular controller to call
// offline.
QString ConfigureControllerStartPage::subtitleText() const
{
    const NodeEditor& editor = m_model.editor();
    if (m_model.identifier().isEmpty())
        return tr("There is no %1 assigned to the project.").arg(editor.typeName());
    if (editor.isFound() && editor.isOnLocalNetwork())
        return QString();
    if (editor.isFound())
        return tr("Configuration is not supported via cloud.");
    return tr("%1 is not online.").arg(editor.displayName());
}

// --- ConfigureControllerMenuPage --------------------------------------------------------------

ConfigureControllerMenuPage::ConfigureControllerMenuPage(HelperWidget* helper, ConfigureControllerHelperModel& model)
    : HelperPage(helper), m_model(model), m_title(new ZelvoTitleLabel(this)), m_notice(new QLabel(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("configureControllerMenuPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    // Indexed by card number, so the order must match the Card enum: the entry at NetworkCard has
    // to be the network page, and so on. A card added to one must be added to the other and to the
    // loops over five cards.
    static constexpr uint PAGES[5] = {ConfigureControllerHelper::NETWORK_PAGE, ConfigureControllerHelper::USERS_PAGE,
                                      ConfigureControllerHelper::CLOCK_MENU_PAGE,
                                      ConfigureControllerHelper::STORAGE_PAGE,
                                      ConfigureControllerHelper::ADVANCED_PAGE};
    for (int i = 0; i < 5; ++i) {
        auto* card = new CardButton(this);
        card->cardStyle().flags |= CardStyle::Arrow;
        card->cardStyle().subtitleFont = ZelvoStyle::smallFont();
        m_cards[i] = card;
        layout->addWidget(card);
        // Copied out of the loop so that each lambda keeps the id of its own card.
        const uint page = PAGES[i];
        connect(card, &CardButton::clicked, this, [this, page] { emit activated(page); });
        // The notice sits directly below the network card because its text speaks of "the
        // following options", the four cards after it.
        if (i == NetworkCard) {
            m_notice->setWordWrap(true);
            // The notice contains the controller's display name; plain text shows characters such
            // as < in it literally instead of reading them as markup.
            m_notice->setTextFormat(Qt::PlainText);
            m_notice->hide();
            layout->addWidget(m_notice);
        }
    }
    layout->addStretch();
    m_timer->setInterval(configure_controller_helper_detail::CLOCK_REFRESH_MS);
    connect(m_timer, &QTimer::timeout, this, &ConfigureControllerMenuPage::updateClock);
    connect(&m_model.editor(), &NodeWatcher::nodeChanged, this, &ConfigureControllerMenuPage::refresh);
    // Comes last because it fills the cards and the notice through refresh, which needs all of
    // them to exist. The timer is only prepared here; showEvent starts it.
    retranslateUi();
}

QString ConfigureControllerMenuPage::networkText(const ControllerSettings& settings)
{
    if (settings.flags & ControllerSettings::FLAG_DHCP)
        return tr("Automatic");
    return QStringLiteral("%1/%2")
        .arg(QHostAddress(quint32(settings.address)).toString())
        .arg(std::popcount(settings.netmask));
}

// Both conditions are needed for every card but the network one; refresh and updateClock share
// this test so that they agree on when a card may show data.
bool ConfigureControllerMenuPage::isUsable() const
{
    return m_model.editor().isSameNetwork() && m_model.editor().isSameFirmware();
}

void ConfigureControllerMenuPage::setDescription(Card card, const QString& text)
{
    CardStyle& style = m_cards[card]->cardStyle();
    style.subtitle = text;
    // DetailedText is set only while there is a subtitle and removed again when the text becomes
    // empty, leaving the other flags, such as Arrow, untouched.
    style.flags = text.isEmpty() ? (style.flags & ~CardStyle::DetailedText) : (style.flags | CardStyle::DetailedText);
    // The style is changed in place through a reference, so the new layout and the repaint are
    // requested explicitly.
    m_cards[card]->updateGeometry();
    m_cards[card]->update();
}

void ConfigureControllerMenuPage::pageEntered()
{
    refresh();
}

void ConfigureControllerMenuPage::retranslateUi()
{
    m_title->setText(tr("Settings"));
    m_cards[NetworkCard]->setText(tr("Network"));
    m_cards[UsersCard]->setText(tr("Users"));
    m_cards[ClockCard]->setText(tr("Clock"));
    m_cards[StorageCard]->setText(tr("Storage"));
    m_cards[AdvancedCard]->setText(tr("Advanced"));
    setFinishButtonText(tr("Close"));
    // The card descriptions and the notice are translated texts too, and refresh builds them anew.
    refresh();
}

void ConfigureControllerMenuPage::refresh()
{
    const NodeEditor& editor = m_model.editor();
    const bool usable = isUsable();
    m_notice->setVisible(!usable);
    const QString name = editor.displayName();
    // A different network takes precedence over different firmware, so only one reason is shown at
    // a time. The text must be settled before the loop below, which copies it into the tooltips.
    if (!editor.isSameNetwork())
        m_notice->setText(tr("The following options are disabled because %1 is on a different network. Try "
                             "changing the network settings.")
                              .arg(name));
    else if (!editor.isSameFirmware())
        m_notice->setText(tr("The following options are disabled because %1 is running a different firmware "
                             "version. Try reloading the firmware.")
                              .arg(name));
    else
        m_notice->clear();
    // A disabled card says why, as the notice does.
    for (int i = 0; i < 5; ++i) {
        // The network card stays enabled in every state, since changing the network settings is
        // the remedy the first notice suggests.
        const bool enabled = i == NetworkCard || usable;
        m_cards[i]->setEnabled(enabled);
        m_cards[i]->setToolTip(enabled ? QString() : m_notice->text());
    }

    setDescription(NetworkCard, networkText(editor.controllerSettings()));
    const int users = editor.userCount();
    // While the controller is unusable, the users, clock and storage cards get an empty
    // description instead of values that may not hold; the network card keeps its text.
    setDescription(UsersCard, !usable ? QString()
                              : users == 0 ? tr("No user accounts. Security is disabled.")
                                           : users == 1 ? tr("1 user account")
                                                        : tr("%1 user accounts").arg(users));
    setDescription(ClockCard, usable ? editor.controllerTimeText() : QString());
    // An empty status text means there is no condition to report, and the card shows the capacity
    // instead.
    const QString storage = ConfigureControllerStoragePage::statusText(editor.storageState());
    setDescription(StorageCard, !usable ? QString()
                                : storage.isEmpty() ? ObjectNames::byteSizeText(editor.storageCapacity())
                                                    : storage);
    setDescription(AdvancedCard, QString());
}

// The usability test keeps the timer from putting a time back on a card that refresh has blanked.
void ConfigureControllerMenuPage::updateClock()
{
    if (isUsable())
        setDescription(ClockCard, m_model.editor().controllerTimeText());
}

void ConfigureControllerMenuPage::showEvent(QShowEvent* event)
{
    HelperPage::showEvent(event);
    // Updated at once, as the first timer tick comes only after a full interval and the card would
    // show an old time until then.
    updateClock();
    m_timer->start();
}

void ConfigureControllerMenuPage::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    HelperPage::hideEvent(event);
}

// --- ConfigureControllerHelper ----------------------------------------------------------------

ConfigureControllerHelper::ConfigureControllerHelper(const HelperContext<DeviceServices>& context,
                                                     const QString& identifier, QWidget* parent)
    : HelperWidget(parent)
    , m_model(std::make_unique<ConfigureControllerHelperModel>(*context.services().nodeController()))
{
    // The order below matters: createPages copies the editor's node key into the login page, so
    // the controller is set first, and retranslateUi fills in texts on pages that must already
    // exist.
    setObjectName(QStringLiteral("configureControllerHelper"));
    m_model->setController(identifier);
    createPages();
    connect(&m_model->editor(), &NodeWatcher::nodeChanged, this, &ConfigureControllerHelper::onNodeChanged);
    connect(&m_model->userEditor(), &NodeUserEditor::editStarted, this, &ConfigureControllerHelper::onEditStarted);
    retranslateUi();
}

ConfigureControllerHelper::~ConfigureControllerHelper() = default;

// Always returns false, the value the page actions give when the helper has done the navigation
// itself, so an action can simply end with this call.
bool ConfigureControllerHelper::returnTo(HelperPageId id)
{
    backToPage(id);
    return false;
}

// Makes all pages up front and wires them together. Page actions and signal handlers read the page
// members through this when they run, not when they are set, so a page may refer to one created
// further down.
void ConfigureControllerHelper::createPages()
{
    NodeEditor& editor = m_model->editor();
    NodeUserEditor& userEditor = m_model->userEditor();

    m_start = new ConfigureControllerStartPage(this, *m_model);
    m_start->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    addPage(START_PAGE, m_start);

    m_rebootWait = new WaitForPredicatePage(this);
    m_rebootWait->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(REBOOT_WAIT_PAGE, m_rebootWait);
    // Returns to whichever page started the wait, unlike the other wait pages, which name their
    // destination.
    connect(m_rebootWait, &WaitForPredicatePage::complete, this, [this] { back(); });

    m_security = new SecurityInitialisationPage(this, editor);
    m_security->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_security->setAcceptAction([this] {
        // Showing the wait leaves the page forward, which sends the settings; a refusal keeps it.
        m_securityWait->setPredicate(Predicate::flagInitialised(m_model->editor()));
        showPage(SECURITY_WAIT_PAGE);
        return false;
    });
    // Once security is initialised, cancelling just returns to the menu. Before that the action
    // returns true and leaves the cancelling to the page, because the menu is not to be used with
    // the setup undone.
    m_security->setRejectAction([this] {
        if (m_model->editor().isInitialised())
            return returnTo(MENU_PAGE);
        return true;
    });
    addPage(SECURITY_PAGE, m_security);

    m_securityWait = new WaitForPredicatePage(this);
    m_securityWait->setButtonMask(HelperNavigation::Back | HelperNavigation::Cancel);
    addPage(SECURITY_WAIT_PAGE, m_securityWait);
    connect(m_securityWait, &WaitForPredicatePage::complete, this, [this] { backToPage(MENU_PAGE); });

    m_login = new NodeLoginPage(this, &m_model->nodeController());
    // The login page watches the node separately from the shared editor, so it has to be given the
    // same key.
    m_login->watcher()->setNodeKey(editor.nodeKey());
    m_login->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(LOGIN_PAGE, m_login);
    connect(m_login, &NodeLoginPage::authenticated, this, [this] { showPage(MENU_PAGE); });

    m_menu = new ConfigureControllerMenuPage(this, *m_model);
    m_menu->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(MENU_PAGE, m_menu);
    connect(m_menu, &ConfigureControllerMenuPage::activated, this, [this](uint id) { showPage(HelperPageId(id)); });

    m_network = new ConfigureDeviceNetworkPage(this, editor);
    m_network->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_network->setAcceptAction([this] { return waitForNetworkConfiguration(); });
    m_network->setRejectAction([this] { return returnTo(MENU_PAGE); });
    addPage(NETWORK_PAGE, m_network);

    m_networkWait = new WaitForPredicatePage(this);
    m_networkWait->setButtonMask(HelperNavigation::Back | HelperNavigation::Cancel);
    // Cancelling the wait leads to the menu, not back to the network form; the clock wait below
    // does the opposite and returns to its form.
    m_networkWait->setRejectAction([this] { return returnTo(MENU_PAGE); });
    addPage(NETWORK_WAIT_PAGE, m_networkWait);
    connect(m_networkWait, &WaitForPredicatePage::complete, this, [this] { backToPage(MENU_PAGE); });

    m_users = new UserDatabasePage(this, editor, userEditor);
    m_users->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
    addPage(USERS_PAGE, m_users);

    m_user = new EditUserPage(this, userEditor);
    m_user->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    // Both actions only navigate and store nothing themselves. The page is opened by onEditStarted
    // when the user editor shared with the users page begins an edit.
    m_user->setAcceptAction([this] { return returnTo(USERS_PAGE); });
    m_user->setRejectAction([this] { return returnTo(USERS_PAGE); });
    addPage(USER_PAGE, m_user);

    m_guest = new EditGuestUserPage(this, userEditor);
    m_guest->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_guest->setAcceptAction([this] { return returnTo(USERS_PAGE); });
    m_guest->setRejectAction([this] { return returnTo(USERS_PAGE); });
    addPage(GUEST_PAGE, m_guest);

    m_clockMenu = new ConfigureControllerClockPage(this, *m_model);
    m_clockMenu->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
    addPage(CLOCK_MENU_PAGE, m_clockMenu);
    connect(m_clockMenu, &HelperMenuPage::activated, this, [this](const QVariant& id) { showPage(id.toInt()); });

    m_setClock = new SetNodeClockPage(this, editor);
    m_setClock->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_setClock->setAcceptAction([this] { return verifyClockChange(); });
    m_setClock->setRejectAction([this] { return returnTo(CLOCK_MENU_PAGE); });
    addPage(SET_CLOCK_PAGE, m_setClock);

    m_clockWait = new WaitForPredicatePage(this);
    m_clockWait->setButtonMask(HelperNavigation::Back | HelperNavigation::Cancel);
    // Cancelling returns to the form so another time can be entered, while completion skips the
    // form and goes to the clock menu.
    m_clockWait->setRejectAction([this] { return returnTo(SET_CLOCK_PAGE); });
    addPage(CLOCK_WAIT_PAGE, m_clockWait);
    connect(m_clockWait, &WaitForPredicatePage::complete, this, [this] { backToPage(CLOCK_MENU_PAGE); });

    m_sntp = new ConfigureControllerSntpPage(this, editor);
    m_sntp->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_sntp->setAcceptAction([this] { return returnTo(CLOCK_MENU_PAGE); });
    m_sntp->setRejectAction([this] { return returnTo(CLOCK_MENU_PAGE); });
    addPage(SNTP_PAGE, m_sntp);

    m_storage = new ConfigureControllerStoragePage(this, *m_model);
    m_storage->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
    addPage(STORAGE_PAGE, m_storage);
    // Formatting goes together with a restart of the controller, so the storage page hands over to
    // the reboot wait.
    connect(m_storage, &ConfigureControllerStoragePage::formatStarted, this, &ConfigureControllerHelper::waitForReboot);

    m_advanced = new ConfigureControllerAdvancedPage(this, editor);
    m_advanced->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_advanced->setAcceptAction([this] { return returnTo(MENU_PAGE); });
    m_advanced->setRejectAction([this] { return returnTo(MENU_PAGE); });
    addPage(ADVANCED_PAGE, m_advanced);
}

// Builds the page history to match the controller's state, with the start page at the bottom. A
// controller without security gets start, menu, security: the menu lies beneath the security page,
// so backToPage(MENU_PAGE) finds it once the setup is complete.
bool ConfigureControllerHelper::initialise()
{
    const NodeEditor& editor = m_model->editor();
    if (!editor.isOnLocalNetwork())
        showPage(START_PAGE);
    else if (editor.isInitialised())
        showPageSequence({START_PAGE, editor.isAuthenticated() ? MENU_PAGE : LOGIN_PAGE});
    else
        showPageSequence({START_PAGE, MENU_PAGE, SECURITY_PAGE});
    return true;
}

// Follows the controller's comings and goings. On the start page, its appearance on the local
// network moves the helper forward as initialise would have done; on other pages, its loss returns
// to the start, from where its next appearance leads forward again, through the login if it is no
// longer authenticated.
void ConfigureControllerHelper::onNodeChanged()
{
    // The signal is connected in the constructor and can arrive before initialise has shown a
    // page.
    const std::optional<HelperPageId> current = currentPageId();
    if (!current)
        return;
    const NodeEditor& editor = m_model->editor();
    const bool local = editor.isOnLocalNetwork();
    if (*current == START_PAGE) {
        if (!local)
            return;
        if (editor.isInitialised())
            showPage(editor.isAuthenticated() ? MENU_PAGE : LOGIN_PAGE);
        else
            showPageSequence({MENU_PAGE, SECURITY_PAGE});
        return;
    }
    // The controller is expected to go away while it reboots.
    if (*current != REBOOT_WAIT_PAGE && !local)
        backToPage(START_PAGE);
}

// Every mode other than ChangingGuest, whether for a new or an existing account, uses the ordinary
// user page.
void ConfigureControllerHelper::onEditStarted()
{
    showPage(m_model->userEditor().mode() == NodeUserEditor::ChangingGuest ? GUEST_PAGE : USER_PAGE);
}

void ConfigureControllerHelper::waitForReboot()
{
    // The controller must go away and answer again: a reply from before the reboot started
    // would end the wait at once.
    m_rebootWait->setPredicate(Predicate::rebooted(m_model->editor()));
    showPage(REBOOT_WAIT_PAGE);
}

// Accept action of the network page. It returns false because showPage has already done the
// navigation.
bool ConfigureControllerHelper::waitForNetworkConfiguration()
{
    // Armed before the page sends the settings, so any reply after the send counts.
    m_networkWait->setPredicate(Predicate::replyAfterNow(m_model->editor()));
    showPage(NETWORK_WAIT_PAGE);
    return false;
}

bool ConfigureControllerHelper::verifyClockChange()
{
    // Armed with the clock reported before the page sends the new time; showing the wait
    // leaves the page forward, which sends it, and a refusal keeps the page.
    m_clockWait->setPredicate(Predicate::clockChanged(m_model->editor()));
    showPage(CLOCK_WAIT_PAGE);
    return false;
}

// The general text for the button; the reboot wait sets its own, since closing there means not
// waiting for the controller.
QString ConfigureControllerHelper::finishButtonText() const
{
    return tr("Close");
}

void ConfigureControllerHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    const NodeEditor& editor = m_model->editor();
    const QString type = editor.typeName();
    // With no controller assigned there is no individual name to show, so the title falls back to
    // the type.
    const QString name = m_model->identifier().isEmpty() ? type : editor.displayName();
    setTitle(tr("Configure %1").arg(name));
    // Without the pages, the title is all there is to translate.
    if (!m_securityWait)
        return;
    m_securityWait->setMainText(tr("Initialising security..."));
    m_login->setMessage(tr("You must log in to configure the %1.").arg(type));
    m_networkWait->setMainText(tr("Configuring network..."));
    m_rebootWait->setMainText(tr("Waiting for %1 to reboot...").arg(editor.displayName()));
    m_rebootWait->setFinishButtonText(tr("Close without waiting"));
    m_clockWait->setMainText(tr("Setting the clock..."));
}
