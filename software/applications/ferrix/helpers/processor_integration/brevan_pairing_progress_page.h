#pragma once

#include "processor/narv_objects.h"
#include "widgets/util/helper/helper_page.h"

class BrevanProcessorIntegrationHelperModel;
class ImageView;
class QProgressBar;
class QTimer;
class ZelvoHeaderLabel;

// The page the host shows while a pairing runs: it follows the proxy's states through the
// steps of pairing (waiting for the controller, connecting, pressing the processor's
// button, validating the password, making certificates) with a busy bar. It starts again
// at the first step each time it is shown. The host leaves it when the model reports
// processorPairingCompleted.
class BrevanPairingProgressPage : public HelperPage
{
    Q_OBJECT

public:
    enum Step
    {
        WaitingForController = 0,
        Connecting = 1,
        ConfirmPhysicalAccess = 2,
        ValidatingPassword = 3,
        InvalidPassword = 4,
        GeneratingCertificates = 5,
    };

    static constexpr int ANIMATION_INTERVAL_MS = 10;

    BrevanPairingProgressPage(HelperWidget* helper, BrevanProcessorIntegrationHelperModel& model);

    void retranslateUi() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    int step() const { return m_step; }
    ZelvoHeaderLabel* header() const { return m_header; }
    ImageView* imageView() const { return m_imageView; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QTimer* animationTimer() const { return m_animationTimer; }

private:
    void onStateChanged(Narv::State state);

    BrevanProcessorIntegrationHelperModel& m_model;
    int m_step = WaitingForController;
    ZelvoHeaderLabel* m_header;
    QProgressBar* m_progressBar;
    ImageView* m_imageView;
    QTimer* m_animationTimer;
};
