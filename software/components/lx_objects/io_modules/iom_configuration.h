#pragma once

#include <cstdint>
#include <map>
#include <variant>
#include <vector>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "io_modules/iom_instance_status_variable.h"
#include "io_modules/iom_property_editor_settings.h"

// What an IO module offers: the properties of the module and of each instance, the
// handlers (triggers, conditions, actions) per array and the status variables, as the
// import of a module package fills them.

// The editor of a property: a kind and the settings of that kind. Switching the kind
// drops the old settings and makes the new kind's defaults; kinds without settings carry
// none.
class IoMPropertyEditorTemplate : public Archive::PersistentValue<277, "IoMPropertyEditorTemplate">
{
public:
    static constexpr uint8_t NO_EDITOR = 255;

    using Settings = std::variant<std::monostate, IoMChoiceEditorSettings, IoMIntegerEditorSettings,
                                  IoMRealEditorSettings, IoMTextEditorSettings, IoMSwitchEditorSettings,
                                  IoMThreeTextEditorSettings, IoMMultipleChoiceEditorSettings>;

    uint8_t kind() const { return m_kind; }
    void setKind(uint8_t kind);
    const Settings& settings() const { return m_settings; }
    Settings& settings() { return m_settings; }
    // The settings of kind S; null when the editor is of another kind.
    template <class S>
    const S* as() const
    {
        return std::get_if<S>(&m_settings);
    }
    template <class S>
    S* as()
    {
        return std::get_if<S>(&m_settings);
    }

    // The kind byte, then the settings of that kind; the holder frames them by 277.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMPropertyEditorTemplate&) const = default;

private:
    uint8_t m_kind = NO_EDITOR;
    Settings m_settings;
};

// A property that a module, an instance or a handler holds.
struct IoMPropertyTemplate : Archive::PersistentValue<278, "IoMPropertyTemplate">
{
    // The name, the code, the framed editor, the extra texts (from stream version 127)
    // and the flag (from 143); the list frames each template by 278.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMPropertyTemplate&) const = default;

    bool propertyFlag = false;
    QString name;
    std::vector<QString> extraTexts;
    uint8_t propertyCode = 255;
    IoMPropertyEditorTemplate editor;
};

// A trigger, condition or action that a module offers.
struct IoMTriggerConditionActionTemplate : Archive::PersistentValue<279, "IoMTriggerConditionActionTemplate">
{
    static constexpr uint8_t TRIGGER_HANDLER = 0;
    static constexpr uint8_t CONDITION_HANDLER = 1;
    static constexpr uint8_t ACTION_HANDLER = 2;
    static constexpr uint8_t NO_HANDLER = 255;

    // The name, the template text, the parameters, the extra texts (from 127) and the
    // handler kind (from 540); the list frames each template by 279.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMTriggerConditionActionTemplate&) const = default;

    QString name;
    std::vector<QString> extraTexts;
    QString templateText;
    std::vector<IoMPropertyTemplate> parameters;
    uint8_t handlerKind = NO_HANDLER;
};

using IoMHandlerTemplates = std::vector<IoMTriggerConditionActionTemplate>;

struct IoMConfiguration : Archive::PersistentValue<280, "IoMConfiguration">
{
    // The list of handlers of an array (16 triggers, 17 conditions, 18 actions); an
    // empty list when the array has none.
    const IoMHandlerTemplates& handlerTemplates(uint32_t arrayId) const;

    // The fields inside frame 280; a reader of an older stream repairs the handler kinds
    // and parameter flags that the older forms implied.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMConfiguration&) const = default;

    QString primaryText;
    QString secondaryText;
    std::vector<IoMPropertyTemplate> propertyTemplates;
    std::vector<IoMPropertyTemplate> modulePropertyTemplates;
    std::map<uint32_t, IoMHandlerTemplates> handlerTemplatesByArray;
    bool configFlag = false;
    std::vector<IoMInstanceStatusVariable> statusVariables;
};
