/*
 * Runs a one-line prompt that judges its text when accepted and finishes with it only if it
 * passes. accept() tests the expression, then refusalOf(); a failure at either goes to refuse(),
 * which keeps the dialog open and sets m_errorShown. From then on each edit is judged again
 * through onTextChanged(). Both ways of finishing reset that flag and empty the field for the next
 * use.
 */
#include "widgets/validated_input_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "widgets/password_edit_widget.h"
#include "widgets/zelvo_header_label.h"

ValidatedInputDialog::ValidatedInputDialog(QWidget* parent)
    : TranslatableWidget<ZelvoOverlayDialog, Ui::NoForm>(parent)
    , m_header(new ZelvoHeaderLabel(frame()))
    , m_lineEdit(new QLineEdit(frame()))
    , m_inputLabel(new QLabel(frame()))
    , m_error(new QLabel(frame()))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, frame()))
{
    auto* layout = new QVBoxLayout(frame());
    layout->addWidget(m_header);
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(m_inputLabel);
    labelRow->addStretch();
    labelRow->addWidget(m_error);
    layout->addLayout(labelRow);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_buttons);
    layout->addStretch();
    m_error->setPalette(negativeTextPalette(m_error->palette()));
    m_error->hide();
    setFocusProxy(m_lineEdit);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ValidatedInputDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ValidatedInputDialog::reject);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &ValidatedInputDialog::onTextChanged);
}

ValidatedInputDialog::~ValidatedInputDialog() = default;

void ValidatedInputDialog::setValidator(const QRegularExpression& expression)
{
    m_expression = expression;
    // Has an effect only once a refusal has been shown; before that the new expression waits for
    // accept().
    onTextChanged();
}

bool ValidatedInputDialog::textMatches() const
{
    // A match anywhere in the text is enough, so the expression must carry its own anchors: \d+
    // alone takes "a1". Until one is set, the empty expression matches every text.
    return m_expression.match(m_lineEdit->text()).hasMatch();
}

void ValidatedInputDialog::onTextChanged()
{
    if (!m_errorShown)
        return;
    // A refusal of the text typed before goes with it; the form's error stays while it holds.
    m_error->setText(errorText());
    m_error->setVisible(!textMatches());
}

void ValidatedInputDialog::refuse(const QString& why)
{
    m_error->setText(why);
    m_error->show();
    m_errorShown = true;
    m_lineEdit->setFocus(Qt::OtherFocusReason);
    m_lineEdit->selectAll();
}

void ValidatedInputDialog::accept()
{
    if (!textMatches()) {
        refuse(errorText());
        return;
    }
    // Asked only once the form matches, so an override can rely on that.
    if (const QString why = refusalOf(m_lineEdit->text()); !why.isEmpty()) {
        refuse(why);
        return;
    }
    done(QVariant(m_lineEdit->text()));
    m_error->hide();
    // Reset before the field is emptied: clear() emits textChanged, and with the flag still set
    // onTextChanged() would show the error again if the expression does not match an empty text.
    m_errorShown = false;
    m_lineEdit->clear();
}

void ValidatedInputDialog::reject()
{
    m_error->hide();
    m_errorShown = false;
    m_lineEdit->clear();
    // The invalid QVariant tells a cancel from an accepted text.
    done(QVariant());
}

void ValidatedInputDialog::retranslateUi()
{
    m_header->setTitle(titleText());
    m_header->setSubtitle(subtitleText());
    m_inputLabel->setText(inputLabelText());
    m_error->setText(errorText());
    m_lineEdit->setPlaceholderText(placeholderText());
}

QString ValidatedInputDialog::titleText() const
{
    return QString();
}

QString ValidatedInputDialog::subtitleText() const
{
    return QString();
}

QString ValidatedInputDialog::inputLabelText() const
{
    return QString();
}

QString ValidatedInputDialog::errorText() const
{
    return QString();
}

QString ValidatedInputDialog::placeholderText() const
{
    return QString();
}

QString ValidatedInputDialog::refusalOf(const QString&) const
{
    return QString();
}
