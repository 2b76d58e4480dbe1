/*
 * Checks the item models and helper functions behind editor lists: natural-order text sorting, the
 * tree of themes and their skins, the interaction transforms filtered by value type, and the
 * defaults for bindings that involve a DALI scene. Theme tests write real folders to a temporary
 * directory, read them into a ThemeLibrary and copy that into the model with loadThemeLibrary, so
 * the files must be complete before addFolder runs. Most model tests attach a
 * QAbstractItemModelTester in fatal mode, which aborts the run as soon as a model breaks the row
 * and signal contract, even where no expectation looks at it.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>

#include "appengine/theme_library.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_transform_definition.h"
#include "models/interaction_transform_library_models.h"
#include "models/natural_order_sort_model.h"
#include "models/theme_library_model.h"

namespace editor_helper_models_test {

namespace {

// Sends the texts through a one-column source and the sorting proxy, then reads the proxy's rows
// back from top to bottom. The mode is a plain int so that the table below can also pass 2.
QStringList sortedTexts(const QStringList& texts, int mode)
{
    QStandardItemModel source;
    for (const QString& text : texts)
        source.appendRow(new QStandardItem(text));
    NaturalOrderSortModel sorted;
    sorted.setCaseSensitivity(mode);
    sorted.setSourceModel(&source);
    // Attached before the sort, so the layout change that sort() causes is checked too.
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0, Qt::AscendingOrder);
    QStringList result;
    for (int row = 0; row < sorted.rowCount(); ++row)
        result << sorted.index(row, 0).data().toString();
    return result;
}

} // namespace

// Number runs count by value: "Item 9" comes before "Item 10" because 9 < 10, while a comparison
// by character would put "Item 10" first, as '1' is below '9'.
TEST(NaturalOrderSortModel, DigitsCompareAsNumbersAndTheModeDecidesLetterCase)
{
    const struct {
        const char* what;
        QStringList texts;
        int mode;
        QStringList expected;
    } rows[] = {
        {"numbers, case-sensitive", {"Item 10", "Item 9", "Item 1"}, 1, {"Item 1", "Item 9", "Item 10"}},
        {"numbers, case-insensitive", {"Item 10", "Item 9", "Item 1"}, 0, {"Item 1", "Item 9", "Item 10"}},
        {"capital first when case matters", {"lamp", "Lamp"}, 1, {"Lamp", "lamp"}},
        // Equal without regard to case: the source order stays.
        {"equal keeps source order", {"lamp", "Lamp"}, 0, {"lamp", "Lamp"}},
        {"equal keeps source order, reversed", {"Lamp", "lamp"}, 2, {"Lamp", "lamp"}},
    };
    // The row's description is streamed into the failure message, since all rows share one
    // expectation.
    for (const auto& row : rows)
        EXPECT_EQ(sortedTexts(row.texts, row.mode), row.expected) << row.what;
}

// Sorted with case, the four texts first read B, a 2, a 10, b. Renaming "b" to "A" must then bring
// it from the last row to the first.
TEST(NaturalOrderSortModel, TheDisplayTextDecidesAndChangedRowsMove)
{
    QStandardItemModel source;
    for (const char* text : {"b", "B", "a 2", "a 10"})
        source.appendRow(new QStandardItem(QString::fromUtf8(text)));
    NaturalOrderSortModel sorted;
    // Read before any setter is called, so this pins the default mode that the rest of the test
    // relies on.
    EXPECT_EQ(sorted.caseSensitivity(), NaturalOrderSortModel::CASE_SENSITIVE);
    sorted.setSourceModel(&source);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    EXPECT_EQ(sorted.index(0, 0).data().toString(), QStringLiteral("B"));
    // The display text decides whatever the sort role says.
    sorted.setSortRole(Qt::UserRole + 7);
    // item(0) is the source's row 0, "b", wherever the proxy shows it. No item holds data under
    // the sort role just set, so a comparison that used the role would have nothing to order by.
    // The move has to come from the data change alone, because sort() is not called again.
    source.item(0)->setText(QStringLiteral("A"));
    QStringList texts;
    for (int row = 0; row < sorted.rowCount(); ++row)
        texts << sorted.index(row, 0).data().toString();
    EXPECT_EQ(texts, (QStringList{"A", "B", "a 2", "a 10"}));
}

// Each test gets its own fixture object and so its own empty root folder, which is why the tests
// can use the same theme uuid without meeting each other's files.
class ThemeLibraryModelTest : public ::testing::Test
{
protected:
    // A theme folder with its manifest; the library needs a resource file beside it, whose
    // content the design side never reads. Pictures are written for the file names given.
    QString writeTheme(const QString& name, const QString& uuid, const QJsonArray& skins,
                       const QStringList& pictures, const QString& preview = QStringLiteral("preview.png"))
    {
        const QString folder = m_root.filePath(name);
        QDir().mkpath(folder);
        QJsonObject manifest{{"uuid", uuid}, {"name", name}, {"preview", preview}, {"skins", skins}};
        // The QFile is closed by its destructor when the function returns, which flushes the
        // manifest to disk before the caller hands the folder to the library.
        QFile json(folder + "/theme.json");
        // EXPECT instead of ASSERT, because ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(manifest).toJson());
        // Opening for writing already creates the file, so it is left empty.
        QFile rcc(folder + "/theme.rcc");
        EXPECT_TRUE(rcc.open(QIODevice::WriteOnly));
        for (const QString& picture : pictures) {
            QImage image(8, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            EXPECT_TRUE(image.save(folder + "/" + picture, "PNG"));
        }
        return folder;
    }

    // The numbers have a gap on purpose: skin 5 sits in row 2, so a lookup that mixed up skin
    // number and row would be noticed.
    static QJsonArray threeSkins()
    {
        return QJsonArray{QJsonObject{{"id", 1}, {"name", "Day"}, {"preview", "day.png"}},
                          QJsonObject{{"id", 2}, {"name", "Night"}, {"preview", "night.png"}},
                          QJsonObject{{"id", 5}, {"name", "Party"}, {"preview", "party.png"}}};
    }

    // Removes the folder with everything in it when the fixture is destroyed.
    QTemporaryDir m_root;
};

// Braced text form, written into the manifest as it stands and parsed with QUuid::fromString for
// the lookups.
const QString THEME_A = QStringLiteral("{0a000000-0000-4000-8000-00000000000a}");
const QString THEME_B = QStringLiteral("{0b000000-0000-4000-8000-00000000000b}");

// Themes become top-level rows in the order they were added, and their skins become child rows.
// Both are then looked up by uuid and skin number instead of by position.
TEST_F(ThemeLibraryModelTest, ThemesAndTheirSkinsAreRowsFoundByIdentityAndNumber)
{
    ThemeLibrary library(false);
    ASSERT_TRUE(library.addFolder(writeTheme("first", THEME_A, threeSkins(), {"preview.png", "day.png", "night.png", "party.png"})));
    // The second theme has no preview picture: its row stays, without a picture.
    ASSERT_TRUE(library.addFolder(writeTheme("second", THEME_B, threeSkins(), {"day.png", "night.png", "party.png"})));

    ThemeLibraryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester is already watching, so the row insertions made by loading are checked as well.
    loadThemeLibrary(model, library);
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0, 0);
    const QModelIndex second = model.index(1, 0);
    EXPECT_EQ(model.rowCount(first), 3);
    EXPECT_EQ(model.rowCount(second), 3);
    EXPECT_EQ(first.data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("first"));
    EXPECT_EQ(first.data(ThemeLibraryModel::ThemeUuidRole).toUuid(), QUuid::fromString(THEME_A));
    EXPECT_FALSE(first.data(ThemeLibraryModel::PictureRole).value<QPixmap>().isNull());
    EXPECT_TRUE(second.data(ThemeLibraryModel::PictureRole).value<QPixmap>().isNull());
    // The name is given under NameRole only; a view that relies on the display role would show no
    // text.
    EXPECT_FALSE(first.data(Qt::DisplayRole).isValid());

    // Both themes have a skin 5, so the uuid has to select the parent: the result is the third
    // child of the second theme.
    const QModelIndex party = model.indexOfSkin(QUuid::fromString(THEME_B), 5);
    EXPECT_EQ(party, model.index(2, 0, second));
    EXPECT_EQ(party.data(ThemeLibraryModel::SkinNumberRole).toInt(), 5);
    EXPECT_EQ(party.data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Party"));
    EXPECT_FALSE(party.data(ThemeLibraryModel::PictureRole).value<QPixmap>().isNull());
    // A skin row does not carry its theme's uuid; code holding a skin index has to ask the parent
    // for it.
    EXPECT_FALSE(party.data(ThemeLibraryModel::ThemeUuidRole).isValid());
    EXPECT_EQ(model.indexOfTheme(QUuid::fromString(THEME_B)), second);
    // There are three skins, but none has the number 3, so the lookup must fail instead of falling
    // back to a row.
    EXPECT_FALSE(model.indexOfSkin(QUuid::fromString(THEME_B), 3).isValid());
    EXPECT_FALSE(model.indexOfTheme(QUuid::createUuid()).isValid());

    // Loading again without clearing appends; the lookups keep the first load's rows.
    loadThemeLibrary(model, library);
    EXPECT_EQ(model.rowCount(), 4);
    // THEME_B is now in rows 1 and 3, and the lookup must still return row 1. Appending leaves the
    // earlier rows in place, so the plain indexes taken before the second load can still be
    // compared.
    EXPECT_EQ(model.indexOfTheme(QUuid::fromString(THEME_B)), second);
    EXPECT_EQ(model.indexOfSkin(QUuid::fromString(THEME_B), 5), party);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // Clearing must empty the lookups along with the rows, or they would return indexes of rows
    // that no longer exist.
    EXPECT_FALSE(model.indexOfTheme(QUuid::fromString(THEME_A)).isValid());
    EXPECT_FALSE(model.indexOfSkin(QUuid::fromString(THEME_A), 1).isValid());
}

// Each skin names its picture in a different way. A refused picture leaves its row in the model
// with a null pixmap, so one bad name does not cost the theme or its other skins.
TEST_F(ThemeLibraryModelTest, PictureNamesThatLeaveTheThemeFolderAreNotOpened)
{
    // A picture beside the theme folder, which a manifest might try to reach.
    QImage outside(8, 4, QImage::Format_RGB32);
    outside.fill(Qt::blue);
    // The file really exists and is a readable PNG, so a null pixmap below means the name was
    // refused and not that the picture was missing.
    ASSERT_TRUE(outside.save(m_root.filePath("outside.png"), "PNG"));
    const QJsonArray skins{QJsonObject{{"id", 1}, {"name", "Up"}, {"preview", "../outside.png"}},
                           QJsonObject{{"id", 2}, {"name", "Absolute"}, {"preview", m_root.filePath("outside.png")}},
                           QJsonObject{{"id", 3}, {"name", "Link"}, {"preview", "link.png"}},
                           QJsonObject{{"id", 4}, {"name", "Inside"}, {"preview", "images/inside.png"}},
                           QJsonObject{{"id", 6}, {"name", "Unnamed"}}};
    const QString folder = writeTheme("hostile", THEME_A, skins, {}, QStringLiteral("../outside.png"));
    // The link's name lies inside the folder and only its target lies outside, so comparing the
    // name alone would let it through. It has to exist before the library is loaded.
    ASSERT_TRUE(QFile::link(m_root.filePath("outside.png"), folder + "/link.png"));
    QDir(folder).mkpath("images");
    ASSERT_TRUE(outside.save(folder + "/images/inside.png", "PNG"));

    ThemeLibrary library(false);
    ASSERT_TRUE(library.addFolder(folder));
    ThemeLibraryModel model;
    loadThemeLibrary(model, library);
    const QModelIndex theme = model.indexOfTheme(QUuid::fromString(THEME_A));
    ASSERT_TRUE(theme.isValid());
    EXPECT_TRUE(theme.data(ThemeLibraryModel::PictureRole).value<QPixmap>().isNull());
    // An unknown skin number would also give a null pixmap, through an invalid index. The row
    // count at the end therefore shows that the five skins are really there.
    const auto pictureOf = [&](uint8_t skin) {
        return model.indexOfSkin(QUuid::fromString(THEME_A), skin).data(ThemeLibraryModel::PictureRole).value<QPixmap>();
    };
    EXPECT_TRUE(pictureOf(1).isNull());
    EXPECT_TRUE(pictureOf(2).isNull());
    EXPECT_TRUE(pictureOf(3).isNull());
    // A subfolder of the theme is allowed, which shows that a path separator in the name is not
    // itself the reason for a refusal.
    EXPECT_FALSE(pictureOf(4).isNull());
    EXPECT_TRUE(pictureOf(6).isNull());
    EXPECT_EQ(model.rowCount(theme), 5);
}

namespace {

// Filters the proxy to one pair of types and returns each row as "entry name", for example "2
// Raise/Lower". The entry number is needed because several transforms are called "Toggle".
QStringList transformsFor(InteractionTransformLibrarySortFilterModel& proxy, InteractionValueType input,
                          InteractionValueType output)
{
    proxy.setValueTypes(input, output);
    QStringList rows;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QModelIndex index = proxy.index(row, 0);
        rows << QStringLiteral("%1 %2").arg(index.data(InteractionTransformLibraryModel::EntryRole).toULongLong())
                    .arg(index.data().toString());
    }
    return rows;
}

} // namespace

// Row numbers equal the positions in the library, so inserting a transform anywhere but at the end
// shifts the rows named here.
TEST(InteractionTransformLibraryModels, TheLibraryIsListedInOrderWithItsValueTypes)
{
    const InteractionTransformLibrary library;
    InteractionTransformLibraryModel model(library.entries());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 14);
    const QModelIndex raise = model.index(2);
    EXPECT_EQ(raise.data().toString(), QStringLiteral("Raise/Lower"));
    // The exact type is compared, since toULongLong() would convert other integer types and hide a
    // change.
    EXPECT_EQ(raise.data(InteractionTransformLibraryModel::EntryRole).metaType(), QMetaType::fromType<quint64>());
    EXPECT_EQ(raise.data(InteractionTransformLibraryModel::InputTypeRole).value<InteractionValueType>(),
              InteractionValueOnOff);
    EXPECT_EQ(raise.data(InteractionTransformLibraryModel::OutputTypeRole).value<InteractionValueType>(),
              InteractionValueLevel);
    EXPECT_EQ(raise.data(InteractionTransformLibraryModel::DescriptionRole).toString(),
              QStringLiteral("Raise or lower the current level"));
    EXPECT_EQ(model.index(13).data().toString(), QStringLiteral("Toggle"));
    EXPECT_EQ(model.index(13).data(InteractionTransformLibraryModel::DescriptionRole).toString(),
              QStringLiteral("Toggle between two tags"));
    EXPECT_FALSE(model.index(0).data(Qt::UserRole + 5).isValid());
    // fromName finds only types that are registered under that name, so this fails if the enum's
    // registration is lost.
    EXPECT_EQ(QMetaType::fromName("InteractionValueType"), QMetaType::fromType<InteractionValueType>());
}

// The order is by name and not by entry: for on/off to level, "2 Raise/Lower" comes before "1
// Toggle".
TEST(InteractionTransformLibraryModels, OnlyTransformsThatFitTheTwoValueTypesPassSortedByName)
{
    const InteractionTransformLibrary library;
    InteractionTransformLibraryModel model(library.entries());
    InteractionTransformLibrarySortFilterModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Until setValueTypes is called nothing passes the filter.
    EXPECT_EQ(proxy.rowCount(), 0);
    const struct {
        InteractionValueType input;
        InteractionValueType output;
        QStringList expected;
    } rows[] = {
        {InteractionValueNumber, InteractionValueScene, {"6 Mapping"}},
        {InteractionValueOnOff, InteractionValueLevel, {"2 Raise/Lower", "1 Toggle"}},
        {InteractionValueTag, InteractionValueOnOff, {"10 Matches"}},
        {InteractionValueLevel, InteractionValueOnOff, {"3 Threshold"}},
        {InteractionValueScene, InteractionValueTag, {}},
        {InteractionValueOnOff, InteractionValueScene, {"4 Advance", "8 Toggle"}},
        {InteractionValueUnknown, InteractionValueUnknown, {}},
    };
    // One proxy serves all rows, so each step also checks the change from the previous filter,
    // including from no rows back to two.
    for (const auto& row : rows)
        EXPECT_EQ(transformsFor(proxy, row.input, row.output), row.expected) << row.input << " -> " << row.output;
}

// A plain integer is taken as the enum's value, so 3 gives InteractionValueNumber. An invalid
// variant, or one that cannot be converted such as a string list, gives InteractionValueUnknown.
TEST(InteractionTransformLibraryModels, ValueTypesConvertFromOtherVariants)
{
    EXPECT_EQ(interactionValueTypeFromVariant(QVariant::fromValue(InteractionValueTag)), InteractionValueTag);
    EXPECT_EQ(interactionValueTypeFromVariant(QVariant(3)), InteractionValueNumber);
    EXPECT_EQ(interactionValueTypeFromVariant(QVariant()), InteractionValueUnknown);
    EXPECT_EQ(interactionValueTypeFromVariant(QVariant(QStringList{"x"})), InteractionValueUnknown);
}

// DALI has the scenes 0 to 15. A binding that starts from a DALI scene gets a lookup table with 16
// places, and one that ends in a DALI scene gets the number range 0 to 15.
TEST(InteractionTransformLibraryModels, DaliSceneBindingsGetSixteenScenes)
{
    const InteractionPropertyKey daliScene(LombaIntegration::daliScenePropertyId, 5, 1);
    const InteractionPropertyKey activeScene(LombaIntegration::activeScenePropertyId, 48, 2);
    InteractionBinding fromDali;
    fromDali.setSourceKey(daliScene);
    fromDali.setTargetKey(activeScene);
    InteractionBinding toDali;
    toDali.setSourceKey(activeScene);
    toDali.setTargetKey(daliScene);

    auto sceneLookup = std::make_shared<SceneLookupTransformDefinition>();
    applyDaliSceneDefaults(fromDali, sceneLookup);
    // The table is not just sized: every place is filled with 0xFFFFFFFF, not with 0.
    EXPECT_EQ(sceneLookup->ids, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    auto tagLookup = std::make_shared<TagLookupTransformDefinition>();
    applyDaliSceneDefaults(fromDali, tagLookup);
    EXPECT_EQ(tagLookup->ids.size(), 16u);

    auto numbers = std::make_shared<SceneNumberTransformDefinition>();
    applyDaliSceneDefaults(toDali, numbers);
    EXPECT_EQ(numbers->low, 0);
    EXPECT_EQ(numbers->high, 15);

    // Other pairs are left as they are.
    auto untouchedLookup = std::make_shared<SceneLookupTransformDefinition>();
    // The direction matters as well as the keys: the same two properties the other way round leave
    // the lookup empty and the number range at its default.
    applyDaliSceneDefaults(toDali, untouchedLookup);
    EXPECT_TRUE(untouchedLookup->ids.empty());
    auto untouchedNumbers = std::make_shared<SceneNumberTransformDefinition>();
    applyDaliSceneDefaults(fromDali, untouchedNumbers);
    EXPECT_EQ(untouchedNumbers->high, INT_MAX);
    // A null definition must be accepted; the check is simply that the call returns.
    applyDaliSceneDefaults(fromDali, nullptr);
}

} // namespace editor_helper_models_test
