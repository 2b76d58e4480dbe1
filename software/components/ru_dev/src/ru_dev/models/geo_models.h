#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include "core/dst_rule.h"
#include "core/geo_coord.h"

// The cities a project's location can be picked from, read once from the geographic
// tables (citylist.txt, countrycodes.txt and dstrules.txt in the folder given): picking one fills the
// project's coordinates, offset and daylight-saving rules. Constant after construction;
// GUI thread only.
class CityModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role : int
    {
        LatitudeRole = Qt::UserRole + 1,   // 257: GeoCoord
        LongitudeRole = Qt::UserRole + 2,  // 258: GeoCoord
        UtcOffsetRole = Qt::UserRole + 3,  // 259: minutes, int
        RuleNameRole = Qt::UserRole + 4,   // 260: QString
        DstRulesRole = Qt::UserRole + 5,   // 261: DstRules, invalid when the rule is not defined
    };

    struct City
    {
        QString name;
        QString country;
        GeoCoord latitude;
        GeoCoord longitude;
        int32_t utcOffset = 0;  // minutes
        QString ruleName;
        QLocale::Territory territory = QLocale::AnyTerritory;
    };

    // A missing table leaves the model without its rows, silently.
    explicit CityModel(const QString& folder, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // All fields zero for a name the rules table does not define.
    DstRules dstRules(const QString& ruleName) const;
    // The first city whose coordinates equal these in all four bytes; invalid when none.
    QModelIndex indexOfLocation(const GeoCoord& latitude, const GeoCoord& longitude) const;
    // The region of the city at those coordinates (countrycodes.txt names each country's
    // code); AnyTerritory for a place that is no city of the list.
    QLocale::Territory territoryOfLocation(const GeoCoord& latitude, const GeoCoord& longitude) const;

private:
    std::vector<City> m_cities;
    std::map<QString, DstRules> m_rules;
};

// The UTC offsets, each with its daylight-saving rule name, that the time-zone box offers
// (timeoffsets.txt in the folder given). Rows are unique by offset and rule name.
class TimeZoneModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role : int
    {
        UtcOffsetRole = Qt::UserRole + 1,  // 257: minutes, int
        RuleNameRole = Qt::UserRole + 2,   // 258: QString
    };

    struct Zone
    {
        int32_t utcOffset = 0;  // minutes
        QString ruleName;
        QString text;
    };

    explicit TimeZoneModel(const QString& folder, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row of the offset (minutes) and rule name; invalid when there is none.
    QModelIndex indexOfZone(int32_t utcOffset, const QString& ruleName) const;

private:
    std::vector<Zone> m_zones;
};

// How the tables' texts read; exposed for the tests.
namespace GeoTables {

// Decimal degrees as degrees, minutes and seconds, each truncated.
GeoCoord coordinateFromDegrees(double degrees);
// One transition of a rule line: month ("Jan".."Dec"), day ("lastSun", "Sun>=8") and time
// ("2:00", "1:00u", "2:00s"); a part that cannot be read leaves its fields 0.
DstRule parseTransition(const QString& month, const QString& day, const QString& time);
// "(UTC) " for offset 0, else "(UTC+05:45) " and the like, before the description.
QString zoneText(int32_t utcOffset, const QString& description);

} // namespace GeoTables
