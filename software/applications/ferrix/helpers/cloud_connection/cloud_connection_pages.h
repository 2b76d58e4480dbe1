#pragma once

#include <array>

#include "cloud/cloud_types.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"

class CardButton;
class CheckedItemDelegate;
class CloudConnectionConfigurator;
class CloudTwoFactorAuthenticationWidget;
class HelperLoginWidget;
class QLabel;
class QLineEdit;
class QStackedWidget;
class ZelvoHeaderLabel;
class ZelvoTitleLabel;

// The connection as it stands, with one card per action that applies to it.
class ConfigureCloudConnectionPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureCloudConnectionPage(HelperWidget* helper, CloudConnectionConfigurator* configurator);

    void retranslateUi() override;
    void pageEntered() override;

    CardButton* connectCard() const { return m_connectCard; }
    CardButton* loginCard() const { return m_loginCard; }
    CardButton* logoutCard() const { return m_logoutCard; }
    CardButton* changePortalCard() const { return m_changePortalCard; }
    CardButton* changeSiteCard() const { return m_changeSiteCard; }
    CardButton* disconnectCard() const { return m_disconnectCard; }

private:
    static void setDescription(CardButton* card, const QString& text);

    CloudConnectionConfigurator* m_configurator;
    ZelvoTitleLabel* m_titleLabel;
    CardButton* m_connectCard;
    CardButton* m_loginCard;
    CardButton* m_logoutCard;
    CardButton* m_changePortalCard;
    CardButton* m_changeSiteCard;
    CardButton* m_disconnectCard;
};

// The portal (the service's web origin) typed by the user. Each entry reads the known
// portals again; while none is known the page says at once where the installation's portal
// is set, the field is disabled (and what it shows is not remembered), and Back (as Cancel)
// returns to the connection page.
class SelectCloudPortalPage : public HelperPage
{
    Q_OBJECT

public:
    static constexpr const char* lastOriginKey = "Cloud/LastOriginDomain";

    SelectCloudPortalPage(HelperWidget* helper, CloudConnectionConfigurator* configurator);

    void commit();
    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    // The refusal in the theme's error colour, again on every change of theme.
    void updateIcons() override;

    QLineEdit* originEdit() const { return m_originEdit; }
    QLabel* refusalLabel() const { return m_refusalLabel; }

signals:
    void activated();

private:
    void updateRefusal();

    CloudConnectionConfigurator* m_configurator;
    ZelvoTitleLabel* m_titleLabel;
    QLabel* m_descriptionLabel;
    QLineEdit* m_originEdit;
    QLabel* m_refusalLabel;
};

// User name and password, then the one-time code when the account has a second factor.
class CloudLoginPage : public HelperPage
{
    Q_OBJECT

public:
    static constexpr const char* lastUsernameKey = "Cloud/LastUsername";

    enum LoginStep
    {
        Idle = 0,
        Ready = 1,
        LoggingIn = 2,
        AwaitingCode = 3,
        VerifyingCode = 4,
        Done = 5,
    };

    CloudLoginPage(HelperWidget* helper, CloudConnectionConfigurator* configurator);

    void submit();
    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    LoginStep step() const { return m_step; }
    HelperLoginWidget* loginWidget() const { return m_loginWidget; }
    CloudTwoFactorAuthenticationWidget* twoFactorWidget() const { return m_twoFactorWidget; }
    QStackedWidget* stack() const { return m_stack; }
    ZelvoHeaderLabel* headerLabel() const { return m_headerLabel; }

signals:
    void activated();

private:
    void onLoginFinished(Cloud::LoginState state, const QString& error);
    void onTwoFactorFinished(bool success, const QString& error);
    void setStep(LoginStep step);
    void updateHeader();
    // Shown under the fields when the account must set up its second factor first.
    static QString twoFactorSetupText();

    CloudConnectionConfigurator* m_configurator;
    LoginStep m_step = Idle;
    ZelvoHeaderLabel* m_headerLabel;
    HelperLoginWidget* m_loginWidget;
    CloudTwoFactorAuthenticationWidget* m_twoFactorWidget;
    QStackedWidget* m_stack;
};

// The sites of the logged-in user, the current one checked.
class SelectCloudSitePage : public HelperListPage
{
    Q_OBJECT

public:
    SelectCloudSitePage(HelperWidget* helper, CloudConnectionConfigurator* configurator);

    void commit();
    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;

private:
    void updateSubtitle();
    // Why the list holds no sites, when their query failed; empty otherwise.
    QString subtitleText() const;

    CloudConnectionConfigurator* m_configurator;
    CheckedItemDelegate* m_delegate;
};
