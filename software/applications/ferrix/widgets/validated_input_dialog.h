#pragma once

#include <QRegularExpression>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/overlay/zelvo_overlay_dialog.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class ZelvoHeaderLabel;

// An overlay dialog asking for one line of text that must match a regular expression
// before it is accepted. It finishes with the text (a QString) or, when rejected, with no
// result. Subclasses give the texts (RDM device UIDs, device addresses).
class ValidatedInputDialog : public TranslatableWidget<ZelvoOverlayDialog, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ValidatedInputDialog(QWidget* parent);
    ~ValidatedInputDialog() override;

    // Also judges the text already entered.
    void setValidator(const QRegularExpression& expression);
    const QRegularExpression& validator() const { return m_expression; }

    void accept() override;
    void reject() override;
    void retranslateUi() override;

    virtual QString titleText() const;
    virtual QString subtitleText() const;
    virtual QString inputLabelText() const;
    virtual QString errorText() const;
    virtual QString placeholderText() const;
    // Why a text of the right form is still not taken (the value is in use, say), said where
    // the form's error is; empty when it is taken.
    virtual QString refusalOf(const QString& text) const;

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QLabel* errorLabel() const { return m_error; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    ZelvoHeaderLabel* header() const { return m_header; }

private:
    bool textMatches() const;
    void onTextChanged();
    void refuse(const QString& why);

    ZelvoHeaderLabel* m_header;
    QLineEdit* m_lineEdit;
    QLabel* m_inputLabel;
    QLabel* m_error;
    bool m_errorShown = false;
    QRegularExpression m_expression;
    QDialogButtonBox* m_buttons;
};
