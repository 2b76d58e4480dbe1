#pragma once

#include <array>
#include <cstddef>

#include <QtCore/QList>
#include <QtCore/QVariant>

#include "appengine/services/helper_context.h"
#include "output/universe_address.h"
#include "property_models/configure_outputs_property_model.h"
#include "stream/bitvector.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class AddDiscoveredKinetOutputsPage;
class AddKinetOutputsFromLibraryPage;
class ConfigureOutputPropertiesHelperPage;
class CreateArtNetUniverseHelperPage;
class CreateKinetOutputsPage;
class CreateSacnUniverseHelperPage;
class DeviceServices;
class DiscoverKinetOutputsPage;
class KinetOutputsPage;
class KinetPowerSupplyLibrary;
class UniverseHelperPage;
class UniverseModel;
class WorkspaceServices;

namespace configure_outputs_protocols {

// How many output kinds the helper offers.
constexpr size_t offeredCount()
{
    size_t count = 0;
    for (const OutputKind& row : OUTPUT_KINDS)
        count += row.outputsHelperPlace > 0 ? 1 : 0;
    return count;
}

// The offered kinds in their places; a place left empty or taken twice stays Dmx and
// fails the check below.
constexpr std::array<OutputDriverType, offeredCount()> offered()
{
    std::array<OutputDriverType, offeredCount()> protocols{};
    for (const OutputKind& row : OUTPUT_KINDS) {
        if (row.outputsHelperPlace > 0 && size_t(row.outputsHelperPlace) <= protocols.size())
            protocols[size_t(row.outputsHelperPlace - 1)] = OutputDriverType(row.kind);
    }
    return protocols;
}

constexpr bool placesAreDistinct()
{
    bool taken[offeredCount() + 1] = {};
    for (const OutputKind& row : OUTPUT_KINDS) {
        if (row.outputsHelperPlace <= 0)
            continue;
        if (size_t(row.outputsHelperPlace) > offeredCount() || taken[row.outputsHelperPlace])
            return false;
        taken[row.outputsHelperPlace] = true;
    }
    return true;
}
static_assert(placesAreDistinct(), "the outputs helper's places of OUTPUT_KINDS run from 1 without gaps or repeats");

} // namespace configure_outputs_protocols

// The choice of protocol, each with the count of the project's universes of it.
class SelectProtocolHelperPage : public HelperMenuPage
{
    Q_OBJECT

public:
    SelectProtocolHelperPage(HelperWidget* helper, UniverseModel& universes);

    void retranslateUi() override;
    // Counts the project's universes by protocol into the descriptions.
    void updateCounts();

    // The protocols in menu order, as the output-kind table places them.
    static constexpr auto PROTOCOLS = configure_outputs_protocols::offered();
};

// "Configure Outputs": the project's DMX, Art-Net, sACN and KiNET outputs and the output
// settings of each protocol. Everything done in it is one project step "Configure Outputs"
// on Finish and nothing on Cancel; the universe selection it opened with comes back on
// Cancel, and the universes it touched are never left selected after Finish.
class ConfigureOutputsHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        SelectProtocol = 0,
        DmxUniverses = 1,
        ArtNetUniverses = 2,
        CreateArtNetUniverses = 3,
        SacnUniverses = 4,
        CreateSacnUniverses = 5,
        KinetOutputs = 6,
        CreateKinetOutputs = 7,
        AddDiscoveredKinetOutputs = 8,
        DiscoverKinetOutputs = 9,
        AddKinetOutputsFromLibrary = 10,
        OutputProperties = 11,
    };

    using Services = DeviceServices;

    // The universes and the KiNET supplies found are the devices'; the KiNET supply list and
    // the output properties come from the workspace, the supply types from the library.
    ConfigureOutputsHelper(const HelperContext<DeviceServices>& context, const WorkspaceServices& workspace,
                           KinetPowerSupplyLibrary* kinetLibrary, QWidget* parent = nullptr);
    ~ConfigureOutputsHelper() override;

    void retranslateUi() override;
    bool initialise() override;
    bool canAccept() override;
    bool canReject() override;

    const bitvector& savedUniverseSelection() const { return m_savedSelection; }

    SelectProtocolHelperPage* protocolPage() const { return m_protocolPage; }
    UniverseHelperPage* universePage(OutputDriverType protocol) const;
    CreateArtNetUniverseHelperPage* createArtNetPage() const { return m_createArtNet; }
    CreateSacnUniverseHelperPage* createSacnPage() const { return m_createSacn; }
    KinetOutputsPage* kinetOutputsPage() const { return m_kinetOutputs; }
    CreateKinetOutputsPage* createKinetPage() const { return m_createKinet; }
    AddDiscoveredKinetOutputsPage* discoveredPage() const { return m_discovered; }
    DiscoverKinetOutputsPage* discoverPage() const { return m_discover; }
    AddKinetOutputsFromLibraryPage* libraryPage() const { return m_library; }
    ConfigureOutputPropertiesHelperPage* propertiesPage() const { return m_properties; }

private:
    void createPages(const WorkspaceServices& workspace, KinetPowerSupplyLibrary* kinetLibrary);
    void onProtocolChosen(const QVariant& data);
    void onAddKinetOption(int option);
    bool addUniverses(const QList<UniverseAddress>& addresses);
    void installFinishHook();

    HelperContext<DeviceServices> m_context;
    SelectProtocolHelperPage* m_protocolPage = nullptr;
    UniverseHelperPage* m_dmx = nullptr;
    UniverseHelperPage* m_artNet = nullptr;
    UniverseHelperPage* m_sacn = nullptr;
    CreateArtNetUniverseHelperPage* m_createArtNet = nullptr;
    CreateSacnUniverseHelperPage* m_createSacn = nullptr;
    KinetOutputsPage* m_kinetOutputs = nullptr;
    CreateKinetOutputsPage* m_createKinet = nullptr;
    AddDiscoveredKinetOutputsPage* m_discovered = nullptr;
    DiscoverKinetOutputsPage* m_discover = nullptr;
    AddKinetOutputsFromLibraryPage* m_library = nullptr;
    ConfigureOutputPropertiesHelperPage* m_properties = nullptr;
    bitvector m_savedSelection;
};
