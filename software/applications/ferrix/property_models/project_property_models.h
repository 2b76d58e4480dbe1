#pragma once

#include <cstdint>
#include <optional>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "core/dst_rule.h"
#include "core/geo_coord.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "project/project_properties.h"

class CityModel;

// A project's time zone as the location pages pick it: the standard offset from UTC in
// minutes and the name of its daylight-saving rule (empty for none).
struct TimeZoneKey
{
    int16_t offset = 0;
    QString name;

    bool operator==(const TimeZoneKey&) const = default;
};

Q_DECLARE_METATYPE(TimeZoneKey)

// The project's time and date formats as the locale page edits them: a buffer that the
// page commits with its own command.
class LocalePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        Use12HourClock = 0,
        DateFormat = 1,
    };

    explicit LocalePropertyModel(QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    // True when the value changed.
    bool setValue(int propertyId, const QVariant& value) override;
    QList<int> propertyIds() const override;

    // Announces each member that differs.
    void setLocale(const LocaleData& locale);
    const LocaleData& locale() const { return m_locale; }

private:
    LocaleData m_locale;
};

// The project's coordinates and time zone as the location wizards edit them: a buffer,
// with the daylight-saving rules of the time zone and a one-line summary.
class LocationPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        Latitude = 0,
        Longitude = 1,
        TimeZone = 2,
        DstStart = 3,
        DstEnd = 4,
        Summary = 5,
    };

    // The cities (may be null) name the place and give the time zones' rules.
    explicit LocationPropertyModel(const CityModel* cities, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    // The daylight-saving rules are hidden while no time zone is named.
    Flags flags(int propertyId) const override;
    QList<int> propertyIds() const override;

    void setLocation(const GeoCoord& latitude, const GeoCoord& longitude, const TimeZoneKey& timeZone);
    // The coordinates, then the offset and rules key as property 2 takes them (the rules
    // come from the tables).
    void setLocation(const LocationData& location);
    bool setTimeZone(const TimeZoneKey& key);
    // What the model holds, as the project keeps it.
    LocationData location() const;

private:
    bool setCoordinate(GeoCoord& coordinate, const GeoCoord& value, int propertyId);

    const CityModel* m_cities;
    GeoCoord m_latitude{LocationData::UNSET_SIGN, 0, 0, 0};
    GeoCoord m_longitude{LocationData::UNSET_SIGN, 0, 0, 0};
    TimeZoneKey m_timeZone;
    bool m_timeZoneNameEmpty = true;
    DstRules m_rules;
    // Computed on first request; dropped when a coordinate changes.
    mutable std::optional<QString> m_summary;
};

// The project's name, author and notes. The engine keeps one in step with the project;
// the project wizards make their own as buffers.
class ProjectProfilePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        ProjectName = 0,
        Author = 1,
        Notes = 2,
    };

    explicit ProjectProfilePropertyModel(QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    QList<int> propertyIds() const override;

    // Stores and announces each text that differs, in id order.
    void setProfile(const ProjectProfile& profile);
    const ProjectProfile& profile() const { return m_profile; }

private:
    QString* text(int propertyId);

    ProjectProfile m_profile;
};

// Read-only texts that sum up the project's tags, tagged scenes, calendar events, location
// and interactions; kept current by the engine's change fan-out. Made once by the engine.
class ProjectSummaryPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        TagsSummary = 0,
        TaggedScenesSummary = 1,
        EventsSummary = 2,
        LocationSummary = 3,
        InteractionsSummary = 4,
    };

    // The cities (may be null) name the project's place in the location summary.
    explicit ProjectSummaryPropertyModel(const CityModel* cities, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    QList<int> propertyIds() const override;

    // From the engine.
    void refreshAll();
    void updateTags();
    void updateTaggedScenes();
    void updateEvents();
    void updateInteractions();
    void updateLocation();

private:
    void store(int propertyId, const QString& text);

    const CityModel* m_cities;
    QString m_texts[5];
};
