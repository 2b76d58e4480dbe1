#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include "processor/report_parser.h"

namespace report_parser_test {

// The name-path separator of the reports: a backslash and a LEFT-TO-RIGHT MARK.
const QString Sep = QStringLiteral(u"\\\u200E");

struct Parsed
{
    bool ok = false;
    std::vector<ReportObject> objects;
    std::vector<ReportError> errors;
};

Parsed parseText(const QString& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    ReportParser parser;
    Parsed parsed;
    parsed.ok = parser.parse(path);
    parsed.objects = parser.objects;
    parsed.errors = parser.errors;
    return parsed;
}

const ReportObject* find(const Parsed& parsed, const QString& href)
{
    for (const ReportObject& object : parsed.objects)
        if (object.href == href)
            return &object;
    return nullptr;
}

TEST(ReportParser, AMissingFileIsOneError)
{
    ReportParser parser;
    EXPECT_FALSE(parser.parse(QStringLiteral("/nonexistent/report.csv")));
    ASSERT_EQ(parser.errors.size(), 1u);
    EXPECT_EQ(parser.errors[0].row, -1);
    EXPECT_EQ(parser.errors[0].column, -1);
    EXPECT_TRUE(parser.errors[0].message.startsWith(QStringLiteral("Failed to open report. Error: ")));
    EXPECT_TRUE(parser.objects.empty());
}

TEST(ReportParser, AreasDevicesComponentsAndParents)
{
    const QString text = QStringLiteral("Area Name,href\n"
                                        "Building,/area/1\n")
                         + QStringLiteral("Building") + Sep + QStringLiteral("Floor 1,/area/2\n")
                         + QStringLiteral("\n"
                                          "Device Name,Href,Component,Component Href\n")
                         + QStringLiteral("Building") + Sep + QStringLiteral("Lobby") + Sep
                         + QStringLiteral("Keypad,/DEVICE/7,Button 1,/button/1\n"
                                          ",,Button 2,/BUTTON/2\n"
                                          "\n"
                                          "Zone,ref\n")
                         + QStringLiteral("Building") + Sep + QStringLiteral("Floor 1") + Sep
                         + QStringLiteral("Downlights,/zone/3\n"
                                          "Nowhere,/zone/4\n");
    const Parsed parsed = parseText(text);
    EXPECT_TRUE(parsed.ok);
    EXPECT_TRUE(parsed.errors.empty());
    ASSERT_EQ(parsed.objects.size(), 7u);
    EXPECT_EQ(parsed.objects[0].type, ReportObjectType::Area) << "areas come first";
    EXPECT_EQ(find(parsed, QStringLiteral("/area/1"))->parentHref, QString());
    EXPECT_EQ(find(parsed, QStringLiteral("/area/2"))->parentHref, QStringLiteral("/area/1"));
    const ReportObject* device = find(parsed, QStringLiteral("/device/7"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->path, (std::vector<QString>{QStringLiteral("Building"), QStringLiteral("Lobby - Keypad")}));
    EXPECT_EQ(device->parentHref, QStringLiteral("/area/1"));
    const ReportObject* button = find(parsed, QStringLiteral("/button/2"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->type, ReportObjectType::Component);
    EXPECT_EQ(button->parentHref, QStringLiteral("/device/7"));
    EXPECT_EQ(button->path.back(), QStringLiteral("Button 2"));
    EXPECT_EQ(find(parsed, QStringLiteral("/zone/3"))->parentHref, QStringLiteral("/area/2"));
    EXPECT_EQ(find(parsed, QStringLiteral("/zone/4"))->parentHref, QString());
}

TEST(ReportParser, ErrorsByRowAndColumn)
{
    struct Row
    {
        const char* what;
        QString text;
        std::vector<ReportError> errors;
        std::size_t objects;
    };
    const Row rows[] = {
        {"zones without href: the section is skipped up to the blank row",
         QStringLiteral("Zone Name\nA\n\nArea,href\nB,/area/1\n"),
         {{QStringLiteral("HRef section required for parsing a valid type."), 0, -1}},
         1},
        {"duplicate column: the first position is used",
         QStringLiteral("Device,Devices,href\nA") + Sep + QStringLiteral("K,x,/device/1\n"),
         {{QStringLiteral("Duplicate column \"Devices\" parsed."), 0, 1}},
         1},
        {"two type columns", QStringLiteral("Device,Zone,href\nA,B,/device/1\n"),
         {{QStringLiteral("Columns conflict on the type of the current section."), 0, -1}},
         0},
        {"components without a device column", QStringLiteral("Component,href\n"),
         {{QStringLiteral("Component import requires associated device."), 0, 0}},
         0},
        {"a short row", QStringLiteral("Area,x,href\nA\n"),
         {{QStringLiteral("Expected csv column missing for row."), 1, 2},
          {QStringLiteral("A valid href is required for the object."), 1, 2}},
         0},
        {"an empty name", QStringLiteral("Area,href\n ,/area/1\n"),
         {{QStringLiteral("A valid name/path is required for the object."), 1, 0}},
         0},
        {"a device href of another kind drops the device and is reported",
         QStringLiteral("Device,href,Component,Component href\nA") + Sep
             + QStringLiteral("K,/area/7,B,/button/1\n,,C,/button/2\n"),
         {{QStringLiteral("\"/area/7\" is not a device href; the device is dropped."), 1, 1}},
         0},
        {"a device without area is dropped and reported", QStringLiteral("Device,href\nKeypad,/device/1\n"),
         {{QStringLiteral("Device \"Keypad\" names no area; the device is dropped."), 1, 0}},
         0},
        {"component without name or href",
         QStringLiteral("Device,href,Component,Component href\nA") + Sep
             + QStringLiteral("K,/device/1,,/button/1\n,,C,\n"),
         {{QStringLiteral("Device component name not specified."), 1, 2},
          {QStringLiteral("Device component href not specified."), 2, 3}},
         1},
    };
    for (const Row& row : rows) {
        const Parsed parsed = parseText(row.text);
        EXPECT_FALSE(parsed.ok) << row.what;
        EXPECT_EQ(parsed.errors, row.errors) << row.what;
        EXPECT_EQ(parsed.objects.size(), row.objects) << row.what;
    }
}

TEST(ReportParser, CsvQuotingAndBlankRows)
{
    const Parsed parsed = parseText(QStringLiteral("Area,href\n"
                                                   "\"A, \"\"big\"\" one\",/area/1\n"
                                                   "\"Two\nlines\",/area/2\n"
                                                   ",  ,\n"
                                                   "\n"
                                                   "Zone,href\n"
                                                   "Z,/zone/1\n"
                                                   ",/zone/2\n"
                                                   "Area,href\n"));
    EXPECT_FALSE(parsed.ok);
    ASSERT_TRUE(find(parsed, QStringLiteral("/area/1")));
    EXPECT_EQ(find(parsed, QStringLiteral("/area/1"))->path[0], QStringLiteral("A, \"big\" one"));
    ASSERT_TRUE(find(parsed, QStringLiteral("/area/2")));
    EXPECT_EQ(find(parsed, QStringLiteral("/area/2"))->path[0], QStringLiteral("Two\nlines"));
    ASSERT_TRUE(find(parsed, QStringLiteral("/zone/1"))) << "after two blank rows comes a header";
    EXPECT_FALSE(find(parsed, QStringLiteral("/zone/2")));
    // Inside a section a row that looks like a header is an object row.
    ASSERT_TRUE(find(parsed, QStringLiteral("href")));
    EXPECT_EQ(find(parsed, QStringLiteral("href"))->type, ReportObjectType::Zone);
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].message, QStringLiteral("A valid name/path is required for the object."));
    EXPECT_EQ(parsed.errors[0].row, 7) << "the quoted line break counts as one row";
    EXPECT_EQ(parsed.errors[0].column, 0);
}

TEST(ReportParser, OutsideInputIsBounded)
{
    const QString longCell(ReportParser::MAX_CELL_CHARS + 10, QLatin1Char('n'));
    const Parsed longField = parseText(QStringLiteral("Area,href\n") + longCell + QStringLiteral(",/area/1\n"));
    EXPECT_FALSE(longField.ok);
    ASSERT_EQ(longField.objects.size(), 1u);
    EXPECT_EQ(longField.objects[0].path[0].size(), ReportParser::MAX_CELL_CHARS);
    EXPECT_EQ(longField.errors.at(0).row, 1);
    EXPECT_EQ(longField.errors.at(0).column, 0);

    const Parsed wide = parseText(QStringLiteral("Area,href") + QString(ReportParser::MAX_CELLS_PER_ROW, QLatin1Char(','))
                                  + QStringLiteral("\nA,/area/1\n"));
    EXPECT_FALSE(wide.ok);
    EXPECT_EQ(wide.objects.size(), 1u);

    QString unterminated = QStringLiteral("Area,href\n\"");
    for (int i = 0; i < 1000; ++i)
        unterminated += QStringLiteral("a line inside one quoted cell\n");
    const Parsed runaway = parseText(unterminated);
    EXPECT_FALSE(runaway.ok);
}

} // namespace report_parser_test
