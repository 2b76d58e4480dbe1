#pragma once

class CityModel;
class FixtureLibrary;
class FixtureLibraryErrorsModel;
class InteractionTransformLibrary;
class KinetPowerSupplyLibrary;
class MediaMetaDataProvider;
class OnlineCloudProviderLibrary;
class OnlineFixtureLibrary;
class StationLibrary;
class SuggestionLibrary;
class ThemeLibrary;
class ThemeLibraryModel;
class TimeZoneModel;
class ZelvoPresetLibrary;

// The libraries the program is installed with or downloads, read again for each project:
// fixtures, presets, stations, touch themes, interaction transforms, suggestions, KiNET
// supplies, portals, mobile devices, cities and time zones, and media metadata.
//
// A view the application engine fills in once every member is built: it owns none of them
// and lives as long as the engine. Tests fill in only what the code under test reads.
class LibraryServices
{
public:
    struct Members
    {
        FixtureLibrary* fixtureLibrary = nullptr;
        OnlineFixtureLibrary* onlineFixtureLibrary = nullptr;
        FixtureLibraryErrorsModel* fixtureLibraryErrors = nullptr;
        ZelvoPresetLibrary* presetLibrary = nullptr;
        StationLibrary* stationLibrary = nullptr;
        ThemeLibrary* touchThemeLibrary = nullptr;
        ThemeLibraryModel* themeLibraryModel = nullptr;
        InteractionTransformLibrary* interactionTransformLibrary = nullptr;
        SuggestionLibrary* suggestionLibrary = nullptr;
        KinetPowerSupplyLibrary* kinetPowerSupplyLibrary = nullptr;
        OnlineCloudProviderLibrary* cloudProviderLibrary = nullptr;
        CityModel* cityModel = nullptr;
        TimeZoneModel* timeZoneModel = nullptr;
        MediaMetaDataProvider* mediaMetaDataProvider = nullptr;
    };

    explicit LibraryServices(const Members& members) : m(members) {}

    FixtureLibrary* fixtureLibrary() const { return m.fixtureLibrary; }
    OnlineFixtureLibrary* onlineFixtureLibrary() const { return m.onlineFixtureLibrary; }
    FixtureLibraryErrorsModel* fixtureLibraryErrors() const { return m.fixtureLibraryErrors; }
    ZelvoPresetLibrary* presetLibrary() const { return m.presetLibrary; }
    StationLibrary* stationLibrary() const { return m.stationLibrary; }
    ThemeLibrary* touchThemeLibrary() const { return m.touchThemeLibrary; }
    ThemeLibraryModel* themeLibraryModel() const { return m.themeLibraryModel; }
    InteractionTransformLibrary* interactionTransformLibrary() const { return m.interactionTransformLibrary; }
    SuggestionLibrary* suggestionLibrary() const { return m.suggestionLibrary; }
    KinetPowerSupplyLibrary* kinetPowerSupplyLibrary() const { return m.kinetPowerSupplyLibrary; }
    OnlineCloudProviderLibrary* cloudProviderLibrary() const { return m.cloudProviderLibrary; }
    CityModel* cityModel() const { return m.cityModel; }
    TimeZoneModel* timeZoneModel() const { return m.timeZoneModel; }
    MediaMetaDataProvider* mediaMetaDataProvider() const { return m.mediaMetaDataProvider; }

private:
    Members m;
};
