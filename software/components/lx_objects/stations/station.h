#pragma once

#include <cstdint>

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"
#include "output/space_location.h"
#include "output/user_object_id.h"

class InStream;
class OutStream;

// The hardware model of a station.
struct StationModel : Archive::PersistentValue<450, "StationModel">
{
    enum ModelClass : uint8_t
    {
        TouchScreen = 0,
        MobileTouchApplication = 1,
        NoClass = 255,
    };

    // Unframed. Older streams lack the screen size (800 x 480) and the hardware type (none).
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const StationModel&) const = default;

    QString name;
    QUuid key;
    uint8_t modelClass = NoClass;
    QSize screenSize;
    // A device type code of the device-type table; NO_HARDWARE for none.
    static constexpr uint8_t NO_HARDWARE = 255;
    uint8_t hardwareType = NO_HARDWARE;
};

// A control device that people operate on site, placed on the plan. Stations live in
// array 50. A plain station has no copy; TouchStation has.
class Station : public Archive::PersistentClass<Station, 451, "Station", 50>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The name of the station (or touch station) under the ObjectId in the database (the
    // current one unless given) as the calling thread sees it, for lists and messages: its own name, or without one its model's name, a
    // space and its number; with the number flag, the number and ": " in front. The out
    // flag, when given, receives whether the station's own name was empty. An id of -1, a
    // station that does not exist and a missing database give the empty text and leave
    // the out flag alone.
    static QString displayName(int32_t stationId, bool withNumber, bool* nameWasEmpty = nullptr,
                               Archive::DatabaseId database = Archive::CURRENT_DATABASE);

    UserObjectId userObjectId;
    SpaceLocation location;
    StationModel model;
};
