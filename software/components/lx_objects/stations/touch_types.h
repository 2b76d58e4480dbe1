#pragma once

#include <cstdint>

// The value domains that touch stations share with the touch-panel runtime.
namespace Touch {

enum PageTemplateType : uint8_t
{
    SceneRecall = 0,
    IntensityMaster = 1,
    IntensityOverride = 2,
    ColourTemperatureOverride = 3,
    ColourOverride = 4,
    // Fixture templates are numbered below this.
    FixtureTemplatesEnd = 5,
    Tags = 200,
    Schedule = 201,
    Spaces = 202,
    Welcome = 203,
    Groups = 204,
    Invalid = 255,
};

// Per template: scene recall shows the intensity master (1) and the off scene (2); the
// master and override templates include child spaces (1) and always show the master (2).
enum PageTemplateOptionFlag : uint32_t
{
    FirstOption = 1,
    SecondOption = 2,
};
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

enum Orientation : uint8_t
{
    Landscape = 0,
    Portrait = 1,
    Unspecified = 2,
};

enum TagSetDisplayMode : int32_t
{
    Popover = 0,
    Paginated = 1,
};

} // namespace Touch
