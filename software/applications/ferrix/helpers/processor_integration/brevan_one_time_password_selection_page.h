#pragma once

#include "widgets/util/helper/helper_page.h"

class BrevanProcessorIntegrationHelperModel;
class QLineEdit;
class ZelvoHeaderLabel;

// The page on which the user types the six-digit one-time pairing password that the Tolm
// app shows for the chosen processor. Valid with exactly six digits (a leading zero is a
// digit like any other). The host passes oneTimePassword to the model's startPairing when
// the user moves on; the field is emptied whenever the page is entered or left other than
// forward, so a password is never offered twice.
class BrevanOneTimePasswordSelectionPage : public HelperPage
{
    Q_OBJECT

public:
    static constexpr int PASSWORD_LENGTH = 6;

    BrevanOneTimePasswordSelectionPage(HelperWidget* helper, BrevanProcessorIntegrationHelperModel& model);

    QString oneTimePassword() const;

    void retranslateUi() override;
    bool isValid() const override;
    // The subtitle's words: the password is what the page is waiting for.
    QString invalidReason() const override { return isValid() ? QString() : promptText(); }
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    QLineEdit* passwordField() const { return m_field; }
    ZelvoHeaderLabel* header() const { return m_header; }

private:
    static QString promptText();

    BrevanProcessorIntegrationHelperModel& m_model;
    ZelvoHeaderLabel* m_header;
    QLineEdit* m_field;
};
