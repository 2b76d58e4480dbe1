/*
 * Builds the image URLs and date-time formats of touch interfaces and exposes a constant table of
 * simulated phones and tablets.
 */
#include "touch/touch_panel_constants.h"

namespace TouchPanelConstants {

namespace touch_panel_constants_detail {

// Columns follow SimulatedMobileDevice: name, family, diagonal in inches, width and height in
// physical pixels, pixel ratio. A width of 1440 at ratio 2.8125 makes 512 device-independent
// pixels.
constexpr SimulatedMobileDevice devices[] = {
    {"iPhone 15", 1, 6.1, 1179, 2560, 3.0},
    {"iPhone 15 Plus", 1, 6.7, 1290, 2796, 3.0},
    {"Samsung Galaxy S24", 7, 6.2, 1080, 2340, 3.0},
    {"Samsung Galaxy S24+", 7, 6.7, 1440, 3120, 2.8125},
    {"Google Pixel 8", 3, 6.2, 1080, 2400, 2.625},
    {"Google Pixel 8 Pro", 3, 6.7, 1344, 2992, 3.0},
    {"Huawei Mate 20 Pro", 4, 6.39, 1440, 3120, 4.0},
    {"Nothing Phone (2)", 5, 6.7, 1080, 2412, 3.0},
    {"OnePlus 12", 6, 6.82, 1440, 3168, 3.5},
    {"Asus Zenfone 10", 5, 5.92, 1080, 2400, 2.8},
    {"iPhone 13 Mini", 1, 5.4, 1080, 2340, 3.0},
    {"Small Tablet", 0, 8.3, 1488, 2266, 2.0},
    {"Medium Tablet", 0, 10.9, 1640, 2360, 2.0},
    {"Large Tablet", 0, 12.9, 2048, 2732, 2.0},
};

} // namespace touch_panel_constants_detail

QString projectImageUrl(const QUuid& resource)
{
    return QStringLiteral("image://") + QLatin1String(projectImagesProviderId) + QLatin1Char('/')
        + resource.toString(QUuid::WithoutBraces);
}

QString touchDateTimeFormat(const QString& projectDateFormat, bool twelveHourClock)
{
    // With an empty project format and the 12-hour clock the result is "dd/MM/yyyy h:mm ap"; in Qt
    // formats the "ap" part is what switches the hours to 12-hour counting.
    const QString date = projectDateFormat.isEmpty() ? QString::fromLatin1(touchDefaultDateFormat) : projectDateFormat;
    return date + QLatin1String(touchDateTimeSeparator)
        + QLatin1String(twelveHourClock ? touch12HourTimeFormat : touch24HourTimeFormat);
}

std::span<const SimulatedMobileDevice> simulatedMobileDevices()
{
    // The span points into a static array, so callers may keep it.
    return touch_panel_constants_detail::devices;
}

} // namespace TouchPanelConstants
