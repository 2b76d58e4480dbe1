/*
 * Runs the outputs helper: a protocol menu leads to the list of that protocol's outputs, and from
 * there to pages that add outputs or edit settings. All pages are created up front and joined by
 * signals that call showPage. Finish and Cancel arrive in canAccept and canReject, which look at
 * the current page: on a page below a list they only step back, elsewhere they close the helper.
 * The universe selection saved in initialise is put back when the helper is cancelled.
 */
#include "helpers/configure_outputs/configure_outputs_helper.h"

#include <array>
#include <bit>
#include <memory>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>

#include "appengine/services/device_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/universe_commands.h"
#include "helpers/configure_outputs/configure_output_properties_page.h"
#include "helpers/configure_outputs/kinet_output_pages.h"
#include "helpers/configure_outputs/universe_helper_pages.h"
#include "kinet_library/discovered_kinet_power_supplies.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "output/universe.h"
#include "property_models/engine_property_models.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace configure_outputs_helper_detail {

// With the default of -1 the text has no number in it. From 0 up, Qt puts n in place of %n and
// picks the plural form for it.
QString outputsHelperText(const char* source, int n = -1)
{
    return QCoreApplication::translate("ConfigureOutputsHelper", source, nullptr, n);
}

constexpr HelperNavigationMask navigationMask(std::initializer_list<HelperNavigation> buttons)
{
    HelperNavigationMask result;
    for (HelperNavigation button : buttons)
        result |= button;
    return result;
}

constexpr Archive::ArrayId OUTPUTS_UNIVERSE_ARRAY = Universe::ARRAY_ID;

// The kinds of address are single bits; each counts at its bit's index.
constexpr size_t OUTPUT_KIND_COUNT = 16;

// A kind of 4, binary 100, has two zeros below its bit and gives index 2. NO_KIND gives 16, one
// past the last counter, so a caller must check the index before using it.
size_t outputKindIndex(uint16_t kind)
{
    return kind == UniverseAddress::NO_KIND ? OUTPUT_KIND_COUNT : size_t(std::countr_zero(kind));
}

} // namespace configure_outputs_helper_detail

using namespace configure_outputs_helper_detail;

// --- SelectProtocolHelperPage ------------------------------------------------------------------

SelectProtocolHelperPage::SelectProtocolHelperPage(HelperWidget* helper, UniverseModel& universes)
    : HelperMenuPage(helper)
{
    // The items have no text yet. The protocol stored with each is the key by which the texts are
    // set later, and it is what onProtocolChosen receives.
    for (OutputDriverType protocol : PROTOCOLS)
        addItem({QString(), QString(), 1, QVariant::fromValue(protocol)});
    // Both signals have the same signature, so one loop can connect them; modelReset has another
    // and needs a line of its own.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&universes, signal, this, &SelectProtocolHelperPage::updateCounts);
    connect(&universes, &QAbstractItemModel::modelReset, this, &SelectProtocolHelperPage::updateCounts);
}

void SelectProtocolHelperPage::retranslateUi()
{
    setTitle(outputsHelperText("Select a protocol"));
    for (OutputDriverType protocol : PROTOCOLS)
        setItemText(QVariant::fromValue(protocol), ObjectNames::outputProtocolName(uint32_t(protocol)));
    // The counts are translated texts with plural forms, so they too change with the language.
    updateCounts();
}

void SelectProtocolHelperPage::updateCounts()
{
    // Counted afresh from all universes each time, so the numbers cannot drift, however many rows
    // came or went.
    std::array<int, OUTPUT_KIND_COUNT> counts{};
    auto it = Archive::iterateCurrent<Universe>();
    while (it.advance()) {
        const size_t index = outputKindIndex(it->address().kind());
        // A universe whose address has no kind belongs to no protocol and is left out.
        if (index < OUTPUT_KIND_COUNT)
            ++counts[index];
    }
    // The value of a protocol is the same single bit as the kind of its addresses, so it finds its
    // own counter. This index is not checked, so each entry of PROTOCOLS must have such a bit.
    for (OutputDriverType protocol : PROTOCOLS)
        setItemDescription(QVariant::fromValue(protocol),
                           outputsHelperText("%n universe(s)", counts[outputKindIndex(uint16_t(protocol))]));
}

// --- ConfigureOutputsHelper ------------------------------------------------------------------

ConfigureOutputsHelper::ConfigureOutputsHelper(const HelperContext<DeviceServices>& context,
                                               const WorkspaceServices& workspace,
                                               KinetPowerSupplyLibrary* kinetLibrary, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent), m_context(context)
{
    qRegisterMetaType<OutputDriverType>("OutputDriverType");
    setObjectName(QStringLiteral("ConfigureOutputsHelper"));
    // The pages must exist first: both calls below use them, and retranslateUi does so without a
    // null check.
    createPages(workspace, kinetLibrary);
    showPage(SelectProtocol);
    retranslateUi();
}

ConfigureOutputsHelper::~ConfigureOutputsHelper() = default;

void ConfigureOutputsHelper::createPages(const WorkspaceServices& workspace, KinetPowerSupplyLibrary* kinetLibrary)
{
    const HelperNavigationMask finishCancel = navigationMask({HelperNavigation::Finish, HelperNavigation::Cancel});
    const HelperNavigationMask backFinishCancel =
        navigationMask({HelperNavigation::Back, HelperNavigation::Finish, HelperNavigation::Cancel});
    const auto add = [this](HelperPageId id, HelperPage* page, HelperNavigationMask buttons) {
        addPage(id, page);
        page->setButtonMask(buttons);
    };

    const DeviceServices& devices = m_context.services();
    m_protocolPage = new SelectProtocolHelperPage(this, *devices.universeModel());
    m_dmx = new DmxUniverseHelperPage(this, m_context);
    m_artNet = new ArtNetUniverseHelperPage(this, m_context);
    m_createArtNet = new CreateArtNetUniverseHelperPage(this);
    m_sacn = new SacnUniverseHelperPage(this, m_context);
    m_createSacn = new CreateSacnUniverseHelperPage(this);
    m_kinetOutputs = new KinetOutputsPage(this, m_context, *workspace.applicationModels());
    m_createKinet = new CreateKinetOutputsPage(this);
    m_discovered = new AddDiscoveredKinetOutputsPage(this, m_context);
    m_discover = new DiscoverKinetOutputsPage(this, devices.discoveredKinetPowerSupplies(),
                                              devices.kinetDiscoverySearcher());
    m_library = new AddKinetOutputsFromLibraryPage(this, m_context, kinetLibrary);
    m_properties = new ConfigureOutputPropertiesHelperPage(
        this, *m_context.undoManager(), workspace.propertyModels()->configureOutputsPropertyModel());

    // Lists have Back to the menu besides Finish and Cancel. The pages that create universes and
    // the settings page have no Back, since their Cancel already leads back to the list.
    add(SelectProtocol, m_protocolPage, finishCancel);
    add(DmxUniverses, m_dmx, backFinishCancel);
    add(ArtNetUniverses, m_artNet, backFinishCancel);
    add(CreateArtNetUniverses, m_createArtNet, finishCancel);
    add(SacnUniverses, m_sacn, backFinishCancel);
    add(CreateSacnUniverses, m_createSacn, finishCancel);
    add(KinetOutputs, m_kinetOutputs, backFinishCancel);
    // Choosing an option is itself the step forward, so this page has nothing to finish.
    add(CreateKinetOutputs, m_createKinet, navigationMask({HelperNavigation::Cancel}));
    add(AddDiscoveredKinetOutputs, m_discovered, backFinishCancel);
    // The scan leaves its page by itself through the complete signal below; until then the user
    // can only go back.
    add(DiscoverKinetOutputs, m_discover, navigationMask({HelperNavigation::Back}));
    add(AddKinetOutputsFromLibrary, m_library, backFinishCancel);
    add(OutputProperties, m_properties, finishCancel);

    connect(m_protocolPage, &HelperMenuPage::activated, this, &ConfigureOutputsHelper::onProtocolChosen);
    // The settings page needs no protocol here, because onProtocolChosen has set it before any
    // list can be opened. The KiNET list is of another type and is connected separately.
    for (UniverseHelperPage* list : {m_dmx, m_artNet, m_sacn})
        connect(list->listView()->action(ObjectViewWidget::SettingsAction), &QAction::triggered, this,
                [this] { showPage(OutputProperties); });
    connect(m_kinetOutputs->listView()->action(ObjectViewWidget::SettingsAction), &QAction::triggered, this,
            [this] { showPage(OutputProperties); });
    connect(m_artNet, &UniverseHelperPage::addUniverses, this, [this] { showPage(CreateArtNetUniverses); });
    connect(m_sacn, &UniverseHelperPage::addUniverses, this, [this] { showPage(CreateSacnUniverses); });
    connect(m_kinetOutputs, &KinetOutputsPage::addPowerSupply, this, [this] { showPage(CreateKinetOutputs); });
    connect(m_createKinet, &CreateKinetOutputsPage::activated, this,
            [this](CreateKinetOutputsPage::Option option) { onAddKinetOption(int(option)); });
    connect(m_discovered, &AddDiscoveredKinetOutputsPage::discoverKinetOutputs, this,
            [this] { showPage(DiscoverKinetOutputs); });
    connect(m_discover, &DiscoverKinetOutputsPage::scanStopped, this,
            [this] { m_discovered->refreshAction()->setEnabled(true); });
    // Both ways into the scan go through the list of discovered supplies, so that list is there to
    // return to.
    connect(m_discover, &AbstractHelperProgressPage::complete, this,
            [this] { backToPage(AddDiscoveredKinetOutputs); });
}

// KiNET has a list page of another type and gives null here, as does any unknown protocol; callers
// must check for it.
UniverseHelperPage* ConfigureOutputsHelper::universePage(OutputDriverType protocol) const
{
    switch (protocol) {
    case OutputDriverType::Dmx:
        return m_dmx;
    case OutputDriverType::ArtNet:
        return m_artNet;
    case OutputDriverType::Sacn:
        return m_sacn;
    default:
        return nullptr;
    }
}

void ConfigureOutputsHelper::retranslateUi()
{
    setTitle(outputsHelperText("Configure Outputs"));
    m_createArtNet->setFinishButtonText(outputsHelperText("Add"));
    m_createSacn->setFinishButtonText(outputsHelperText("Add"));
    if (HelperUndoManager* scope = undoManager())
        scope->text = outputsHelperText("Configure Outputs");
    m_protocolPage->updateCounts();
    HelperWidget::retranslateUi();
}

bool ConfigureOutputsHelper::initialise()
{
    // Taken before the user can change anything, for canReject to put back.
    m_savedSelection = m_context.selectionManager()->selection(OUTPUTS_UNIVERSE_ARRAY);
    return true;
}

void ConfigureOutputsHelper::onProtocolChosen(const QVariant& data)
{
    const auto protocol = data.value<OutputDriverType>();
    HelperPageId target = SelectProtocol;
    switch (protocol) {
    case OutputDriverType::Dmx:
        target = DmxUniverses;
        break;
    case OutputDriverType::ArtNet:
        target = ArtNetUniverses;
        break;
    case OutputDriverType::Sacn:
        target = SacnUniverses;
        break;
    case OutputDriverType::Kinet:
        target = KinetOutputs;
        break;
    default:
        return;
    }
    // Set before the list is shown, since the settings page can be opened from there at once.
    m_properties->setProtocol(protocol);
    showPage(target);
}

void ConfigureOutputsHelper::onAddKinetOption(int option)
{
    if (option == int(CreateKinetOutputsPage::Option::FromLibrary)) {
        showPage(AddKinetOutputsFromLibrary);
        return;
    }
    if (option != int(CreateKinetOutputsPage::Option::FromNetwork))
        return;
    DiscoveredKinetPowerSupplies* discovered = m_context.services().discoveredKinetPowerSupplies();
    // A scan starts only if nothing has been found yet and none is running; otherwise the list is
    // shown as it stands.
    if (discovered->rowCount() > 0 || discovered->isScanning()) {
        showPage(AddDiscoveredKinetOutputs);
        return;
    }
    // The list first, so that Back from the scan and its end both land on it.
    if (showPage(AddDiscoveredKinetOutputs))
        showPage(DiscoverKinetOutputs);
}

// Adds all addresses in one command, so that one undo step takes them back together. The result
// tells canAccept whether it may leave the page.
bool ConfigureOutputsHelper::addUniverses(const QList<UniverseAddress>& addresses)
{
    std::vector<UniverseAddress> list(addresses.begin(), addresses.end());
    return m_context.undoManager()->push(new AddUniverseCommand(std::move(list), m_context.editing()));
}

void ConfigureOutputsHelper::installFinishHook()
{
    HelperUndoManager* scope = undoManager();
    if (!scope)
        return;
    // The hook holds this pointer and not the helper itself, so it does not depend on the helper
    // still being there when it runs.
    ZelvoSelectionManager* selection = m_context.selectionManager();
    scope->afterEditHook = [selection](const Archive::EditUndoData& edit) {
        // An edit that touched no universe leaves the selection alone.
        const auto universes = edit.arrays().find(OUTPUTS_UNIVERSE_ARRAY);
        if (universes == edit.arrays().end())
            return;
        bitvector touched;
        // Collects the ids as bits, the form the selection manager takes: universes 2 and 5 set
        // bits 2 and 5, and exactly these are deselected.
        for (const auto& [id, state] : universes->second)
            setGrowingBit(touched, int64_t(id));
        if (touched.any())
            selection->selectUniverses(touched, ZelvoSelectionManager::Deselect);
    };
}

// True closes the helper. The pages that add outputs or edit settings do their own work, step back
// and return false, so that Finish there does not end the whole helper. Without a current page it
// acts as on the protocol menu.
bool ConfigureOutputsHelper::canAccept()
{
    switch (currentPageId().value_or(SelectProtocol)) {
    case CreateArtNetUniverses:
        // If the command is refused, the page stays open with the addresses as entered.
        if (addUniverses(m_createArtNet->addresses()))
            back();
        return false;
    case CreateSacnUniverses:
        if (addUniverses(m_createSacn->addresses()))
            back();
        return false;
    case AddDiscoveredKinetOutputs:
        m_discovered->addSelectedPowerSupplies();
        // A plain back would land on the page with the options; the user is taken past it to the
        // list that shows the new outputs.
        backToPage(KinetOutputs);
        return false;
    case AddKinetOutputsFromLibrary:
        m_library->addPowerSupplies();
        backToPage(KinetOutputs);
        return false;
    case OutputProperties:
        back();
        return false;
    default:
        // Installed only when the helper is really about to close, so edits made before that do
        // not touch the selection through it.
        installFinishHook();
        return true;
    }
}

// The mirror of canAccept: on a page below a list, Cancel gives up that page only, and true closes
// the helper.
bool ConfigureOutputsHelper::canReject()
{
    switch (currentPageId().value_or(SelectProtocol)) {
    case CreateArtNetUniverses:
    case CreateSacnUniverses:
    case CreateKinetOutputs:
    case OutputProperties:
        back();
        return false;
    case AddDiscoveredKinetOutputs:
    case AddKinetOutputsFromLibrary:
        backToPage(KinetOutputs);
        return false;
    default:
        break;
    }
    // Asked before anything is restored, so a user who decides to stay finds the selection
    // untouched.
    if (!confirmDiscardKeptChanges())
        return false;
    // ClearFirst makes the saved universes replace the current selection; without it they would be
    // added to whatever was selected in the meantime.
    if (m_savedSelection.any())
        m_context.selectionManager()->selectUniverses(m_savedSelection,
                                                      ZelvoSelectionManager::ClearFirst | ZelvoSelectionManager::Select);
    return true;
}
