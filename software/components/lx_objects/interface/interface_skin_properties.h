#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QString>

#include "interface/skin_property.h"

// The family every font-family property of the built-in skin catalogue defaults to.
inline constexpr const char* DEFAULT_INTERFACE_FONT_FAMILY = "DejaVu Sans";

// The skin properties that a skin of one kind of interface object carries: for every key
// its class, translated display name, default value and range. The set owns them.
class SkinPropertySet
{
public:
    explicit SkinPropertySet(uint32_t themeKind) : m_themeKind(themeKind) {}

    uint32_t themeKind() const { return m_themeKind; }
    const std::map<QString, std::unique_ptr<SkinProperty>>& properties() const { return m_properties; }
    const SkinProperty* property(const QString& key) const;

    // Files the property under its key unless the key is taken; the first one stays.
    void insert(std::unique_ptr<SkinProperty> property);

    // The built-in set of a theme kind (1, 2, 3, 4, 6 or 7); null for any other kind,
    // the page switcher (5) included. The six sets are built once, on first use.
    static const SkinPropertySet* forThemeKind(uint32_t themeKind);

private:
    uint32_t m_themeKind;
    std::map<QString, std::unique_ptr<SkinProperty>> m_properties;
};

// The process-wide lookup of skin property sets by theme kind. Registering a second set
// under a kind already registered is a programming error and stops the program.
class SkinPropertySetRegistry
{
public:
    void registerSet(std::unique_ptr<SkinPropertySet> set);
    const SkinPropertySet* find(uint32_t themeKind) const;

private:
    std::map<uint32_t, std::unique_ptr<SkinPropertySet>> m_sets;
};
