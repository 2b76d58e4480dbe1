#include "helpers/processor_integration/brevan_result_page.h"

#include "appengine/main_window_host.h"
#include "helpers/processor_integration/brevan_processor_integration_helper_model.h"

BrevanResultPage::BrevanResultPage(HelperWidget* helper, BrevanProcessorIntegrationHelperModel& model)
    : HelperInfoPage(helper), m_model(model)
{
    // Both texts may quote what the proxy reported (a serial, an error).
    setTextFormat(Qt::PlainText);
    connect(&m_model, &BrevanProcessorIntegrationHelperModel::controllerOnlineStatusChanged, this,
            &HelperPage::validityChanged);
}

void BrevanResultPage::setResult(bool success, const QString& message)
{
    if (success != m_success) {
        m_success = success;
        emit validityChanged();
    }
    // After a failure Finish waits for the controller to be online: Cancel (and Escape) lead
    // on from the page meanwhile, as the host's reject action does, or the helper could not
    // be left at all while the controller is away.
    HelperNavigationMask buttons = buttonMask();
    buttons.setFlag(HelperNavigation::Cancel, !success);
    setButtonMask(buttons);
    setSubtitle(message);
}

void BrevanResultPage::retranslateUi()
{
    setTitle(titleText());
}

bool BrevanResultPage::isValid() const
{
    return m_success || m_model.isControllerOnline();
}

QString BrevanResultPage::invalidReason() const
{
    if (isValid())
        return QString();
    return tr("%1 is not online: wait until it is online again to go on.")
        .arg(QLatin1String(MainWindowHost::CONTROLLER_PRODUCT_NAME));
}

void BrevanResultPage::pageEntered()
{
    setTitle(titleText());
}

BrevanPairingFinishPage::BrevanPairingFinishPage(HelperWidget* helper, BrevanProcessorIntegrationHelperModel& model)
    : BrevanResultPage(helper, model)
{
    setObjectName(QStringLiteral("BrevanPairingFinishPage"));
}

QString BrevanPairingFinishPage::titleText() const
{
    return tr("Processor (%1)").arg(model().processorSerial());
}
