/*
 * Shows a slider and a spin box for each direct colour channel of an editor and passes the user's
 * changes back to it. The editor drives the display: a change of its channels rebuilds the
 * controls, and a change of its values fills them in with signals blocked, so that showing a value
 * is not taken for an edit. In the other direction a control stores its new level, brings its
 * other half into line and signals; the card then reads the level and hands it to the editor under
 * the channel's name. Without an editor the row stays empty.
 */
#include "widgets/scene/cards/direct_colour_editor_widget.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "editor/editor.h"
#include "framebuilding/emitter_table.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "widgets/level_spin_box.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/vertical_label.h"

// --- DirectParameterWidget -------------------------------------------------------------------

DirectParameterWidget::DirectParameterWidget(QWidget* parent)
    : QWidget(parent)
    , m_label(new VerticalLabel(this))
    , m_slider(new ColourSlider(ColourSlider::Intensity, Qt::Vertical, this))
    , m_spinBox(new LevelSpinBox(this))
{
    m_slider->setObjectName(QStringLiteral("hueTableParameterSlider"));
    m_spinBox->setRange(IntensityScale::MINIMUM, IntensityScale::MAXIMUM);
    m_spinBox->setObjectName(QStringLiteral("hueTableParameterSpinBox"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    row->addWidget(m_slider, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row, 1);
    layout->addWidget(m_spinBox);

    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &DirectParameterWidget::onSliderChanged);
    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &DirectParameterWidget::onSpinBoxChanged);
    // A drag opens its step here, as the slider is pressed; the levels that follow come through
    // onSliderChanged, which opens no further step.
    connect(m_slider, &ColourSlider::pressed, this, &DirectParameterWidget::changeBegins);
}

void DirectParameterWidget::setParameter(const QString& name)
{
    m_name = name;
    m_label->setText(name);
    // A name the emitter table does not hold leaves the slider white.
    const EmitterValues* emitter = EmitterTable::instance().find(name);
    m_slider->setColour(emitter ? EmitterTable::colour(*emitter) : QColor(Qt::white));
}

void DirectParameterWidget::setLevel(uint8_t level)
{
    m_level = level;
    // Without the blockers these calls would run onSpinBoxChanged and onSliderChanged and reach
    // the editor as an edit by the user.
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    m_spinBox->setValue(level);
    m_slider->setLevel(IntensityScale::levelOf(level));
}

void DirectParameterWidget::clearLevel()
{
    m_level = 0;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    // setValue writes its number into the box as text, so the box is emptied after it. The value
    // underneath is then 0 and not the last level shown.
    m_spinBox->setValue(0);
    m_spinBox->clear();
    m_slider->setLevel(0.0f);
    m_slider->clearLevel();
}

void DirectParameterWidget::onSliderChanged(float level)
{
    m_level = uint8_t(IntensityScale::valueOf(level));
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(m_level);
    }
    emit levelChanged();
}

void DirectParameterWidget::onSpinBoxChanged(int value)
{
    m_level = uint8_t(value);
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(IntensityScale::levelOf(value));
    }
    // A confirmed number has no press before it, so its step is opened here, ahead of
    // levelChanged, whose receiver writes to the editor at once. That receiver reads level(),
    // which is why m_level is set first.
    emit changeBegins();
    emit levelChanged();
}

// --- DirectColourEditorWidget ----------------------------------------------------------------

DirectColourEditorWidget::DirectColourEditorWidget(DirectColourEditor* editor, QWidget* parent)
    : EditorCardWidget(parent), m_editor(editor), m_row(new QWidget(content())), m_rowLayout(new QHBoxLayout(m_row))
{
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item of the row; rebuild inserts the controls in front of it.
    m_rowLayout->addStretch(1);
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(m_row);
    if (m_editor) {
        connect(m_editor, &DirectColourEditor::editableFunctionsChanged, this, &DirectColourEditorWidget::rebuild);
        connect(m_editor, &DirectColourEditor::valuesChanged, this, &DirectColourEditorWidget::updateValues);
    }
}

DirectColourEditorWidget::~DirectColourEditorWidget()
{
    // The row's layout and the widgets go before the map would delete them a second time.
    m_widgets.clear();
}

DirectParameterWidget* DirectColourEditorWidget::parameterWidget(const QString& name) const
{
    const auto found = m_widgets.find(name);
    return found == m_widgets.end() ? nullptr : found->second.get();
}

void DirectColourEditorWidget::clear()
{
    if (m_editor && m_editor->editor())
        m_editor->editor()->releaseFunctions(m_editor->functionNumbers());
}

void DirectColourEditorWidget::rebuild()
{
    // Deleting the old controls also drops their connections. The new ones start at level 0 and
    // get their values when updateValues next runs.
    m_widgets.clear();
    if (!m_editor)
        return;
    for (const ColourChannel& channel : m_editor->channels()) {
        auto widget = std::make_unique<DirectParameterWidget>(m_row);
        DirectParameterWidget* raw = widget.get();
        m_widgets[channel.name] = std::move(widget);
        raw->setParameter(channel.name);
        connect(raw, &DirectParameterWidget::changeBegins, this, [this] {
            if (m_editor && m_editor->editor())
                m_editor->editor()->startNewStep();
        });
        connect(raw, &DirectParameterWidget::levelChanged, this, [this, raw] {
            if (m_editor)
                m_editor->setValue(raw->name(), raw->level());
        });
        // The map sorts by name, but the row keeps the order of channels(): the map's size after
        // the insertion gives the next place. With Red then Amber, Red goes to 0 and Amber to 1,
        // before the stretch.
        m_rowLayout->insertWidget(int(m_widgets.size()) - 1, raw);
    }
}

void DirectColourEditorWidget::updateValues(const ValueLookup&)
{
    if (!m_editor)
        return;
    // The values are read from the editor itself, not from the signal's argument. A channel
    // without an entry is shown cleared, which differs from a channel held at 0.
    const ValueLookup& values = m_editor->values();
    for (const auto& [name, widget] : m_widgets) {
        const auto found = values.find(name);
        if (found != values.end())
            widget->setLevel(found->second);
        else
            widget->clearLevel();
    }
    setActive(m_editor->selectionIsLive());
}
