/*
 * Maps the names used in palette files to Qt's colour roles through one constant table.
 */
#include "widgets/style/palette_role_names.h"

const std::map<QString, QPalette::ColorRole>& paletteRoleNames()
{
    // Filled on the first call, which the language makes safe from several threads at once, and
    // kept until the program ends, so callers may hold on to the reference. The map is const: look
    // names up with find and compare with end(), since operator[] would not compile. A name that
    // is not listed is simply not found.
    static const std::map<QString, QPalette::ColorRole> names{
        {QStringLiteral("Window"), QPalette::Window},
        {QStringLiteral("WindowText"), QPalette::WindowText},
        {QStringLiteral("Base"), QPalette::Base},
        {QStringLiteral("AlternateBase"), QPalette::AlternateBase},
        {QStringLiteral("ToolTipBase"), QPalette::ToolTipBase},
        {QStringLiteral("ToolTipText"), QPalette::ToolTipText},
        {QStringLiteral("PlaceholderText"), QPalette::PlaceholderText},
        {QStringLiteral("Text"), QPalette::Text},
        {QStringLiteral("Button"), QPalette::Button},
        {QStringLiteral("ButtonText"), QPalette::ButtonText},
        {QStringLiteral("BrightText"), QPalette::BrightText},
        {QStringLiteral("Light"), QPalette::Light},
        {QStringLiteral("Midlight"), QPalette::Midlight},
        {QStringLiteral("Dark"), QPalette::Dark},
        {QStringLiteral("Mid"), QPalette::Mid},
        {QStringLiteral("Shadow"), QPalette::Shadow},
        {QStringLiteral("Highlight"), QPalette::Highlight},
        {QStringLiteral("HighlightedText"), QPalette::HighlightedText},
        {QStringLiteral("Link"), QPalette::Link},
        {QStringLiteral("LinkVisited"), QPalette::LinkVisited},
    };
    return names;
}
