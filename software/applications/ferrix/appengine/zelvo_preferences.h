#pragma once

#include <map>

#include "appengine/preferences_property_model.h"
#include "korvel_widgets/settings/preferences.h"

class QAction;

// The application's user preferences, kept in the per-user settings of the running
// software version, with the checkable actions that switch the browser, property editor
// and tools panels and grid snapping, and the model through which the preferences page
// shows some of them. Created first of all the engine's members.
class ZelvoPreferences : public Preferences
{
    Q_OBJECT

public:
    // The preference ids; their keys, types and defaults are fixed in the constructor.
    enum Id : uint
    {
        // Text: "light" or "dark".
        Theme = 0,
        // Text: empty for the system's language, else a tag such as "en-GB".
        Language = 1,
        // The text "true" or "false", read as a boolean.
        BrowserVisible = 2,
        PropertiesVisible = 3,
        ToolsVisible = 4,
        SnapToGrid = 5,
        // Korvel::LengthUnit, stored as an integer.
        NewProjectCanvasUnits = 6,
        NewProjectCanvasGridVisible = 7,
        NewProjectCanvasGridSpacing = 8,
        NotifyBetaReleases = 9,
        // Milliseconds, a 64-bit integer.
        DefaultFadeTime = 10,
        TransferProjectAfterUpload = 11,
    };

    // The fade of new scenes when the preference cannot be read, in ms.
    static constexpr int32_t DEFAULT_FADE_TIME_MS = 2000;

    // Loads every preference, makes the toggle actions and sets their texts.
    ZelvoPreferences();
    ~ZelvoPreferences() override;

    // The default fade of new scenes in ms, from 0 to the longest timeline.
    int32_t defaultFadeTimeMs() const;

    // The toggle action of an id (2 to 5), or null.
    QAction* action(uint id) const;
    PreferencesPropertyModel& propertyModel() { return m_propertyModel; }

    // Texts and tool tips of the toggle actions; again on every change of language.
    void retranslate();
    // The theme's icons on the toggle actions; again on every change of theme.
    void updateIcons();

    // Korvel::LengthUnit's meta-type, registered under its name on the first call.
    static int lengthUnitMetaType();

private:
    // Registers a preference stored in its default's own type.
    void addPreference(uint id, const QString& key, const QVariant& defaultValue);
    void createToggleAction(uint id);
    void onToggleActionToggled(bool checked);

    PreferencesPropertyModel m_propertyModel;
    // Children of the preferences.
    std::map<uint, QAction*> m_actions;
};
