#pragma once

#include <map>

#include <QDialogButtonBox>

#include "widgets/overlay/zelvo_overlay_dialog.h"

class QAbstractButton;
class QPushButton;
class ZelvoHeaderLabel;

// A question or message over its host: a title, a text and a row of buttons. A click ends
// the dialog with the button's result: the value registered for it, else its standard
// button, else the button itself. Enter and Escape click the one accepting or rejecting
// button when there is exactly one; a dialog of Yes and No answers neither key.
class ZelvoMessageOverlayDialog : public ZelvoOverlayDialog
{
    Q_OBJECT

public:
    explicit ZelvoMessageOverlayDialog(QWidget* host);

    void setTitle(const QString& title);
    void setText(const QString& text);

    // Adds a button; a valid value becomes its result in place of the default.
    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role, const QVariant& value = QVariant());
    QPushButton* addButton(QDialogButtonBox::StandardButton button, const QVariant& value = QVariant());
    // Replaces every button by the standard ones and forgets the registered results.
    void setStandardButtons(QDialogButtonBox::StandardButtons buttons);

    // What a click on the button gives; an invalid QVariant for no button.
    QVariant buttonResult(QAbstractButton* button) const;
    const QVariant& acceptResult() const { return m_acceptResult; }
    const QVariant& rejectResult() const { return m_rejectResult; }

    ZelvoHeaderLabel* header() const { return m_header; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

    void accept() override;
    void reject() override;

private:
    void registerResult(QAbstractButton* button, const QVariant& value);
    void updateKeyResults();
    QVariant onlyResultOfRole(QDialogButtonBox::ButtonRole role) const;

    ZelvoHeaderLabel* m_header;
    QDialogButtonBox* m_buttonBox;
    std::map<QAbstractButton*, QVariant> m_buttonResults;
    QVariant m_acceptResult;
    QVariant m_rejectResult;
};
