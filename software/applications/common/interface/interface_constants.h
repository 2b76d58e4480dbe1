#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include <QtCore/QEvent>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtGui/QPen>

// Values the application's interface shares: the identities of announcements,
// suggestions and walkthroughs (kept in the user's settings and in projects, so never
// changed), the words of their settings keys, the palette role names of theme files, and
// a few display tables.
namespace InterfaceConstants {

// --- Announcements ------------------------------------------------------------------------

extern const QUuid releaseMessageAnnouncementId;
extern const QUuid releaseNotesAnnouncementId;
extern const QUuid softwareReleaseAnnouncementId;

// --- Suggestions and walkthroughs -----------------------------------------------------------

extern const QUuid addFixtureSuggestionId;
extern const QUuid addFixtureWalkthroughId;
extern const QUuid addSceneSuggestionId;
extern const QUuid addSceneWalkthroughId;
extern const QUuid addSpaceSuggestionId;
extern const QUuid addSpaceWalkthroughId;
extern const QUuid addTagSuggestionId;
extern const QUuid addTagWalkthroughId;
extern const QUuid patchFixtureSuggestionId;
extern const QUuid patchFixtureWalkthroughId;
extern const QUuid scheduleEventSuggestionId;
extern const QUuid scheduleEventWalkthroughId;
extern const QUuid tagSceneSuggestionId;
extern const QUuid tagSceneWalkthroughId;
// The tour of the interface has a walkthrough and no suggestion.
extern const QUuid guiTourWalkthroughId;

inline constexpr const char* suggestionSettingsWord = "Suggestion";
inline constexpr const char* ignoredSettingsWord = "Ignored";
inline constexpr const char* walkthroughSettingsWord = "Walkthrough";
inline constexpr const char* seenSettingsWord = "Seen";
// Where the new-project helper keeps the state of its fixture model list.
inline constexpr const char* newProjectFixturesKeyPrefix = "NewProject/Fixtures/";

// "Suggestion/{id}/Ignored" and "Walkthrough/{id}/Seen", the id in braced form.
QString suggestionIgnoredKey(const QUuid& suggestionId);
QString walkthroughSeenKey(const QUuid& walkthroughId);

// --- Theme ---------------------------------------------------------------------------------

// The colour roles by the names theme palette files use; case-sensitive.
const std::map<QString, QPalette::ColorRole>& paletteRoleNames();
std::optional<QPalette::ColorRole> paletteRole(const QString& name);

inline constexpr const char* darkThemeName = "dark";
inline constexpr const char* lightThemeName = "light";

// "ovnr:/icons/" + name + ".svg".
QString themedIconPath(const QString& iconName);
// The fixture array tool's icons: "fixture_array_tool/" and the shape's or order's name.
QString fixtureArrayToolIconName(const QString& shapeOrOrder);

// --- Media -----------------------------------------------------------------------------------

inline constexpr std::array<const char*, 18> mediaFilePatterns = {
    "*.asf", "*.avi", "*.divx", "*.dv",   "*.f4v",    "*.flv",    "*.m2v", "*.m4v", "*.mov",
    "*.mp2", "*.mp4", "*.mpe",  "*.mpeg2", "*.mpeg4", "*.mpg",    "*.wmv", "*.jpg", "*.jpeg",
};
// The patterns joined by single spaces, for the "Media files" filter.
QString joinedMediaFilePatterns();

// --- Time scale --------------------------------------------------------------------------------

// (label interval, tick interval) in milliseconds, ascending by label interval.
using TimescaleStep = std::pair<int64_t, int64_t>;
extern const std::array<TimescaleStep, 18> timescaleSteps;
// The first step whose label interval covers the time the minimum label spacing spans;
// nothing when no step is large enough (no ruler is drawn).
std::optional<TimescaleStep> timescaleStepFor(int64_t minimumLabelTime);
// The same for a visible span of a widget of the given width and minimum label spacing
// (pixels); nothing for a widget without width.
std::optional<TimescaleStep> timescaleStepFor(int64_t visibleSpan, int width, int minimumLabelSpacing);

// --- Features ----------------------------------------------------------------------------------

// 0 "Protocols", 1 "Trigger", 2 "Devices", 3 "Editors", 4 "Tags", translated; empty for
// any other position.
QString featureCategoryName(int category);

// --- Plan highlight ------------------------------------------------------------------------------

// The colour, brush and pen with which the plan's fixture items draw highlights. Used on
// the GUI thread only.
class PlanHighlight
{
public:
    static const QColor& colour();
    static const QBrush& brush();
    static const QPen& pen();
    // Replaces the colour and rebuilds the brush and the pen.
    static void setColour(const QColor& colour);
};

// --- Separators and ids --------------------------------------------------------------------------

// The product name of the controllers, as controller tool tips show it.
inline constexpr const char* controllerProductName = "Vantix Control";
// Between the parts of the location summary and of the control context widget.
inline constexpr const char* listSeparator = ", ";
// The private event type of the helper (wizard) widget, registered with Qt on first use.
QEvent::Type helperWidgetEventType();

} // namespace InterfaceConstants
