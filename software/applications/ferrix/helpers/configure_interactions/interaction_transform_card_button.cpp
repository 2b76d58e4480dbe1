/*
 * Keeps a card in step with the transform it shows: its definition and the edit setting decide the
 * chevron and the action icons, and updateActions() rebuilds these after each change. A triggered
 * action id becomes a signal, and the owner does the actual editing or deleting.
 */
#include "helpers/configure_interactions/interaction_transform_card_button.h"

#include <QtCore/QEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolTip>

#include "appengine/style/zelvo_app_theme.h"
#include "interactions/interaction_transform_definition.h"
#include "widgets/action_texts.h"

InteractionTransformCardButton::InteractionTransformCardButton(QWidget* parent) : CardButton(parent)
{
    // The icons have to be loaded first, because updateActions() puts them into the card's
    // actions.
    updateIcons();
    updateActions();
}

void InteractionTransformCardButton::setDefinition(std::shared_ptr<const InteractionTransformDefinition> definition)
{
    m_definition = std::move(definition);
    updateActions();
    updateGeometry();
    update();
}

void InteractionTransformCardButton::setEditAvailable(bool available)
{
    m_editAvailable = available;
    updateActions();
    update();
}

// Without a definition the card has no actions, so any id is ignored; so is the edit id while
// editing is unavailable.
void InteractionTransformCardButton::triggerCardAction(int id)
{
    if (!m_definition)
        return;
    if (id == EditAction && m_editAvailable)
        emit editClicked();
    else if (id == DeleteAction)
        emit deleteClicked();
}

void InteractionTransformCardButton::updateActions()
{
    CardStyle& card = cardStyle();
    if (m_definition)
        card.flags &= ~CardStyle::Arrow;
    else
        card.flags |= CardStyle::Arrow;
    card.actions.clear();
    if (!m_definition)
        return;
    if (m_editAvailable)
        card.actions.append({EditAction, m_editIcon, int(QStyle::State_Enabled)});
    card.actions.append({DeleteAction, m_deleteIcon, int(QStyle::State_Enabled)});
}

void InteractionTransformCardButton::updateIcons()
{
    m_editIcon = ZelvoAppTheme::icon(QStringLiteral("edit"));
    m_deleteIcon = ZelvoAppTheme::icon(QStringLiteral("delete"));
}

bool InteractionTransformCardButton::event(QEvent* event)
{
    // Tooltips belong to the action under the pointer. Elsewhere on the card the text stays empty
    // and a tooltip still showing is hidden.
    if (event->type() != QEvent::ToolTip)
        return CardButton::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int id = ZelvoStyle::hitTestRowAction(filledCardStyle(), help->pos()).first;
    QString text;
    if (id == EditAction)
        text = formatToolTipTable(tr("Edit"), QKeySequence(), tr("Edit interaction properties"));
    else if (id == DeleteAction)
        text = formatToolTipTable(tr("Delete"), QKeySequence(), tr("Delete interaction properties"));
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    return true;
}

void InteractionTransformCardButton::changeEvent(QEvent* event)
{
    // The actions hold the icons they were built with, so after reloading the icons they are
    // rebuilt too.
    if (event->type() == QEvent::StyleChange) {
        updateIcons();
        updateActions();
    }
    CardButton::changeEvent(event);
}
