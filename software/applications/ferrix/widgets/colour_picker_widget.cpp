/*
 * Hands one picker widget from caller to caller by exchanging its two callbacks in show. Edits in
 * the picker and clicks on a swatch both end in reportChange, which calls the change callback and
 * emits colourChanged. m_changed marks an edit not yet put among the recent colours; setColour and
 * hideEvent settle it.
 */
#include "widgets/colour_picker_widget.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/colour/colour_picker.h"

QRgb rgbDataToArgb(const RGBData& colour)
{
    // Level and component mask have no place in the number: opaque red becomes 0xFFFF0000, and an
    // incomplete colour comes back complete.
    return qRgba(colour.red, colour.green, colour.blue, colour.alpha);
}

RGBData rgbDataFromArgb(QRgb argb)
{
    return RGBData(uint8_t(qRed(argb)), uint8_t(qGreen(argb)), uint8_t(qBlue(argb)), uint8_t(qAlpha(argb)),
                   RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

namespace {

// Lives to the end of the process once made; guarded in case something deletes it.
QPointer<ColourPickerWidget>& sharedInstance()
{
    static QPointer<ColourPickerWidget> instance;
    return instance;
}

} // namespace

ColourPickerWidget::ColourPickerWidget()
    : m_picker(new ColourPicker(this)), m_swatches(new ColourSwatchWidget(this))
{
    m_picker->setMinimumWidth(340);
    m_colour = m_picker->colour();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picker, 1);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addWidget(m_swatches);
    swatchRow->addStretch();
    layout->addLayout(swatchRow);
    setFocusPolicy(Qt::TabFocus);
    connect(m_picker, &ColourPicker::colourChanged, this, &ColourPickerWidget::onPickerColourChanged);
    connect(m_swatches, &ColourSwatchWidget::colourSelected, this, &ColourPickerWidget::onSwatchSelected);
}

ColourPickerWidget::~ColourPickerWidget() = default;

ColourPickerWidget* ColourPickerWidget::sharedPicker()
{
    return sharedInstance().data();
}

PopoverPointer ColourPickerWidget::show(ColourButton* button, Qt::Edge edge, Callback onChanged, Callback onClosed,
                                        bool showTemperature, bool showAlpha)
{
    if (!button)
        return {};
    const QRect anchorRect = button->geometry();
    const RGBData buttonColour = button->colour();
    // geometry() is in the parent's coordinates, so the parent is the widget the rectangle belongs
    // to.
    QWidget* anchor = button->parentWidget();
    if (!onChanged) {
        // The picker keeps the callback after the popover closes, when the button may be deleted
        // already.
        QPointer<ColourButton> guarded(button);
        onChanged = [guarded](const RGBData& colour) {
            if (guarded)
                guarded->setColour(colour);
        };
    }

    QPointer<ColourPickerWidget>& shared = sharedInstance();
    if (shared) {
        // The caller served so far hears of the close, then of nothing more.
        if (shared->isVisible())
            PopoverWidget::closePopovers(shared.data());
        shared->m_onChanged = nullptr;
        shared->m_onClosed = nullptr;
    } else {
        shared = new ColourPickerWidget;
    }
    shared->m_picker->setOption(ColourPicker::ShowTemperature, showTemperature);
    shared->m_picker->setOption(ColourPicker::ShowAlpha, showAlpha);
    shared->setColour(buttonColour);
    // Set only after setColour, so nothing the preparation triggers reaches the callbacks of
    // either caller.
    shared->m_onChanged = std::move(onChanged);
    shared->m_onClosed = std::move(onClosed);
    return PopoverWidget::popup(shared.data(), anchor, anchorRect, edge, true);
}

void ColourPickerWidget::setColour(const RGBData& colour)
{
    // Returns before m_changed is reset: a caller that sets the colour it was just told of does
    // not lose the pending edit.
    if (colour == m_colour)
        return;
    // Must run before m_colour is replaced, as remember() stores the colour being left.
    if (m_changed && m_colour.isComplete())
        remember();
    m_changed = false;
    m_colour = colour;
    m_picker->setColour(colour);
}

void ColourPickerWidget::remember()
{
    if (ColourSwatch* swatch = ColourSwatch::activeSwatch())
        swatch->addColour(m_colour);
}

void ColourPickerWidget::onPickerColourChanged(RGBData colour)
{
    m_colour = colour;
    m_changed = true;
    reportChange();
}

void ColourPickerWidget::onSwatchSelected(RGBData colour)
{
    // m_changed is not set here, so picking a swatch does not by itself add to the recent colours.
    m_colour = colour;
    m_picker->setColour(colour);
    reportChange();
}

void ColourPickerWidget::reportChange()
{
    // A blocked object emits no signals, but the callback is a plain call and needs its own check.
    // ColourPopoverHandler::setColour relies on this.
    if (m_onChanged && !signalsBlocked())
        m_onChanged(m_colour);
    emit colourChanged(m_colour);
}

void ColourPickerWidget::showEvent(QShowEvent* event)
{
    // Looked up at each show, so the row follows the swatch active at that time.
    if (ColourSwatch* swatch = ColourSwatch::activeSwatch())
        m_swatches->setSwatch(swatch);
    QWidget::showEvent(event);
}

void ColourPickerWidget::hideEvent(QHideEvent* event)
{
    // A colour with channels still unset is not one the user can reuse or apply.
    if (m_colour.isComplete()) {
        if (m_changed) {
            remember();
            // Keeps the next setColour from storing the same colour again.
            m_changed = false;
        }
        if (m_onClosed)
            m_onClosed(m_colour);
    }
    QWidget::hideEvent(event);
}
