#pragma once

#include <cstdint>

#include <QtCore/QFlags>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>

// The value domains that touch stations share with the touch-panel runtime: the values
// stored in project data and used by the engine's own code. Every enumeration is known to
// Qt's meta-object system, so it travels in a QVariant under its qualified name
// ("Touch::GraphicsQuality") and prints by name on the debug stream.
namespace Touch {
Q_NAMESPACE

// Object ids as the touch engine and its host exchange them; all bits set means none.
using GroupId = uint32_t;
using SceneId = uint32_t;
using SpaceId = uint32_t;
using TagId = uint32_t;
using TagSetId = int32_t;
using EventId = int32_t;
using SkinId = uint8_t;
inline constexpr uint32_t NO_ID = 0xFFFFFFFFu;
inline constexpr SkinId NO_SKIN_ID = 255;

enum GraphicsQuality
{
    Low = 0,
    High = 1,
};
Q_ENUM_NS(GraphicsQuality)

enum Orientation : uint8_t
{
    Landscape = 0,
    Portrait = 1,
    Unspecified = 2,
};
Q_ENUM_NS(Orientation)

enum PageTemplateType : uint8_t
{
    SceneRecall = 0,
    FirstFixtureTemplate = SceneRecall,
    IntensityMaster = 1,
    IntensityOverride = 2,
    ColourTemperatureOverride = 3,
    ColourOverride = 4,
    // Fixture templates are numbered below this.
    FixtureTemplatesEnd = 5,
    Tags = 200,
    FirstProjectTemplate = Tags,
    Schedule = 201,
    Spaces = 202,
    Welcome = 203,
    Groups = 204,
    ProjectTemplatesEnd = 205,
    Invalid = 255,
};
Q_ENUM_NS(PageTemplateType)

// Two option bits per template. FirstOption and SecondOption name the bits whatever the
// template.
enum PageTemplateOptionFlag : uint32_t
{
    SceneRecallShowIntensityMaster = 1,
    SceneRecallShowOffScene = 2,
    IntensityMasterIncludeChildSpaces = 1,
    IntensityMasterAlwaysShowMaster = 2,
    IntensityOverrideIncludeChildSpaces = 1,
    IntensityOverrideAlwaysShowMaster = 2,
    ColourOverrideIncludeChildSpaces = 1,
    ColourOverrideAlwaysShowMaster = 2,
    TunableWhiteOverrideIncludeChildSpaces = 1,
    TunableWhiteOverrideAlwaysShowMaster = 2,
    FirstOption = 1,
    SecondOption = 2,
};
Q_DECLARE_FLAGS(PageTemplateOptionFlags, PageTemplateOptionFlag)
Q_FLAG_NS(PageTemplateOptionFlags)
using PageTemplateOption = PageTemplateOptionFlag;

enum WelcomePageZoneMode : uint8_t
{
    Nothing = 0,
    Text = 1,
    TextAndTime = 2,
    Image = 3,
    ScenesPanel = 4,
    TagsPanel = 5,
};
Q_ENUM_NS(WelcomePageZoneMode)

enum SceneState
{
    Inactive = 0,
    Active = 1,
    Modified = 2,
    Overridden = 3,
    Disabled = 4,
};
Q_ENUM_NS(SceneState)

enum TagSetDisplayMode : int32_t
{
    Popover = 0,
    Paginated = 1,
};
Q_ENUM_NS(TagSetDisplayMode)

// Translated display names (context "Touch"); a value without a name gives an empty text.
QString orientationName(int orientation);
QString pageTemplateTypeName(int pageTemplate);
QString projectPageDescription(int pageTemplate);
QString welcomePageZoneModeName(int mode);

// Templates 0-4 are about one space or group; 200-204 are pages of the station itself.
bool isFixturePageTemplate(uint8_t code);
bool isProjectPageTemplate(uint8_t code);

// The size with its sides ordered for the orientation: portrait puts the smaller side
// across, landscape (and any unknown value) the larger; Unspecified leaves it as it is.
QSize orientedSize(const QSize& size, int orientation);

// One page of a station: a project page, or a fixture page with the space (kind 0) or
// group (kind 1) it is about.
struct PageKey
{
    static constexpr int32_t SPACE = 0;
    static constexpr int32_t GROUP = 1;

    int32_t objectKind = SPACE;
    uint32_t objectId = 0;
    bool hasObject = false;
    uint8_t pageTemplate = Invalid;

    bool isSpacePage() const;
    bool isGroupPage() const;
    bool isProjectPage() const;
    // Kind 0, id 0, no object, template 255.
    void reset();
    // A project template: no object; anything else resets the key. Kind and id stay.
    void setProjectPage(uint8_t code);
    // A fixture template with an object (id not -1); anything else resets the key.
    void setFixturePage(uint8_t code, int32_t kind, uint32_t id);

    bool operator==(const PageKey&) const = default;
};

// Makes the enumerations and the page key known to Qt by name. Idempotent.
void registerTouchTypes();

} // namespace Touch

Q_DECLARE_OPERATORS_FOR_FLAGS(Touch::PageTemplateOptionFlags)
Q_DECLARE_METATYPE(Touch::PageKey)
