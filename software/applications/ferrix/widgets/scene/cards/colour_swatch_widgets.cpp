/*
 * Shows a colour palette as a flowing grid of buttons with a save action below. The grid matches
 * buttons to palette entries by index; clicks and delete requests leave it as signals carrying
 * RGBData and end in the ColourSwatchDataProvider. When the palette reports a change, rebuild()
 * brings the buttons back in line. After a save, the swatch widget looks up the colour's button,
 * scrolls to it and gives it the focus.
 */
#include "widgets/scene/cards/colour_swatch_widgets.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/layout/flow_layout.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "widgets/action_texts.h"

namespace colour_swatch_local {

int swatchSide()
{
    return int(Korvel::dpiScaled(48));
}

QColor paintableColour(const RGBData& colour)
{
    constexpr uint8_t drawn = RGBData::RED_BIT | RGBData::GREEN_BIT | RGBData::BLUE_BIT | RGBData::ALPHA_BIT;
    // All four components must be present in the mask. If one is missing the result is an invalid
    // QColor, and fillCardStyle() then keeps the card's own base brush.
    if ((colour.componentMask & drawn) != drawn)
        return QColor();
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

} // namespace colour_swatch_local

using namespace colour_swatch_local;

// --- ColourSwatchButton ----------------------------------------------------------------------

ColourSwatchButton::ColourSwatchButton(QWidget* parent) : CardStyledWidget<QWidget>(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ColourSwatchButton::setColour(const QColor& colour)
{
    // rebuild() sets every button, so this check saves repaints of those that keep their colour.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

QSize ColourSwatchButton::sizeHint() const
{
    return QSize(swatchSide(), swatchSide());
}

QSize ColourSwatchButton::minimumSizeHint() const
{
    return sizeHint();
}

void ColourSwatchButton::fillCardStyle(CardStyle& card) const
{
    // The base fills the style first; the colour and the cleared hover flag must come after it to
    // last.
    CardStyledWidget<QWidget>::fillCardStyle(card);
    if (m_colour.isValid())
        card.palette.setBrush(QPalette::Active, QPalette::Base, m_colour);
    card.state &= ~int(QStyle::State_MouseOver);
}

void ColourSwatchButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Dragging off the button before letting go cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit clicked(m_data);
}

// --- ZelvoColourPaletteWidget ----------------------------------------------------------------

ZelvoColourPaletteWidget::ZelvoColourPaletteWidget(QWidget* parent)
    : QWidget(parent), m_layout(new FlowLayout(this, 0, 0, 0))
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
}

void ZelvoColourPaletteWidget::setColourPalette(ColourPalette* palette)
{
    if (palette == m_palette)
        return;
    // Cut before the pointer is replaced, or the old palette would go on triggering rebuilds.
    if (m_palette)
        disconnect(m_palette, nullptr, this, nullptr);
    m_palette = palette;
    rebuild();
    if (m_palette)
        connect(m_palette, &ColourPalette::changed, this, &ZelvoColourPaletteWidget::rebuild);
}

// Reuses buttons: only the difference in number is created or removed, then all get their colour
// and data by index. Going from 5 colours to 3 drops the last two buttons and recolours the first
// three, whichever entries were deleted.
void ZelvoColourPaletteWidget::rebuild()
{
    const int n = m_palette ? m_palette->count() : 0;
    const int before = int(m_buttons.size());
    while (int(m_buttons.size()) > n) {
        ColourSwatchButton* button = m_buttons.takeLast();
        m_layout->removeWidget(button);
        button->hide();
        button->setParent(nullptr);
        // This can run while the button's own click or menu handler is still on the stack, so
        // deletion waits for the event loop; hiding and unparenting take the button out of the
        // grid at once.
        button->deleteLater();
    }
    while (int(m_buttons.size()) < n) {
        auto* button = new ColourSwatchButton(this);
        button->setFocusPolicy(Qt::ClickFocus);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &ColourSwatchButton::clicked, this, [this](const QVariant& data) {
            // Data that is not an RGBData is reported as a default one.
            emit colourClicked(data.canConvert<RGBData>() ? data.value<RGBData>() : RGBData());
        });
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint& position) { showContextMenu(button, position); });
        m_layout->addWidget(button);
        m_buttons.append(button);
    }
    // The size hint depends on the number of colours, so a mere recolouring needs no new layout.
    if (before != n)
        updateGeometry();
    for (int i = 0; i < n; ++i) {
        const RGBData colour = m_palette->colourAt(i);
        m_buttons[i]->setColour(paintableColour(colour));
        m_buttons[i]->setData(QVariant::fromValue(colour));
    }
}

void ZelvoColourPaletteWidget::showContextMenu(ColourSwatchButton* button, const QPoint& position)
{
    QMenu menu(this);
    // Copied before exec(), whose event loop may let a palette change give this button another
    // colour.
    const RGBData colour = button->data().value<RGBData>();
    QAction* remove = menu.addAction(tr("Delete"));
    connect(remove, &QAction::triggered, this, [this, colour] { emit deleteColourRequested(colour); });
    menu.exec(button->mapToGlobal(position));
}

ColourSwatchButton* ZelvoColourPaletteWidget::buttonForColour(const RGBData& colour) const
{
    if (!m_palette)
        return nullptr;
    // Button and palette positions agree, so the first equal entry picks the button. The upper
    // bound covers an entry that rebuild() has not yet given a button.
    const int index = int(m_palette->colours().indexOf(colour));
    if (index < 0 || index >= int(m_buttons.size()))
        return nullptr;
    return m_buttons[index];
}

QSize ZelvoColourPaletteWidget::sizeHint() const
{
    const int n = m_palette ? m_palette->count() : 0;
    const int s = swatchSide();
    // Asks for three columns and rounds the rows up: 7 colours give (7 + 2) / 3 = 3 rows, and an
    // empty palette gives height 0.
    return QSize(3 * s, s * ((n + 2) / 3));
}

QSize ZelvoColourPaletteWidget::minimumSizeHint() const
{
    return sizeHint();
}

// --- ZelvoColourSwatchWidget -----------------------------------------------------------------

ZelvoColourSwatchWidget::ZelvoColourSwatchWidget(ColourSwatchDataProvider* provider, QWidget* parent)
    : TranslatableWidget<QWidget>(parent)
    , m_provider(provider)
    , m_paletteWidget(new ZelvoColourPaletteWidget)
    , m_scrollArea(new SemiScrollArea(Qt::Vertical, this))
    , m_saveAction(new QAction(this))
{
    m_saveAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("add")));
    m_saveAction->setEnabled(m_provider && m_provider->canSaveColour());
    // Off while the chosen fixtures hold no colour or several: the tip says so.
    sayWhyWhenOff(m_saveAction, [] { return tr("There is no single colour to save."); });
    if (m_provider) {
        // The provider does not say whether saving is possible now, only that it may have changed,
        // so it is asked again.
        connect(m_provider, &ColourSwatchDataProvider::colourChanged, this,
                [this] { m_saveAction->setEnabled(m_provider->canSaveColour()); });
        connect(m_saveAction, &QAction::triggered, m_provider, &ColourSwatchDataProvider::saveColour);
        m_paletteWidget->setColourPalette(m_provider->palette());
        connect(m_paletteWidget, &ZelvoColourPaletteWidget::colourClicked, m_provider,
                &ColourSwatchDataProvider::applyColour);
        connect(m_paletteWidget, &ZelvoColourPaletteWidget::deleteColourRequested, m_provider,
                &ColourSwatchDataProvider::deleteColour);
        // Queued: the palette widget rebuilds on the palette's change first.
        connect(m_provider, &ColourSwatchDataProvider::colourSavedToPalette, this,
                &ZelvoColourSwatchWidget::onColourSaved, Qt::QueuedConnection);
    }

    m_scrollArea->setFrameStyle(QFrame::NoFrame);
    QPalette transparent = m_scrollArea->palette();
    // Lets what lies beneath the scroll area show through.
    transparent.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    m_scrollArea->setPalette(transparent);
    m_scrollArea->setFillViewport(true);
    m_scrollArea->setWidget(m_paletteWidget);

    auto* toolBar = new QToolBar(this);
    toolBar->addAction(m_saveAction);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea, 1);
    layout->addWidget(toolBar);
}

void ZelvoColourSwatchWidget::retranslateUi()
{
    setActionTextAndToolTip(m_saveAction, tr("Save"), tr("Save the current colour to the swatch"));
    sayWhyAgain(m_saveAction);
}

void ZelvoColourSwatchWidget::scrollToTop()
{
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->minimum());
}

void ZelvoColourSwatchWidget::changeEvent(QEvent* event)
{
    // The icon comes from the theme, so a style change fetches it anew.
    if (event->type() == QEvent::StyleChange)
        m_saveAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("add")));
    TranslatableWidget<QWidget>::changeEvent(event);
}

void ZelvoColourSwatchWidget::onColourSaved(const RGBData& colour)
{
    ColourSwatchButton* button = m_paletteWidget->buttonForColour(colour);
    // The call is queued, so the colour may have left the palette again by now.
    if (!button)
        return;
    m_scrollArea->ensureWidgetVisible(button, 0);
    button->setFocus();
}
