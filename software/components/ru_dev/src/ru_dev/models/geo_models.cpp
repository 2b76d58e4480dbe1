/*
 * Loads tab-separated text tables into two read-only list models, one of cities and one of UTC
 * offsets. Both constructors pass a line pattern and a callback to readTable, which skips lines
 * that do not fit, and the GeoTables functions turn the captured texts into coordinates,
 * transitions and labels. Cities refer to their daylight-saving rules by name, and the name is
 * looked up in m_rules only when asked for. The reverse lookups scan the rows in order, so row
 * order decides between equal entries.
 */
#include "ru_dev/models/geo_models.h"

#include <cmath>
#include <mutex>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

namespace {

// Both model constructors call this, and the once flag makes the second and later calls do
// nothing. The types are registered by name so that they can travel in a QVariant and be found by
// that name.
void registerGeoMetaTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        qRegisterMetaType<GeoCoord>("GeoCoord");
        qRegisterMetaType<DstRule>("DstRule");
        qRegisterMetaType<DstRules>("DstRules");
    });
}

// Calls lineRead with the match of every line of the table that fits the pattern.
template <typename LineRead>
void readTable(const QString& folder, const char* fileName, const QRegularExpression& pattern, LineRead lineRead)
{
    // The folder may be given with or without a trailing separator.
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator()))
        path += QLatin1Char('/');
    QFile file(path + QLatin1String(fileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line)) {
        // A carriage return left at the end would otherwise reach the pattern as part of the last
        // column.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch())
            lineRead(match);
    }
}

int32_t minutesOfHours(const QString& hours)
{
    return static_cast<int32_t>(std::trunc(hours.toDouble() * 60.0));
}

// The comparison is exact, including case. A text that matches no name gives 0, the same result as
// the first name.
int indexIn(const QString& text, const char* const (&names)[7])
{
    for (int i = 0; i < 7; ++i)
        if (text == QLatin1String(names[i]))
            return i;
    return 0;
}

constexpr const char* MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* WEEKDAY_NAMES[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

} // namespace

namespace GeoTables {

GeoCoord coordinateFromDegrees(double degrees)
{
    GeoCoord coord;
    // The sign has its own field because the degrees are stored unsigned; without it -0.5 and 0.5
    // would be the same coordinate.
    coord.negative = degrees < 0 ? 1 : 0;
    // The remainder is carried down from unit to unit: -33.875 becomes 33 degrees, 0.875 * 60 =
    // 52.5 gives 52 minutes, and 0.5 * 60 gives 30 seconds, with negative set to 1.
    const double a = std::fabs(degrees);
    const double whole = std::trunc(a);
    const double m = (a - whole) * 60.0;
    const double minutes = std::trunc(m);
    coord.degrees = static_cast<uint8_t>(whole);
    coord.minutes = static_cast<uint8_t>(minutes);
    coord.seconds = static_cast<uint8_t>(std::trunc((m - minutes) * 60.0));
    return coord;
}

DstRule parseTransition(const QString& month, const QString& day, const QString& time)
{
    DstRule rule;
    // The month is stored counting from 1, so 0 remains free to mean that no month was recognised.
    for (int i = 0; i < 12; ++i)
        if (month == QLatin1String(MONTH_NAMES[i]))
            rule.month = static_cast<uint8_t>(i + 1);

    // Day 0 marks the "last weekday of the month" form: "lastSun" gives day 0, weekday 0. The
    // other form, "Mon>=8", gives weekday 1 and day 8, the first Monday on or after the 8th.
    if (day.startsWith(QLatin1String("last"))) {
        rule.dayOfMonth = 0;
        rule.weekday = static_cast<uint8_t>(indexIn(day.right(3), WEEKDAY_NAMES));
    } else if (day.mid(3, 2) == QLatin1String(">=")) {
        rule.weekday = static_cast<uint8_t>(indexIn(day.left(3), WEEKDAY_NAMES));
        rule.dayOfMonth = static_cast<uint8_t>(day.mid(5).toUInt());
    }

    QString clock = time;
    // The suffix has to go before the split at the colon: toInt rejects "30s" as a whole and would
    // return 0, losing the minutes of "2:30s".
    if (clock.endsWith(QLatin1Char('u'))) {
        rule.timeReference = DstRule::UniversalTime;
        clock.chop(1);
    } else if (clock.endsWith(QLatin1Char('s'))) {
        rule.timeReference = DstRule::LocalStandardTime;
        clock.chop(1);
    }
    const qsizetype colon = clock.indexOf(QLatin1Char(':'));
    // Minutes since midnight: "2:30" gives 2 * 60 + 30 = 150.
    if (colon >= 0)
        rule.timeOfDay = static_cast<uint16_t>(clock.left(colon).toInt() * 60 + clock.mid(colon + 1).toInt());
    return rule;
}

QString zoneText(int32_t utcOffset, const QString& description)
{
    if (utcOffset == 0)
        return QLatin1String("(UTC) ") + description;
    // The sign is written separately, so hours and minutes are taken from the absolute value: -210
    // gives 3 and 30, hence "(UTC-03:30) ". Dividing the negative number would put a minus on both
    // parts.
    const int32_t magnitude = std::abs(utcOffset);
    // The description is appended after the arg calls, so a percent sign followed by a digit in it
    // is not taken for a placeholder.
    return QStringLiteral("(UTC%1%2:%3) ")
               .arg(utcOffset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'))
           + description;
}

} // namespace GeoTables

CityModel::CityModel(const QString& folder, QObject* parent)
    : QAbstractListModel(parent)
{
    registerGeoMetaTypes();
    // Columns: name, country, latitude, longitude, UTC offset in hours, rule name. Only the rule
    // name may be empty.
    static const QRegularExpression cityLine(
        QStringLiteral("^(.+)\\t(.+)\\t(-?\\d+(?:.\\d+)?)\\t(-?\\d+(?:.\\d+)?)\\t(.+)\\t(.*)$"));
    readTable(folder, "citylist.txt", cityLine, [this](const QRegularExpressionMatch& m) {
        m_cities.push_back(City{m.captured(1), m.captured(2), GeoTables::coordinateFromDegrees(m.captured(3).toDouble()),
                                GeoTables::coordinateFromDegrees(m.captured(4).toDouble()), minutesOfHours(m.captured(5)),
                                m.captured(6)});
    });
    // Each country's two-letter code; a country the codes leave out has no known region.
    std::map<QString, QLocale::Territory> territories;
    static const QRegularExpression codeLine(QStringLiteral("^(.+)\\t([A-Z]{2})$"));
    readTable(folder, "countrycodes.txt", codeLine, [&territories](const QRegularExpressionMatch& m) {
        territories.try_emplace(m.captured(1), QLocale::codeToTerritory(m.captured(2)));
    });
    // Runs after both tables are read, joining them on the exact country name; a city without a
    // match keeps AnyTerritory.
    for (City& city : m_cities) {
        const auto found = territories.find(city.country);
        if (found != territories.end())
            city.territory = found->second;
    }
    // Column 1 is the rule name, columns 2 to 4 are the month, day and time of the first
    // transition, and 5 to 7 those of the second.
    static const QRegularExpression ruleLine(
        QStringLiteral("^(.+)\\t(\\w+)\\t(.+)\\t(.+)\\t(\\w+)\\t(.+)\\t(.+)$"));
    readTable(folder, "dstrules.txt", ruleLine, [this](const QRegularExpressionMatch& m) {
        // The first line of a name wins.
        m_rules.try_emplace(m.captured(1),
                            DstRules{GeoTables::parseTransition(m.captured(2), m.captured(3), m.captured(4)),
                                     GeoTables::parseTransition(m.captured(5), m.captured(6), m.captured(7))});
    });
}

int CityModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_cities.size());
}

QVariant CityModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const City& city = m_cities[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString(city.name + QLatin1String(", ") + city.country);
    case LatitudeRole:
        return QVariant::fromValue(city.latitude);
    case LongitudeRole:
        return QVariant::fromValue(city.longitude);
    case UtcOffsetRole:
        return city.utcOffset;
    case RuleNameRole:
        return city.ruleName;
    // An unknown rule name gives an invalid QVariant here, while dstRules() returns a default
    // DstRules for it, so only this role tells "not defined" from "all zero".
    case DstRulesRole: {
        const auto rule = m_rules.find(city.ruleName);
        return rule == m_rules.end() ? QVariant() : QVariant::fromValue(rule->second);
    }
    default:
        return {};
    }
}

DstRules CityModel::dstRules(const QString& ruleName) const
{
    const auto rule = m_rules.find(ruleName);
    return rule == m_rules.end() ? DstRules{} : rule->second;
}

// Coordinates must match to the second, so the values to look up should have been truncated the
// same way as in coordinateFromDegrees.
QModelIndex CityModel::indexOfLocation(const GeoCoord& latitude, const GeoCoord& longitude) const
{
    for (size_t row = 0; row < m_cities.size(); ++row)
        if (m_cities[row].latitude == latitude && m_cities[row].longitude == longitude)
            return index(static_cast<int>(row));
    return {};
}

QLocale::Territory CityModel::territoryOfLocation(const GeoCoord& latitude, const GeoCoord& longitude) const
{
    const QModelIndex city = indexOfLocation(latitude, longitude);
    return city.isValid() ? m_cities[static_cast<size_t>(city.row())].territory : QLocale::AnyTerritory;
}

TimeZoneModel::TimeZoneModel(const QString& folder, QObject* parent)
    : QAbstractListModel(parent)
{
    registerGeoMetaTypes();
    static const QRegularExpression zoneLine(QStringLiteral("^(-?\\d+(?:.\\d+)?)\\t(.*)\\t(.+)$"));
    readTable(folder, "timeoffsets.txt", zoneLine, [this](const QRegularExpressionMatch& m) {
        const int32_t offset = minutesOfHours(m.captured(1));
        const QString ruleName = m.captured(2);
        // Searches the zones already added while the table is still being read. This works in the
        // constructor because index() checks the row against this class's own rowCount, which
        // follows m_zones as it grows.
        if (indexOfZone(offset, ruleName).isValid())
            return;  // the first line of a pair wins
        m_zones.push_back(Zone{offset, ruleName, GeoTables::zoneText(offset, m.captured(3))});
    });
}

int TimeZoneModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_zones.size());
}

QVariant TimeZoneModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Zone& zone = m_zones[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return zone.text;
    case UtcOffsetRole:
        return zone.utcOffset;
    case RuleNameRole:
        return zone.ruleName;
    default:
        return {};
    }
}

QModelIndex TimeZoneModel::indexOfZone(int32_t utcOffset, const QString& ruleName) const
{
    for (size_t row = 0; row < m_zones.size(); ++row)
        if (m_zones[row].utcOffset == utcOffset && m_zones[row].ruleName == ruleName)
            return index(static_cast<int>(row));
    return {};
}
