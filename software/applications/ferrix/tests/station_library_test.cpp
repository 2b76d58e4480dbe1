/*
 * Exercises the station library from its built-in models, through the reading of one JSON model
 * file, to a whole folder of such files, and then the item model that presents the result to
 * views. The file tests share a fixture that writes generated JSON into a temporary folder and
 * hands the path to the reader. Its generator starts from a valid description and changes one
 * field, so a rejected row points at that field. The remaining tests use a default-constructed
 * library and need no files.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>

#include "device_types/device_model.h"
#include "models/station_library.h"
#include "models/station_library_model.h"

namespace station_library_test {

// This key is also the one fileWith() writes unless told otherwise, so two generated files that
// keep the default key collide on it. The folder test relies on that.
const QUuid TOUCH5_KEY = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));
const QUuid TOUCH8_KEY = QUuid::fromString(QStringLiteral("800A3FA3-8032-4A85-BB1B-BEC259606A2F"));
const QUuid APP_KEY = QUuid::fromString(QStringLiteral("F841592A-8796-40E8-9B11-23E4B75294DA"));

// Model files written into a folder of their own.
class StationModelFiles : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test goes on to write
    // into a folder that was not created.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Opening with WriteOnly truncates an existing file, so a table loop can reuse one name for
    // all its rows. The file is flushed and closed when the local QFile is destroyed on return,
    // before the caller reads the path.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A valid file with one key's value replaced (or, with a null value, the key left out).
    static QByteArray fileWith(const char* key, const char* value)
    {
        // The values are raw JSON text, quotes included. That lets a row put in a number, an array
        // or an object as easily as a string.
        QByteArray name = "\"Panel\"", uuid = "\"{62CDCAC9-4AB5-4735-9FCE-38C456163194}\"", modelClass = "\"Touch\"",
                   screen = R"({"width": 800, "height": 480})", hardware = "\"VGW5\"";
        // The pairs point at the local byte arrays above, so the loop can swap a value in place
        // just before it is written out.
        const std::pair<const char*, QByteArray*> fields[] = {
            {"name", &name},
            {"key", &uuid},
            {"class", &modelClass},
            {"screen_size", &screen},
            {"hardware_type", &hardware},
        };
        QByteArray text = "{";
        for (const auto& [field, valueText] : fields) {
            // A key that matches none of the five fields changes nothing, and the plain valid file
            // comes out.
            if (qstrcmp(field, key) == 0) {
                // Skipping happens before the comma is added, so leaving out a field does not
                // leave a stray separator behind.
                if (!value)
                    continue;
                *valueText = value;
            }
            // The opening brace alone has size 1, so a larger size means a field has already been
            // written. The test works on the text and not on the loop position, which keeps the
            // JSON valid even when the first field is the one left out.
            if (text.size() > 1)
                text += ",";
            text += "\"" + QByteArray(field) + "\": " + *valueText;
        }
        return text + "}";
    }

    QTemporaryDir folder;
};

TEST(StationLibrary, TheBuiltInModelsAreTheThreeStations)
{
    const StationLibrary library;
    ASSERT_EQ(library.modelCount(), 3);
    const StationModel* eight = library.findModel(TOUCH8_KEY);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->name, QStringLiteral("Varuz 8"));
    EXPECT_EQ(eight->screenSize, QSize(1024, 768));
    // The first check ties the model to the code lookup and the second pins the number itself, so
    // a change in the lookup table cannot pass unnoticed by moving both sides together.
    EXPECT_EQ(eight->hardwareType, deviceTypeFromCode(QStringLiteral("VGW8")));
    EXPECT_EQ(eight->hardwareType, 112);
    EXPECT_EQ(eight->modelClass, StationModel::TouchScreen);
    const StationModel* app = library.findModel(APP_KEY);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, QStringLiteral("Dezod Uro"));
    EXPECT_EQ(app->modelClass, StationModel::MobileTouchApplication);
    EXPECT_EQ(app->screenSize, QSize(360, 620));
    EXPECT_EQ(app->hardwareType, 113);
    const StationModel* five = library.findModel(TOUCH5_KEY);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->name, QStringLiteral("Rezar 5"));
    EXPECT_EQ(five->screenSize, QSize(800, 480));
    EXPECT_EQ(five->hardwareType, 111);
    // Failed lookups give a null pointer: the null key matches no model, and with three models the
    // rows just outside 0 to 2 are refused.
    EXPECT_FALSE(library.findModel(QUuid()));
    EXPECT_FALSE(library.modelAt(-1));
    EXPECT_FALSE(library.modelAt(3));
    // The pointers are compared, not the contents, so both lookups must lead to the same stored
    // object.
    EXPECT_EQ(library.findModel(library.modelAt(1)->key), library.modelAt(1)) << "one model, found both ways";
}

TEST_F(StationModelFiles, EachRuleOfTheFileRejectsOrAccepts)
{
    struct Row
    {
        const char* what;
        const char* key;
        const char* value;
        bool accepted;
    };
    // The first row writes the default name again and serves as the control. The rows also fix how
    // lenient the reader is: blanks around a class and its letter case do not matter but a blank
    // inside it does, while a hardware code may have a blank inside.
    const Row rows[] = {
        {"as written", "name", "\"Panel\"", true},
        {"an empty name", "name", "\"\"", false},
        {"a name that is no string", "name", "5", false},
        {"no key", "key", nullptr, false},
        {"the null key", "key", "\"{00000000-0000-0000-0000-000000000000}\"", false},
        {"a key that is no UUID", "key", "\"panel\"", false},
        {"a key without braces", "key", "\"62CDCAC9-4AB5-4735-9FCE-38C456163194\"", true},
        {"touchmobile in capitals with blanks round it", "class", "\"  TOUCHMOBILE \"", true},
        {"a blank between the words", "class", "\"touch mobile\"", false},
        {"a class that is no string", "class", "0", false},
        {"no class", "class", nullptr, false},
        {"no screen size", "screen_size", nullptr, false},
        {"a screen size that is an array", "screen_size", "[800, 480]", false},
        {"lower case with a blank inside", "hardware_type", "\"vgw 5\"", true},
        {"a code that names no model", "hardware_type", "\"VGW9\"", false},
        {"a hardware type that is no string", "hardware_type", "111", false},
    };
    // Each row overwrites the same file. EXPECT lets the loop go on after a mismatch, and the
    // row's text says which rule failed.
    for (const Row& row : rows)
        EXPECT_EQ(StationLibrary::readModelFile(write(QStringLiteral("model.json"), fileWith(row.key, row.value)))
                      .has_value(),
                  row.accepted)
            << row.what;
    // Failures of the file as a whole also end in an empty result: text cut off in mid-object,
    // valid JSON whose root is an array, and a path with no file.
    EXPECT_FALSE(StationLibrary::readModelFile(write(QStringLiteral("broken.json"), "{\"name\": ")));
    EXPECT_FALSE(StationLibrary::readModelFile(write(QStringLiteral("list.json"), "[1, 2]")));
    EXPECT_FALSE(StationLibrary::readModelFile(folder.filePath(QStringLiteral("missing.json"))));
}

TEST_F(StationModelFiles, TheFieldsAreReadAsTheFileGivesThem)
{
    const auto mobile = StationLibrary::readModelFile(
        write(QStringLiteral("app.json"), fileWith("class", "\"  TOUCHMOBILE \"")));
    ASSERT_TRUE(mobile);
    // The raw class text has blanks and capitals, yet it must give the same class as the built-in
    // mobile application.
    EXPECT_EQ(mobile->modelClass, StationModel::MobileTouchApplication);
    EXPECT_EQ(mobile->key, TOUCH5_KEY);
    EXPECT_EQ(mobile->name, QStringLiteral("Panel"));

    struct Row
    {
        const char* what;
        const char* screen;
        QSize expected;
    };
    // Width and height fall back separately. With only a width of 1280 the height becomes 480, and
    // a fraction or a quoted number counts as absent, giving 800 by 480. These defaults come from
    // the reader, as the row's text has replaced the whole screen_size object.
    const Row rows[] = {
        {"a width only", R"({"width": 1280})", QSize(1280, 480)},
        {"an empty object", "{}", QSize(800, 480)},
        {"a fraction and a text", R"({"width": 10.5, "height": "600"})", QSize(800, 480)},
    };
    for (const Row& row : rows) {
        const auto model =
            StationLibrary::readModelFile(write(QStringLiteral("size.json"), fileWith("screen_size", row.screen)));
        // The optional is dereferenced on the next line, so an empty result has to stop the test
        // here.
        ASSERT_TRUE(model) << row.what;
        EXPECT_EQ(model->screenSize, row.expected) << row.what;
    }
    const auto hardware =
        StationLibrary::readModelFile(write(QStringLiteral("hw.json"), fileWith("hardware_type", "\"vgw 5\"")));
    ASSERT_TRUE(hardware);
    EXPECT_EQ(hardware->hardwareType, 111);
}

TEST_F(StationModelFiles, TheFirstListedFileOfAKeyWinsAndOtherFilesAreIgnored)
{
    // The first two files share the default key and differ in name, which later tells which one
    // was kept.
    write(QStringLiteral("a_first.json"), fileWith("name", "\"First\""));
    write(QStringLiteral("b_second.json"), fileWith("name", "\"Second\""));
    // This file carries the default key too, but its class is not accepted. Had it been taken, the
    // name found under that key could be "Panel", which neither expected outcome allows.
    write(QStringLiteral("c_broken.json"), fileWith("class", "\"desk\""));
    write(QStringLiteral("d_other.JSON"), fileWith("key", "\"800A3FA3-8032-4A85-BB1B-BEC259606A2F\""));
    // The content is valid and the key is used by no other file here, so finding that key would
    // show that the extension was not checked.
    write(QStringLiteral("e_notes.txt"), fileWith("key", "\"F841592A-8796-40E8-9B11-23E4B75294DA\""));
    // A directory whose name fits the filter must not be taken for a model file.
    QDir(folder.path()).mkdir(QStringLiteral("f_folder.json"));

    // The folder's own listing order decides, whatever the names.
    const QStringList listed = QDir(folder.path(), QStringLiteral("*.json"), QDir::NoSort, QDir::Files).entryList();
    // Without sorting, the order depends on the file system, so the expected winner is worked out
    // at run time instead of being fixed to one name.
    const bool firstListedFirst =
        listed.indexOf(QStringLiteral("a_first.json")) < listed.indexOf(QStringLiteral("b_second.json"));

    const StationLibrary library(folder.path());
    // Two rows remain: one for the key shared by the first two files and one for the file with the
    // upper-case extension.
    ASSERT_EQ(library.modelCount(), 2) << "a repeated key does not add a row";
    const StationModel* first = library.findModel(TOUCH5_KEY);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, firstListedFirst ? QStringLiteral("First") : QStringLiteral("Second"));
    EXPECT_TRUE(library.findModel(TOUCH8_KEY)) << "the name filter ignores case";
    EXPECT_FALSE(library.findModel(APP_KEY)) << "only .json files";
}

TEST(StationLibraryModel, ShowsTheModelsByNameAndKey)
{
    const StationLibrary library;
    StationLibraryModel* model = library.model();
    ASSERT_TRUE(model);
    // The tester checks the model's consistency as soon as it is attached, and in Fatal mode a
    // violation aborts the run instead of recording a failed expectation.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 1);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model->data(model->index(row, 0)).toString(), library.modelAt(row)->name) << row;
        EXPECT_EQ(model->data(model->index(row, 0), StationLibraryModel::KEY_ROLE).toUuid(), library.modelAt(row)->key)
            << row;
    }
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::UserRole + 2).isValid());
    EXPECT_FALSE(model->data(model->index(3, 0)).isValid());
    // Section 0 has the same title in both orientations. Other sections and the tooltip role give
    // an invalid value.
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(model->headerData(1, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

// An index of a column the list has not, as a view over a proxy can hand one in.
class WideIndexModel : public StationLibraryModel
{
public:
    using StationLibraryModel::StationLibraryModel;
    // createIndex() does no range check, unlike index(), so this can produce cells outside the
    // list's single column or before its first row.
    QModelIndex cell(int row, int column) const { return createIndex(row, column); }
};

TEST(StationLibraryModel, TheKeyIsInEveryColumnAndTheNameOnlyInTheFirst)
{
    const StationLibrary library;
    const WideIndexModel model(const_cast<StationLibrary*>(&library));
    // The key can be read from a column the model does not have, so code holding such an index
    // still finds its station. The display text stays limited to column 0.
    EXPECT_EQ(model.data(model.cell(0, 3), StationLibraryModel::KEY_ROLE).toUuid(), library.modelAt(0)->key);
    EXPECT_FALSE(model.data(model.cell(0, 1), Qt::DisplayRole).isValid());
    // Qt treats an index with a negative row or column as invalid, so neither role may return data
    // for it.
    EXPECT_FALSE(model.data(model.cell(-1, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.cell(0, -1), StationLibraryModel::KEY_ROLE).isValid());
}

} // namespace station_library_test
