/*
 * Connects the scene editor's colour cards to the objects that hold the colours. Input on the
 * picker and temperature cards goes to IcmyEditor, whose valuesChanged comes back to refresh() to
 * update the controls and the card's active state. The swatch card works through a data provider
 * instead, which sends colour calls to IcmyEditor and palette calls to SceneEditor. A null editor
 * is accepted: nothing is connected to it and calls to it are skipped. The editor pointers are
 * plain ones, so the editors must outlive their use here.
 */
#include "widgets/scene/cards/colour_cards.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QVBoxLayout>

#include "appengine/scene_editor.h"
#include "editor/icmy_editor.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "widgets/scene/cards/colour_temperature_widget.h"

// --- IcmyEditorWidget ------------------------------------------------------------------------

IcmyEditorWidget::IcmyEditorWidget(IcmyEditor* editor, QWidget* parent)
    : EditorCardWidget(parent), m_editor(editor), m_picker(new ColourPicker(content()))
{
    m_picker->setObjectName(QStringLiteral("colourPicker"));
    // The picker may give up its wheel's extra width: on a narrow row (a small window, a high
    // scale) the card then fits whole beside the others rather than run past the row's end.
    m_picker->setSizePolicy(QSizePolicy::Preferred, m_picker->sizePolicy().verticalPolicy());
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(m_picker);
    connect(m_picker, &ColourPicker::colourChanged, this, &IcmyEditorWidget::onPicked);
    if (m_editor)
        connect(m_editor, &IcmyEditor::valuesChanged, this, &IcmyEditorWidget::refresh);
}

// The picker is not touched here; it follows through refresh() when the editor emits
// valuesChanged.
void IcmyEditorWidget::clear()
{
    if (m_editor)
        m_editor->releaseColourFunctions();
}

void IcmyEditorWidget::onPicked(const RGBData& colour)
{
    if (!m_editor)
        return;
    // The flag covers a valuesChanged emitted during setColour(): refresh() then leaves the picker
    // alone but still updates the active state.
    m_applying = true;
    m_editor->setColour(colour);
    m_applying = false;
}

// Runs only from valuesChanged, which is connected only for a non-null editor, so m_editor is used
// unchecked.
void IcmyEditorWidget::refresh()
{
    if (!m_applying) {
        // Keeps any colourChanged raised by setColours() from reaching onPicked() and writing the
        // displayed colours back.
        const QSignalBlocker blocker(m_picker);
        m_picker->setColours(m_editor->colours());
    }
    setActive(!m_editor->colours().empty());
}

// --- ColourTemperatureEditorCardWidget -------------------------------------------------------

ColourTemperatureEditorCardWidget::ColourTemperatureEditorCardWidget(IcmyEditor* editor, QWidget* parent)
    : EditorCardWidget(parent), m_editor(editor), m_temperature(new ColourTemperatureWidget(this))
{
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(m_temperature);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // A slider drag sends one changeBegins and then many values, so startNewStep() runs once for
    // the whole drag.
    connect(m_temperature, &ColourTemperatureWidget::changeBegins, this, [this] {
        if (m_editor)
            m_editor->startNewStep();
    });
    connect(m_temperature, &ColourTemperatureWidget::valueChanged, this, [this](uint8_t value) {
        if (m_editor)
            m_editor->setColourTemperature(value);
    });
    if (m_editor)
        connect(m_editor, &IcmyEditor::valuesChanged, this, &ColourTemperatureEditorCardWidget::refresh);
    // The controls start blank, since no value has been read from the editor yet.
    m_temperature->clear();
}

void ColourTemperatureEditorCardWidget::clear()
{
    if (m_editor)
        m_editor->releaseColourFunctions();
}

void ColourTemperatureEditorCardWidget::refresh()
{
    const SelectionSets::CommonValue& temperature = m_editor->colourTemperature();
    // Only a uniform value is shown. Any other state blanks the controls, yet the card stays
    // active unless the state is NoneSeen.
    if (temperature.state == SelectionSets::CommonValue::Uniform)
        m_temperature->setValue(uint8_t(temperature.value));
    else
        m_temperature->clear();
    setActive(temperature.state != SelectionSets::CommonValue::NoneSeen);
}

// --- ColourSwatchCardWidget ------------------------------------------------------------------

ColourSwatchCardWidget::ColourSwatchCardWidget(ColourSwatchDataProvider* provider, QWidget* parent)
    : EditorCardWidget(parent), m_swatch(new ZelvoColourSwatchWidget(provider, content()))
{
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(m_swatch, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
}

void ColourSwatchCardWidget::scrollToTop()
{
    m_swatch->scrollToTop();
}

// --- StaticSceneColourSwatchDataProvider -----------------------------------------------------

StaticSceneColourSwatchDataProvider::StaticSceneColourSwatchDataProvider(IcmyEditor* editor,
                                                                         SceneEditor* sceneEditor, QObject* parent)
    : ColourSwatchDataProvider(parent), m_editor(editor), m_sceneEditor(sceneEditor)
{
    // Signal to signal: a change of the editor's values makes the swatch widget ask
    // canSaveColour() again.
    if (m_editor)
        connect(m_editor, &IcmyEditor::valuesChanged, this, &ColourSwatchDataProvider::colourChanged);
}

ColourPalette* StaticSceneColourSwatchDataProvider::palette() const
{
    return m_sceneEditor ? m_sceneEditor->palette() : nullptr;
}

void StaticSceneColourSwatchDataProvider::applyColour(const RGBData& colour)
{
    if (m_editor)
        m_editor->setColour(colour);
}

bool StaticSceneColourSwatchDataProvider::canSaveColour() const
{
    return m_editor && m_editor->colours().size() == 1;
}

void StaticSceneColourSwatchDataProvider::saveColour()
{
    if (!canSaveColour() || !m_sceneEditor)
        return;
    // canSaveColour() has ensured a non-null editor and exactly one listed colour, so front() is
    // valid.
    const RGBData colour = m_editor->colours().front();
    m_sceneEditor->addPaletteColour(colour);
    // Comes after the palette call, so that a listener can look for the colour's button.
    emit colourSavedToPalette(colour);
}

void StaticSceneColourSwatchDataProvider::deleteColour(const RGBData& colour)
{
    if (m_sceneEditor)
        m_sceneEditor->removePaletteColour(colour);
}
