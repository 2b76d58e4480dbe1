#include "processor/report_parser.h"

#include <algorithm>

#include <QtCore/QFile>
#include <QtCore/QTextStream>

namespace {

constexpr QChar Separator = QLatin1Char(',');
constexpr QChar Quote = QLatin1Char('"');

// A backslash followed by a LEFT-TO-RIGHT MARK separates the names of a path.
const QString NamePathSeparator = QStringLiteral(u"\\\u200E");

struct TypeColumns
{
    ReportColumn name;
    ReportColumn href;
};

TypeColumns columnsOf(ReportObjectType type)
{
    switch (type) {
    case ReportObjectType::Area:
        return {ReportColumn::AreaName, ReportColumn::Href};
    case ReportObjectType::Device:
        return {ReportColumn::DeviceName, ReportColumn::Href};
    case ReportObjectType::AreaScene:
        return {ReportColumn::AreaSceneName, ReportColumn::Href};
    case ReportObjectType::Zone:
        return {ReportColumn::ZoneName, ReportColumn::Href};
    case ReportObjectType::Component:
        return {ReportColumn::ComponentName, ReportColumn::ComponentHref};
    }
    return {ReportColumn::AreaName, ReportColumn::Href};
}

constexpr QRegularExpression::PatternOptions PatternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DontCaptureOption;

// "/<word>/<digits>" at the start of an href.
QRegularExpression typedHrefPattern(const QString& word)
{
    return QRegularExpression(QStringLiteral("^/") + word + QStringLiteral("/\\d+"), PatternOptions);
}

const QRegularExpression& deviceHrefPattern()
{
    static const QRegularExpression pattern = typedHrefPattern(QStringLiteral("device"));
    return pattern;
}

const QRegularExpression& buttonHrefPattern()
{
    static const QRegularExpression pattern = typedHrefPattern(QStringLiteral("button"));
    return pattern;
}

std::vector<QString> splitNamePath(const QString& value)
{
    std::vector<QString> path;
    for (const QString& part : value.split(NamePathSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive))
        path.push_back(part);
    return path;
}

// A device's own area goes into its name: A, B, C becomes A, "B - C".
void joinDeviceName(std::vector<QString>& path)
{
    const QString last = path.back();
    path.pop_back();
    path.back() += QStringLiteral(" - ") + last;
}

int positionOf(ReportColumn kind, const ReportParser::HeaderMap& header)
{
    const auto found = header.find(kind);
    return found == header.end() ? -1 : found->second;
}

bool isNameColumn(ReportColumn kind)
{
    return kind == ReportColumn::DeviceName || kind == ReportColumn::ZoneName || kind == ReportColumn::AreaName
           || kind == ReportColumn::AreaSceneName;
}

bool isBlankRow(const std::vector<QString>& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString& cell) { return cell.trimmed().isEmpty(); });
}

} // namespace

ReportParser::ReportParser()
{
    const std::pair<ReportColumn, const char*> patterns[] = {
        {ReportColumn::DeviceName, R"(^\s*Devices?\s*(?:(Names?\s*)?)$)"},
        {ReportColumn::ZoneName, R"(^\s*Zones?\s*(?:(Names?\s*)?)$)"},
        {ReportColumn::AreaName, R"(^\s*Areas?\s*(?:(Names?\s*)?)$)"},
        {ReportColumn::AreaSceneName, R"(^\s*Area\s*Scenes?\s*(?:(Names?\s*)?)$)"},
        {ReportColumn::Href, R"(^\s*h?refs?\s*$)"},
        {ReportColumn::ComponentName, R"(^\s*Components?\s*$)"},
        {ReportColumn::ComponentHref, R"(^\s*Component\s*h?refs?\s*$)"},
    };
    for (const auto& [kind, pattern] : patterns)
        headerPatterns.emplace_back(kind, QRegularExpression(QString::fromLatin1(pattern), PatternOptions));
}

void ReportParser::clear()
{
    objects.clear();
    errors.clear();
    currentDevice.reset();
}

void ReportParser::addError(const QString& message, int row, int column)
{
    errors.push_back({message, row, column});
}

bool ReportParser::parse(const QString& path)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString text = file.errorString().isEmpty() ? QStringLiteral("Unspecified") : file.errorString();
        addError(tr("Failed to open report. Error: %1.").arg(text), -1, -1);
        return false;
    }
    if (file.size() > MAX_FILE_BYTES) {
        addError(tr("The report is larger than %1 bytes and is not read.").arg(MAX_FILE_BYTES), -1, -1);
        return false;
    }
    QTextStream stream(&file);
    return parseStream(stream);
}

bool ReportParser::parseStream(QTextStream& stream)
{
    bool haveHeader = false;
    std::optional<ReportObjectType> section;
    HeaderMap header;
    int row = 0;
    while (!stream.atEnd()) {
        if (row >= MAX_ROWS) {
            addError(tr("The report has more than %1 rows; the rest is not read.").arg(MAX_ROWS), row, -1);
            break;
        }
        const std::vector<QString> cells = readRow(stream, row);
        if (!isBlankRow(cells)) {
            if (!haveHeader) {
                header = parseHeaderRow(cells, row);
                section = sectionType(header, row);
                haveHeader = true;
            } else if (section) {
                switch (*section) {
                case ReportObjectType::Area:
                case ReportObjectType::AreaScene:
                case ReportObjectType::Zone:
                    parseObjectRow(*section, header, cells, row);
                    break;
                case ReportObjectType::Device:
                    parseDeviceRow(header, cells, row);
                    break;
                case ReportObjectType::Component:
                    break;
                }
            }
        } else {
            haveHeader = false;
            if (section == ReportObjectType::Device)
                currentDevice.reset();
        }
        ++row;
    }
    resolveParents();
    return errors.empty();
}

std::vector<QString> ReportParser::readRow(QTextStream& stream, int row)
{
    std::vector<QString> cells;
    QString cell;
    cell.reserve(128);
    bool inQuotes = false;
    bool cellTooLong = false;
    bool tooManyCells = false;
    const auto append = [&](QChar c) {
        if (cell.size() < MAX_CELL_CHARS)
            cell += c;
        else if (!cellTooLong) {
            cellTooLong = true;
            addError(tr("A field is longer than %1 characters; the rest of it is dropped.").arg(MAX_CELL_CHARS), row,
                     int(cells.size()));
        }
    };
    const auto endCell = [&]() {
        if (int(cells.size()) < MAX_CELLS_PER_ROW)
            cells.push_back(cell);
        else if (!tooManyCells) {
            tooManyCells = true;
            addError(tr("The row has more than %1 fields; the rest are dropped.").arg(MAX_CELLS_PER_ROW), row, -1);
        }
        cell.clear();
        cellTooLong = false;
    };
    QString line;
    while (stream.readLineInto(&line)) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == Separator) {
                if (inQuotes)
                    append(c);
                else
                    endCell();
            } else if (c == Quote) {
                if (!inQuotes) {
                    if (cell.isEmpty())
                        inQuotes = true;
                    else
                        append(c);
                } else if (i + 1 < line.size() && line.at(i + 1) == Quote) {
                    append(c);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                append(c);
            }
        }
        if (!inQuotes) {
            endCell();
            return cells;
        }
        append(QLatin1Char('\n'));
    }
    if (inQuotes)
        endCell();
    return cells;
}

ReportParser::HeaderMap ReportParser::parseHeaderRow(const std::vector<QString>& cells, int row)
{
    HeaderMap header;
    header.reserve(7);
    for (std::size_t n = 0; n < cells.size(); ++n) {
        const QString& text = cells[n];
        if (text.isEmpty())
            continue;
        const auto match = std::find_if(headerPatterns.begin(), headerPatterns.end(),
                                        [&](const auto& entry) { return entry.second.match(text).hasMatch(); });
        if (match == headerPatterns.end())
            continue;
        if (!header.emplace(match->first, int(n)).second)
            addError(tr("Duplicate column \"%1\" parsed.").arg(text), row, int(n));
    }
    return header;
}

std::optional<ReportObjectType> ReportParser::sectionType(const HeaderMap& header, int row)
{
    const auto first = std::find_if(header.begin(), header.end(), [](const auto& e) { return isNameColumn(e.first); });
    if (first == header.end()) {
        if (const int position = positionOf(ReportColumn::ComponentName, header); position >= 0)
            addError(tr("Component import requires associated device."), row, position);
        return std::nullopt;
    }
    if (std::any_of(std::next(first), header.end(), [](const auto& e) { return isNameColumn(e.first); })) {
        addError(tr("Columns conflict on the type of the current section."), row, -1);
        return std::nullopt;
    }
    if (!header.contains(ReportColumn::Href)) {
        addError(tr("HRef section required for parsing a valid type."), row, -1);
        return std::nullopt;
    }
    switch (first->first) {
    case ReportColumn::DeviceName:
        return ReportObjectType::Device;
    case ReportColumn::ZoneName:
        return ReportObjectType::Zone;
    case ReportColumn::AreaName:
        return ReportObjectType::Area;
    default:
        return ReportObjectType::AreaScene;
    }
}

QString ReportParser::cellValue(ReportColumn kind, const HeaderMap& header, const std::vector<QString>& cells, int row)
{
    const int position = positionOf(kind, header);
    if (position < 0)
        return QString();
    if (std::size_t(position) >= cells.size()) {
        addError(tr("Expected csv column missing for row."), row, position);
        return QString();
    }
    return cells[std::size_t(position)].trimmed();
}

bool ReportParser::isCellBlank(ReportColumn kind, const HeaderMap& header, const std::vector<QString>& cells)
{
    const int position = positionOf(kind, header);
    return position < 0 || std::size_t(position) >= cells.size() || cells[std::size_t(position)].trimmed().isEmpty();
}

std::optional<QString> ReportParser::parseHref(ReportObjectType type, const HeaderMap& header,
                                               const std::vector<QString>& cells, int row)
{
    const ReportColumn column = columnsOf(type).href;
    const QString value = cellValue(column, header, cells, row);
    if (value.isEmpty()) {
        addError(tr("A valid href is required for the object."), row, positionOf(column, header));
        return std::nullopt;
    }
    if (type == ReportObjectType::Device && !deviceHrefPattern().match(value).hasMatch()) {
        // A device left out would leave the report incomplete without a word.
        addError(tr("\"%1\" is not a device href; the device is dropped.").arg(value), row,
                 positionOf(column, header));
        return std::nullopt;
    }
    return value.toLower();
}

std::optional<std::vector<QString>> ReportParser::parseNamePath(ReportObjectType type, const HeaderMap& header,
                                                                const std::vector<QString>& cells, int row)
{
    const ReportColumn column = columnsOf(type).name;
    const QString value = cellValue(column, header, cells, row);
    if (value.isEmpty()) {
        addError(tr("A valid name/path is required for the object."), row, positionOf(column, header));
        return std::nullopt;
    }
    std::vector<QString> path = splitNamePath(value);
    if (type == ReportObjectType::Device) {
        if (path.size() == 1) {
            addError(tr("Device \"%1\" names no area; the device is dropped.").arg(value), row,
                     positionOf(column, header));
            return std::nullopt;
        }
        joinDeviceName(path);
    }
    return path;
}

bool ReportParser::parseObjectRow(ReportObjectType type, const HeaderMap& header, const std::vector<QString>& cells,
                                  int row)
{
    std::optional<QString> href = parseHref(type, header, cells, row);
    if (!href)
        return false;
    std::optional<std::vector<QString>> path = parseNamePath(type, header, cells, row);
    if (!path)
        return false;
    objects.push_back({type, std::move(*href), std::move(*path), std::nullopt});
    return true;
}

void ReportParser::parseDeviceRow(const HeaderMap& header, const std::vector<QString>& cells, int row)
{
    if (!isCellBlank(ReportColumn::DeviceName, header, cells) || !isCellBlank(ReportColumn::Href, header, cells)) {
        if (parseObjectRow(ReportObjectType::Device, header, cells, row))
            currentDevice = objects.back();
        else
            currentDevice.reset();
    }
    if (!header.contains(ReportColumn::ComponentName) || !currentDevice)
        return;
    const QString href = cellValue(ReportColumn::ComponentHref, header, cells, row);
    if (!href.isEmpty() && !buttonHrefPattern().match(href).hasMatch())
        return;
    const QString name = cellValue(ReportColumn::ComponentName, header, cells, row);
    if (href.isEmpty() && name.isEmpty())
        return;
    if (name.isEmpty()) {
        addError(tr("Device component name not specified."), row, positionOf(ReportColumn::ComponentName, header));
        return;
    }
    if (href.isEmpty()) {
        addError(tr("Device component href not specified."), row, positionOf(ReportColumn::ComponentHref, header));
        return;
    }
    std::vector<QString> path = currentDevice->path;
    path.push_back(name);
    objects.push_back({ReportObjectType::Component, href.toLower(), std::move(path), currentDevice->href});
}

void ReportParser::resolveParents()
{
    // QString's operator< compares UTF-16 code units; a prefix sorts first.
    std::sort(objects.begin(), objects.end(),
              [](const ReportObject& a, const ReportObject& b) { return a.path < b.path; });
    const auto areasEnd = std::stable_partition(objects.begin(), objects.end(), [](const ReportObject& object) {
        return object.type == ReportObjectType::Area;
    });
    for (ReportObject& object : objects) {
        if (object.parentHref)
            continue;
        const std::vector<QString> parentPath(object.path.begin(), object.path.end() - (object.path.empty() ? 0 : 1));
        if (parentPath.empty()) {
            object.parentHref = QString(QLatin1String(""));
            continue;
        }
        const auto area = std::lower_bound(objects.begin(), areasEnd, parentPath,
                                           [](const ReportObject& a, const std::vector<QString>& p) { return a.path < p; });
        if (area != areasEnd && area->path == parentPath)
            object.parentHref = area->href;
    }
}
