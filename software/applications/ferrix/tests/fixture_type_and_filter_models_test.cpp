/*
 * Tests three item models on small data: the fixture filter over a plain item model, the fixture
 * type list over a scratch database, and the library error list over values set directly. Each
 * test attaches Qt's model tester in fatal mode, so a wrong index or signal stops the test where
 * it happens, besides the explicit checks. The type list hears of edits only through a transponder
 * that is connected for a single commit, which lets the test also try an edit the list is not told
 * about.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "fixture_library/fixture_library.h"
#include "models/fixture_filter_model.h"
#include "models/fixture_library_errors_model.h"
#include "models/fixture_model_model.h"
#include "output/fixture_model.h"
#include "scratch_project_database.h"

namespace fixture_type_and_filter_models_test {

// --- Fixture filter -------------------------------------------------------------------------

// Counts how often the rule runs, to see that a filter set given again still filters anew.
class CountingFixtureFilter : public FixtureFilterModel
{
public:
    using FixtureFilterModel::FixtureFilterModel;
    // Mutable because the counting happens in a const override.
    mutable int asked = 0;

protected:
    // Counts and then leaves the decision to the real rule, so the rows shown are those of the
    // model under test.
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        ++asked;
        return FixtureFilterModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

// Rows of the fixtures 7, 4, 12 and 0, in that order, under the object id role.
QStandardItemModel* fixtureRows(QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    // No id equals its row number, so a filter that mixed up the two would show: for a set with
    // only bit 4 there is no row 4 at all, while fixture 4 sits in row 1.
    for (const uint id : {7u, 4u, 12u, 0u}) {
        auto* item = new QStandardItem(QStringLiteral("F%1").arg(id));
        item->setData(id, ObjectIdRole);
        model->appendRow(item);
    }
    return model;
}

// Reads through the given model, so for a proxy the result has the filtered rows in the order
// shown.
std::vector<uint> shownIds(const QAbstractItemModel& model)
{
    std::vector<uint> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.index(row, 0).data(ObjectIdRole).toUInt());
    return ids;
}

TEST(FixtureFilterModelTest, TheFilterSetPicksFixturesByIdWhateverTheirRow)
{
    QObject owner;
    // Declared after its parent, so it is destroyed first and leaves the parent's child list; the
    // other way round the parent would delete an object on the stack.
    CountingFixtureFilter filter(&owner);
    filter.setSourceModel(fixtureRows(&owner));
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(filter.fixtureFilter().size(), 0u);

    bitvector only4(2000);
    only4.set(4);
    // Ten bits cover the ids 0 to 9, so 12 has no bit and must count as not chosen.
    bitvector firstTen(10);
    firstTen.set();
    const struct
    {
        bitvector set;
        std::vector<uint> shown;
        const char* what;
    } rows[] = {
        {bitvector(), {7, 4, 12, 0}, "an empty set shows every fixture in the source order"},
        {only4, {4}, "only fixture 4, though it is the second row"},
        {firstTen, {7, 4, 0}, "fixture 12 lies past a set of 10 bits"},
        {bitvector(), {7, 4, 12, 0}, "cleared again"},
    };
    // The rows run in turn on one filter, so the last one proves that an empty set lifts the
    // filter left by the row before.
    for (const auto& row : rows) {
        filter.setFixtureFilter(row.set);
        EXPECT_EQ(shownIds(filter), row.shown) << row.what;
        EXPECT_EQ(filter.fixtureFilter().size(), row.set.size()) << row.what;
    }

    filter.setFixtureFilter(only4);
    // The count starts after the first call, so only the second call with the same set can raise
    // it.
    filter.asked = 0;
    filter.setFixtureFilter(only4);
    EXPECT_GT(filter.asked, 0) << "an equal set still filters anew";
    EXPECT_EQ(shownIds(filter), std::vector<uint>{4});
}

// --- Fixture types --------------------------------------------------------------------------

class FixtureModelModelTest : public ::testing::Test
{
    ScratchProjectDatabase m_scratch;

protected:
    // Must run inside an open edit context; the caller commits it.
    static void addType(Archive::ObjectId id, const QString& name, FixtureModelKey key)
    {
        auto* type = new FixtureModel();
        type->spec.name = name;
        type->spec.key = key;
        addNewObject(id, type);
    }

    template <class Edit>
    void commit(FixtureModelModel& list, Edit&& edit)
    {
        // Connected before the context opens and destroyed after it, so the list hears of this
        // commit and of no other.
        Archive::ArrayTransponder transponder(FixtureModel::ARRAY_ID, [&list](const Archive::ArrayChangeSignal& signal) {
            list.onFixtureModelArrayChanged(Archive::ArrayChange<FixtureModel>(signal));
        });
        Archive::EditContext context;
        edit();
        context.commit();
    }

    ObjectListServices services;
};

TEST_F(FixtureModelModelTest, TypesShowTheirStoredNameAndKeyAndFollowCommits)
{
    {
        Archive::EditContext context;
        // Stored with id 2 before id 0, which is why the test looks the row up by id and does not
        // assume one.
        addType(2, QStringLiteral("Wash 12ch"), FixtureModelKey(5, 6, 7));
        addType(0, QStringLiteral("Spot"), FixtureModelKey(1, 2, 3));
        context.commit();
    }
    FixtureModelModel list(services);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The types were committed before the list existed, so it has to read them itself.
    list.populate();
    ASSERT_EQ(list.rowCount(), 2);
    const int wash = list.rowOfObject(2);
    ASSERT_GE(wash, 0);
    const QModelIndex row = list.index(wash, 0);
    EXPECT_EQ(row.data().toString(), QStringLiteral("Wash 12ch"));
    const QVariant key = row.data(FixtureModelModel::FixtureModelKeyRole);
    // The variant must hold the key type itself and not just its number, as the value check alone
    // could not tell.
    EXPECT_EQ(QByteArray(key.metaType().name()), QByteArrayLiteral("FixtureModelKey"));
    EXPECT_EQ(key.value<FixtureModelKey>().value(), FixtureModelKey(5, 6, 7).value());
    EXPECT_EQ(list.flags(row), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    EXPECT_FALSE(list.setData(row, QStringLiteral("Other"))) << "fixture types are not renamed here";
    EXPECT_FALSE(row.data(Qt::EditRole).isValid());

    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    commit(list, [] { addType(1, QStringLiteral("Added"), FixtureModelKey(9, 9, 9)); });
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of the signal is the first new row. Id 1 lies between 0 and 2, yet its row comes
    // after both, so new rows do not follow the id order.
    EXPECT_EQ(inserted[0][1].toInt(), 2) << "appended at the end";
    EXPECT_EQ(list.index(2, 0).data().toString(), QStringLiteral("Added"));

    // A type that is gone while its row is still listed has no key.
    {
        // No transponder is connected here, so the type leaves the database while the list keeps
        // its row.
        Archive::EditContext context;
        Archive::remove(FixtureModel::ARRAY_ID, Archive::get(FixtureModel::ARRAY_ID, 2));
        context.commit();
    }
    // The key is therefore fetched from the database when asked for, not kept in the row.
    EXPECT_FALSE(list.index(wash, 0).data(FixtureModelModel::FixtureModelKeyRole).isValid());

    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    commit(list, [] { Archive::remove(FixtureModel::ARRAY_ID, Archive::get(FixtureModel::ARRAY_ID, 1)); });
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 2);
    // The count falls from 3 to 2, since the row of the type removed unannounced is still there.
    EXPECT_EQ(list.rowCount(), 2);
}

// --- Library errors -------------------------------------------------------------------------

// An annotation type that Qt converts to a location.
struct FileNameOnly
{
    QString name;
};

TEST(FixtureLibraryErrorsModelTest, InternalAndFileProblemsReadAsTheLocationSays)
{
    using Location = FixtureLibrary::LoadErrorLocation;
    // QVariant can turn one custom type into another only through a registered converter, so this
    // has to come before the model reads the annotations.
    QMetaType::registerConverter<FileNameOnly, Location>([](const FileNameOnly& file) {
        return Location{false, file.name};
    });
    FixtureLibraryErrorsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0) << "a library without problems";
    EXPECT_EQ(model.parent(), nullptr);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The annotations cover each way to a location: two hold one directly, one converts to it, the
    // number cannot be converted, and the last is empty.
    model.setErrors({
        {QStringLiteral("Bad checksum"), QVariant::fromValue(Location{true, QStringLiteral("Spot 575")})},
        {QStringLiteral("Line 3: no mode"), QVariant::fromValue(Location{false, QStringLiteral("/lib/wash.txt")})},
        {QStringLiteral("Converted"), QVariant::fromValue(FileNameOnly{QStringLiteral("other.txt")})},
        {QStringLiteral("Unreadable"), QVariant(42.5)},
        {QStringLiteral("No annotation"), QVariant()},
    });
    // The list is replaced in one reset, without signals for single rows.
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(model.rowCount(), 5);

    // Row 0 expects an invalid variant as its file, while rows 3 and 4 expect an empty string: an
    // annotation that gives no location reads as a file problem without a name.
    const struct
    {
        int row;
        QString shown;
        QVariant file;
        bool internal;
    } rows[] = {
        {0, QStringLiteral("Internal error: Spot 575"), QVariant(), true},
        {1, QStringLiteral("/lib/wash.txt"), QStringLiteral("/lib/wash.txt"), false},
        {2, QStringLiteral("other.txt"), QStringLiteral("other.txt"), false},
        {3, QString(), QString(), false},
        {4, QString(), QString(), false},
    };
    for (const auto& row : rows) {
        const QModelIndex index = model.index(row.row, 0);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), row.shown) << row.row;
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), row.shown) << row.row;
        EXPECT_EQ(index.data(FixtureLibraryErrorsModel::FileRole), row.file) << row.row;
        EXPECT_EQ(index.data(FixtureLibraryErrorsModel::InternalRole).toBool(), row.internal) << row.row;
        EXPECT_FALSE(index.data(Qt::DecorationRole).isValid()) << row.row;
    }
    EXPECT_FALSE(model.index(0, 0).data(FixtureLibraryErrorsModel::FileRole).isValid())
        << "an internal problem names no file";
    // The message has a role of its own, since the display text gives only the location.
    EXPECT_EQ(model.index(1, 0).data(FixtureLibraryErrorsModel::MessageRole).toString(),
              QStringLiteral("Line 3: no mode"));
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    // Clearing the list is a reset as well, hence the count of 2.
    model.setErrors({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.count(), 2);
}

} // namespace fixture_type_and_filter_models_test
