#pragma once

class QAction;

// The actions that open the project-configuration helpers, by index, for the services and
// property models that offer or follow one of them without knowing how it opens its helper
// (HelperLaunchActions, widgets/util/helper/, makes them).
class HelperActions
{
public:
    enum Index
    {
        ConfigureCanvas = 0,
        ConfigureFixtureLibrary = 1,
        ProjectFeatures = 2,
        ConfigureInteractions = 3,
        ConfigureOutputs = 4,
        ConfigureTags = 5,
        ProjectProperties = 6,
        ConfigureSchedule = 7,
        SetLocation = 8,
        TagScenesOfScenes = 9,
        TagScenesOfSpaces = 10,
        TagScenes = 11,
        ConfigureIntegration = 12,
    };
    static constexpr int ACTION_COUNT = 13;

    // The action of an index; null for an index out of range.
    virtual QAction* action(int index) const = 0;

protected:
    ~HelperActions() = default;
};
