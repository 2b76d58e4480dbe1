#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <boost/container/flat_map.hpp>

class QTextStream;

enum class ReportObjectType
{
    Area = 1,
    Device = 3,
    Component = 5,
    AreaScene = 6,
    Zone = 7,
};

enum class ReportColumn
{
    DeviceName = 0,
    ZoneName = 1,
    AreaName = 2,
    AreaSceneName = 3,
    Href = 4,
    ComponentName = 5,
    ComponentHref = 6,
};

struct ReportObject
{
    ReportObjectType type = ReportObjectType::Area;
    QString href;
    std::vector<QString> path;
    std::optional<QString> parentHref;
};

struct ReportError
{
    QString message;
    int row = -1;
    int column = -1;

    bool operator==(const ReportError&) const = default;
};

// Reads a Brevan processor's integration report (CSV: sections of areas, zones, area
// scenes and devices with their components, separated by blank rows) into a flat list of
// objects with resolved parents, and every problem found with its row and column. A
// report is acceptable only when no problem was found.
class ReportParser
{
    Q_DECLARE_TR_FUNCTIONS(ReportParser)

public:
    // Reports are outside input: these bound what one file can make the parser hold.
    static constexpr qint64 MAX_FILE_BYTES = 64 * 1024 * 1024;
    static constexpr int MAX_ROWS = 1000000;
    static constexpr int MAX_CELLS_PER_ROW = 256;
    static constexpr int MAX_CELL_CHARS = 4096;

    using HeaderMap = boost::container::flat_map<ReportColumn, int>;

    ReportParser();

    void clear();
    bool parse(const QString& path);
    bool parseStream(QTextStream& stream);

    std::vector<ReportObject> objects;
    std::vector<ReportError> errors;
    std::optional<ReportObject> currentDevice;
    std::vector<std::pair<ReportColumn, QRegularExpression>> headerPatterns;

private:
    std::vector<QString> readRow(QTextStream& stream, int row);
    HeaderMap parseHeaderRow(const std::vector<QString>& cells, int row);
    std::optional<ReportObjectType> sectionType(const HeaderMap& header, int row);
    QString cellValue(ReportColumn kind, const HeaderMap& header, const std::vector<QString>& cells, int row);
    static bool isCellBlank(ReportColumn kind, const HeaderMap& header, const std::vector<QString>& cells);
    std::optional<QString> parseHref(ReportObjectType type, const HeaderMap& header, const std::vector<QString>& cells,
                                     int row);
    std::optional<std::vector<QString>> parseNamePath(ReportObjectType type, const HeaderMap& header,
                                                      const std::vector<QString>& cells, int row);
    bool parseObjectRow(ReportObjectType type, const HeaderMap& header, const std::vector<QString>& cells, int row);
    void parseDeviceRow(const HeaderMap& header, const std::vector<QString>& cells, int row);
    void resolveParents();
    void addError(const QString& message, int row, int column);
};
