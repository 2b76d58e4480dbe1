#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "presets/parameter_value.h"
#include "ru_dev/presets/preset_template.h"

class QAction;

namespace PresetTemplates {

// The controller between the preset property widgets and whatever holds preset values:
// which template is current, its properties and their values, and the edits, the choice
// of another template, "Reset to defaults" and "Randomise". It remembers per template the
// value last used with it; its owner decides when those are forgotten. GUI thread only.
class AbstractEditor : public QObject
{
    Q_OBJECT

public:
    AbstractEditor();
    ~AbstractEditor() override;

    // NO_TEMPLATE_ID when nothing is edited or the edited values mix templates.
    PresetTemplateId presetTemplateId() const { return m_current; }
    // The property list of the current template as last announced.
    const PropertyDescriptions& currentProperties() const { return m_properties; }
    QAction* resetAction() const { return m_resetAction; }
    QAction* randomiseAction() const { return m_randomiseAction; }
    void clearRememberedValues() { m_remembered.clear(); }

    virtual void setPresetTemplateId(PresetTemplateId id) = 0;
    virtual QVariant value(const PropertyKey& key) const = 0;
    // The property's value in each of the edited values, the one value() gives first; that
    // one alone here.
    virtual std::vector<QVariant> values(const PropertyKey& key) const { return {value(key)}; }
    // Whether the edited values differ in the property, where value() gives one of them:
    // the editors then show that they differ rather than that one.
    bool valuesDiffer(const PropertyKey& key) const
    {
        const std::vector<QVariant> each = values(key);
        return std::any_of(each.begin(), each.end(), [&](const QVariant& read) { return read != each.front(); });
    }
    virtual void setValue(const PropertyKey& key, const QVariant& value) = 0;
    virtual PropertyDescriptions properties() const = 0;

signals:
    void presetTemplateIdChanged(PresetTemplates::PresetTemplateId id);
    void propertiesChanged();
    void propertyValuesChanged();

protected:
    // Nothing when id is current; otherwise it becomes current with its properties, the
    // actions follow and both changes are announced.
    void setCurrentPresetTemplateId(PresetTemplateId id);
    void enableActions();
    void rememberValue(PresetTemplateId id, const ParameterValue& value);
    std::optional<ParameterValue> rememberedValue(PresetTemplateId id) const;

private:
    virtual void randomise() = 0;
    virtual void resetToDefaults() = 0;

    PresetTemplateId m_current = NO_TEMPLATE_ID;
    PropertyDescriptions m_properties;
    std::map<PresetTemplateId, ParameterValue> m_remembered;
    QAction* m_resetAction;
    QAction* m_randomiseAction;
};

} // namespace PresetTemplates
