#pragma once

#include <memory>
#include <span>

#include <QtCore/QUuid>

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// One built-in effect template as the library registers it.
struct BuiltInPresetTemplate
{
    // The template class, which is also the translation context of its name.
    const char* className;
    const char* name;
    int kind;
    const char* id;
    // Null while the template class is not part of the program: the library then knows the
    // template's identity, name and kind (so numbering stays in table order) but cannot make
    // instances of it.
    std::unique_ptr<FactoryInterface> (*makeFactory)(const BuiltInPresetTemplate& row);
};

// The 51 built-in templates in registration order, which is the order a new project numbers
// them in.
std::span<const BuiltInPresetTemplate> builtInPresetTemplates();

// The row's factory: the class's own when the class is built, else one that names the
// template and makes no instances.
std::unique_ptr<FactoryInterface> makeBuiltInFactory(const BuiltInPresetTemplate& row);

} // namespace PresetTemplates
