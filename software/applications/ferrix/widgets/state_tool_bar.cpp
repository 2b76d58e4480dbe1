/*
 * Shows the state on top of the stack: each stateChanged empties the inner tool bar, lets the top
 * state add its actions and copies its title and tip into two labels, which then follow that
 * state's own text signals. The title's palette is derived from the bar's palette, at construction
 * and again at each style change.
 */
#include "widgets/state_tool_bar.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "appengine/zelvo_state.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/zelvo_tab_widget.h"

StateToolBar::StateToolBar(ZelvoStateStack* stack, QWidget* parent)
    : TopLevelTileWidget(parent)
    , m_stack(stack)
    , m_toolBar(new ProppedUpToolBar(this))
    , m_title(new QLabel(this))
    , m_tip(new QLabel(this))
{
    setObjectName(QStringLiteral("stateToolBar"));
    m_toolBar->setObjectName(QStringLiteral("stateToolBarActions"));
    m_title->setObjectName(QStringLiteral("stateTitleLabel"));
    m_tip->setObjectName(QStringLiteral("stateTipLabel"));
    m_title->hide();
    m_tip->hide();
    // A hint cut short hid how to leave the mode ("Press Escape ..."), which comes last: on a
    // narrow strip it takes a second line instead.
    m_tip->setWordWrap(true);
    // Plain text, so that a tip with angle brackets in it is shown as written and not taken for
    // rich text.
    m_tip->setTextFormat(Qt::PlainText);

    // The buttons and the hint keep clear of the tile's rounded edges.
    const int inset = int(Korvel::dpiScaled(6));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(inset, 0, inset, 0);
    layout->addWidget(m_toolBar, 0);
    layout->addWidget(m_title, 0);
    // Only the hint has a stretch factor, so it gets the width that the buttons and the title
    // leave over and wraps within it.
    layout->addWidget(m_tip, 1);

    // Filled at the first change of mode.
    connect(m_stack, &ZelvoStateStack::stateChanged, this, &StateToolBar::showCurrentState);
    setFocusPolicy(Qt::ClickFocus);
    applyTitlePalette();
}

StateToolBar::~StateToolBar() = default;

void StateToolBar::showCurrentState()
{
    // The labels still follow the state shown before; left connected, a later change of its text
    // would overwrite that of the new one. At the first call both connections are empty and this
    // does nothing.
    disconnect(m_titleConnection);
    disconnect(m_tipConnection);
    m_toolBar->clear();

    ZelvoState* state = m_stack->top();
    if (state) {
        state->addActionsToToolBar(m_toolBar);
        const ZelvoStateText& text = state->stateText();
        m_title->setText(text.titleText());
        m_tip->setText(text.tipText());
        m_titleConnection = connect(&text, &ZelvoStateText::titleTextChanged, m_title, &QLabel::setText);
        m_tipConnection = connect(&text, &ZelvoStateText::tipTextChanged, m_tip, &QLabel::setText);
    }
    m_title->setVisible(state != nullptr);
    m_tip->setVisible(state != nullptr);
}

void StateToolBar::applyTitlePalette()
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::WindowText, this->palette().brush(QPalette::Button));
    // Set after the brush for all groups, which would otherwise replace it: a disabled title keeps
    // the usual disabled colour.
    palette.setBrush(QPalette::Disabled, QPalette::WindowText,
                     this->palette().brush(QPalette::Disabled, QPalette::WindowText));
    m_title->setPalette(palette);
}

void StateToolBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        applyTitlePalette();
    TopLevelTileWidget::changeEvent(event);
}
