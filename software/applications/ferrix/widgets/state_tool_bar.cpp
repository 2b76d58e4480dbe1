#include "widgets/state_tool_bar.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "appengine/zelvo_state.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/zelvo_tab_widget.h"

StateToolBar::StateToolBar(ZelvoStateStack* stack, QWidget* parent)
    : TopLevelTileWidget(parent)
    , m_stack(stack)
    , m_toolBar(new ProppedUpToolBar(this))
    , m_title(new QLabel(this))
    , m_tip(new ElidedLabel(this))
{
    setObjectName(QStringLiteral("stateToolBar"));
    m_toolBar->setObjectName(QStringLiteral("stateToolBarActions"));
    m_title->setObjectName(QStringLiteral("stateTitleLabel"));
    m_tip->setObjectName(QStringLiteral("stateTipLabel"));
    m_title->hide();
    m_tip->hide();
    // A hint cut short keeps its beginning, which says what to do first; the whole of it is
    // the label's tool tip.
    m_tip->setElideMode(Qt::ElideRight);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar, 0);
    layout->addWidget(m_title, 0);
    layout->addWidget(m_tip, 0);
    layout->addStretch(1);

    // Filled at the first change of mode.
    connect(m_stack, &ZelvoStateStack::stateChanged, this, &StateToolBar::showCurrentState);
    setFocusPolicy(Qt::ClickFocus);
    applyTitlePalette();
}

StateToolBar::~StateToolBar() = default;

void StateToolBar::showCurrentState()
{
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
        m_tipConnection = connect(&text, &ZelvoStateText::tipTextChanged, m_tip, &ElidedLabel::setText);
    }
    m_title->setVisible(state != nullptr);
    m_tip->setVisible(state != nullptr);
}

void StateToolBar::applyTitlePalette()
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::WindowText, this->palette().brush(QPalette::Button));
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
