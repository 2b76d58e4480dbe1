#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "helpers/project_properties/ssl_certificate_check.h"
#include "helpers/project_properties/titled_widget_page.h"
#include "widgets/util/helper/helper_pages.h"

class CardButton;
class InformationPopupButton;
class QLabel;
class WebInterfacePropertiesEditor;

// The two certificate actions of the editor as cards, under a line that explains what a
// custom certificate is for, and the reason the last commit failed, if it did.
class WebInterfacePropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    WebInterfacePropertiesWidget(WebInterfacePropertiesEditor* editor, QWidget* parent = nullptr);
    ~WebInterfacePropertiesWidget() override;

    // The cards follow their actions; the widget shows no value itself.
    void updateEditor(int, const QVariant&) override {}
    void updateEditorState(int, AbstractPropertyModel::Flags) override {}
    void retranslateUi() override;

    CardButton* setCard() const { return m_setCard; }
    CardButton* clearCard() const { return m_clearCard; }
    QLabel* errorLabel() const { return m_error; }
    InformationPopupButton* informationButton() const { return m_information; }

private:
    void showError(const QString& text);

    WebInterfacePropertiesEditor* m_editor;
    QLabel* m_caption;
    InformationPopupButton* m_information;
    CardButton* m_setCard;
    CardButton* m_clearCard;
    QLabel* m_error;
};

// "Configure the controller's web interface".
class WebInterfacePropertiesPage : public TitledWidgetPage
{
    Q_OBJECT

public:
    WebInterfacePropertiesPage(HelperWidget* helper, WebInterfacePropertiesEditor* editor);
    ~WebInterfacePropertiesPage() override;

    void retranslateUi() override;

    WebInterfacePropertiesWidget* propertiesWidget() const { return m_widget; }

private:
    WebInterfacePropertiesPage(HelperWidget* helper, WebInterfacePropertiesWidget* widget);

    WebInterfacePropertiesWidget* m_widget;
};

// Under the path of the certificate file page: what the chosen file is, or why it cannot
// be the web server's certificate.
class SslCertificatePreview : public FilePreviewWidget
{
    Q_OBJECT

public:
    explicit SslCertificatePreview(QWidget* parent = nullptr);

    void setFilePath(const QString& path) override;
    SslCertificateCheck::Result result() const { return m_result; }
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
    SslCertificateCheck::Result m_result = SslCertificateCheck::Unreadable;
};

// The file page on which a certificate file is chosen. "Import" is offered only for a file
// that passes the check; the choice goes to the editor as its pending change.
class BrowseForSslCertificatePage : public HelperFileBrowserPage
{
    Q_OBJECT

public:
    static constexpr const char* LAST_PATH_KEY = "File/LastSslCertificate";

    BrowseForSslCertificatePage(HelperWidget* helper, WebInterfacePropertiesEditor* editor);
    ~BrowseForSslCertificatePage() override;

    void retranslateUi() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    bool isValid() const override;
    // The preview's words about the chosen file, or that none is chosen.
    QString invalidReason() const override;

    SslCertificatePreview* certificatePreview() const { return m_preview; }

private:
    WebInterfacePropertiesEditor* m_editor;
    SslCertificatePreview* m_preview;
};
