/*
 * Builds the common shell of an editor card, a Clear button above a painted frame, and keeps both
 * in step with whether the card holds a value. A derived card puts its controls into content(),
 * calls setActive as its values change and overrides clear(), which the Clear action triggers.
 */
#include "widgets/scene/cards/editor_card_widget.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "widgets/action_texts.h"

EditorCardWidget::Frame::Frame(EditorCardWidget* card) : QFrame(card), m_card(card) {}

void EditorCardWidget::Frame::paintEvent(QPaintEvent*)
{
    ++m_paintCount;
    QPainter painter(this);
    const QPalette& p = palette();
    // A card that cannot be set keeps the outline of one that holds nothing: the disabled
    // colours of the stronger one vanish into the background, and the card with them.
    const QColor outline = !isEnabled() ? p.color(QPalette::Active, QPalette::AlternateBase)
                                        : p.color(m_card->isActive() ? QPalette::Button : QPalette::AlternateBase);
    // The fill is taken from the active colour group as well, so disabling a card does not change
    // its background.
    const QPen pen = ZelvoStyle::stylePen(outline, 1);
    const QBrush brush(p.color(QPalette::Active, QPalette::Base));
    ZelvoStyle::drawRoundedRect(&painter, QRectF(rect()), pen, brush, ZelvoStyle::smallMargin());
}

EditorCardWidget::EditorCardWidget(QWidget* parent)
    : TranslatableWidget<QWidget>(parent)
    , m_clearAction(new QAction(this))
    , m_clearButton(new KorvelToolButton(this))
    , m_frame(new Frame(this))
{
    // Disabled and hidden matches m_active starting as false; setActive returns early when nothing
    // changes and would not correct a different start.
    m_clearAction->setEnabled(false);
    m_clearAction->setVisible(false);
    m_clearAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("knockout")));
    // clear() is virtual, so the override of the derived card runs.
    connect(m_clearAction, &QAction::triggered, this, &EditorCardWidget::clear);

    m_clearButton->setDefaultAction(m_clearAction);
    m_clearButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::ToolButton);
    // Lets the layout keep the button's space while it is hidden, so the frame below does not
    // move.
    policy.setRetainSizeWhenHidden(true);
    m_clearButton->setSizePolicy(policy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_clearButton);
    layout->addLayout(top);
    layout->addWidget(m_frame, 1);
}

void EditorCardWidget::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_clearAction->setEnabled(active);
    m_clearAction->setVisible(active);
    // The outline colour depends on m_active, which Qt does not watch, so the repaint is asked for
    // here.
    m_frame->update();
}

void EditorCardWidget::retranslateUi()
{
    setActionTextAndToolTip(m_clearAction, QApplication::translate("QWidget", "Clear"), QString());
}

void EditorCardWidget::changeEvent(QEvent* event)
{
    // The icon comes from the theme and is fetched again when the style changes. The base class
    // still gets the event afterwards.
    if (event->type() == QEvent::StyleChange)
        m_clearAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("knockout")));
    TranslatableWidget<QWidget>::changeEvent(event);
}
