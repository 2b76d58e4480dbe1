/*
 * Keeps the current template, its property list and the two actions in step; a derived editor
 * supplies the values and reports a change of template through setCurrentPresetTemplateId(). Both
 * actions start disabled because no template is current yet, and triggering them runs the derived
 * class's private overrides.
 */
#include "ru_dev/presets/abstract_preset_editor.h"

#include <QtGui/QAction>

namespace PresetTemplates {

AbstractEditor::AbstractEditor()
    : m_resetAction(new QAction(tr("Reset to defaults"), this)), m_randomiseAction(new QAction(tr("Randomise"), this))
{
    m_resetAction->setToolTip(tr("Reset this preset to defaults"));
    m_randomiseAction->setToolTip(tr("Generate random settings for this preset"));
    m_resetAction->setEnabled(false);
    m_randomiseAction->setEnabled(false);
    connect(m_resetAction, &QAction::triggered, this, [this] { resetToDefaults(); });
    connect(m_randomiseAction, &QAction::triggered, this, [this] { randomise(); });
}

AbstractEditor::~AbstractEditor() = default;

void AbstractEditor::setCurrentPresetTemplateId(PresetTemplateId id)
{
    if (id == m_current)
        return;
    // Stored before properties() runs, so that an override can already read the new id, and both
    // members are set before the signals, so that listeners see the template together with its own
    // list.
    m_current = id;
    m_properties = properties();
    enableActions();
    emit presetTemplateIdChanged(id);
    emit propertiesChanged();
}

void AbstractEditor::enableActions()
{
    m_resetAction->setEnabled(m_current != NO_TEMPLATE_ID);
    m_randomiseAction->setEnabled(m_current != NO_TEMPLATE_ID);
}

void AbstractEditor::rememberValue(PresetTemplateId id, const ParameterValue& value)
{
    m_remembered.insert_or_assign(id, value);
}

std::optional<ParameterValue> AbstractEditor::rememberedValue(PresetTemplateId id) const
{
    const auto found = m_remembered.find(id);
    if (found == m_remembered.end())
        return std::nullopt;
    return found->second;
}

} // namespace PresetTemplates
