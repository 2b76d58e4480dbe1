#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtGui/QIcon>

#include "presets/parameter_value.h"
#include "ru_dev/presets/preset_kind_records.h"
#include "ru_dev/presets/preset_random.h"

// The contract shared by every effect preset template: a template knows one effect (its
// identity, the properties a user may edit, its default record, the conversion of each
// property to and from the record, random settings and a preview icon). The editors reach a
// template only through AbstractPresetTemplate, the property keys and the descriptions.
namespace PresetTemplates {

class Library;

// A template's number within a project; NO_TEMPLATE_ID for none. A ParameterValue carries it.
using PresetTemplateId = uint16_t;
inline constexpr PresetTemplateId NO_TEMPLATE_ID = 0xffff;

// What a property means, the same in every template.
enum PropertyType : uint16_t
{
    Angle = 0,
    Colour = 1,
    ColourCount = 2,
    Temperature = 3,
    Count = 4,
    Density = 5,
    Direction = 6,
    FadeFraction = 7,
    Height = 8,
    Intensity = 9,
    LoopTime = 10,
    Orientation = 11,
    ReflectHorizontally = 12,
    ReflectVertically = 13,
    RepeatCount = 14,
    RotationDirection = 15,
    Scale = 16,
    Speed = 17,
    StepTime = 18,
    Strength = 19,
    Style = 20,
    Width = 21,
};

// One editable value of a preset record: its type and, for a colour list, the colour's
// position (0 for every other property).
struct PropertyKey
{
    uint16_t type = 0;
    uint16_t index = 0;

    // type × 65536 + index, where one integer must stand for the key.
    uint32_t merged() const { return uint32_t(type) * 65536u + index; }
    bool operator==(const PropertyKey&) const = default;
};

// The nine kinds of property description, in their fixed order; the kind selects the
// editor widget.
struct BooleanProperty
{
    PropertyKey key;
};
struct ColourProperty
{
    // Bit 0: the colour picker offers its colour-temperature control.
    static constexpr int32_t WITH_TEMPERATURE = 1;
    PropertyKey key;
    int32_t flags = 0;
};
struct ColourTemperatureProperty
{
    PropertyKey key;
};
struct DiscreteOption
{
    int32_t value = 0;
    // Untranslated; shown translated in the context "PresetTemplates".
    const char* text = "";
};
struct DiscreteProperty
{
    PropertyKey key;
    std::vector<DiscreteOption> options;
};
struct FloatingPointProperty
{
    PropertyKey key;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
    int32_t decimals = 0;
};
struct IntensityProperty
{
    PropertyKey key;
};
// Fractions, 1.0 being 100 %; decimals are those of the percentage shown.
struct PercentProperty
{
    PropertyKey key;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
    int32_t decimals = 0;
};
// Milliseconds.
struct TimeProperty
{
    PropertyKey key;
    int64_t minimum = 0;
    int64_t maximum = 0;
};
struct UnsignedIntegerProperty
{
    PropertyKey key;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    bool wrapping = false;
};

using PropertyDescription = std::variant<BooleanProperty, ColourProperty, ColourTemperatureProperty, DiscreteProperty,
                                         FloatingPointProperty, IntensityProperty, PercentProperty, TimeProperty,
                                         UnsignedIntegerProperty>;
using PropertyDescriptions = std::vector<PropertyDescription>;

// The key every description begins with.
PropertyKey keyOf(const PropertyDescription& description);
// The editors' label of a property type, translated in the context "PresetTemplates";
// empty outside 0-21.
QString propertyName(uint16_t type);
// The name of the undo step that sets a property of the type, in the title case of every
// step's name ("Set Loop Time"), translated in the context "PresetTemplates"; empty outside
// 0-21.
QString propertyStepText(uint16_t type);

// The interface of every template instance. An instance is cheap and short-lived; it may
// keep working state derived from the value it was last prepared with. The caller hands
// it values of the template's kind only.
class AbstractPresetTemplate
{
public:
    explicit AbstractPresetTemplate(const Library& library) : m_library(library) {}
    virtual ~AbstractPresetTemplate() = default;

    AbstractPresetTemplate(const AbstractPresetTemplate&) = delete;
    AbstractPresetTemplate& operator=(const AbstractPresetTemplate&) = delete;

    virtual QUuid id() const = 0;
    virtual const PropertyDescriptions& properties() const = 0;
    virtual void prepare(const ParameterValue& value) = 0;
    // Any value becomes the template's default, numbered as the library numbers the template.
    virtual void setDefaults(ParameterValue& value) = 0;
    // Invalid for a key the template does not have.
    virtual QVariant value(const ParameterValue& value, const PropertyKey& key) const = 0;
    // Converted and limited; an unknown key or an unconvertible variant changes nothing.
    virtual void setValue(ParameterValue& value, const PropertyKey& key, const QVariant& variant) = 0;
    // Random settings from a generator freshly seeded by the system's entropy source.
    void randomise(ParameterValue& value)
    {
        PresetRandom random = PresetRandom::fromSystem();
        randomise(value, random);
    }
    // The same draws from a given generator, so that tests can repeat them.
    virtual void randomise(ParameterValue& value, PresetRandom& random) = 0;
    virtual QIcon icon(const ParameterValue& value, const QSize& size) const = 0;

    const Library& library() const { return m_library; }

private:
    const Library& m_library;
};

// The library's number of a template; NO_TEMPLATE_ID when it has none. Defined with the
// library.
PresetTemplateId templateNumberIn(const Library& library, const QUuid& id);

// The typed base of the templates whose records are of ParameterValue kind N.
template <int N>
class PresetTemplate : public AbstractPresetTemplate
{
public:
    static constexpr int KIND = N;
    using Payload = typename KindRecord<N>::Type;

    using AbstractPresetTemplate::AbstractPresetTemplate;
    using AbstractPresetTemplate::randomise;

    void prepare(const ParameterValue& value) final { prepare(*recordOf(value)); }

    void setDefaults(ParameterValue& value) final
    {
        value.setKind(N);
        value.templateNumber = templateNumberIn(library(), id());
        Payload& record = *recordOf(value);
        writeDefaults(record);
        prepare(static_cast<const Payload&>(record));
    }

    QVariant value(const ParameterValue& parameters, const PropertyKey& key) const final
    {
        return value(*recordOf(parameters), key);
    }
    void setValue(ParameterValue& value, const PropertyKey& key, const QVariant& variant) final
    {
        setValue(*recordOf(value), key, variant);
    }
    void randomise(ParameterValue& value, PresetRandom& random) final { randomise(*recordOf(value), random); }
    QIcon icon(const ParameterValue& value, const QSize& size) const final { return icon(*recordOf(value), size); }

protected:
    virtual void prepare(const Payload&) {}
    virtual void writeDefaults(Payload& record) = 0;
    virtual QVariant value(const Payload& record, const PropertyKey& key) const = 0;
    virtual void setValue(Payload& record, const PropertyKey& key, const QVariant& variant) = 0;
    virtual void randomise(Payload& record, PresetRandom& random) = 0;
    virtual QIcon icon(const Payload& record, const QSize& size) const = 0;

private:
    static Payload* recordOf(ParameterValue& value) { return value.record<Payload>(); }
    static const Payload* recordOf(const ParameterValue& value) { return value.record<Payload>(); }
};

// The typed operations every template class implements, declared in one place.
#define PRESET_TEMPLATE_TYPED_OPERATIONS                                                                               \
    void writeDefaults(Payload& record) override;                                                                      \
    QVariant value(const Payload& record, const PropertyKey& key) const override;                                     \
    void setValue(Payload& record, const PropertyKey& key, const QVariant& variant) override;                         \
    void randomise(Payload& record, PresetRandom& random) override;                                                   \
    QIcon icon(const Payload& record, const QSize& size) const override;

// The statics of a built-in template class: its identity, its translated categories and
// its property descriptions.
#define PRESET_TEMPLATE_STATICS                                                                                        \
    static const QUuid& staticId();                                                                                    \
    static QStringList categories();                                                                                   \
    static const PropertyDescriptions& staticProperties();

// The declaration of a built-in template class without working state.
#define STATELESS_PRESET_TEMPLATE(Class, Kind)                                                                         \
    class Class : public FixedPresetTemplate<Class, Kind>                                                              \
    {                                                                                                                  \
    public:                                                                                                            \
        using FixedPresetTemplate::FixedPresetTemplate;                                                                \
        PRESET_TEMPLATE_STATICS                                                                                        \
                                                                                                                       \
    protected:                                                                                                         \
        PRESET_TEMPLATE_TYPED_OPERATIONS                                                                               \
    };

// The identity of a built-in template, parsed once from its text form.
#define PRESET_TEMPLATE_ID(Class, text)                                                                                \
    const QUuid& Class::staticId()                                                                                     \
    {                                                                                                                  \
        static const QUuid id(QStringLiteral(text));                                                                   \
        return id;                                                                                                     \
    }

// A built-in template: its uuid and property list are statics of the class Derived
// (staticId, staticProperties), shared by every instance.
template <class Derived, int N>
class FixedPresetTemplate : public PresetTemplate<N>
{
public:
    using PresetTemplate<N>::PresetTemplate;

    QUuid id() const override { return Derived::staticId(); }
    const PropertyDescriptions& properties() const override { return Derived::staticProperties(); }
};

// Describes one template to the library and makes its instances.
class FactoryInterface
{
public:
    virtual ~FactoryInterface() = default;
    // Translated.
    virtual QString name() const = 0;
    // Translated filter tags; empty for the media and static-scene templates.
    virtual QStringList categories() const = 0;
    virtual int kind() const = 0;
    virtual std::unique_ptr<AbstractPresetTemplate> create(const Library& library) const = 0;
};

// The factory of template class T: a name function and an instance creator bound to the
// creator's extra arguments (none for the built-in templates).
template <class T>
class ConcreteFactory : public FactoryInterface
{
public:
    using NameFunction = std::function<QString()>;
    using InstanceCreator = std::function<std::unique_ptr<AbstractPresetTemplate>(const Library&)>;

    explicit ConcreteFactory(NameFunction name)
        : m_name(std::move(name))
        , m_creator([](const Library& library) { return std::make_unique<T>(library); })
    {
    }
    ConcreteFactory(NameFunction name, InstanceCreator creator)
        : m_name(std::move(name))
        , m_creator(std::move(creator))
    {
    }

    QString name() const override { return m_name(); }
    QStringList categories() const override { return T::categories(); }
    int kind() const override { return T::KIND; }
    std::unique_ptr<AbstractPresetTemplate> create(const Library& library) const override
    {
        return m_creator(library);
    }

private:
    NameFunction m_name;
    InstanceCreator m_creator;
};

} // namespace PresetTemplates
