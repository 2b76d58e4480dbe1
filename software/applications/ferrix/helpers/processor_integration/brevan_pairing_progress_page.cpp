/*
 * Turns the states the model reports into a pairing step and shows that step as a subtitle, with a
 * picture for the one step that needs the user's hand. onStateChanged picks the step and
 * retranslateUi draws it, so a change of language redraws the current step. A timer drives the
 * busy bar between pageEntered and pageLeft.
 */
#include "helpers/processor_integration/brevan_pairing_progress_page.h"

#include <limits>

#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QProgressBar>

#include "helpers/processor_integration/brevan_processor_integration_helper_model.h"
#include "widgets/image_view.h"
#include "widgets/zelvo_header_label.h"

BrevanPairingProgressPage::BrevanPairingProgressPage(HelperWidget* helper, BrevanProcessorIntegrationHelperModel& model)
    : HelperPage(helper), m_model(model), m_animationTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("BrevanPairingProgressPage"));
    m_animationTimer->setInterval(ANIMATION_INTERVAL_MS);
    // m_progressBar is created further down; this is sound because the timer starts only in
    // pageEntered.
    connect(m_animationTimer, &QTimer::timeout, this, [this] {
        const int value = m_progressBar->value();
        // Starts again at 0 instead of overflowing. At one step every 10 ms, the largest int is
        // reached after about 248 days.
        m_progressBar->setValue(value == std::numeric_limits<int>::max() ? 0 : value + 1);
    });
    m_header = new ZelvoHeaderLabel(this);
    // The title quotes the serial the proxy reported.
    m_header->titleLabel()->setTextFormat(Qt::PlainText);
    m_imageView = new ImageView(this);
    m_imageView->setObjectName(QStringLiteral("pairingImage"));
    m_progressBar = new QProgressBar(this);
    // An empty range makes the bar a busy indicator, so its value stands for no amount of
    // progress.
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_imageView, 1);
    layout->addWidget(m_progressBar);
    layout->addStretch();
    // The connection lasts as long as the page, so the step also follows states while another page
    // is shown; pageEntered resets it.
    connect(&m_model, &BrevanProcessorIntegrationHelperModel::stateChanged, this,
            &BrevanPairingProgressPage::onStateChanged);
}

void BrevanPairingProgressPage::onStateChanged(Narv::State state)
{
    int step = m_step;
    switch (state) {
    case Narv::SelectPairProc:
        // The proxy goes back to choosing a processor when the password was refused.
        step = m_step == ValidatingPassword ? InvalidPassword : WaitingForController;
        break;
    case Narv::ConnectVoqServer:
        step = Connecting;
        break;
    case Narv::ConfirmPhysAccess:
        step = ConfirmPhysicalAccess;
        break;
    case Narv::PerformOtpValidation:
        step = ValidatingPassword;
        break;
    case Narv::PerformPairing:
        step = GeneratingCertificates;
        break;
    // Other states belong to no step, and the page keeps showing the last one.
    default:
        break;
    }
    if (step == m_step)
        return;
    m_step = step;
    retranslateUi();
}

void BrevanPairingProgressPage::retranslateUi()
{
    m_header->setTitle(tr("Connecting Processor (%1)").arg(m_model.processorSerial()));
    QString image;
    switch (m_step) {
    case Connecting:
        m_header->setSubtitle(tr("Establishing connection to processor"));
        break;
    case ConfirmPhysicalAccess:
        m_header->setSubtitle(tr("Press button on processor to connect"));
        image = QStringLiteral(":/images/narv/kessra_pairing.png");
        break;
    case ValidatingPassword:
        m_header->setSubtitle(tr("Validating one-time pairing password"));
        break;
    case InvalidPassword:
        m_header->setSubtitle(tr("Invalid one-time pairing password"));
        break;
    case GeneratingCertificates:
        m_header->setSubtitle(
            tr("Generating required certificates for secure communications. This could take a while"));
        break;
    default:
        m_header->setSubtitle(tr("Waiting for controller to be ready"));
        break;
    }
    // Only ConfirmPhysicalAccess sets an image. In the other steps the view is cleared and hidden,
    // so the last picture does not linger.
    m_imageView->setPixmap(image.isEmpty() ? QPixmap() : QPixmap(image));
    m_imageView->setVisible(!image.isEmpty());
}

void BrevanPairingProgressPage::pageEntered()
{
    m_progressBar->setValue(0);
    m_animationTimer->start();
    // Set directly and drawn at once, because onStateChanged redraws only when the step differs.
    m_step = WaitingForController;
    retranslateUi();
}

bool BrevanPairingProgressPage::pageLeft(HelperLeaveReason)
{
    // Without this the timer would go on firing every 10 ms behind other pages.
    m_animationTimer->stop();
    return true;
}
