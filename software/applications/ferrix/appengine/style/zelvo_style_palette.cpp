#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>

#include "appengine/style/zelvo_style.h"
#include "interface/interface_constants.h"

namespace zelvo_style_palette_detail {

// The three colour groups that the role table holds, by their QPalette numbers.
constexpr int GROUP_COUNT = 3;

bool isStoredGroup(QPalette::ColorGroup group)
{
    return group >= 0 && group < GROUP_COUNT;
}

} // namespace zelvo_style_palette_detail

// The application palette as it stands, with the roles it sets, so that a theme whose file
// is missing keeps the previous colours rather than the platform's.
ZelvoStyle::Palette::Palette() : QPalette(QGuiApplication::palette())
{
    clearRoleColours();
}

std::optional<ZelvoStyle::ColourRole> ZelvoStyle::Palette::roleFromName(const QString& name) const
{
    return roleFromEnumKey(name);
}

void ZelvoStyle::Palette::setRoleColour(QPalette::ColorGroup group, ColourRole role, const QColor& colour)
{
    if (zelvo_style_palette_detail::isStoredGroup(group) && role >= 0 && role < COLOUR_ROLE_COUNT)
        m_roleColours[group][role] = colour;
}

QColor ZelvoStyle::Palette::roleColour(QPalette::ColorGroup group, ColourRole role) const
{
    if (!zelvo_style_palette_detail::isStoredGroup(group) || role < 0 || role >= COLOUR_ROLE_COUNT)
        return {};
    return m_roleColours[group][role];
}

void ZelvoStyle::Palette::clearRoleColours()
{
    for (auto& group : m_roleColours) {
        for (QColor& colour : group)
            colour = QColor();
    }
}

QString ZelvoStyle::Palette::filePath()
{
    return QStringLiteral("ovnr:/theme/palette.csv");
}

std::optional<QColor> ZelvoStyle::Palette::namedColour(const NamedColours& colours, const QString& name)
{
    const auto found = colours.find(name);
    if (found != colours.end())
        return found->second;
    const QColor parsed(name);
    if (parsed.isValid())
        return parsed;
    return std::nullopt;
}

void ZelvoStyle::Palette::setColour(const QString& roleName, const QColor& colour, QPalette::ColorGroup group)
{
    if (const std::optional<ColourRole> role = roleFromName(roleName)) {
        if (group == QPalette::Disabled) {
            setRoleColour(QPalette::Disabled, *role, colour);
        } else {
            setRoleColour(QPalette::Active, *role, colour);
            setRoleColour(QPalette::Inactive, *role, colour);
            setRoleColour(QPalette::Disabled, *role, colour);
        }
        return;
    }
    if (const std::optional<QPalette::ColorRole> role = InterfaceConstants::paletteRole(roleName))
        setBrush(group, *role, QBrush(colour));
}

void ZelvoStyle::Palette::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;

    static const QRegularExpression separator(QStringLiteral(",\\s"));
    NamedColours colours;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList pieces = line.split(separator, Qt::SkipEmptyParts);
        if (pieces.size() < 2)
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            colours.emplace(pieces[1], QColor(pieces[0]));
            continue;
        }
        if (const std::optional<QColor> all = namedColour(colours, pieces[1]))
            setColour(pieces[0], *all, QPalette::All);
        if (pieces.size() > 2) {
            if (const std::optional<QColor> disabled = namedColour(colours, pieces[2]))
                setColour(pieces[0], *disabled, QPalette::Disabled);
        }
    }
}

QColor resolvePaletteColour(const QColor& colour)
{
    if (colour.isValid() && colour == QColor(Qt::transparent))
        return QPalette().color(QPalette::AlternateBase);
    return colour;
}
