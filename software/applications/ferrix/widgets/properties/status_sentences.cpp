/*
 * Makes and styles the label and button of a status section; nothing is kept between calls, so
 * callers hold the widgets.
 */
#include "widgets/properties/status_sentences.h"

#include <QtGui/QAction>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "appengine/style/zelvo_style.h"

namespace StatusSentences {

QLabel* sentence(QWidget* parent, bool subtitle)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    if (subtitle)
        label->setFont(ZelvoStyle::subtitleFont());
    return label;
}

void setWarning(QLabel* label, bool warning)
{
    if (!warning) {
        // An empty palette drops the label's own colours, and it inherits its parent's again.
        label->setPalette(QPalette());
        return;
    }
    QPalette palette = label->palette();
    // All three groups are set, so the colour also holds in an inactive window or on a disabled
    // label.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, ZelvoStyle::colour(ZelvoStyle::Negative));
    label->setPalette(palette);
}

QToolButton* addCentredButton(QBoxLayout* layout, QToolButton* button, QAction* action, bool textBesideIcon)
{
    button->setAutoRaise(true);
    if (textBesideIcon)
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // With a null action the button keeps whatever text, icon and behaviour the caller gave it.
    if (action)
        button->setDefaultAction(action);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

} // namespace StatusSentences
