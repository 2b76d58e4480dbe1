#pragma once

#include <vector>

#include <QtGui/QIcon>

#include "appengine/integration_meta_data.h"
#include "appengine/services/helper_context.h"
#include "widgets/card_styled_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"

class BrevanOneTimePasswordSelectionPage;
class BrevanPairingFinishPage;
class BrevanProcessorIntegrationHelperModel;
class BrevanProcessorSelectionPage;
class IntegrationServices;
class NarvImportIntegrationReportPage;
class NodeController;
struct NarvPairingResult;
class UndoManager;
class WorkspaceServices;
class ZelvoHeaderLabel;
class ZelvoTitleLabel;
class ZelvoUniverseProxyModel;

// The leave rule of a protocol page that records into a scope of its own: Finish (Commit)
// only after a change; Cancel after a change only once the user discards it.
bool leaveProtocolPage(HelperPage& page, HelperLeaveReason reason);

// One protocol's card on the protocol page: a click makes the protocol the project's one
// integration; the enabled card (other than "None") offers a settings button that opens
// the protocol's page.
class IntegrationProtocolButton : public CardButton, public CardActionEventHandler<>
{
    Q_OBJECT

public:
    IntegrationProtocolButton(Integrations::Protocol protocol, IntegrationMetaData& metaData, QWidget* parent);

    Integrations::Protocol protocol() const { return m_protocol; }
    void triggerCardAction(int id) override;

signals:
    void configureClicked(Integrations::Protocol protocol);

protected:
    void fillCardStyle(CardStyle& card) const override;
    void changeEvent(QEvent* event) override;

private:
    void loadIcons();

public:
    // Follows the enabled protocol: only its card offers the settings button.
    void refresh();

private:

    IntegrationMetaData& m_metaData;
    Integrations::Protocol m_protocol;
    QIcon m_checkmark;
    QIcon m_settings;
};

// The list of protocols, one card each; the enabled one is checked and shows its summary.
class IntegrationProtocolsPage : public HelperPage
{
    Q_OBJECT

public:
    IntegrationProtocolsPage(HelperWidget* helper, IntegrationMetaData& metaData, UndoManager& undoManager);

    void retranslateUi() override;
    void updateSummaries();
    IntegrationProtocolButton* card(Integrations::Protocol protocol) const;
    const std::vector<IntegrationProtocolButton*>& cards() const { return m_cards; }

signals:
    void activated(Integrations::Protocol protocol);

private:
    UndoManager& m_undoManager;
    IntegrationMetaData& m_metaData;
    ZelvoHeaderLabel* m_header;
    std::vector<IntegrationProtocolButton*> m_cards;
};

// The processor integration: import a report, or pair a processor.
class ConfigureNarvIntegrationPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureNarvIntegrationPage(HelperWidget* helper, UndoManager& undoManager);

    void retranslateUi() override;
    CardButton* refreshCard() const { return m_refresh; }
    CardButton* connectCard() const { return m_connect; }

signals:
    void importRequested();
    void connectRequested();

private:
    ZelvoTitleLabel* m_title;
    CardButton* m_refresh;
    CardButton* m_connect;
};

// "Configure Integration": chooses the project's one integration protocol and configures
// it. Everything done in it is one undo step when it is finished, and nothing when it is
// cancelled.
class ConfigureIntegrationsHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        Protocols = 0,
        SimpleEthernetApi = 1,
        Dali = 2,
        Narv = 3,
        NarvImport = 4,
        ProcessorSelection = 5,
        OneTimePassword = 6,
        PairingProgress = 7,
        PairingFinish = 8,
        Mqtt = 9,
        EthernetOutput = 10,
    };

    using Services = IntegrationServices;

    // The DALI and Ethernet-output pages read the workspace, the DALI page lists the
    // universes, and the processor pairing finds its controller in the node table.
    ConfigureIntegrationsHelper(const HelperContext<IntegrationServices>& context, const WorkspaceServices& workspace,
                                NodeController& nodes, ZelvoUniverseProxyModel* universes, QWidget* parent = nullptr);
    ~ConfigureIntegrationsHelper() override;

    void retranslateUi() override;
    bool canReject() override;

    IntegrationProtocolsPage* protocolsPage() const { return m_protocols; }
    BrevanProcessorIntegrationHelperModel* processorModel() const { return m_processorModel; }
    BrevanPairingFinishPage* pairingFinishPage() const { return m_finishPage; }

private:
    void createPages(const WorkspaceServices& workspace, NodeController& nodes, ZelvoUniverseProxyModel* universes);
    void createNarvPages(NodeController& nodes);
    void startPairing();
    void onProcessorPairingCompleted(const NarvPairingResult& result);
    void onPageChanged(HelperPageId id);
    // Finish and Cancel of a protocol page: back to the protocol list.
    std::function<bool()> backTo(HelperPageId id);

    HelperContext<IntegrationServices> m_context;
    IntegrationProtocolsPage* m_protocols = nullptr;
    NarvImportIntegrationReportPage* m_importPage = nullptr;
    BrevanProcessorSelectionPage* m_selectionPage = nullptr;
    BrevanOneTimePasswordSelectionPage* m_passwordPage = nullptr;
    BrevanPairingFinishPage* m_finishPage = nullptr;
    BrevanProcessorIntegrationHelperModel* m_processorModel = nullptr;
};
