#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The areas of the program that a project switches on or off, numbered as stored.
enum class GuiFeature : int32_t
{
    Velloc = 0,
    ArtNet = 1,
    KiNet = 2,
    Sacn = 3,
    KuvDmx = 4,
    Dali = 5,
    Scene = 6,
    Media = 7,
    TouchDevices = 8,
    DigitalAnalogIo = 9,
    Serial = 10,
    Midi = 11,
    Timecode = 12,
    Audio = 13,
    Ethernet = 14,
    DmxIn = 15,
    ButtonStation = 16,
    Kuv = 17,
    TriggerVariables = 18,
    LuaScript = 19,
    CustomPresets = 20,
    EdmxPassThrough = 21,
    DmxProxy = 22,
    ZmrQuendleMarrowin = 23,
    DviDisplayPort = 24,
    ControllerModel4 = 25,
    ControllerModel5 = 26,
    IoModules = 27,
    IoModuleCreator = 28,
    LiveVideo = 29,
    InstallReplications = 30,
    TriggerControllerEdit = 31,
    TimelineAudio = 32,
    Layouts = 33,
    TridonicCustomDaliCommands = 34,
    AdditionalControllerModel5Targets = 35,
    Wyk = 36,
    RemoteSiteIntegration = 37,
    Unnamed38 = 38,
    Unnamed39 = 39,
    Refresh60Hz = 40,
    Stations = 41,
    Tags = 42,
    Scheduling = 43,
    DynamicScene = 44,
    TimelineScene = 45,
    Interactions = 46,
    DmxRecordings = 47,
    MultiControllerProject = 48,
    KuvD4 = 49,
    TriggerRateLimiting = 50,
    AdvatekPixLite = 51,
};

// The state of every project feature: Disabled (never offered), Enabled (always offered)
// or Auto (offered once the project uses it). The project singleton at ObjectId 2 of
// array 0.
class GuiFeatures : public Archive::PersistentClass<GuiFeatures, 100, "GuiFeatures", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 2;
    static constexpr int32_t FEATURE_COUNT = 52;
    // The stream form counts its pairs in one byte.
    static constexpr std::size_t MAX_STREAMED_ENTRIES = 255;

    enum State : int32_t
    {
        Disabled = 0,
        Auto = 1,
        Enabled = 2,
    };

    // Every feature with its default state.
    GuiFeatures();

    // Reading starts from what the object holds (a new object's defaults), so features
    // the stream does not name keep their state.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Disabled for a number without an entry.
    State state(int32_t feature) const;
    // Ignored for a number without an entry: entries come only from the constructor and
    // from reading.
    void setState(int32_t feature, State state);
    // Whether the feature may be Auto: numbers below 14 or above 50 and a fixed list.
    static bool hasAuto(int32_t feature);
    // The translated name (context "GuiFeature") under the edition's brand, which names
    // the controller and station models of some features; "Unknown" for a number
    // without a name.
    static QString displayName(int32_t feature, uint8_t brand);
    // The feature control's explanation for the features named after a model; empty for
    // the others.
    static QString description(int32_t feature, uint8_t brand);
    // The translated "Disabled", "Auto" or "Enabled".
    static QString stateName(State state);

    const std::map<int32_t, State>& states() const { return m_states; }

private:
    std::map<int32_t, State> m_states;
};
