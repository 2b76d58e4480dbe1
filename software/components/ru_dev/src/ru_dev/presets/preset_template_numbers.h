#pragma once

#include <QtCore/QUuid>

class PresetTemplateState;

namespace PresetTemplates {

// Gives a template uuid the project's next template number, inside the caller's edit of
// the state; an uuid already numbered keeps its number. Numbers never reach the "no
// template" value nor wrap onto numbers in use: when none is left the uuid stays
// unnumbered, a warning says so and the result is false.
bool enterTemplateNumber(PresetTemplateState& state, const QUuid& id);

} // namespace PresetTemplates
