/*
 * Builds the pages of the discovery helper and the delegates that fill in their rows. The start
 * page and the list of found devices follow the controller through NodeWatcher, and tell through
 * isValid() and validityChanged() whether the user can go on. The found devices come from the
 * device interface's own model, while the two confirmation pages show the discovery model's
 * proposals through filter proxies. Those proxies are not kept up to date by themselves, so
 * pageEntered() refreshes them on each visit. Page texts are set in retranslateUi() or in update
 * methods it shares with the signals.
 */
#include "helpers/rdm_discovery/rdm_discovery_pages.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QAction>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "comms/node_watcher.h"
#include "fixture_library/fixture_library.h"
#include "helpers/rdm_discovery/rdm_discovery_helper.h"
#include "helpers/rdm_discovery/rdm_discovery_model.h"
#include "helpers/rdm_discovery/rdm_fixture_type_pages.h"
#include "helpers/rdm_discovery/rdm_key_mapping_model.h"
#include "korvel_widgets/models/unique_proxy_model.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "models/rdm_device_model.h"
#include "naming/object_names.h"
#include "output/fixture_model.h"
#include "widgets/rdm_discovery_device_interface.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace rdm_discovery_pages_detail {

// Shared setup for lists that only show rows: nothing can be selected, and mouse tracking delivers
// move events without a pressed button.
QListView* plainListView(QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setMouseTracking(true);
    // The list takes the height the page has left and scrolls, rather than asking for room
    // that would push the page itself into scrolling at large scales.
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // The Ignored policy disregards the size hint, so without this floor a tight page could
    // squeeze the list to nothing.
    view->setMinimumHeight(int(Korvel::dpiScaled(96)));
    return view;
}

// Header over a list that takes the rest of the page.
QVBoxLayout* headerOverList(QWidget* page, ZelvoHeaderLabel* header, QListView* view)
{
    // Titles and subtitles carry controller and universe names. As plain text, a character such as
    // < in a name is shown as typed and not read as markup.
    header->titleLabel()->setTextFormat(Qt::PlainText);
    header->subtitleLabel()->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    // The stretch of 1 hands the spare height to the list. The layout is returned so that a page
    // can add widgets below, as RdmDiscoveredDevicesPage does with its restart button.
    layout->addWidget(view, 1);
    return layout;
}

// The whole UID as RDM writes it, manufacturer and device, from the row's `role`: the row's
// own text names the device part alone, which two makers' devices may share.
QString wholeUidText(const QModelIndex& index, int role)
{
    // The role is a parameter because the two models keep the UID under different ones:
    // DeviceIdRole in RdmDeviceModel and UidRole in RdmDiscoveryDeviceModel. A row that holds no
    // UID there falls back to its display text.
    const QVariant id = index.data(role);
    return id.canConvert<Rdm::DeviceId>() ? id.value<Rdm::DeviceId>().toString() : index.data(Qt::DisplayRole).toString();
}

} // namespace rdm_discovery_pages_detail

// --- Delegates -------------------------------------------------------------------------------

RdmDiscoveredDeviceItemDelegate::RdmDiscoveredDeviceItemDelegate(QObject* parent) : ZelvoItemDelegate(parent)
{
    card.flags |= CardStyle::Decoration | CardStyle::DetailedText;
    // updateStyleOption only reads m_icon and does not load it, so the icon has to be there before
    // the first row is drawn.
    updateIcons();
}

void RdmDiscoveredDeviceItemDelegate::updateIcons()
{
    m_icon = ZelvoAppTheme::icon(QStringLiteral("fixtures"));
}

// The identity of the RDM key stands in for the missing type name, so two unknown types can still
// be told apart.
QString RdmDiscoveredDeviceItemDelegate::unknownTypeText(const RdmKey& key)
{
    return tr("Unknown (%1)").arg(RdmFixtureTypeDelegate::identityText(key));
}

QString RdmDiscoveredDeviceItemDelegate::uidText(const QModelIndex& index)
{
    return rdm_discovery_pages_detail::wholeUidText(index, RdmDeviceModel::DeviceIdRole);
}

// Fills the card in one of two forms. A device linked to a fixture shows that fixture's name and
// the start address. Any other shows address, UID and type, and a last line with the problem if
// there is one. The base class runs first so that the values set here win.
void RdmDiscoveredDeviceItemDelegate::updateStyleOption(CardStyle& style, const QModelIndex& index) const
{
    ZelvoItemDelegate::updateStyleOption(style, index);
    // Set per row: the row's own decoration (none) would replace the base card's.
    style.icon = m_icon;
    // The index belongs to the one column the view shows, so the other values are read from cells
    // of the same row. The start address here is 1-based and shown as reported, unlike the 0-based
    // addresses of the discovery model.
    const QAbstractItemModel* model = index.model();
    const int row = index.row();
    // A device without an address reports 0xFFFF (or 0): no DMX address to show.
    const uint reported = model->index(row, RdmDeviceModel::StartAddressColumn, index.parent()).data(Qt::EditRole).toUInt();
    const QString address = reported == 0 || reported == 0xFFFF ? tr("none") : QString::number(reported);
    const int fixture = index.data(RdmDeviceModel::LinkedFixtureRole).toInt();
    // Fixture id 0 counts as linked; a negative value means that there is no fixture.
    if (fixture >= 0) {
        style.title = model->index(row, RdmDeviceModel::FixtureColumn, index.parent()).data().toString();
        style.subtitle = tr("Start address: %1").arg(address);
        return;
    }
    const QVariant type = index.data(RdmDeviceModel::FixtureModelKeyRole);
    // Both checks are needed, as the row may hold no key at all or a key that is not valid.
    const bool known = type.canConvert<FixtureModelKey>() && type.value<FixtureModelKey>().isValid();
    const QModelIndex typeCell = model->index(row, RdmDeviceModel::TypeColumn, index.parent());
    const QString typeText =
        known ? typeCell.data().toString() : unknownTypeText(index.data(RdmDeviceModel::RdmKeyRole).value<RdmKey>());
    style.title = tr("New fixture");
    style.subtitle = tr("Start address: %1").arg(address) + QLatin1Char('\n')
                     + tr("Device UID: %1").arg(uidText(index)) + QLatin1Char('\n')
                     + tr("Type: %1").arg(typeText);
    // A known type the device does not fit (its footprint differs) is not patched as it:
    // the row says why, in the words of the device list.
    QString problem = known ? typeCell.data(Qt::ToolTipRole).toString() : QString();
    // The tool tip may be HTML; its tags are stripped so that just the words go into the subtitle.
    if (Qt::mightBeRichText(problem))
        problem = QTextDocumentFragment::fromHtml(problem).toPlainText();
    const uint footprint = model->index(row, RdmDeviceModel::FootprintColumn, index.parent()).data(Qt::EditRole).toUInt();
    // The same limit by which rebuildDevices drops a device: 512 channels pass, 513 bring up this
    // text. It replaces a problem taken from the type cell, since being left out matters more than
    // a type that does not fit.
    if (footprint > Rdm::DiscoveryModel::UniverseChannels)
        problem = tr("The device reports %1 channels, more than a universe has: it is left out.").arg(footprint);
    if (!problem.isEmpty())
        style.subtitle += QLatin1Char('\n') + problem;
}

RdmDiscoveryPatchItemDelegate::RdmDiscoveryPatchItemDelegate(const FixtureLibrary* library, QObject* parent)
    : AbstractZelvoItemDelegate(parent), m_library(library)
{
    card.flags |= CardStyle::DetailedText;
}

void RdmDiscoveryPatchItemDelegate::updateStyleOption(CardStyle& style, const QModelIndex& index) const
{
    const uint fixture = index.data(RdmDiscoveryDeviceModel::FixtureIdRole).toUInt();
    // A new fixture has no name of its own yet, so its type names it. Without a library or a valid
    // key that name stays empty and the title is just the word for new.
    if (fixture == Rdm::DiscoveryModel::NoFixture) {
        const auto key = index.data(RdmDiscoveryDeviceModel::FixtureModelKeyRole).value<FixtureModelKey>();
        const QString name = m_library && key.isValid() ? m_library->fixtureModelInfo(key).name : QString();
        style.title = tr("New %1").arg(name);
    } else {
        style.title = ObjectNames::fixtureName(Archive::ObjectId(fixture));
    }
    // The model counts channels from 0 and DMX addresses start at 1, so 0 is shown as 1 and 511 as
    // 512.
    style.subtitle = tr("Start address: %1").arg(index.data(RdmDiscoveryDeviceModel::NewAddressRole).toUInt() + 1);
}

RdmDiscoveryReaddressItemDelegate::RdmDiscoveryReaddressItemDelegate(QObject* parent)
    : AbstractZelvoItemDelegate(parent)
{
    // Two lines: the device, and its move under it, whole at every scale.
    card.kind = CardStyle::TwoLineRow;
    card.flags |= CardStyle::DetailedText;
}

void RdmDiscoveryReaddressItemDelegate::updateStyleOption(CardStyle& style, const QModelIndex& index) const
{
    // The comparison with NoAddress has to use the raw value, before 1 is added; otherwise such a
    // device would be shown at 65536.
    const uint current = index.data(RdmDiscoveryDeviceModel::AddressRole).toUInt();
    // A device without an address has none to show.
    const QString currentText = current == Rdm::DiscoveryModel::NoAddress ? tr("none") : QString::number(current + 1);
    // Which device moves, in the words of the device list: several of one type look alike.
    style.title =
        tr("Device UID: %1").arg(rdm_discovery_pages_detail::wholeUidText(index, RdmDiscoveryDeviceModel::UidRole));
    // The new address needs no such check: the page's filter passes only devices whose address
    // changes, and autoAddress hands out channels inside the universe.
    style.subtitle = tr("Current address: %1 New Address: %2")
                         .arg(currentText)
                         .arg(index.data(RdmDiscoveryDeviceModel::NewAddressRole).toUInt() + 1);
}

// --- RdmDiscoveryStartPage -------------------------------------------------------------------

RdmDiscoveryStartPage::RdmDiscoveryStartPage(HelperWidget* helper, NodeWatcher* watcher)
    : HelperInfoPage(helper), m_watcher(watcher)
{
    setObjectName(QStringLiteral("rdmDiscoveryStartPage"));
    setTextFormat(Qt::PlainText);
    // Without a watcher there is nothing to follow, and isValid() stays false.
    if (m_watcher) {
        // The texts and isValid() depend on the same controller state, so each change refreshes
        // the texts and then has the validity asked for again.
        connect(m_watcher, &NodeWatcher::nodeChanged, this, [this] {
            updateTexts();
            emit validityChanged();
        });
    }
}

// This picks the title while notReadyText() supplies the subtitle, so a condition added to one
// belongs in the other as well.
bool RdmDiscoveryStartPage::isValid() const
{
    return m_watcher && m_watcher->isOnLocalNetwork() && m_watcher->isSameNetwork() && m_watcher->isSameFirmware()
           && !m_watcher->isTransferring();
}

void RdmDiscoveryStartPage::updateTexts()
{
    setTitle(isValid() ? tr("RDM discovery is ready to start.") : tr("RDM discovery cannot be started."));
    setSubtitle(subtitleText());
}

// Returns the first obstacle that applies, or an empty string when there is none. The order
// matters: a controller that is not online is reported as such before its network or firmware is
// looked at. RdmDiscoveredDevicesPage uses the same text for the tool tip of its restart button.
QString RdmDiscoveryStartPage::notReadyText(const NodeWatcher* watcher)
{
    // The null check has to come first, since all later checks go through the watcher.
    if (!watcher || watcher->nodeKey().identifier().isEmpty())
        return tr("There is no %1 assigned to the project.").arg(watcher ? watcher->typeName() : QString());
    if (!watcher->isFound())
        return tr("%1 is not online.").arg(watcher->displayName());
    if (!watcher->isOnLocalNetwork())
        return tr("RDM discovery is not supported via cloud.");
    if (!watcher->isSameNetwork())
        return tr("%1 is on the wrong network.").arg(watcher->displayName());
    if (!watcher->isSameFirmware())
        return tr("%1 is running a different firmware version.").arg(watcher->displayName());
    if (watcher->isTransferring())
        return tr("%1 is currently performing a file transfer.").arg(watcher->displayName());
    return QString();
}

QString RdmDiscoveryStartPage::subtitleText() const
{
    // An empty reason means ready, so notReadyText() must not return an empty string for a real
    // obstacle.
    const QString reason = notReadyText(m_watcher);
    return reason.isEmpty() ? tr("Press Discover to start.") : reason;
}

void RdmDiscoveryStartPage::retranslateUi()
{
    setNextButtonText(tr("Discover"));
    updateTexts();
}

// --- RdmDiscoveredDevicesPage ----------------------------------------------------------------

RdmDiscoveredDevicesPage::RdmDiscoveredDevicesPage(HelperWidget* helper, RdmDiscoveryHelperModel& model)
    : HelperPage(helper)
    , m_model(model)
    , m_proxy(new QSortFilterProxyModel(this))
    , m_header(new ZelvoHeaderLabel(this))
    , m_view(rdm_discovery_pages_detail::plainListView(this))
    , m_delegate(new RdmDiscoveredDeviceItemDelegate(this))
    , m_restart(new CardButton(this))
{
    setObjectName(QStringLiteral("rdmDiscoveredDevicesPage"));
    m_restart->setObjectName(QStringLiteral("restartDiscoveryButton"));
    AbstractRdmDiscoveryDeviceInterface& devices = m_model.interface().deviceInterface();
    // Changes in the source do not re-sort the list; pageEntered() does that.
    m_proxy->setDynamicSortFilter(false);
    m_proxy->setSourceModel(devices.deviceModel());
    m_view->setModel(m_proxy);
    // The source is a table and the list view shows one column of it; the delegate fetches the
    // rest of the row itself.
    m_view->setModelColumn(RdmDeviceModel::DeviceColumn);
    m_view->setItemDelegate(m_delegate);
    QVBoxLayout* layout = rdm_discovery_pages_detail::headerOverList(this, m_header, m_view);
    layout->addWidget(m_restart);
    setFocusProxy(m_view);

    // The button mirrors the discover action: it copies the enabled state and triggers the action
    // on a click, so the decision whether a search may start stays with the action.
    QAction* discover = m_model.discoverAction();
    updateRestartButton();
    connect(discover, &QAction::enabledChanged, this, &RdmDiscoveredDevicesPage::updateRestartButton);
    connect(m_restart, &QAbstractButton::clicked, discover, &QAction::trigger);

    // The count in the subtitle and isValid() both come from the number of rows, so they are
    // refreshed together.
    const auto rowsChanged = [this] {
        updateSubtitle();
        emit validityChanged();
    };
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    // A model reset sends no signals for inserted or removed rows, so it needs a connection of its
    // own.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(&m_model, &RdmDiscoveryHelperModel::controllerChanged, this, &RdmDiscoveredDevicesPage::updateTitle);
    // The watcher may be null. updateRestartButton is connected here as well as to enabledChanged,
    // because the reason in the tool tip can change while the action stays disabled.
    if (NodeWatcher* watcher = devices.nodeWatcher()) {
        connect(watcher, &NodeWatcher::nodeChanged, this, &RdmDiscoveredDevicesPage::updateButtonText);
        connect(watcher, &NodeWatcher::nodeChanged, this, &RdmDiscoveredDevicesPage::updateRestartButton);
    }
}

bool RdmDiscoveredDevicesPage::isValid() const
{
    // One row is enough to go on; whether a device can be patched is not looked at here.
    return m_proxy->rowCount() > 0;
}

void RdmDiscoveredDevicesPage::pageEntered()
{
    // Sorted on entry, as the proxy does not keep the order up to date while devices come in.
    m_proxy->sort(RdmDeviceModel::StartAddressColumn, Qt::AscendingOrder);
    updateSubtitle();
}

void RdmDiscoveredDevicesPage::updateTitle()
{
    // The watcher is fetched anew and may be null, in which case the controller's name is left
    // empty.
    NodeWatcher* watcher = m_model.interface().deviceInterface().nodeWatcher();
    m_header->setTitle(tr("Devices discovered on %1 of %2")
                           .arg(ObjectNames::universeOutputDescription(m_model.universeAddress()),
                                watcher ? watcher->displayName() : QString()));
}

void RdmDiscoveredDevicesPage::updateSubtitle()
{
    m_header->setSubtitle(subtitleText());
}

// The note about a silent controller follows the count and does not replace it, so devices found
// before the silence are still reported. The row count also selects the plural form of the
// translation.
QString RdmDiscoveredDevicesPage::subtitleText() const
{
    const int rows = m_proxy->rowCount();
    const QString found = rows == 0 ? tr("No devices discovered.") : tr("%n device(s) discovered.", "", rows);
    const AbstractRdmDiscoveryDeviceInterface& devices = m_model.interface().deviceInterface();
    if (!devices.lastRunFellSilent())
        return found;
    // An unfinished search is no proof that nothing (or nothing more) is there.
    const NodeWatcher* watcher = devices.nodeWatcher();
    return found + QLatin1Char(' ')
           + tr("%1 stopped answering before the search was finished.").arg(watcher ? watcher->displayName() : QString());
}

// Sets the label alone; whether the button can be pressed is decided in updateRestartButton(). A
// null watcher takes the offline branch with an empty name.
void RdmDiscoveredDevicesPage::updateButtonText()
{
    NodeWatcher* watcher = m_model.interface().deviceInterface().nodeWatcher();
    if (watcher && watcher->isOnLocalNetwork())
        m_restart->setText(tr("Restart discovery"));
    else
        m_restart->setText(tr("%1 is offline").arg(watcher ? watcher->nodeKey().identifier() : QString()));
}

void RdmDiscoveredDevicesPage::updateRestartButton()
{
    const bool enabled = m_model.discoverAction()->isEnabled();
    m_restart->setEnabled(enabled);
    // Stays empty while the action is enabled, which removes a tool tip left from a disabled
    // state.
    QString reason;
    if (!enabled) {
        // The controller's state first; a controller that is fine but no longer lets this
        // session in (it restarted, or the login ran out) is the common remaining case.
        const NodeWatcher* watcher = m_model.interface().deviceInterface().nodeWatcher();
        reason = RdmDiscoveryStartPage::notReadyText(watcher);
        if (reason.isEmpty() && watcher && !watcher->isAuthenticated())
            reason = tr("You are no longer logged in to %1. Cancel, then discover again to log in.")
                         .arg(watcher->displayName());
        // Last resort, so that a disabled button is never left without an explanation.
        if (reason.isEmpty())
            reason = tr("RDM discovery cannot be started.");
    }
    m_restart->setToolTip(reason);
}

void RdmDiscoveredDevicesPage::retranslateUi()
{
    updateTitle();
    updateSubtitle();
    updateButtonText();
    updateRestartButton();
}

void RdmDiscoveredDevicesPage::updateIcons()
{
    // The delegate holds on to its icon, so it has to fetch the new one before the viewport is
    // repainted.
    m_delegate->updateIcons();
    m_view->viewport()->update();
}

// --- Choice and failure pages ----------------------------------------------------------------

ExistingPatchPage::ExistingPatchPage(HelperWidget* helper, RdmDiscoveryHelperModel& model)
    : HelperMenuPage(helper), m_model(model)
{
    // Makes the enum known to Qt's meta type system under this name, which queued connections and
    // lookups by name rely on.
    qRegisterMetaType<ExistingPatchPage::Option>("ExistingPatchPage::Option");
    setObjectName(QStringLiteral("existingPatchPage"));
    // The items start without text and are told apart by the value they carry. retranslateUi()
    // finds each one by that same value, so a new option needs an entry in both places.
    setItems({{QString(), QString(), 1, QVariant::fromValue(Keep)}, {QString(), QString(), 1, QVariant::fromValue(Discard)}});
}

void ExistingPatchPage::retranslateUi()
{
    setTitle(tr("There is existing patch on %1.").arg(ObjectNames::universeOutputDescription(m_model.universeAddress())));
    setSubtitle(tr("Do you want to keep the patch?"));
    setItemText(QVariant::fromValue(Keep), tr("Keep patch"));
    setItemText(QVariant::fromValue(Discard), tr("Discard patch"));
}

KeepPerfectClashesPage::KeepPerfectClashesPage(HelperWidget* helper) : HelperMenuPage(helper)
{
    setObjectName(QStringLiteral("keepPerfectClashesPage"));
    // The answers are plain booleans, true for keeping the clashes. The labels in retranslateUi()
    // are attached by these values, so the two have to match.
    setItems({{QString(), QString(), 1, QVariant(true)}, {QString(), QString(), 1, QVariant(false)}});
}

void KeepPerfectClashesPage::retranslateUi()
{
    setTitle(tr("Keep perfect clashes?"));
    setSubtitle(tr("A perfect clash is when multiple devices of the same type are found at the same address."));
    setItemText(QVariant(true), tr("Yes"));
    setItemText(QVariant(false), tr("No"));
}

BestFitFailedPage::BestFitFailedPage(HelperWidget* helper) : HelperInfoPage(helper)
{
    setObjectName(QStringLiteral("bestFitFailedPage"));
}

void BestFitFailedPage::retranslateUi()
{
    setTitle(tr("Failed to address the devices"));
    // The text stays general and names no device.
    setSubtitle(tr("It was not possible to address the discovered devices within the available space."));
}

// --- Confirmation pages ----------------------------------------------------------------------

ConfirmReaddressPage::ConfirmReaddressPage(HelperWidget* helper, RdmDiscoveryHelperModel& model)
    : HelperPage(helper)
    , m_header(new ZelvoHeaderLabel(this))
    , m_filter(new RdmDiscoveryReaddressFilterModel(this))
    , m_view(rdm_discovery_pages_detail::plainListView(this))
    , m_delegate(new RdmDiscoveryReaddressItemDelegate(this))
{
    setObjectName(QStringLiteral("confirmReaddressPage"));
    // The source is the discovery model, not the device list of the earlier page, so rows carry
    // both the current and the proposed address.
    m_filter->setSourceModel(model.deviceModel());
    m_view->setModel(m_filter);
    m_view->setItemDelegate(m_delegate);
    rdm_discovery_pages_detail::headerOverList(this, m_header, m_view);
    setFocusProxy(m_view);
}

void ConfirmReaddressPage::pageEntered()
{
    // Flags and proposed addresses may have changed since the last visit. The filter is evaluated
    // again first, and the rows that pass are then sorted by new address, the sort role set in the
    // proxy's constructor.
    m_filter->invalidate();
    m_filter->sort(0, Qt::AscendingOrder);
}

void ConfirmReaddressPage::retranslateUi()
{
    m_header->setTitle(tr("Readdress devices"));
    m_header->setSubtitle(tr("The following devices need to be readdressed."));
    setNextButtonText(tr("Readdress"));
}

// The library taken from the key mapping model lets the delegate name the types of new fixtures.
ConfirmPatchPage::ConfirmPatchPage(HelperWidget* helper, RdmDiscoveryHelperModel& model)
    : HelperPage(helper)
    , m_model(model)
    , m_header(new ZelvoHeaderLabel(this))
    , m_unique(new UniqueProxyModel(this))
    , m_filter(new RdmDiscoveryPatchFilterModel(this))
    , m_view(rdm_discovery_pages_detail::plainListView(this))
    , m_delegate(new RdmDiscoveryPatchItemDelegate(model.keyMappingModel()->library(), this))
{
    setObjectName(QStringLiteral("confirmPatchPage"));
    // Devices kept together in a perfect clash share one new address, which is why that address
    // serves as the key. Rows pass through m_unique first and are then reduced to the patchable
    // ones by m_filter.
    m_unique->setKeyRole(RdmDiscoveryDeviceModel::NewAddressRole);
    m_unique->setSourceModel(model.deviceModel());
    m_filter->setSourceModel(m_unique);
    m_view->setModel(m_filter);
    m_view->setItemDelegate(m_delegate);
    rdm_discovery_pages_detail::headerOverList(this, m_header, m_view);
    setFocusProxy(m_view);
}

void ConfirmPatchPage::pageEntered()
{
    // m_filter reads its rows from m_unique, so the unique rows have to be current before the
    // filter is evaluated and sorted. In the other order it would work on rows from the last
    // visit.
    m_unique->rebuild();
    m_filter->invalidate();
    m_filter->sort(0, Qt::AscendingOrder);
}

void ConfirmPatchPage::retranslateUi()
{
    m_header->setTitle(tr("Patch the fixtures"));
    // The universe is looked up again on each call, so the text names the one the model holds at
    // that moment.
    m_header->setSubtitle(
        tr("The following fixtures will be patched on %1.").arg(ObjectNames::universeOutputDescription(m_model.universeAddress())));
}
