/*
 * Turns the engine's numbers into the enumerations QML sees. Contiguous ranges are checked at both
 * ends and shifted by an offset, while orientation and quality are matched name by name. The
 * shifts hold only as long as both sides list their values in the same order.
 */
#include "v1/touch_v1_types.h"

#include <QtCore/QMetaType>

namespace Touch::V1 {

PageTemplateType toV1PageTemplateType(int pageTemplate)
{
    // Adds 1 to leave 0 for Invalid, which relies on the engine's fixture templates counting from
    // 0: template 2 becomes IntensityOverride (3).
    if (pageTemplate >= Touch::SceneRecall && pageTemplate < Touch::FixtureTemplatesEnd)
        return PageTemplateType(pageTemplate + int(PageTemplateType::SceneRecall));
    if (pageTemplate >= Touch::FirstProjectTemplate && pageTemplate < Touch::ProjectTemplatesEnd)
        return PageTemplateType(pageTemplate - Touch::FirstProjectTemplate + int(PageTemplateType::Tags));
    return PageTemplateType::Invalid;
}

SceneState toV1SceneState(int state)
{
    if (state >= Touch::Inactive && state <= Touch::Disabled)
        return SceneState(state + int(SceneState::Inactive));
    return SceneState::Invalid;
}

WelcomePageZoneMode toV1WelcomePageZoneMode(int mode)
{
    // No shift here: modes in this range have the same numbers on both sides.
    if (mode >= Touch::Text && mode <= Touch::TagsPanel)
        return WelcomePageZoneMode(mode);
    return WelcomePageZoneMode::Nothing;
}

PageTemplateOptionFlags toV1PageTemplateOptionFlags(Touch::PageTemplateOptionFlags flags)
{
    PageTemplateOptionFlags result;
    // Copies the two known bits one by one, so any other bit the engine sets is dropped.
    result.setFlag(FirstOption, flags.testFlag(Touch::FirstOption));
    result.setFlag(SecondOption, flags.testFlag(Touch::SecondOption));
    return result;
}

Orientation toV1Orientation(int orientation)
{
    switch (orientation) {
    case Touch::Landscape:
        return Orientation::Landscape;
    case Touch::Portrait:
        return Orientation::Portrait;
    default:
        return Orientation::Unspecified;
    }
}

GraphicsQuality toV1GraphicsQuality(int quality)
{
    switch (quality) {
    case Touch::Low:
        return GraphicsQuality::Low;
    case Touch::High:
        return GraphicsQuality::High;
    default:
        return GraphicsQuality::Unspecified;
    }
}

void registerV1Types()
{
    qRegisterMetaType<Orientation>();
    qRegisterMetaType<GraphicsQuality>();
    qRegisterMetaType<PageTemplateType>();
    qRegisterMetaType<PageTemplateOptionFlags>();
    qRegisterMetaType<SceneState>();
    qRegisterMetaType<TimeType>();
    qRegisterMetaType<AstroType>();
    qRegisterMetaType<EventEndType>();
    qRegisterMetaType<RecurrenceType>();
    qRegisterMetaType<DayFlag>();
    qRegisterMetaType<WeekFlag>();
    qRegisterMetaType<RecurrenceEndType>();
    qRegisterMetaType<WelcomePageZoneMode>();
}

} // namespace Touch::V1
