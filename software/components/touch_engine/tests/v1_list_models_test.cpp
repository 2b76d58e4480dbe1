/*
 * Checks the V1 helper types that QML lists are built from: a boolean, two proxies that add a
 * per-row flag to a source model, and a model of consecutive integers. Small source models carry
 * ids in a chosen role, and bit sets wrapped in a QVariant say which ids are selected or visible.
 * The tests compare the rows as text and count signals and resets, so they fix when a change is
 * announced as well as its result. A last test creates the types in QML and passes a set from one
 * proxy to another.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QStandardItemModel>
#include <QtQml/QQmlEngine>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "touch_project_builder.h"
#include "v1_test_types.h"

namespace touch_engine_test {

namespace {

// One column of rows whose given role holds the given ids.
std::unique_ptr<QStandardItemModel> idList(int role, std::initializer_list<int> ids)
{
    // The constructor text fills the display role and `setData` puts the same id as a number into
    // `role`, so a test can read either. `appendRow` gives the item to the model, which deletes
    // it.
    auto model = std::make_unique<QStandardItemModel>();
    for (const int id : ids) {
        auto* item = new QStandardItem(QString::number(id));
        item->setData(id, role);
        model->appendRow(item);
    }
    return model;
}

// Bit positions are object ids, so a set of length 8 covers ids 0 to 7. The length matters apart
// from the bits: ids at or beyond it count as outside the set.
QVariant objectSet(std::size_t length, std::initializer_list<std::size_t> bits)
{
    bitvector set(length);
    for (const std::size_t bit : bits)
        set.set(bit);
    return QVariant::fromValue(set);
}

} // namespace

TEST(QmlBoolean, SetAnnouncesChangesAndToggleAlwaysAnnounces)
{
    Touch::V1::QmlBoolean boolean;
    QSignalSpy changed(&boolean, &Touch::V1::QmlBoolean::valueChanged);
    EXPECT_FALSE(boolean.value());
    // Writing the value it already has is silent, whereas each toggle changes the value and so
    // signals: true first, then false.
    boolean.setValue(false);
    EXPECT_EQ(changed.count(), 0);
    boolean.toggle();
    boolean.toggle();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    EXPECT_FALSE(changed.at(1).at(0).toBool());
    boolean.setProperty("value", true);
    EXPECT_TRUE(boolean.value());
    EXPECT_EQ(changed.count(), 3);
}

TEST(QmlMultiSelectionModel, SelectsRowsByIdOnceTheSelectionHasALength)
{
    auto source = idList(Qt::UserRole, {1, 2, 3, 4, 5, 6, 7});
    Touch::V1::QmlMultiSelectionModel selection;
    EXPECT_TRUE(selection.roleNames().isEmpty()) << "no source, no roles";
    QAbstractItemModelTester tester(&selection, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // No id role is set on the selection, so the source keeps its ids under Qt::UserRole, where
    // this model looks for them.
    selection.setSourceModel(source.get());
    EXPECT_EQ(selection.roleNames().value(356), "isSelected");
    EXPECT_EQ(selection.roleNames().value(Qt::DisplayRole), "display");
    // Parentheses matter here: this QStringList constructor makes seven copies of "false", one for
    // each row.
    EXPECT_EQ(rowTexts(selection, {356}), QStringList(7, "false"));

    QSignalSpy changed(&selection, &Touch::V1::QmlMultiSelectionModel::selectionStatusChanged);
    QSignalSpy resets(&selection, &QAbstractItemModel::modelReset);
    selection.setSelected(3, true);
    EXPECT_EQ(changed.count(), 0) << "a selection of length 0 never grows";
    EXPECT_EQ(rowTexts(selection, {356}), QStringList(7, "false"));

    // An empty set of length 8 selects nothing but makes room for ids up to 7, so the same call
    // that did nothing above now works.
    selection.setSelectionStatus(objectSet(8, {}));
    EXPECT_EQ(changed.count(), 1);
    selection.setSelected(3, true);
    EXPECT_EQ(changed.count(), 2);
    // Selection goes by id and not by row: id 3 sits in row 2, the third entry.
    EXPECT_EQ(rowTexts(selection, {356}), (QStringList{"false", "false", "true", "false", "false", "false", "false"}));
    selection.setSelected(3, true);
    // Id 8 is the first one past a set of length 8, and -1 lies below it. The size check below
    // confirms that neither call resized the set.
    selection.setSelected(8, true);
    selection.setSelected(-1, true);
    EXPECT_EQ(changed.count(), 2) << "repeats and ids outside the selection do nothing";
    EXPECT_EQ(selection.selectionStatus().value<bitvector>().size(), 8u);

    // The same bits again still reset and announce; a value that is no set is ignored.
    resets.clear();
    selection.setSelectionStatus(selection.selectionStatus());
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(resets.count(), 1);
    // Neither an integer nor an empty QVariant holds a bit set, so both leave the selection and
    // the signal count as they were.
    selection.setSelectionStatus(QVariant(5));
    selection.setSelectionStatus(QVariant());
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(selection.index(2, 0).data(356).toBool());
    EXPECT_EQ(selection.index(2, 0).data(Qt::DisplayRole).toString(), "3") << "other roles from the source";
    // An invalid index yields an invalid value instead of "false".
    EXPECT_FALSE(selection.data(QModelIndex(), 356).isValid());
}

TEST(QmlObjectVisibilityModel, ShowsRowsWhoseObjectIdIsInTheSet)
{
    // Id 40 lies beyond the 32 bits of the set used below, so its row must read as not visible.
    auto source = idList(257, {0, 5, 40});
    Touch::V1::QmlObjectVisibilityModel visibility;
    EXPECT_TRUE(visibility.roleNames().isEmpty());
    QAbstractItemModelTester tester(&visibility, QAbstractItemModelTester::FailureReportingMode::Fatal);
    visibility.setSourceModel(source.get());
    EXPECT_EQ(visibility.roleNames().value(356), "isVisible");
    // The role is set before the set of objects, because setting the role does not refresh the
    // rows. Setting the objects does, with one model reset.
    visibility.setObjectIdRole(257);
    QSignalSpy resets(&visibility, &QAbstractItemModel::modelReset);
    visibility.setVisibleObjects(objectSet(32, {5}));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rowTexts(visibility, {356}), (QStringList{"false", "true", "false"}));
    EXPECT_EQ(visibility.rowCount(), 3) << "no row is filtered out";

    // A role the rows lack reads as object 0.
    visibility.setObjectIdRole(999);
    EXPECT_EQ(resets.count(), 1) << "the role is only stored";
    // Bit 0 is set and each row now reads as object 0, so all three rows turn visible, including
    // the one with id 40.
    visibility.setVisibleObjects(objectSet(32, {0}));
    EXPECT_EQ(rowTexts(visibility, {356}), (QStringList{"true", "true", "true"}));
    // A string holds no set, so the previous one stays in force.
    visibility.setVisibleObjects(QVariant(QStringLiteral("no set")));
    EXPECT_EQ(visibility.visibleObjects().value<bitvector>(), objectSet(32, {0}).value<bitvector>());
}

TEST(QmlNumericListModel, KeepsStartAtMostEnd)
{
    Touch::V1::QmlNumericListModel numbers;
    // Held by pointer so that it can be dropped before the range grows too large to walk.
    auto tester = std::make_unique<QAbstractItemModelTester>(&numbers,
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A new model runs from 0 to 0, which is one row and not an empty list, as both ends are
    // included.
    EXPECT_EQ(rowTexts(numbers, {256}), QStringList{"0"});
    EXPECT_EQ(numbers.roleNames().value(256), "modelData");
    numbers.setEnd(7);
    numbers.setStart(3);
    EXPECT_EQ(rowTexts(numbers, {256}), (QStringList{"3", "4", "5", "6", "7"}));
    EXPECT_EQ(numbers.index(0, 0).data(Qt::DisplayRole).typeId(), QMetaType::QString);

    QStringList announced;
    QObject::connect(&numbers, &Touch::V1::QmlNumericListModel::startChanged,
                     [&](int v) { announced << QStringLiteral("start %1").arg(v); });
    QObject::connect(&numbers, &Touch::V1::QmlNumericListModel::endChanged,
                     [&](int v) { announced << QStringLiteral("end %1").arg(v); });
    // An end below the start pulls the start down with it: 3 to 7 becomes 1 to 1. The bound that
    // was set is announced first and the one dragged along second.
    numbers.setEnd(1);
    EXPECT_EQ(announced, (QStringList{"end 1", "start 1"}));
    EXPECT_EQ(rowTexts(numbers, {256}), QStringList{"1"});
    announced.clear();
    // The same rule upwards: start 10 passes end 1, so the end follows to 10.
    numbers.setStart(10);
    EXPECT_EQ(announced, (QStringList{"start 10", "end 10"}));
    announced.clear();
    // Repeating 10 is silent, and moving the start down to 4 leaves the end alone. The range 4 to
    // 10 then has 10 - 4 + 1 = 7 rows.
    numbers.setStart(10);
    numbers.setStart(4);
    EXPECT_EQ(announced, QStringList{"start 4"});
    EXPECT_EQ(numbers.rowCount(), 7);
    EXPECT_FALSE(numbers.index(0, 0).data(257).isValid());

    // The widest range shows as many numbers as a row count holds (too many rows for the
    // tester to walk).
    tester.reset();
    numbers.setStart(std::numeric_limits<int>::min());
    // The full int range has 2^32 numbers, more than the int returned by `rowCount` can express,
    // so the count stops at the largest int. Computing end - start + 1 in plain int would overflow
    // here.
    numbers.setEnd(std::numeric_limits<int>::max());
    EXPECT_EQ(numbers.rowCount(), std::numeric_limits<int>::max());
}

TEST(V1ListModels, ASetReadFromOneObjectCanBeGivenToAnotherInQml)
{
    QQmlEngine engine;
    auto source = idList(Qt::UserRole, {1, 2, 3});
    // The source is declared after the engine but is only used while both exist. Both proxies in
    // the QML text share it.
    engine.rootContext()->setContextProperty(QStringLiteral("ids"), source.get());
    QString errors;
    auto object = createQmlObject(engine,
                                  "import QtQml\n"
                                  "import TouchEngineTest 1.0\n"
                                  "QtObject {\n"
                                  "  property Boolean flag: Boolean {}\n"
                                  "  property MultiSelectionModel first: MultiSelectionModel { sourceModel: ids }\n"
                                  "  property MultiSelectionModel second: MultiSelectionModel { sourceModel: ids }\n"
                                  "  property NumericListModel numbers: NumericListModel { end: 4; start: 2 }\n"
                                  "  function copy() { second.selectionStatus = first.selectionStatus }\n"
                                  "}\n",
                                  &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    auto* first = object->property("first").value<Touch::V1::QmlMultiSelectionModel*>();
    auto* second = object->property("second").value<Touch::V1::QmlMultiSelectionModel*>();
    ASSERT_TRUE(first && second);
    // Set from C++, as the script only passes the value on. The set must survive the trip through
    // a QML property read and write with its length and bits intact.
    first->setSelectionStatus(objectSet(4, {2}));
    QMetaObject::invokeMethod(object.get(), "copy");
    // Bit 2 selects the row with id 2, the middle one, in the second model, whose own selection
    // was never set directly.
    EXPECT_EQ(rowTexts(*second, {356}), (QStringList{"false", "true", "false"}));
    // The result does not depend on which bound QML assigns first: start 2 alone gives 2 to 2, and
    // end 4 then widens it to 2 to 4.
    EXPECT_EQ(rowTexts(*object->property("numbers").value<QAbstractItemModel*>(), {256}),
              (QStringList{"2", "3", "4"}));
    auto* flag = object->property("flag").value<Touch::V1::QmlBoolean*>();
    // Calling by name works only while `toggle` is known to the meta-object, which QML needs too.
    QMetaObject::invokeMethod(flag, "toggle");
    EXPECT_TRUE(flag->value());
}

} // namespace touch_engine_test
