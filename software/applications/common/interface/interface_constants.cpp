#include "interface/interface_constants.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QLatin1StringView>
#include <QtCore/QStringList>

namespace InterfaceConstants {

namespace interface_constants_detail {

QUuid uuid(const char* text)
{
    return QUuid::fromString(QLatin1StringView(text));
}

QString settingsKey(const char* group, const QUuid& id, const char* word)
{
    return QLatin1String(group) + QLatin1Char('/') + id.toString(QUuid::WithBraces) + QLatin1Char('/')
        + QLatin1String(word);
}

constexpr const char* featureCategoryNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Protocols"), QT_TRANSLATE_NOOP("QObject", "Trigger"),
    QT_TRANSLATE_NOOP("QObject", "Devices"),   QT_TRANSLATE_NOOP("QObject", "Editors"),
    QT_TRANSLATE_NOOP("QObject", "Tags"),
};

struct HighlightState
{
    QColor colour = QColor(Qt::blue);
    QBrush brush;
    QPen pen;

    HighlightState() { rebuild(); }
    void rebuild()
    {
        brush = QBrush(colour, Qt::SolidPattern);
        pen = QPen(brush, 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    }
};

HighlightState& highlight()
{
    static HighlightState state;
    return state;
}

} // namespace interface_constants_detail

using interface_constants_detail::uuid;

const QUuid releaseMessageAnnouncementId = uuid("{1199AB43-5503-4E4F-8198-CB0CF1878D21}");
const QUuid releaseNotesAnnouncementId = uuid("{9A4C5DDA-FF1C-4047-9522-BB5874A085C3}");
const QUuid softwareReleaseAnnouncementId = uuid("{B0DF43F3-197B-4879-BC64-8EB365D535D0}");

const QUuid addFixtureSuggestionId = uuid("{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}");
const QUuid addFixtureWalkthroughId = uuid("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}");
const QUuid addSceneSuggestionId = uuid("{43A1B26C-A128-483B-A7ED-911B59E360EB}");
const QUuid addSceneWalkthroughId = uuid("{DB6B7A89-1D48-4533-82EA-E20586F520DC}");
const QUuid addSpaceSuggestionId = uuid("{9B40399F-475F-4274-A120-0D1C12F40739}");
const QUuid addSpaceWalkthroughId = uuid("{146F029F-8EB6-4B64-8EA4-B993CE54C1AB}");
const QUuid addTagSuggestionId = uuid("{5473CBA8-0AE5-49A2-A84C-251BCD5476C9}");
const QUuid addTagWalkthroughId = uuid("{BF616192-1D3C-48DF-A9AB-65EC83DE732B}");
const QUuid patchFixtureSuggestionId = uuid("{D6975A1A-ED8A-4599-B481-4B1C555DAD7F}");
const QUuid patchFixtureWalkthroughId = uuid("{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}");
const QUuid scheduleEventSuggestionId = uuid("{3239410E-9DA5-4FA2-8C60-70C1C3264F5B}");
const QUuid scheduleEventWalkthroughId = uuid("{6C036C85-071A-4B45-83F0-E13DB1FF9B9A}");
const QUuid tagSceneSuggestionId = uuid("{F6B89C0E-5AE8-4C70-91BB-C2CE67FAFA2A}");
const QUuid tagSceneWalkthroughId = uuid("{E35361A4-ECD3-41C7-911F-3EC449BA4193}");
const QUuid guiTourWalkthroughId = uuid("{9D1F2A2D-F578-429B-8C94-90E72396DBF6}");

QString suggestionIgnoredKey(const QUuid& suggestionId)
{
    return interface_constants_detail::settingsKey(suggestionSettingsWord, suggestionId, ignoredSettingsWord);
}

QString walkthroughSeenKey(const QUuid& walkthroughId)
{
    return interface_constants_detail::settingsKey(walkthroughSettingsWord, walkthroughId, seenSettingsWord);
}

const std::map<QString, QPalette::ColorRole>& paletteRoleNames()
{
    static const std::map<QString, QPalette::ColorRole> names = {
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

std::optional<QPalette::ColorRole> paletteRole(const QString& name)
{
    const auto& names = paletteRoleNames();
    const auto found = names.find(name);
    if (found == names.end())
        return std::nullopt;
    return found->second;
}

QString themedIconPath(const QString& iconName)
{
    return QStringLiteral("ovnr:/icons/") + iconName + QStringLiteral(".svg");
}

QString fixtureArrayToolIconName(const QString& shapeOrOrder)
{
    return QStringLiteral("fixture_array_tool/") + shapeOrOrder;
}

QString joinedMediaFilePatterns()
{
    QStringList patterns;
    for (const char* pattern : mediaFilePatterns)
        patterns << QString::fromLatin1(pattern);
    return patterns.join(QLatin1Char(' '));
}

const std::array<TimescaleStep, 18> timescaleSteps = {{
    {100, 100},
    {200, 100},
    {500, 100},
    {1000, 200},
    {2000, 1000},
    {5000, 1000},
    {10000, 2000},
    {30000, 5000},
    {60000, 10000},
    {120000, 60000},
    {300000, 60000},
    {600000, 120000},
    {1800000, 300000},
    {3600000, 600000},
    {7200000, 3600000},
    {10800000, 3600000},
    {21600000, 7200000},
    {43200000, 10800000},
}};

std::optional<TimescaleStep> timescaleStepFor(int64_t minimumLabelTime)
{
    const auto found = std::lower_bound(timescaleSteps.begin(), timescaleSteps.end(), minimumLabelTime,
                                        [](const TimescaleStep& step, int64_t time) { return step.first < time; });
    if (found == timescaleSteps.end())
        return std::nullopt;
    return *found;
}

std::optional<TimescaleStep> timescaleStepFor(int64_t visibleSpan, int width, int minimumLabelSpacing)
{
    if (width <= 0)
        return std::nullopt;
    const double perPixel = double(visibleSpan) / double(width);
    return timescaleStepFor(int64_t(std::ceil(perPixel * minimumLabelSpacing)));
}

QString featureCategoryName(int category)
{
    using interface_constants_detail::featureCategoryNames;
    if (category < 0 || category >= int(std::size(featureCategoryNames)))
        return QString();
    return QCoreApplication::translate("QObject", featureCategoryNames[category]);
}

const QColor& PlanHighlight::colour()
{
    return interface_constants_detail::highlight().colour;
}

const QBrush& PlanHighlight::brush()
{
    return interface_constants_detail::highlight().brush;
}

const QPen& PlanHighlight::pen()
{
    return interface_constants_detail::highlight().pen;
}

void PlanHighlight::setColour(const QColor& colour)
{
    auto& state = interface_constants_detail::highlight();
    state.colour = colour;
    state.rebuild();
}

QEvent::Type helperWidgetEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace InterfaceConstants
