#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include <QtCore/QString>

#include "presets/parameter_value.h"
#include "ru_dev/presets/preset_library.h"
#include "ru_dev/presets/preset_template.h"

// What the preset template tests share: a library that the test fills and numbers itself,
// defaulted values and the reference of the uniform draw.
namespace preset_test {

class TestLibrary : public PresetTemplates::Library
{
public:
    QUuid defaultPresetTemplate() const override { return {}; }

    template <class T>
    bool add(const char* name)
    {
        return insertEntry({PresetTemplates::NO_TEMPLATE_ID, {}, T::staticId(),
                            std::make_unique<PresetTemplates::ConcreteFactory<T>>(
                                [name] { return QString::fromLatin1(name); }),
                            {}});
    }
    using Library::removeEntry;
    using Library::setNumber;
};

inline ParameterValue defaultsOf(PresetTemplates::AbstractPresetTemplate& preset)
{
    ParameterValue value;
    preset.setDefaults(value);
    return value;
}

// The high word of x·n, redrawn while the low word is below 2^32 mod n.
inline uint32_t referenceUniform(std::mt19937& engine, uint32_t n)
{
    const uint32_t threshold = uint32_t((uint64_t(1) << 32) % n);
    for (;;) {
        const uint64_t product = uint64_t(engine()) * n;
        if (uint32_t(product) >= threshold)
            return uint32_t(product >> 32);
    }
}

} // namespace preset_test
