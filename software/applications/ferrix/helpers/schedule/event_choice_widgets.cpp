/*
 * Two lists of card buttons that ask how much of a repeating event is meant. The widgets decide
 * nothing themselves: each button carries an action, and the owner reaches the actions through the
 * accessors. Both widgets filter the events of their buttons to hold back tooltips that have
 * nothing to add.
 */
#include "helpers/schedule/event_choice_widgets.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtWidgets/QVBoxLayout>

#include "widgets/style/card_style.h"
#include "widgets/util/helper/card_widgets.h"

namespace event_choice_widgets_detail {

// The layout must already be set on the owner, since addWidget() is what gives the parentless
// button its parent.
CardButton* addChoice(QWidget* owner, QVBoxLayout* layout, QAction* action)
{
    auto* button = new CardButton();
    button->setDefaultAction(action);
    button->cardStyle().kind = CardStyle::Row;
    button->installEventFilter(owner);
    layout->addWidget(button);
    return button;
}

} // namespace event_choice_widgets_detail

DeleteEventWidget::DeleteEventWidget(QWidget* parent)
    : TranslatableWidget<QWidget>(parent),
      m_deleteSeries(new QAction(this)),
      m_deleteInstance(new QAction(this)),
      m_deleteFuture(new QAction(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    m_seriesButton = event_choice_widgets_detail::addChoice(this, layout, m_deleteSeries);
    m_instanceButton = event_choice_widgets_detail::addChoice(this, layout, m_deleteInstance);
    m_futureButton = event_choice_widgets_detail::addChoice(this, layout, m_deleteFuture);
    layout->addStretch();
    // The actions are created without text, so the buttons stay blank until this call.
    retranslateUi();
}

void DeleteEventWidget::retranslateUi()
{
    m_deleteSeries->setText(tr("Delete all events in this series"));
    m_deleteInstance->setText(tr("Delete this event only"));
    m_deleteFuture->setText(tr("Delete this and all future events"));
}

// Returns null for an action that is not one of the three.
CardButton* DeleteEventWidget::buttonOf(QAction* action) const
{
    if (action == m_deleteSeries)
        return m_seriesButton;
    if (action == m_deleteInstance)
        return m_instanceButton;
    return action == m_deleteFuture ? m_futureButton : nullptr;
}

bool DeleteEventWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // An action without a tooltip of its own offers its text as one, which would only repeat
        // the button. Returning true swallows the event, so "this event only" never shows a
        // tooltip.
        const bool explains = generated && (watched == m_seriesButton || watched == m_futureButton);
        if (!explains)
            return true;
    }
    return TranslatableWidget<QWidget>::eventFilter(watched, event);
}

EditEventWidget::EditEventWidget(QWidget* parent)
    : TranslatableWidget<QWidget>(parent), m_editSeries(new QAction(this)), m_editInstance(new QAction(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    m_seriesButton = event_choice_widgets_detail::addChoice(this, layout, m_editSeries);
    m_instanceButton = event_choice_widgets_detail::addChoice(this, layout, m_editInstance);
    layout->addStretch();
    retranslateUi();
}

void EditEventWidget::retranslateUi()
{
    m_editSeries->setText(tr("Edit all events in this series"));
    m_editInstance->setText(tr("Edit this event only"));
}

bool EditEventWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Neither choice has anything to explain here, so both tooltips are always held back.
    if (event->type() == QEvent::ToolTip && (watched == m_seriesButton || watched == m_instanceButton))
        return true;
    return TranslatableWidget<QWidget>::eventFilter(watched, event);
}
