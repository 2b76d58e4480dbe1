#pragma once

#include "widgets/util/helper/helper_pages.h"

class BrevanProcessorIntegrationHelperModel;

// The outcome of a step of the processor wizard: a title of the subclass's choosing over
// the message the host gives with setResult. Valid after a success, or while the controller
// is online (so that after a failure the user can still finish while it can be reached);
// after a failure it shows Cancel as well, which runs the host's reject action.
class BrevanResultPage : public HelperInfoPage
{
    Q_OBJECT

public:
    BrevanResultPage(HelperWidget* helper, BrevanProcessorIntegrationHelperModel& model);

    // The message may quote the proxy's error text; it is shown as plain text.
    void setResult(bool success, const QString& message);
    bool isSuccess() const { return m_success; }

    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;

protected:
    virtual QString titleText() const = 0;
    BrevanProcessorIntegrationHelperModel& model() const { return m_model; }

private:
    BrevanProcessorIntegrationHelperModel& m_model;
    bool m_success = false;
};

// The last page of a pairing: "Processor (serial)" over what became of it.
class BrevanPairingFinishPage : public BrevanResultPage
{
    Q_OBJECT

public:
    BrevanPairingFinishPage(HelperWidget* helper, BrevanProcessorIntegrationHelperModel& model);

protected:
    QString titleText() const override;
};
