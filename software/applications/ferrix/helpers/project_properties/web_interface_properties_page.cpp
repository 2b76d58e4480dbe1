/*
 * Lets the user choose, clear and inspect the custom certificate. One widget shows the editor's
 * two actions as cards with the last error beneath and sits in a titled page; a browse page picks
 * the file, with a preview that checks it. The preview's result decides whether the browse page is
 * valid, and on finishing the page gives the path to the editor as a pending change. Nothing here
 * writes into the project; that waits for the editor's apply.
 */
#include "helpers/project_properties/web_interface_properties_page.h"

#include <QtCore/QDateTime>
#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include "appengine/style/zelvo_style.h"
#include "helpers/project_properties/web_interface_properties_editor.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "widgets/card_styled_widget.h"
#include "widgets/information_popup_button.h"
#include "widgets/util/helper/card_widgets.h"

namespace web_interface_properties_page_detail {

// An error under a control, in the theme's warning colour; hidden while there is none.
void showErrorText(QLabel* label, const QString& text)
{
    // Starts from the parent's palette and not from the label's own, which still holds the colours
    // set by an earlier call. After a theme change the next call thus begins with the parent's
    // current colours.
    QPalette palette = label->parentWidget() ? label->parentWidget()->palette() : label->palette();
    // The active colour in every group: the inactive one is the dim fill of a disabled button.
    const QColor warning = ZelvoStyle::colour(QPalette::Active, ZelvoStyle::Negative);
    // Both groups get the same colour, so the text does not change when the window loses the
    // focus; the disabled group is left as the palette has it.
    palette.setColor(QPalette::Active, QPalette::WindowText, warning);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, warning);
    label->setPalette(palette);
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace web_interface_properties_page_detail

// --- WebInterfacePropertiesWidget ------------------------------------------------------------

WebInterfacePropertiesWidget::WebInterfacePropertiesWidget(WebInterfacePropertiesEditor* editor, QWidget* parent)
    : TranslatableWidget(parent), m_editor(editor), m_caption(new QLabel(this)),
      m_information(new InformationPopupButton(this)), m_setCard(new CardButton(this)),
      m_clearCard(new CardButton(this)), m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("webInterfacePropertiesWidget"));
    m_setCard->setObjectName(QStringLiteral("setCertificateCard"));
    m_clearCard->setObjectName(QStringLiteral("clearCertificateCard"));
    m_error->setObjectName(QStringLiteral("certificateErrorLabel"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_setCard->setDefaultAction(editor->action(WebInterfacePropertiesEditor::SetCertificateAction));
    m_setCard->cardStyle().flags |= CardStyle::Arrow;
    m_clearCard->setDefaultAction(editor->action(WebInterfacePropertiesEditor::ClearCertificateAction));

    auto* captionRow = new QHBoxLayout();
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->addWidget(m_caption);
    captionRow->addWidget(m_information);
    captionRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(captionRow);
    layout->addWidget(m_setCard);
    layout->addWidget(m_clearCard);
    layout->addWidget(m_error);
    layout->addStretch(1);
    setTabOrder(m_setCard, m_clearCard);
    // A page that hands its focus to this widget ends up on the set card. The clear card would not
    // do, as its action is hidden while there is no certificate.
    setFocusProxy(m_setCard);

    connect(editor, &WebInterfacePropertiesEditor::errorTextChanged, this,
            &WebInterfacePropertiesWidget::showError);
    setPropertyModel(editor);
    // The signal reports changes only, so an error the editor already had before this widget was
    // made has to be fetched once.
    showError(editor->errorText());
    retranslateUi();
}

WebInterfacePropertiesWidget::~WebInterfacePropertiesWidget() = default;

void WebInterfacePropertiesWidget::retranslateUi()
{
    m_caption->setText(tr("Set a custom certificate"));
    m_information->setText(tr("A custom SSL certificate may be installed onto the controller's web server, which may "
                              "be used to eliminate the security warning presented by web browsers when accessing "
                              "the controller's web pages over HTTPS."));
    // The cards take their texts from the editor's actions, so a change of language has to be
    // passed on to the editor.
    m_editor->retranslate();
}

void WebInterfacePropertiesWidget::showError(const QString& text)
{
    web_interface_properties_page_detail::showErrorText(m_error, text);
}

// --- WebInterfacePropertiesPage --------------------------------------------------------------

WebInterfacePropertiesPage::WebInterfacePropertiesPage(HelperWidget* helper, WebInterfacePropertiesEditor* editor)
    : WebInterfacePropertiesPage(helper, new WebInterfacePropertiesWidget(editor))
{
}

// The public constructor delegates here so that the widget exists before the base class takes it
// as content and can still be kept in m_widget.
WebInterfacePropertiesPage::WebInterfacePropertiesPage(HelperWidget* helper, WebInterfacePropertiesWidget* widget)
    : TitledWidgetPage(helper, widget), m_widget(widget)
{
    setObjectName(QStringLiteral("webInterfacePropertiesPage"));
    retranslateUi();
}

WebInterfacePropertiesPage::~WebInterfacePropertiesPage() = default;

void WebInterfacePropertiesPage::retranslateUi()
{
    setTitle(tr("Configure the controller's web interface"));
}

// --- SslCertificatePreview -------------------------------------------------------------------

SslCertificatePreview::SslCertificatePreview(QWidget* parent) : FilePreviewWidget(parent), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("sslCertificatePreview"));
    m_label->setObjectName(QStringLiteral("sslCertificateCheckLabel"));
    m_label->setWordWrap(true);
    m_label->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Right under the path, however tall the page.
    layout->addWidget(m_label);
    layout->addStretch(1);
}

void SslCertificatePreview::setFilePath(const QString& path)
{
    // Nothing typed yet is no error to show.
    m_result = SslCertificateCheck::checkFile(path, QDateTime::currentDateTimeUtc());
    // Only the message is held back for an empty path. m_result stays as the check gave it, so the
    // page's validity does not depend on what is shown.
    const bool error = m_result != SslCertificateCheck::Valid && !path.isEmpty();
    web_interface_properties_page_detail::showErrorText(m_label, error ? SslCertificateCheck::message(m_result) : QString());
}

// --- BrowseForSslCertificatePage -------------------------------------------------------------

BrowseForSslCertificatePage::BrowseForSslCertificatePage(HelperWidget* helper, WebInterfacePropertiesEditor* editor)
    : HelperFileBrowserPage(helper), m_editor(editor), m_preview(new SslCertificatePreview(this))
{
    setObjectName(QStringLiteral("browseForSslCertificatePage"));
    setMode(FilePathWidget::ExistingFile);
    setPreviewWidget(m_preview);
    // Once more after the preview has checked the new path: the check decides validity.
    connect(pathWidget(), &FilePathWidget::filePathChanged, this, [this] { emit validityChanged(); });
    retranslateUi();
}

BrowseForSslCertificatePage::~BrowseForSslCertificatePage() = default;

void BrowseForSslCertificatePage::retranslateUi()
{
    setTitle(tr("Select a certificate"));
    setDialogTitle(tr("Select a certificate"));
    setNameFilters({tr("Certificate files (*.pem)")});
    setFinishButtonText(tr("Import"));
    // The preview holds its message as finished text, so the check is run again to get it in the
    // new language. This reads the selected file once more.
    m_preview->setFilePath(selectedPath());
}

void BrowseForSslCertificatePage::pageEntered()
{
    const QString pending = m_editor->value(WebInterfacePropertiesEditor::PendingCertificatePath).toString();
    // A file chosen earlier but not yet applied is shown again. A pending removal is an empty text
    // and goes the other way, as does no pending change.
    if (!pending.isEmpty()) {
        setFilePath(pending);
        return;
    }
    setFilePath(QString());
    // The last imported path goes in as the default and not through setFilePath, as it is a
    // suggestion and no choice made on this visit.
    setDefaultPath(VersionedSettings::instance().value(QLatin1String(LAST_PATH_KEY)).toString());
}

bool BrowseForSslCertificatePage::pageLeft(HelperLeaveReason reason)
{
    // Any other way of leaving the page keeps the pending change the editor had before.
    if (reason != HelperLeaveReason::Finish)
        return true;
    const QString path = selectedPath();
    // Only the path is handed over, not the content. The file is read again when the editor
    // applies the change, so it has to be there still.
    m_editor->setValue(WebInterfacePropertiesEditor::PendingCertificatePath, path);
    VersionedSettings::instance().setValue(QLatin1String(LAST_PATH_KEY), path);
    return true;
}

bool BrowseForSslCertificatePage::isValid() const
{
    // Uses the result the preview stored at its last check and does not read the file, so frequent
    // calls cost little, but a file changed on disk meanwhile goes unnoticed until the next check.
    return HelperFileBrowserPage::isValid() && m_preview->result() == SslCertificateCheck::Valid;
}

QString BrowseForSslCertificatePage::invalidReason() const
{
    if (isValid())
        return QString();
    // Comes before the preview's result, which would otherwise complain about a file that nobody
    // has chosen.
    if (selectedPath().isEmpty())
        return tr("Choose a certificate file first.");
    // The message is empty for Valid. That happens here when the content passed the check but the
    // base class refuses the path, and the general text then stands in.
    const QString problem = SslCertificateCheck::message(m_preview->result());
    return problem.isEmpty() ? tr("Choose an existing certificate file.") : problem;
}
