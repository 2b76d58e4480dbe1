/*
 * Streams what an IO module offers, from the whole configuration down to the editor of a single
 * property. Reading nests: the configuration reads handler templates, these read their parameters,
 * and each parameter reads a framed editor whose kind byte decides which settings follow. Fields
 * that came with later stream versions are read only from those versions on, while writing puts
 * out every field. After an older stream is read, the configuration fills in handler kinds and
 * parameter flags from the array a handler is listed under.
 */
#include "io_modules/iom_configuration.h"

#include "stream/stream_containers.h"

namespace iom_configuration_detail {

// The first stream version that holds each field. The writers do not test them, so what they put
// out can be read back only as version 540 or later.
constexpr uint16_t EXTRA_TEXTS_FROM = 127;
constexpr uint16_t PROPERTY_FLAG_FROM = 143;
constexpr uint16_t HANDLER_KIND_FROM = 540;
constexpr uint16_t MODULE_PROPERTIES_FROM = 150;
constexpr uint16_t STATUS_VARIABLES_FROM = 206;
constexpr uint16_t SECONDARY_TEXT_FROM = 207;

// Keys of handlerTemplatesByArray. In streams before version 540 they are the sole source of a
// handler's kind.
constexpr uint32_t TRIGGER_ARRAY = 16;
constexpr uint32_t CONDITION_ARRAY = 17;
constexpr uint32_t ACTION_ARRAY = 18;

void readTexts(InStream& in, std::vector<QString>& texts)
{
    StreamDetail::readSequence(in, StreamTag::List, texts);
}

void writeTexts(OutStream& out, const std::vector<QString>& texts)
{
    StreamDetail::writeSequence(out, StreamTag::List, texts);
}

template <class S>
void readSettings(InStream& in, IoMPropertyEditorTemplate::Settings& settings)
{
    if (S* s = std::get_if<S>(&settings))
        s->read(in);
}

// Sets the flag on the parameters of every handler in the list, replacing whatever was read for
// them.
void flagParameters(IoMHandlerTemplates& templates)
{
    for (IoMTriggerConditionActionTemplate& handler : templates) {
        for (IoMPropertyTemplate& parameter : handler.parameters)
            parameter.propertyFlag = true;
    }
}

} // namespace iom_configuration_detail

void IoMPropertyEditorTemplate::setKind(uint8_t kind)
{
    // The byte is kept even when no case below knows it. Such an editor has no settings, and write
    // puts out the same byte with nothing after it.
    m_kind = kind;
    switch (kind) {
    case IoMChoiceEditorSettings::KIND:
        m_settings = IoMChoiceEditorSettings();
        break;
    case IoMIntegerEditorSettings::KIND:
        m_settings = IoMIntegerEditorSettings();
        break;
    case IoMRealEditorSettings::KIND:
        m_settings = IoMRealEditorSettings();
        break;
    case IoMTextEditorSettings::KIND:
        m_settings = IoMTextEditorSettings();
        break;
    case IoMSwitchEditorSettings::KIND:
        m_settings = IoMSwitchEditorSettings();
        break;
    case IoMThreeTextEditorSettings::KIND:
        m_settings = IoMThreeTextEditorSettings();
        break;
    case IoMMultipleChoiceEditorSettings::KIND:
        m_settings = IoMMultipleChoiceEditorSettings();
        break;
    default:
        m_settings = std::monostate();
        break;
    }
}

void IoMPropertyEditorTemplate::read(InStream& in)
{
    quint8 kind = 0;
    in >> kind;
    // Must come before the visit: it puts default settings of the right type into the variant, and
    // the visit then reads into that alternative.
    setKind(kind);
    std::visit(
        [&](auto& settings) {
            // The empty alternative has no read method, so the call must be left out at compile
            // time for it.
            if constexpr (!std::is_same_v<std::decay_t<decltype(settings)>, std::monostate>)
                settings.read(in);
        },
        m_settings);
}

void IoMPropertyEditorTemplate::write(OutStream& out) const
{
    out << m_kind;
    std::visit(
        [&](const auto& settings) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(settings)>, std::monostate>)
                settings.write(out);
        },
        m_settings);
}

void IoMPropertyTemplate::read(InStream& in)
{
    using namespace iom_configuration_detail;
    in >> name >> propertyCode;
    Archive::readFramed(in, editor);
    // Streams before version 127 hold no extra texts; without this, a reused template would keep
    // its old ones.
    extraTexts.clear();
    if (in.version() >= EXTRA_TEXTS_FROM)
        readTexts(in, extraTexts);
    if (in.version() >= PROPERTY_FLAG_FROM)
        in >> propertyFlag;
}

void IoMPropertyTemplate::write(OutStream& out) const
{
    using namespace iom_configuration_detail;
    out << name << propertyCode;
    Archive::writeFramed(out, editor);
    writeTexts(out, extraTexts);
    out << propertyFlag;
}

void IoMTriggerConditionActionTemplate::read(InStream& in)
{
    using namespace iom_configuration_detail;
    in >> name >> templateText >> parameters;
    extraTexts.clear();
    if (in.version() >= EXTRA_TEXTS_FROM)
        readTexts(in, extraTexts);
    // For older streams the kind is not known here, because a template does not know its array;
    // IoMConfiguration::read sets it afterwards.
    if (in.version() >= HANDLER_KIND_FROM)
        in >> handlerKind;
}

void IoMTriggerConditionActionTemplate::write(OutStream& out) const
{
    using namespace iom_configuration_detail;
    out << name << templateText << parameters;
    writeTexts(out, extraTexts);
    out << handlerKind;
}

const IoMHandlerTemplates& IoMConfiguration::handlerTemplates(uint32_t arrayId) const
{
    // Lives as long as the program, so the reference returned for an array without handlers stays
    // valid. Otherwise the reference points into the map and lasts only as long as that entry.
    static const IoMHandlerTemplates none;
    const auto found = handlerTemplatesByArray.find(arrayId);
    return found == handlerTemplatesByArray.end() ? none : found->second;
}

void IoMConfiguration::read(InStream& in)
{
    using namespace iom_configuration_detail;
    // The version checks follow the field order of the stream and cannot be merged: the module
    // properties lie before the handler lists and configFlag after them, though both start at
    // version 150. A version 206 stream ends with the status variables and has no secondary text.
    const uint16_t version = in.version();
    in >> primaryText >> propertyTemplates;
    if (version >= MODULE_PROPERTIES_FROM)
        in >> modulePropertyTemplates;
    in >> handlerTemplatesByArray;
    if (version >= MODULE_PROPERTIES_FROM)
        in >> configFlag;
    if (version >= STATUS_VARIABLES_FROM)
        in >> statusVariables;
    if (version >= SECONDARY_TEXT_FROM)
        in >> secondaryText;

    if (version < HANDLER_KIND_FROM) {
        // Older streams knew a handler's kind only from the array it was listed under,
        // and every condition parameter was flagged.
        for (auto& [arrayId, templates] : handlerTemplatesByArray) {
            // Array 16 gives kind 0, 17 gives 1, 18 gives 2, and any other array gives 255.
            const uint8_t kind = arrayId == TRIGGER_ARRAY     ? IoMTriggerConditionActionTemplate::TRIGGER_HANDLER
                                 : arrayId == CONDITION_ARRAY ? IoMTriggerConditionActionTemplate::CONDITION_HANDLER
                                 : arrayId == ACTION_ARRAY    ? IoMTriggerConditionActionTemplate::ACTION_HANDLER
                                                              : IoMTriggerConditionActionTemplate::NO_HANDLER;
            for (IoMTriggerConditionActionTemplate& handler : templates)
                handler.handlerKind = kind;
            // Applies up to version 539, so it also overrides condition flags that streams from
            // version 143 on did store.
            if (arrayId == CONDITION_ARRAY)
                flagParameters(templates);
        }
    }
    // Action parameters are flagged only when the stream held no flags at all. A version 140
    // stream gets both condition and action parameters flagged; a version 300 stream keeps its
    // action flags as read. Trigger parameters are left alone in both cases.
    if (version < PROPERTY_FLAG_FROM) {
        const auto actions = handlerTemplatesByArray.find(ACTION_ARRAY);
        if (actions != handlerTemplatesByArray.end())
            flagParameters(actions->second);
    }
}

void IoMConfiguration::write(OutStream& out) const
{
    // This order must match read, including the module properties between the instance properties
    // and the handler lists.
    out << primaryText << propertyTemplates << modulePropertyTemplates << handlerTemplatesByArray << configFlag
        << statusVariables << secondaryText;
}
