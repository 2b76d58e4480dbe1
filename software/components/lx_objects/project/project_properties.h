#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "core/length_units.h"
#include "output/layout_properties.h"
#include "project/location_data.h"

class InStream;
class OutStream;
class QLocale;

// How touch devices show dates and times.
struct LocaleData : Archive::PersistentValue<523, "LocaleData">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const LocaleData&) const = default;

    bool twelveHourClock = false;
    QString dateFormat = QStringLiteral("dd/MM/yyyy");
};

// The name, author and notes of a project, edited as one value.
struct ProjectProfile
{
    QString name;
    QString author;
    QString notes;

    bool operator==(const ProjectProfile&) const = default;
};

// What the user says about the project as a whole, where it is, how it shows dates, the
// unit of the plan, the remote-site connection and a set of option values that
// controllers and the engine take over. The project singleton at ObjectId 0 of array 0.
class ProjectProperties : public Archive::PersistentClass<ProjectProperties, 101, "ProjectProperties", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 0;
    static constexpr uint32_t DEFAULT_UPLOAD_RESOURCE_KINDS = 0x182;
    static constexpr uint32_t NO_CONTROLLER = 0xFFFFFFFFu;

    ProjectProperties() = default;

    // No frame around the fields; every field added since the first versions is gated.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The secure sACN password. The file keeps it scrambled, which controllers read
    // back; it is never logged or shown, only handed to whoever sends it to a controller.
    QString sacnPassword() const;
    // An empty text clears the stored bytes.
    void setSacnPassword(const QString& password);

    ProjectProfile profile() const { return {name, author, notes}; }
    // Line feeds in the name and the author become spaces; the notes keep theirs.
    void setProfile(const ProjectProfile& profile);

    // The touch devices' formats that match the system locale: day before month when its
    // short date format has "D/M" (in any case), and a twelve-hour clock when its short
    // time format has "AP".
    static LocaleData defaultDateFormat();
    static LocaleData defaultDateFormat(const QLocale& locale);
    // For a new project in the region: the system locale's choice, unless that locale
    // names no region (the C locale), where the region's own way of writing dates decides.
    static LocaleData defaultDateFormat(const QLocale& system, QLocale::Territory region);

    // A second name; the IO-module runtime falls back to it when `name` is empty.
    QString fallbackName;
    // Start value of the scrambler for the password bytes; a new project draws it at
    // random.
    uint32_t scrambleStart = 0;
    QString name;
    QString author;
    QString notes;
    // The resource use kinds that go with the project when it is saved for a controller.
    uint32_t uploadResourceKinds = DEFAULT_UPLOAD_RESOURCE_KINDS;
    uint32_t optionWord = 0;
    LocationData location;
    LocaleData locale;
    // The project's primary controller in array 19; NO_CONTROLLER for none.
    uint32_t primaryController = NO_CONTROLLER;
    uint32_t auxiliaryValue = 0;
    // The project uses timeline audio.
    bool audioEnabled = false;
    // The engine takes its low 16 bits as the playback value of its project-wide playback.
    int32_t playbackParameter = 0;
    // strftime-style formats.
    QString timeFormatText = QStringLiteral("%X");
    QString dateFormatText = QStringLiteral("%x");
    uint32_t firstColour = 0xFFFF0000u;
    uint32_t secondColour = 0xFF0000FFu;
    Korvel::LengthUnit lengthUnit = Korvel::LengthUnit::Centimeters;
    // 12 for new projects, at least 1 after loading.
    uint16_t projectLevel = 0;
    // The remote-site service's portal and API hosts. Only the cloud client uses them,
    // and it accepts them only over HTTPS and from its allow-list of service hosts: a
    // project file must not be able to send the user's credentials elsewhere.
    QString cloudOrigin;
    QString cloudApiDomain;
    QString cloudSiteName;
    // Empty when the project is not connected to a remote site.
    QString cloudSiteId;
    // The password, scrambled from scrambleStart.
    QByteArray sacnPasswordData;
    LayoutProperties layout;
};
