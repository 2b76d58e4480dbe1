#pragma once

#include <cstdint>
#include <span>

#include <QtCore/QString>
#include <QtCore/QUuid>

// Values the touch-panel engine, the touch-interface objects and the simulation of
// mobile touch stations share. The default event times of the engine's event caches are
// TimeConstants::defaultEventStartTime and defaultEventEndTime (12:00 and 13:00); the
// default font family of interface controls lives with the interface skin properties.
namespace TouchPanelConstants {

// The id of the QML image provider for images of project resources.
inline constexpr const char* projectImagesProviderId = "projectImages";
// "image://projectImages/" and the resource's UUID without braces.
QString projectImageUrl(const QUuid& resource);

inline constexpr const char* touchDefaultDateFormat = "dd/MM/yyyy";
inline constexpr const char* touch12HourTimeFormat = "h:mm ap";
inline constexpr const char* touch24HourTimeFormat = "hh:mm";
inline constexpr const char* touchDateListFormat = "d MMMM yyyy";
// Between the date and the time of a combined format.
inline constexpr const char* touchDateTimeSeparator = " ";
// The project's date format (or the default when it sets none), the separator, and the
// time format of the clock mode.
QString touchDateTimeFormat(const QString& projectDateFormat, bool twelveHourClock);

// What the QML wrappers answer for the name of an object that no longer exists.
inline constexpr const char* invalidSceneName = "Invalid Scene";
inline constexpr const char* invalidSpaceName = "Invalid Space";
inline constexpr const char* invalidTagName = "Invalid Tag";
inline constexpr const char* invalidTagSetName = "Invalid TagSet";

// A phone or tablet that a mobile touch station can be simulated on.
struct SimulatedMobileDevice
{
    const char* name;
    int32_t family; // groups the devices of one maker or kind; 0 tablets
    double diagonalInches;
    int32_t width;
    int32_t height;
    double devicePixelRatio;
};

// The devices in the order the simulation lists them.
std::span<const SimulatedMobileDevice> simulatedMobileDevices();

} // namespace TouchPanelConstants
