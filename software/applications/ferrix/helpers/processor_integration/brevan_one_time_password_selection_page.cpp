/*
 * Asks for the one-time pairing password and tells the host, through isValid and validityChanged,
 * when it is complete. The validator and the length limit restrict typing, but isValid makes the
 * final decision. Entering the page clears the field and rebuilds the header, as the processor may
 * have changed since the last visit.
 */
#include "helpers/processor_integration/brevan_one_time_password_selection_page.h"

#include <algorithm>

#include <QtGui/QIntValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "appengine/style/zelvo_style.h"
#include "helpers/processor_integration/brevan_processor_integration_helper_model.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

BrevanOneTimePasswordSelectionPage::BrevanOneTimePasswordSelectionPage(HelperWidget* helper,
                                                                       BrevanProcessorIntegrationHelperModel& model)
    : HelperPage(helper), m_model(model), m_header(new ZelvoHeaderLabel(this)), m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("BrevanOneTimePasswordSelectionPage"));
    m_field->setObjectName(QStringLiteral("oneTimePassword"));
    // The title quotes the serial the proxy reported.
    m_header->titleLabel()->setTextFormat(Qt::PlainText);
    // The range alone also accepts fewer digits, such as "42", which is why isValid checks the
    // length as well.
    m_field->setValidator(new QIntValidator(0, 999999, m_field));
    m_field->setMaxLength(PASSWORD_LENGTH);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFont(ZelvoStyle::titleFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_field);
    layout->addStretch(1);
    setFocusProxy(m_field);
    connect(m_field, &QLineEdit::textChanged, this, &HelperPage::validityChanged);
    // The one field of the page: Return goes on with the six digits as Next does, and with
    // fewer stays, Next's tool tip saying what the page waits for.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // Written with this-> because the constructor's parameter of the same name hides the
        // method.
        HelperWidget* owner = this->helper();
        // Null without a helper or when another page is current; Return then does nothing.
        QPushButton* next = owner && isCurrentPage() ? owner->nextButton() : nullptr;
        if (next && next->isVisible() && next->isEnabled())
            next->click();
    });
}

QString BrevanOneTimePasswordSelectionPage::oneTimePassword() const
{
    return m_field->text();
}

QString BrevanOneTimePasswordSelectionPage::promptText()
{
    return tr("Enter one-time pairing password from Tolm App");
}

void BrevanOneTimePasswordSelectionPage::retranslateUi()
{
    // The serial is read from the model on each call, so a change of processor shows after the
    // next call.
    m_header->setTitle(tr("Connecting Processor (%1)").arg(m_model.processorSerial()));
    m_header->setSubtitle(promptText());
}

bool BrevanOneTimePasswordSelectionPage::isValid() const
{
    // The validator also takes a sign; a password is digits only.
    const QString text = m_field->text();
    // Compares with '0' to '9' directly, since QChar::isDigit would also take the digits of other
    // scripts. "004217" passes; "+04217" has six characters but fails on its sign.
    return m_field->hasAcceptableInput() && text.size() == PASSWORD_LENGTH &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void BrevanOneTimePasswordSelectionPage::pageEntered()
{
    m_field->clear();
    retranslateUi();
}

bool BrevanOneTimePasswordSelectionPage::pageLeft(HelperLeaveReason reason)
{
    // Going forward keeps the text, so oneTimePassword still returns it after the page is left.
    if (reason != HelperLeaveReason::Forward)
        m_field->clear();
    return true;
}
