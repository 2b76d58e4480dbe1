/*
 * Backs the project's property pages with four models that share one pattern: a new value is
 * compared with the held one, stored only when it differs, and then announced by property id. The
 * locale, location and profile models are buffers: nothing here writes them to the project, so
 * their owners load them through a set method and read the result back. The summary model instead
 * reads the archive in its update methods and keeps finished texts, so its value hands out what
 * the last update stored. Both the location and the summary model build place text with
 * LocationSummaryGenerator, the first on request and the second when told to update.
 */
#include "property_models/project_property_models.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringListModel>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "interactions/interaction_binding.h"
#include "property_models/location_summary_generator.h"
#include "ru_dev/models/geo_models.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "util/scheduling_event.h"

namespace project_property_models_detail {


// A rule whose month byte is 0 is no rule.
QVariant ruleValue(const DstRule& rule)
{
    return rule.month == 0 ? QVariant() : QVariant::fromValue(rule);
}

// Callers mark both texts with QT_TRANSLATE_NOOP in the context used here, because the extraction
// tool can't see strings passed as variables. The count replaces %n: 3 with "%n tag(s)" gives "3
// tag(s)" when no translation is loaded, while 0 takes the separate sentence.
QString countText(const char* plural, const char* none, int count)
{
    if (count == 0)
        return QCoreApplication::translate("ProjectSummaryPropertyModel", none);
    return QCoreApplication::translate("ProjectSummaryPropertyModel", plural, nullptr, count);
}

// The city list, or the empty one given while there is none.
const QAbstractItemModel* noCitiesUnless(const CityModel* cities, const QAbstractItemModel& noCities)
{
    if (cities)
        return cities;
    // The result points at the caller's own object, so it must not outlive it; both callers keep
    // the empty model as a local around the call.
    return &noCities;
}

} // namespace project_property_models_detail

// --- LocalePropertyModel --------------------------------------------------------------

LocalePropertyModel::LocalePropertyModel(QObject* parent) : AbstractPropertyModel(parent) {}

QVariant LocalePropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case Use12HourClock:
        return m_locale.twelveHourClock;
    case DateFormat:
        return m_locale.dateFormat;
    default:
        return {};
    }
}

bool LocalePropertyModel::setValue(int propertyId, const QVariant& value)
{
    // The edit is made on a copy so that one comparison of the whole struct decides whether
    // anything changed.
    LocaleData locale = m_locale;
    if (propertyId == Use12HourClock)
        locale.twelveHourClock = value.toBool();
    else if (propertyId == DateFormat)
        locale.dateFormat = value.toString();
    else
        return false;
    if (locale == m_locale)
        return false;
    m_locale = locale;
    notifyValueChanged(propertyId);
    return true;
}

QList<int> LocalePropertyModel::propertyIds() const
{
    return {Use12HourClock, DateFormat};
}

void LocalePropertyModel::setLocale(const LocaleData& locale)
{
    // Each call announces its own member, so a listener to the first one still reads the old date
    // format.
    setValue(Use12HourClock, locale.twelveHourClock);
    setValue(DateFormat, locale.dateFormat);
}

// --- LocationPropertyModel ------------------------------------------------------------

LocationPropertyModel::LocationPropertyModel(const CityModel* cities, QObject* parent)
    : AbstractPropertyModel(parent), m_cities(cities)
{
}

QVariant LocationPropertyModel::value(int propertyId) const
{
    using namespace project_property_models_detail;
    switch (propertyId) {
    case Latitude:
        return QVariant::fromValue(m_latitude);
    case Longitude:
        return QVariant::fromValue(m_longitude);
    case TimeZone:
        return QVariant::fromValue(m_timeZone);
    case DstStart:
        return ruleValue(m_rules.start);
    case DstEnd:
        return ruleValue(m_rules.end);
    case Summary:
        // Built on the first request and kept until setCoordinate drops it, which is why the
        // member is mutable. A new time zone leaves it alone, since the text is made from the
        // coordinates and the cities.
        if (!m_summary) {
            const QStringListModel noCities;
            const QAbstractItemModel* cities = project_property_models_detail::noCitiesUnless(m_cities, noCities);
            m_summary = LocationSummaryGenerator::summary(m_latitude, m_longitude, *cities);
        }
        return *m_summary;
    default:
        return {};
    }
}

// The daylight-saving rules and the summary are derived, so their ids fall through to false. A
// variant that can't be converted gives a default-constructed coordinate or key, which is then
// stored like any other value.
bool LocationPropertyModel::setValue(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case Latitude:
        return setCoordinate(m_latitude, value.value<GeoCoord>(), Latitude);
    case Longitude:
        return setCoordinate(m_longitude, value.value<GeoCoord>(), Longitude);
    case TimeZone:
        return setTimeZone(value.value<TimeZoneKey>());
    default:
        return false;
    }
}

AbstractPropertyModel::Flags LocationPropertyModel::flags(int propertyId) const
{
    if ((propertyId == DstStart || propertyId == DstEnd) && m_timeZoneNameEmpty)
        return Enabled;
    return Flags(Enabled | Visible);
}

QList<int> LocationPropertyModel::propertyIds() const
{
    // Summary is left out although value answers it, so code that walks this list has to ask for
    // it by id.
    return {Latitude, Longitude, TimeZone, DstStart, DstEnd};
}

// The reference must be the member that propertyId names, or the wrong property is announced.
bool LocationPropertyModel::setCoordinate(GeoCoord& coordinate, const GeoCoord& value, int propertyId)
{
    if (coordinate == value)
        return false;
    coordinate = value;
    // The cached text has to go before the notifications: a listener that asks for Summary at once
    // would otherwise get the text of the old coordinate.
    m_summary.reset();
    notifyValueChanged(propertyId);
    notifyValueChanged(Summary);
    return true;
}

void LocationPropertyModel::setLocation(const GeoCoord& latitude, const GeoCoord& longitude,
                                        const TimeZoneKey& timeZone)
{
    // Each part is announced on its own, so a listener may briefly see the new latitude with the
    // old longitude. Summary is announced once for each coordinate that differs, at most twice.
    setCoordinate(m_latitude, latitude, Latitude);
    setCoordinate(m_longitude, longitude, Longitude);
    setTimeZone(timeZone);
}

void LocationPropertyModel::setLocation(const LocationData& location)
{
    setLocation(location.latitude, location.longitude, TimeZoneKey{location.utcOffset, location.placeName});
}

LocationData LocationPropertyModel::location() const
{
    LocationData location;
    location.latitude = m_latitude;
    location.longitude = m_longitude;
    location.utcOffset = m_timeZone.offset;
    location.placeName = m_timeZone.name;
    location.dstStart = m_rules.start;
    location.dstEnd = m_rules.end;
    // The model holds no flag of its own for this: a named rule gives true, an empty name false.
    location.dstEnabled = !m_timeZone.name.isEmpty();
    return location;
}

bool LocationPropertyModel::setTimeZone(const TimeZoneKey& key)
{
    // Offset and name count together, so the same rule name with another offset is still a change
    // and looks the rules up again.
    if (key == m_timeZone)
        return false;
    m_timeZone = key;
    m_timeZoneNameEmpty = key.name.isEmpty();
    // The rules are replaced before anything is announced, so a listener that reads DstStart or
    // DstEnd gets those of the new zone. Without cities both come from a default DstRules.
    m_rules = m_cities ? m_cities->dstRules(key.name) : DstRules();
    for (const int id : {TimeZone, DstStart, DstEnd})
        notifyValueChanged(id);
    // The visibility of both rules hangs on whether the name is empty, so the flags are announced
    // along with the values.
    notifyFlagsChanged(DstStart);
    notifyFlagsChanged(DstEnd);
    return true;
}

// --- ProjectProfilePropertyModel ------------------------------------------------------

ProjectProfilePropertyModel::ProjectProfilePropertyModel(QObject* parent) : AbstractPropertyModel(parent) {}

// The one place that ties an id to its string, shared by reading and writing; null marks an
// unknown id.
QString* ProjectProfilePropertyModel::text(int propertyId)
{
    switch (propertyId) {
    case ProjectName:
        return &m_profile.name;
    case Author:
        return &m_profile.author;
    case Notes:
        return &m_profile.notes;
    default:
        return nullptr;
    }
}

QVariant ProjectProfilePropertyModel::value(int propertyId) const
{
    // The cast lets the const getter use the same lookup. The string is only copied from here,
    // never changed.
    QString* held = const_cast<ProjectProfilePropertyModel*>(this)->text(propertyId);
    return held ? QVariant(*held) : QVariant();
}

bool ProjectProfilePropertyModel::setValue(int propertyId, const QVariant& value)
{
    QString* held = text(propertyId);
    if (!held || *held == value.toString())
        return false;
    *held = value.toString();
    notifyValueChanged(propertyId);
    return true;
}

QList<int> ProjectProfilePropertyModel::propertyIds() const
{
    return {ProjectName, Author, Notes};
}

void ProjectProfilePropertyModel::setProfile(const ProjectProfile& profile)
{
    setValue(ProjectName, profile.name);
    setValue(Author, profile.author);
    setValue(Notes, profile.notes);
}

// --- ProjectSummaryPropertyModel ------------------------------------------------------

ProjectSummaryPropertyModel::ProjectSummaryPropertyModel(const CityModel* cities, QObject* parent)
    : AbstractPropertyModel(parent), m_cities(cities)
{
}

QVariant ProjectSummaryPropertyModel::value(int propertyId) const
{
    // Ids double as indexes into m_texts, so they must run from 0 without gaps and the array must
    // have a slot for each. This check keeps other ids away from the array.
    if (propertyId < TagsSummary || propertyId > InteractionsSummary)
        return {};
    return m_texts[propertyId];
}

QList<int> ProjectSummaryPropertyModel::propertyIds() const
{
    return {TagsSummary, TaggedScenesSummary, EventsSummary, LocationSummary, InteractionsSummary};
}

void ProjectSummaryPropertyModel::store(int propertyId, const QString& text)
{
    // An update that ends in the same text stops here unannounced, so the update methods may be
    // called more often than the counts change.
    if (m_texts[propertyId] == text)
        return;
    m_texts[propertyId] = text;
    notifyValueChanged(propertyId);
}

void ProjectSummaryPropertyModel::refreshAll()
{
    // Each update reads the archive for itself, so their order doesn't affect the resulting texts.
    updateEvents();
    updateTags();
    updateTaggedScenes();
    updateInteractions();
    updateLocation();
}

void ProjectSummaryPropertyModel::updateTags()
{
    store(TagsSummary, project_property_models_detail::countText(
                           QT_TRANSLATE_NOOP("ProjectSummaryPropertyModel", "%n tag(s)"),
                           QT_TRANSLATE_NOOP("ProjectSummaryPropertyModel", "There are no tags"),
                           Archive::objectCount(Tag::ARRAY_ID)));
}

void ProjectSummaryPropertyModel::updateTaggedScenes()
{
    int tagged = 0;
    auto it = Archive::iterate<Scene>();
    // Needs a walk over the scenes, as the object count says nothing about tags. A scene counts
    // once however many tags it has: scenes with 2, 0 and 1 tags give 2.
    while (it.advance()) {
        if (it->tags.any())
            ++tagged;
    }
    store(TaggedScenesSummary, project_property_models_detail::countText(
                                   QT_TRANSLATE_NOOP("ProjectSummaryPropertyModel", "%n scene(s) tagged"),
                                   QT_TRANSLATE_NOOP("ProjectSummaryPropertyModel", "No scenes are tagged"), tagged));
}

void ProjectSummaryPropertyModel::updateEvents()
{
    store(EventsSummary, project_property_models_detail::countText(
                             QT_TRANSLATE_NOOP("ProjectSummaryPropertyModel", "%n event(s)"),
                             QT_TRANSLATE_NOOP("ProjectSummaryPropertyModel", "There are no events"),
                             Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID)));
}

void ProjectSummaryPropertyModel::updateInteractions()
{
    store(InteractionsSummary, project_property_models_detail::countText(
                                   QT_TRANSLATE_NOOP("ProjectSummaryPropertyModel", "%n interaction(s)"),
                                   QT_TRANSLATE_NOOP("ProjectSummaryPropertyModel", "There are no interactions"),
                                   Archive::objectCount(InteractionBinding::ARRAY_ID)));
}

void ProjectSummaryPropertyModel::updateLocation()
{
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    // Without the properties object the last text stays in place and nothing is announced.
    if (!properties)
        return;
    const QStringListModel noCities;
    const QAbstractItemModel* cities = project_property_models_detail::noCitiesUnless(m_cities, noCities);
    // The coordinates come from the project itself, not from a LocationPropertyModel, so an edit
    // still held in such a buffer doesn't show here.
    store(LocationSummary, LocationSummaryGenerator::summary(properties->location.latitude,
                                                             properties->location.longitude, *cities));
}
