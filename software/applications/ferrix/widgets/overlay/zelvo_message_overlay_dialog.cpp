/*
 * Builds a header above a centred button box in the overlay's frame and turns clicks and keys into
 * results. Each button added here may register a value, after which the results for Enter and
 * Escape are worked out again. A click looks up its button's result and passes it to done; accept
 * and reject use the two stored key results.
 */
#include "widgets/overlay/zelvo_message_overlay_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/zelvo_header_label.h"

ZelvoMessageOverlayDialog::ZelvoMessageOverlayDialog(QWidget* host)
    : ZelvoOverlayDialog(host), m_header(new ZelvoHeaderLabel), m_buttonBox(new QDialogButtonBox)
{
    m_header->setHideWhenEmpty(ZelvoHeaderLabel::HideEmptySubtitle, true);
    m_buttonBox->setCenterButtons(true);
    auto* layout = new QVBoxLayout(frame());
    layout->addWidget(m_header);
    layout->addStretch();
    layout->addWidget(m_buttonBox);
    setFocusProxy(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this,
            [this](QAbstractButton* button) { done(buttonResult(button)); });
}

void ZelvoMessageOverlayDialog::setTitle(const QString& title)
{
    m_header->setTitle(title);
}

void ZelvoMessageOverlayDialog::setText(const QString& text)
{
    m_header->setSubtitle(text);
}

QPushButton* ZelvoMessageOverlayDialog::addButton(const QString& text, QDialogButtonBox::ButtonRole role,
                                                  const QVariant& value)
{
    QPushButton* button = m_buttonBox->addButton(text, role);
    registerResult(button, value);
    updateKeyResults();
    return button;
}

QPushButton* ZelvoMessageOverlayDialog::addButton(QDialogButtonBox::StandardButton standard, const QVariant& value)
{
    QPushButton* button = m_buttonBox->addButton(standard);
    registerResult(button, value);
    updateKeyResults();
    return button;
}

void ZelvoMessageOverlayDialog::setStandardButtons(QDialogButtonBox::StandardButtons buttons)
{
    // The map is keyed by button address and clear() deletes the buttons, so an entry left behind
    // could match a new button at the same address.
    m_buttonResults.clear();
    // The box's own setStandardButtons keeps the text buttons; these go as well.
    m_buttonBox->clear();
    m_buttonBox->setStandardButtons(buttons);
    updateKeyResults();
}

void ZelvoMessageOverlayDialog::registerResult(QAbstractButton* button, const QVariant& value)
{
    if (!button || !value.isValid())
        return;
    m_buttonResults[button] = value;
}

QVariant ZelvoMessageOverlayDialog::buttonResult(QAbstractButton* button) const
{
    if (!button)
        return QVariant();
    if (const auto found = m_buttonResults.find(button); found != m_buttonResults.end())
        return found->second;
    const QDialogButtonBox::StandardButton standard = m_buttonBox->standardButton(button);
    if (standard != QDialogButtonBox::NoButton)
        return QVariant::fromValue(standard);
    return QVariant::fromValue(button);
}

QVariant ZelvoMessageOverlayDialog::onlyResultOfRole(QDialogButtonBox::ButtonRole role) const
{
    QAbstractButton* only = nullptr;
    for (QAbstractButton* button : m_buttonBox->buttons()) {
        if (m_buttonBox->buttonRole(button) != role || button == only)
            continue;
        if (only)
            return QVariant(); // several: the key is ambiguous
        only = button;
    }
    // With no button of the role, only is still null and the result is invalid. With OK and
    // Cancel, accepting gives Ok and rejecting gives Cancel.
    return buttonResult(only);
}

void ZelvoMessageOverlayDialog::updateKeyResults()
{
    m_acceptResult = onlyResultOfRole(QDialogButtonBox::AcceptRole);
    m_rejectResult = onlyResultOfRole(QDialogButtonBox::RejectRole);
}

void ZelvoMessageOverlayDialog::accept()
{
    // Without a single accepting button the key does nothing and the dialog stays up.
    if (m_acceptResult.isValid())
        done(m_acceptResult);
}

void ZelvoMessageOverlayDialog::reject()
{
    // Closing the window comes here too, so without a single rejecting button both window and
    // dialog stay up.
    if (m_rejectResult.isValid())
        done(m_rejectResult);
}
