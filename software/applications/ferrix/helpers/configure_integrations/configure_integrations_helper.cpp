#include "helpers/configure_integrations/configure_integrations_helper.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>

#include "appengine/developer_mode.h"
#include "appengine/main_window_host.h"
#include "appengine/services/integration_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "commands/project_setting_commands.h"
#include "helpers/configure_integrations/configure_dali_integration_page.h"
#include "helpers/configure_integrations/configure_mqtt_integration_page.h"
#include "helpers/configure_integrations/configure_simple_ethernet_api_page.h"
#include "helpers/configure_integrations/ethernet_output_integration.h"
#include "helpers/processor_integration/brevan_one_time_password_selection_page.h"
#include "helpers/processor_integration/brevan_pairing_progress_page.h"
#include "helpers/processor_integration/brevan_processor_integration_helper_model.h"
#include "helpers/processor_integration/brevan_processor_selection_page.h"
#include "helpers/processor_integration/brevan_result_page.h"
#include "helpers/processor_integration/narv_import_integration_report_page.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "os/failed_check.h"
#include "processor/brevan_comms_manager.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace configure_integrations_helper_detail {

constexpr HelperNavigationMask integrationPageButtons()
{
    return HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel;
}

QString protocolText(Integrations::Protocol protocol)
{
    switch (protocol) {
    case Integrations::None:
        return QCoreApplication::translate("IntegrationProtocolsPage", "None");
    case Integrations::SimpleEthernetApi:
        return QCoreApplication::translate("IntegrationProtocolsPage", "Simple Ethernet API");
    case Integrations::Dali:
        return QCoreApplication::translate("IntegrationProtocolsPage", "DALI");
    case Integrations::Narv:
        return QCoreApplication::translate("IntegrationProtocolsPage", "NARV");
    case Integrations::Mqtt:
        return QCoreApplication::translate("IntegrationProtocolsPage", "MQTT");
    case Integrations::EthernetOutput:
        return QCoreApplication::translate("IntegrationProtocolsPage", "Ethernet Output");
    }
    return QString();
}

} // namespace configure_integrations_helper_detail

using namespace configure_integrations_helper_detail;

bool leaveProtocolPage(HelperPage& page, HelperLeaveReason reason)
{
    const bool changed = page.undoManager() && page.undoManager()->canUndo();
    switch (reason) {
    case HelperLeaveReason::Finish:
        return changed;
    case HelperLeaveReason::Cancel:
        return !changed || page.confirmDiscardChanges();
    default:
        return true;
    }
}

// --- IntegrationProtocolButton ---------------------------------------------------------------

IntegrationProtocolButton::IntegrationProtocolButton(Integrations::Protocol protocol, IntegrationMetaData& metaData,
                                                     QWidget* parent)
    : CardButton(parent), m_metaData(metaData), m_protocol(protocol)
{
    setObjectName(QStringLiteral("integrationProtocol%1").arg(int(protocol)));
    cardStyle().kind = CardStyle::TwoLineRow;
    loadIcons();
}

void IntegrationProtocolButton::loadIcons()
{
    m_checkmark = ZelvoAppTheme::icon(QStringLiteral("checkmark"), {{QIcon::Normal, QIcon::On}});
    m_settings = ZelvoAppTheme::icon(QStringLiteral("settings"));
}

void IntegrationProtocolButton::fillCardStyle(CardStyle& card) const
{
    CardButton::fillCardStyle(card);
    const bool enabled = m_protocol == m_metaData.protocol();
    card.state = (card.state & ~(QStyle::State_On | QStyle::State_Off)) | QStyle::State_Enabled
        | (enabled ? QStyle::State_On : QStyle::State_Off);
    card.flags |= CardStyle::Decoration;
    // Only the enabled protocol shows the mark: a dimmed mark on the others read as ticked
    // too. The room for it stays, so that the titles line up.
    card.icon = enabled ? m_checkmark : QIcon();
    card.checkState = enabled ? Qt::Checked : Qt::Unchecked;
}

void IntegrationProtocolButton::refresh()
{
    const bool wantsAction = m_protocol == m_metaData.protocol() && m_protocol != Integrations::None;
    QList<CardStyle::Action>& actions = cardStyle().actions;
    if (wantsAction && actions.isEmpty())
        actions.append(CardStyle::Action{0, m_settings, QStyle::State_Enabled});
    else if (!wantsAction)
        actions.clear();
    updateGeometry();
    update();
}

void IntegrationProtocolButton::triggerCardAction(int id)
{
    if (id == 0)
        emit configureClicked(m_protocol);
}

void IntegrationProtocolButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        loadIcons();
        for (CardStyle::Action& action : cardStyle().actions)
            action.icon = m_settings;
    }
    CardButton::changeEvent(event);
}

// --- IntegrationProtocolsPage ----------------------------------------------------------------

IntegrationProtocolsPage::IntegrationProtocolsPage(HelperWidget* helper, IntegrationMetaData& metaData,
                                                   UndoManager& undoManager)
    : HelperPage(helper), m_undoManager(undoManager), m_metaData(metaData), m_header(new ZelvoHeaderLabel(this))
{
    setObjectName(QStringLiteral("integrationProtocolsPage"));
    auto* content = new QWidget(this);
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(0);
    for (int value : {0, 1, 2, 3, 4, 5}) {
        const auto protocol = Integrations::Protocol(value);
        if (protocol == Integrations::Narv && !developerMode)
            continue;
        auto* card = new IntegrationProtocolButton(protocol, metaData, content);
        cards->addWidget(card);
        m_cards.push_back(card);
        connect(card, &QAbstractButton::clicked, this,
                [this, protocol] {
                    if (!m_undoManager.push(new SetIntegrationProtocolCommand(protocol)))
                        return;
                    // The card turns checked at once, whichever settings the change touched.
                    m_metaData.refreshProtocol();
                    updateSummaries();
                });
        connect(card, &IntegrationProtocolButton::configureClicked, this, &IntegrationProtocolsPage::activated);
    }
    cards->addStretch();

    auto* scroll = new SemiScrollArea(Qt::Vertical, this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(scroll, 1);

    connect(&metaData, &IntegrationMetaData::summaryChanged, this, &IntegrationProtocolsPage::updateSummaries);
    retranslateUi();
}

IntegrationProtocolButton* IntegrationProtocolsPage::card(Integrations::Protocol protocol) const
{
    for (IntegrationProtocolButton* card : m_cards) {
        if (card->protocol() == protocol)
            return card;
    }
    return nullptr;
}

void IntegrationProtocolsPage::updateSummaries()
{
    for (IntegrationProtocolButton* card : m_cards) {
        const QString summary =
            card->protocol() == m_metaData.protocol() ? m_metaData.summary(card->protocol()) : QString();
        card->cardStyle().subtitle = summary;
        if (summary.isEmpty())
            card->cardStyle().flags &= ~CardStyle::DetailedText;
        else
            card->cardStyle().flags |= CardStyle::DetailedText;
        card->refresh();
    }
}

void IntegrationProtocolsPage::retranslateUi()
{
    m_header->setTitle(tr("Protocols"));
    m_header->setSubtitle(tr("Only one protocol can be enabled at a time."));
    for (IntegrationProtocolButton* card : m_cards)
        card->setText(protocolText(card->protocol()));
    updateSummaries();
}

// --- ConfigureNarvIntegrationPage ------------------------------------------------------------

ConfigureNarvIntegrationPage::ConfigureNarvIntegrationPage(HelperWidget* helper, UndoManager& undoManager)
    : HelperPage(std::make_unique<HelperUndoManager>(undoManager), helper),
      m_title(new ZelvoTitleLabel(this)),
      m_refresh(new CardButton(this)),
      m_connect(new CardButton(this))
{
    setObjectName(QStringLiteral("configureNarvIntegrationPage"));
    m_refresh->setObjectName(QStringLiteral("refreshNarvCard"));
    m_connect->setObjectName(QStringLiteral("connectProcessorCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    for (CardButton* card : {m_refresh, m_connect}) {
        card->cardStyle().kind = CardStyle::TwoLineRow;
        card->cardStyle().flags |= CardStyle::Arrow | CardStyle::DetailedText;
        layout->addWidget(card);
    }
    layout->addStretch();
    // The keyboard starts on the first action rather than on the helper's buttons.
    setFocusProxy(m_refresh);
    connect(m_refresh, &QAbstractButton::clicked, this, &ConfigureNarvIntegrationPage::importRequested);
    connect(m_connect, &QAbstractButton::clicked, this, &ConfigureNarvIntegrationPage::connectRequested);
    retranslateUi();
}

void ConfigureNarvIntegrationPage::retranslateUi()
{
    m_title->setText(tr("Configure the NARV integration"));
    m_refresh->setText(tr("Refresh NARV configuration"));
    m_refresh->cardStyle().subtitle = tr("Import a Brevan NARV integration report from a file");
    m_connect->setText(tr("Connect Processor"));
    m_connect->cardStyle().subtitle =
        tr("Connect a Brevan NARV processor to %1").arg(QLatin1String(MainWindowHost::CONTROLLER_PRODUCT_NAME));
    setFinishButtonText(tr("Commit"));
}

// --- ConfigureIntegrationsHelper -------------------------------------------------------------

ConfigureIntegrationsHelper::ConfigureIntegrationsHelper(const HelperContext<IntegrationServices>& context,
                                                         const WorkspaceServices& workspace, NodeController& nodes,
                                                         ZelvoUniverseProxyModel* universes, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent), m_context(context)
{
    setObjectName(QStringLiteral("ConfigureIntegrationsHelper"));
    setSizeFactor(0.6);
    createPages(workspace, nodes, universes);
    connect(this, &HelperWidget::pageChanged, this, &ConfigureIntegrationsHelper::onPageChanged);
    showPage(Protocols);
    retranslateUi();
}

ConfigureIntegrationsHelper::~ConfigureIntegrationsHelper() = default;

std::function<bool()> ConfigureIntegrationsHelper::backTo(HelperPageId id)
{
    // False: the action has dealt with the button, the helper stays open.
    return [this, id] {
        backToPage(id);
        return false;
    };
}

void ConfigureIntegrationsHelper::createPages(const WorkspaceServices& workspace, NodeController& nodes,
                                              ZelvoUniverseProxyModel* universes)
{
    UndoManager& undo = *m_context.undoManager();
    m_protocols = new IntegrationProtocolsPage(this, *m_context.services().integrationMetaData(), undo);
    m_protocols->setButtonMask(integrationPageButtons());
    addPage(Protocols, m_protocols);

    const auto addProtocolPage = [this](HelperPageId id, HelperPage* page) {
        page->setButtonMask(integrationPageButtons());
        page->setAcceptAction(backTo(Protocols));
        page->setRejectAction(backTo(Protocols));
        addPage(id, page);
    };
    addProtocolPage(SimpleEthernetApi, new ConfigureSimpleEthernetApiPage(this, m_context.editing()));
    addProtocolPage(Dali, new ConfigureDaliIntegrationPage(this, undo, *workspace.applicationModels(), universes));
    createNarvPages(nodes);
    addProtocolPage(Mqtt, new ConfigureMqttIntegrationPage(this, undo));
    addProtocolPage(EthernetOutput, new ConfigureEthernetOutputIntegrationPage(this, undo, workspace.spaceMetaData()));

    connect(m_protocols, &IntegrationProtocolsPage::activated, this, [this](Integrations::Protocol protocol) {
        switch (protocol) {
        case Integrations::SimpleEthernetApi:
            showPage(SimpleEthernetApi);
            break;
        case Integrations::Dali:
            showPage(Dali);
            break;
        case Integrations::Narv:
            showPage(Narv);
            break;
        case Integrations::Mqtt:
            showPage(Mqtt);
            break;
        case Integrations::EthernetOutput:
            showPage(EthernetOutput);
            break;
        default:
            break;
        }
    });
}

void ConfigureIntegrationsHelper::createNarvPages(NodeController& nodes)
{
    auto* narv = new ConfigureNarvIntegrationPage(this, *m_context.undoManager());
    narv->setButtonMask(integrationPageButtons());
    narv->setAcceptAction(backTo(Protocols));
    narv->setRejectAction(backTo(Protocols));
    addPage(Narv, narv);
    connect(narv, &ConfigureNarvIntegrationPage::importRequested, this, [this] { showPage(NarvImport); });
    connect(narv, &ConfigureNarvIntegrationPage::connectRequested, this, [this] { showPage(ProcessorSelection); });

    m_importPage = new NarvImportIntegrationReportPage(this);
    m_importPage->setButtonMask(integrationPageButtons());
    m_importPage->setAcceptAction(backTo(Narv));
    m_importPage->setRejectAction(backTo(Narv));
    addPage(NarvImport, m_importPage);

    m_processorModel =
        new BrevanProcessorIntegrationHelperModel(m_context.editing(), m_context.services(), nodes, this);
    connect(m_processorModel, &BrevanProcessorIntegrationHelperModel::processorPairingCompleted, this,
            [this](const NarvPairingResult& result) {
                // A late result (the attempt was cancelled) no longer moves the helper.
                if (currentPageId() == PairingProgress)
                    onProcessorPairingCompleted(result);
            });

    m_selectionPage = new BrevanProcessorSelectionPage(this, 1, *m_processorModel);
    m_selectionPage->setButtonMask(HelperNavigationMask(HelperNavigation::Next) | HelperNavigation::Cancel);
    m_selectionPage->setRejectAction(backTo(Narv));
    m_selectionPage->setNextAction([this] {
        switch (m_selectionPage->selectedDeviceType()) {
        case Narv::KessraProcessor:
            startPairing();
            break;
        case Narv::TolmHub:
            showPage(OneTimePassword);
            break;
        default:
            backToPage(Narv);
            break;
        }
    });
    addPage(ProcessorSelection, m_selectionPage);

    m_passwordPage = new BrevanOneTimePasswordSelectionPage(this, *m_processorModel);
    m_passwordPage->setButtonMask(HelperNavigationMask(HelperNavigation::Next) | HelperNavigation::Cancel);
    m_passwordPage->setRejectAction(backTo(Narv));
    m_passwordPage->setNextAction([this] { startPairing(); });
    addPage(OneTimePassword, m_passwordPage);

    auto* progress = new BrevanPairingProgressPage(this, *m_processorModel);
    progress->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    progress->setRejectAction(backTo(Narv));
    addPage(PairingProgress, progress);

    m_finishPage = new BrevanPairingFinishPage(this, *m_processorModel);
    m_finishPage->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    m_finishPage->setAcceptAction(backTo(Narv));
    m_finishPage->setRejectAction(backTo(Narv));
    addPage(PairingFinish, m_finishPage);
}

void ConfigureIntegrationsHelper::startPairing()
{
    // Empty when the password page was skipped.
    // Empty (never a stale entry) when the password page was skipped.
    const QString password =
        currentPageId() == OneTimePassword ? m_passwordPage->oneTimePassword() : QStringLiteral("");
    switch (m_processorModel->startPairing(true, password)) {
    case BrevanProcessorIntegrationHelperModel::PairingInPlace:
        onProcessorPairingCompleted(NarvPairingResult(NarvPairingInfo()));
        break;
    case BrevanProcessorIntegrationHelperModel::PairingStarted:
        showPage(PairingProgress);
        break;
    default:
        reportError("Pairing with the processor could not be started", __LINE__, __FILE__);
        m_finishPage->setResult(false, tr("Unable to connect - Error starting connection process"));
        showPage(PairingFinish);
        break;
    }
}

void ConfigureIntegrationsHelper::onProcessorPairingCompleted(const NarvPairingResult& result)
{
    if (result.isError())
        m_finishPage->setResult(false, tr("Unable to connect. %1").arg(result.errorMessage()));
    else
        m_finishPage->setResult(true, tr("Connection established successfully"));
    showPage(PairingFinish);
}

void ConfigureIntegrationsHelper::onPageChanged(HelperPageId id)
{
    if (id == ProcessorSelection)
        m_processorModel->connectToSelectedController();
    else if (id != OneTimePassword && id != PairingProgress)
        m_context.services().brevanCommsManager()->stop();
}

void ConfigureIntegrationsHelper::retranslateUi()
{
    setTitle(tr("Configure Integration"));
    if (HelperUndoManager* scope = undoManager())
        scope->text = tr("Configure Integration");
    HelperWidget::retranslateUi();
}

bool ConfigureIntegrationsHelper::canReject()
{
    return confirmDiscardKeptChanges();
}
