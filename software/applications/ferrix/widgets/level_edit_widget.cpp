/*
 * Keeps a spin box and a colour slider on one number, with m_value as the copy that both are
 * compared against. A change in either control is converted through the scale, written to the
 * other control with its signals blocked, and announced once through valueChanged. setValue()
 * blocks both controls and announces nothing.
 */
#include "widgets/level_edit_widget.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpinBox>

#include "korvel_widgets/colour/colour_slider.h"
#include "widgets/level_spin_box.h"

LevelEditWidget::LevelEditWidget(int sliderKind, Scale scale, QWidget* parent)
    : QWidget(parent),
      m_scale(scale),
      m_spinBox(new LevelSpinBox(
          [this](bool refused) {
              if (refused)
                  emit inputRefused();
          },
          this)),
      m_slider(new ColourSlider(ColourSlider::Component(sliderKind), Qt::Horizontal, this))
{
    m_spinBox->setRange(0, MAXIMUM);
    // Both controls start at 0 like m_value, before the connections below exist, so construction
    // emits nothing.
    m_slider->setLevel(m_scale.levelOf(0));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinBox);
    layout->addWidget(m_slider);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_spinBox);

    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &LevelEditWidget::onSpinBoxChanged);
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &LevelEditWidget::onSliderChanged);
    connect(m_slider, &ColourSlider::pressed, this, &LevelEditWidget::sliderPressed);
    connect(m_slider, &ColourSlider::released, this, &LevelEditWidget::sliderReleased);
    connect(m_spinBox, &QSpinBox::editingFinished, this, &LevelEditWidget::editingFinished);
}

void LevelEditWidget::setValue(uint16_t value)
{
    // Shown again when it is the value held, too: text typed into the box and given up
    // (Escape) stood there until another value came, and Tab then handed it on.
    m_value = value;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    if (value > MAXIMUM) {
        // clear() empties only the text, so the box is first put to a known number whatever value
        // it held before.
        m_spinBox->setValue(0);
        m_spinBox->clear();
        m_slider->clearLevel();
    } else {
        m_spinBox->setValue(value);
        m_slider->setLevel(m_scale.levelOf(value));
    }
}

void LevelEditWidget::onSpinBoxChanged(int value)
{
    // While m_value means "no value", say 256, even 0 differs from it, so a 0 confirmed in the
    // emptied box is still announced.
    if (value == m_value)
        return;
    m_value = uint16_t(value);
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(m_scale.levelOf(value));
    }
    emit valueChanged(m_value);
}

void LevelEditWidget::onSliderChanged(float level)
{
    // The scale returns whole numbers, so neighbouring levels can give the same value; such small
    // moves end at the test below.
    const auto value = uint16_t(m_scale.valueOf(level));
    if (value == m_value)
        return;
    m_value = value;
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
    emit valueChanged(m_value);
}
