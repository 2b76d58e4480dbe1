/*
 * Checks a proxy model that shows one page of a source list at a time, and the QML type built on
 * it. The shown rows follow from page index times page size, so moving the page, resizing it or
 * changing the source all alter the same window. The index is clamped when it is set and when the
 * source changes, but not when the page size changes. Rows are named after their source position,
 * which makes a wrong offset visible in the text.
 */
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtCore/QStringListModel>
#include <QtTest/QSignalSpy>

#include "models/paginating_model.h"
#include "v1/qml_paginating_model.h"
#include "v1_test_types.h"

namespace touch_engine_test {

namespace {

// Numbers start at 0, so "row 8" is the text at source row 8 until rows are removed or inserted.
QStringList numberedRows(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("row %1").arg(i);
    return list;
}

QStringList shownRows(const QAbstractItemModel& model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, 0).data().toString();
    return list;
}

// A paginator over a list of rows, checked by Qt's model tester throughout.
struct PagedList
{
    explicit PagedList(int rowCount, int pageSize = 1)
        : source(numberedRows(rowCount))
    {
        // The source is set before the page size, so the model goes through a source change and
        // then a resize while the tester is already watching.
        pages.setSourceModel(&source);
        pages.setPageSize(pageSize);
    }

    QStringListModel source;
    Touch::PaginatingModel pages;
    // Declared last because it needs the finished paginator. It still exists before the
    // constructor body runs, so the setup is checked too.
    QAbstractItemModelTester tester{&pages, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST(PaginatingModel, ShowsOnePageOfTheSourceAtATime)
{
    PagedList ten(10, 4);
    struct Case
    {
        int index;
        int shownIndex;
        QStringList rows;
    };
    // Ten rows in fours make pages of 4, 4 and 2. Index 7 is clamped to the last page, 2, and -3
    // to the first.
    for (const Case& c : {Case{0, 0, {"row 0", "row 1", "row 2", "row 3"}},
                          Case{1, 1, {"row 4", "row 5", "row 6", "row 7"}}, Case{2, 2, {"row 8", "row 9"}},
                          Case{7, 2, {"row 8", "row 9"}}, Case{-3, 0, {"row 0", "row 1", "row 2", "row 3"}}}) {
        SCOPED_TRACE(c.index);
        ten.pages.setPageIndex(c.index);
        EXPECT_EQ(ten.pages.pageIndex(), c.shownIndex);
        EXPECT_EQ(shownRows(ten.pages), c.rows);
    }
    ten.pages.setPageIndex(2);
    // Row 1 of page 2 is source row 2 * 4 + 1 = 9. Source row 3 lies on page 0, so it has no index
    // in the page shown.
    EXPECT_EQ(ten.pages.mapToSource(ten.pages.index(1, 0)), ten.source.index(9, 0));
    EXPECT_EQ(ten.pages.mapFromSource(ten.source.index(8, 0)), ten.pages.index(0, 0));
    EXPECT_FALSE(ten.pages.mapFromSource(ten.source.index(3, 0)).isValid());
    EXPECT_FALSE(ten.pages.mapToSource(ten.pages.index(2, 0)).isValid());

    PagedList sixteen(16, 4);
    sixteen.pages.setPageIndex(2);
    EXPECT_EQ(sixteen.pages.mapToSource(sixteen.pages.index(3, 0)), sixteen.source.index(11, 0));
    sixteen.pages.setPageIndex(1);
    // Page 1 covers source rows 4 to 7. Row 12 lies behind it and maps to nothing, just as row 3
    // ahead of the page did above.
    EXPECT_FALSE(sixteen.pages.mapFromSource(sixteen.source.index(12, 0)).isValid());
}

TEST(PaginatingModel, PageSizeAndIndexAnnounceOnlyChanges)
{
    PagedList empty(0);
    QSignalSpy indexes(&empty.pages, &Touch::PaginatingModel::pageIndexChanged);
    QSignalSpy sizes(&empty.pages, &Touch::PaginatingModel::pageSizeChanged);
    // Without rows the index is clamped to 0, which it already was, so no signal is sent.
    empty.pages.setPageIndex(3);
    EXPECT_EQ(empty.pages.pageIndex(), 0);
    EXPECT_EQ(empty.pages.rowCount(), 0);
    EXPECT_EQ(indexes.count(), 0);

    for (int size : {0, -5}) {
        // Puts the size back to 4 each time, so that clamping to 1 is a real change and has to be
        // announced, with the clamped value and not the one passed in.
        empty.pages.setPageSize(4);
        sizes.clear();
        empty.pages.setPageSize(size);
        EXPECT_EQ(empty.pages.pageSize(), 1);
        ASSERT_EQ(sizes.count(), 1);
        EXPECT_EQ(sizes.at(0).at(0).toInt(), 1);
    }
    sizes.clear();
    empty.pages.setPageSize(1);
    EXPECT_EQ(sizes.count(), 0);
}

TEST(PaginatingModel, SourceChangesClampThePageAfterTheReset)
{
    // A larger page leaves the index beyond the last page: the page is empty until the
    // source changes.
    PagedList ten(10, 2);
    ten.pages.setPageIndex(4);
    // Index 4 was the last of five pages. With five rows a page it would start at source row 20,
    // past the end, so no rows are shown.
    ten.pages.setPageSize(5);
    EXPECT_EQ(ten.pages.pageIndex(), 4);
    EXPECT_EQ(ten.pages.rowCount(), 0);
    std::vector<QString> order;
    QObject::connect(&ten.pages, &QAbstractItemModel::modelReset, [&order] { order.push_back("reset"); });
    QObject::connect(&ten.pages, &Touch::PaginatingModel::pageIndexChanged,
                     [&order](int index) { order.push_back(QStringLiteral("index %1").arg(index)); });
    // Nine rows remain and make two pages, so the index drops to 1 and shows source positions 5 to
    // 8, now "row 6" to "row 9". The reset comes first, so a listener to the index signal already
    // sees the new rows.
    ten.source.removeRows(0, 1);
    EXPECT_EQ(order, std::vector<QString>({"reset", "index 1"}));
    EXPECT_EQ(shownRows(ten.pages), QStringList({"row 6", "row 7", "row 8", "row 9"}));

    PagedList other(10, 4);
    other.pages.setPageIndex(2);
    QSignalSpy indexes(&other.pages, &Touch::PaginatingModel::pageIndexChanged);
    other.source.removeRows(8, 2);
    ASSERT_EQ(indexes.count(), 1);
    EXPECT_EQ(indexes.at(0).at(0).toInt(), 1);

    // Inserting rows keeps the page where it is.
    indexes.clear();
    // The position is kept, not the content: page 1 still starts at source row 4, which now holds
    // a different text.
    other.source.insertRows(0, 3);
    EXPECT_EQ(other.pages.pageIndex(), 1);
    EXPECT_EQ(indexes.count(), 0);
}

TEST(PaginatingModel, DataChangesAreAnnouncedOnlyForTheShownPage)
{
    PagedList ten(10, 4);
    ten.pages.setPageIndex(1);
    QSignalSpy changes(&ten.pages, &QAbstractItemModel::dataChanged);
    // The change spans source rows 3 to 9 while the page covers 4 to 7, so it is cut to page rows
    // 0 to 3 and passes on its roles.
    emit ten.source.dataChanged(ten.source.index(3, 0), ten.source.index(9, 0), {Qt::DisplayRole});
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changes.at(0).at(1).toModelIndex().row(), 3);
    EXPECT_EQ(changes.at(0).at(2).value<QList<int>>(), QList<int>({Qt::DisplayRole}));
    changes.clear();
    emit ten.source.dataChanged(ten.source.index(0, 0), ten.source.index(2, 0));
    EXPECT_EQ(changes.count(), 0);
}

TEST(PaginatingModel, ANewSourceStartsAtTheFirstPageInOneReset)
{
    PagedList ten(10, 4);
    ten.pages.setPageIndex(2);
    QStringListModel next(numberedRows(3));
    QSignalSpy indexes(&ten.pages, &Touch::PaginatingModel::pageIndexChanged);
    QSignalSpy resets(&ten.pages, &QAbstractItemModel::modelReset);
    // Page 2 does not carry over to the new list. The move to page 0 is part of the same reset and
    // does not cause a second one.
    ten.pages.setSourceModel(&next);
    EXPECT_EQ(indexes.count(), 1);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(shownRows(ten.pages), numberedRows(3));
    // The old source is no longer followed.
    ten.source.removeRows(0, 5);
    EXPECT_EQ(resets.count(), 1);

    ten.pages.setPageSize(1);
    ten.pages.setPageIndex(2);
    indexes.clear();
    {
        QStringListModel doomed(numberedRows(5));
        ten.pages.setSourceModel(&doomed);
        ten.pages.setPageIndex(3);
        // Cleared last in the block, so the count after it covers just the destruction of the
        // source at the closing brace, which sends the index from 3 back to 0.
        indexes.clear();
    }
    ASSERT_EQ(indexes.count(), 1);
    EXPECT_EQ(ten.pages.pageIndex(), 0);

    Touch::PaginatingModel none;
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.columnCount(), 0);
    EXPECT_FALSE(none.index(0, 0).isValid());
}

TEST(QmlPaginatingModel, PagesTheModelQmlSetsAndCountsTheShownRows)
{
    qmlRegisterType<Touch::V1::QmlPaginatingModel>("TouchEngineTest", 1, 0, "PaginatingModel");
    QQmlEngine engine;
    QStringListModel source(numberedRows(10));
    // Has to be set before the object is created, because the sourceModel binding looks the name
    // up then.
    engine.rootContext()->setContextProperty("sourceList", &source);
    QString errors;
    auto object = createQmlObject(engine,
                                  "import QtQuick\nimport TouchEngineTest 1.0\n"
                                  "PaginatingModel { sourceModel: sourceList; pageSize: 4 }",
                                  &errors);
    ASSERT_NE(object, nullptr) << errors.toStdString();
    auto* pages = qobject_cast<Touch::V1::QmlPaginatingModel*>(object.get());
    ASSERT_NE(pages, nullptr);
    // Bindings are set in no fixed order, and a page index is clamped to the pages there
    // are; a theme moves between pages once the list is set.
    pages->setProperty("pageIndex", 2);
    EXPECT_EQ(pages->property("count").toInt(), 2);
    EXPECT_EQ(shownRows(*pages), QStringList({"row 8", "row 9"}));
    // From C++ the base class's sourceModel is an inner PaginatingModel and not the list given in
    // QML, so the type works as a proxy over the paginator.
    EXPECT_NE(pages->sourceModel(), &source);
    EXPECT_NE(qobject_cast<Touch::PaginatingModel*>(pages->sourceModel()), nullptr);

    QSignalSpy counts(pages, &Touch::V1::QmlPaginatingModel::modelChanged);
    QSignalSpy indexes(pages, &Touch::V1::QmlPaginatingModel::pageIndexChanged);
    pages->setProperty("pageIndex", 0);
    EXPECT_EQ(pages->property("count").toInt(), 4);
    // Going from the last page to the first changes the count from 2 to 4, announced once by
    // modelChanged.
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(indexes.count(), 1);
}

} // namespace touch_engine_test
