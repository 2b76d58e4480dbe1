/*
 * Records a number for a template uuid in the project's state, leaving the state's entries
 * unchanged when the uuid is already known or no usable number remains.
 */
#include "ru_dev/presets/preset_template_numbers.h"

#include <QtCore/QLoggingCategory>

#include "project/preset_template_state.h"
#include "ru_dev/presets/preset_template.h"

Q_LOGGING_CATEGORY(presetTemplateNumbersLog, "ru_dev.presets")

namespace PresetTemplates {

bool enterTemplateNumber(PresetTemplateState& state, const QUuid& id)
{
    if (state.templateNumbers.count(id) != 0)
        return true;
    const std::optional<uint16_t> next = state.nextTemplateNumber();
    // NO_TEMPLATE_ID, 0xffff, is refused even when the state offers it, because a value carrying
    // it would read as having no template.
    if (!next || *next == NO_TEMPLATE_ID) {
        qCWarning(presetTemplateNumbersLog).noquote()
            << "No preset template number is left in this project for" << id.toString()
            << "; the template cannot be used";
        return false;
    }
    state.templateNumbers[id] = *next;
    return true;
}

} // namespace PresetTemplates
