/*
 * Checks the calendar and the hour grid twice: first as plain models and layouts, then as pixels
 * painted by Qt Quick. The calendar model is a flat list of 42 cells, six weeks of seven days, and
 * the tests turn dates into cell numbers and cell numbers into pixels. Week starts and label
 * widths depend on the application's locale and font, so scoped guards fix these for a test and
 * restore them afterwards. Grabbed images are compared by exact colour at computed positions.
 */
#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "core/calendar_texts.h"
#include "review_pictures.h"
#include "models/calendar_item.h"
#include "models/grid_line_layout.h"
#include "v1/qml_calendar_item.h"
#include "v1/qml_grid_line_canvas.h"

namespace touch_engine_test {

namespace {

// Sets the default locale for one test and puts the previous one back.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale is the default of that moment. As a member it is initialised
    // before the constructor body sets the new one, so it holds the locale to put back.
    QLocale m_previous;
};

// The application font for one test, so that label widths do not depend on the machine.
class ScopedFont
{
public:
    explicit ScopedFont(const QFont& font) { QGuiApplication::setFont(font); }
    ~ScopedFont() { QGuiApplication::setFont(m_previous); }

private:
    // Read before the constructor body replaces the font, for the same reason as the locale above.
    QFont m_previous = QGuiApplication::font();
};

QFont dejaVu()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, unlike one in points, does not change with the screen's resolution.
    font.setPixelSize(12);
    return font;
}

// Reads one week of the flat list: week 3 starts at index 3 * 7 = 21 and ends at 27.
QStringList dayTexts(const QAbstractItemModel& model, int row)
{
    QStringList texts;
    for (int column = 0; column < 7; ++column)
        texts << model.index(row * 7 + column, 0).data().toString();
    return texts;
}

// One pixel of exactly this colour is enough; blended pixels at antialiased edges do not match.
// QRect's right() and bottom() are the last pixels inside, hence the inclusive loops.
bool regionHas(const QImage& image, const QRect& region, const QColor& colour)
{
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Both ends count, so 0 to 299 gives at most 300.
int countInRow(const QImage& image, int y, int fromX, int toX, const QColor& colour)
{
    int count = 0;
    for (int x = fromX; x <= toX; ++x)
        count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

} // namespace

TEST(CalendarItem, NextMonthCrossesTheYearAndRetitles)
{
    Touch::CalendarItem item;
    item.daysLayout().monthAndYear()->setValue(Korvel::December, 2030);
    EXPECT_EQ(item.title(), monthNames(Korvel::December) + " 2030");
    // Attached after the month is set, so the counts of 1 below belong to showNextMonth() alone.
    QSignalSpy titles(&item, &Touch::CalendarItem::titleTextChanged);
    QSignalSpy layouts(&item, &Touch::CalendarItem::layoutChanged);
    item.showNextMonth();
    EXPECT_EQ(item.title(), monthNames(Korvel::January) + " 2031");
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(item.rows(), 6);
    item.showPreviousMonth();
    // Two steps back from January 2031 pass December and reach November 2030, crossing the year in
    // the other direction.
    item.showPreviousMonth();
    EXPECT_EQ(item.title(), monthNames(Korvel::November) + " 2030");
}

TEST(CalendarItem, AFebruaryStartingOnTheFirstWeekdayFillsFourRowsThenMarch)
{
    ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedKingdom)); // weeks start on Monday
    Touch::CalendarItem item;
    // Attached before the date changes, so it also checks the signals the model sends while it is
    // refilled; any breach ends the run.
    QAbstractItemModelTester tester(item.daysModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    item.daysLayout().setDate(QDate(2027, 2, 10)); // 1 February 2027 is a Monday
    const QAbstractItemModel& days = *item.daysModel();
    // The grid keeps six weeks even though this February fills just four. The remaining 14 cells
    // show 1 to 14 March, so the last cell, 41, is 14 March.
    ASSERT_EQ(days.rowCount(), 42);
    EXPECT_EQ(dayTexts(days, 0), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(dayTexts(days, 3), (QStringList{"22", "23", "24", "25", "26", "27", "28"}));
    EXPECT_EQ(dayTexts(days, 4), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(dayTexts(days, 5), (QStringList{"8", "9", "10", "11", "12", "13", "14"}));
    EXPECT_EQ(days.index(0, 0).data(Touch::CalendarDaysModel::DayDateRole).toDate(), QDate(2027, 2, 1));
    EXPECT_EQ(days.index(41, 0).data(Touch::CalendarDaysModel::DayDateRole).toDate(), QDate(2027, 3, 14));
    // An unknown role must give an invalid value, not the text or the date of the cell.
    EXPECT_FALSE(days.index(0, 0).data(Qt::UserRole + 10).isValid());

    // The day names start with Monday's.
    EXPECT_EQ(item.dayNames().size(), 7);
    EXPECT_EQ(item.dayNames()[0], QLocale().dayName(1, QLocale::NarrowFormat).left(1));
    EXPECT_EQ(item.dayNames()[6], QLocale().dayName(7, QLocale::NarrowFormat).left(1));
}

TEST(CalendarItem, TheSelectedCellFollowsTheSelection)
{
    ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Touch::CalendarItem item;
    item.daysLayout().setDate(QDate(2027, 2, 10));
    QSignalSpy changed(item.daysModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy selected(&item, &Touch::CalendarItem::selectedDateChanged);
    item.setSelectedDate(QDate(2027, 2, 10));
    // Cell 0 is 1 February, so the 10th is cell 9.
    ASSERT_EQ(item.daysModel()->selectedCell(), 9);
    EXPECT_TRUE(item.daysModel()->index(9, 0).data(Touch::CalendarDaysModel::IsSelectedRole).toBool());
    EXPECT_EQ(selected.count(), 1);
    // Earlier changes may have signalled too, so only the difference made by the next selection is
    // counted.
    const int before = changed.count();
    item.setSelectedDate(QDate(2027, 2, 11));
    EXPECT_EQ(changed.count() - before, 2) << "the old cell and the new one";
    // The grid ends on 14 March, so this date has no cell and the optional is empty, although it
    // is a valid selection.
    item.setSelectedDate(QDate(2027, 6, 1));
    EXPECT_FALSE(item.daysModel()->selectedCell().has_value()) << "outside the grid";
}

TEST(DateListModel, RowsFromTheStartUpToTheEndExcluded)
{
    Touch::V1::QmlDateListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QDateTime start(QDate(2026, 3, 9), QTime(0, 0), Qt::UTC);
    // The end is excluded, so equal ends give no rows; three days from 9 March give the 9th, 10th
    // and 11th.
    model.setDateRange(start, start);
    EXPECT_EQ(model.rowCount(), 0);
    model.setDateRange(start, start.addDays(3));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, 0).data().toString(), QDate(2026, 3, 11).toString("d MMMM yyyy"));
    // Role 256 is Qt::UserRole, which QML reaches as "date"; it carries the full date and time,
    // while the display role carries text.
    EXPECT_EQ(model.index(2, 0).data(256).toDateTime(), start.addDays(2));
    EXPECT_EQ(model.roleNames().value(256), "date");
    model.setDateRange(start, start.addDays(-2));
    EXPECT_EQ(model.rowCount(), 0) << "a reversed range shows nothing";
}

TEST(GridLineLayout, LinesAndLabels)
{
    ScopedFont font(dejaVu());
    Touch::GridLineLayout layout;
    EXPECT_EQ(layout.timeLabels().front(), "00:00");
    EXPECT_EQ(layout.timeLabels().back(), "23:00");
    EXPECT_EQ(layout.labelColumnWidth(), 0) << "no width before a format is set";

    layout.setGeometry(300, 480, 0, 20);
    // The second call replaces the lines of the first instead of adding to them: 25 hour lines,
    // one per hour and a closing one, not 50.
    layout.setGeometry(300, 500, 0, 20);
    EXPECT_EQ(layout.hourLines().size(), 25u);
    EXPECT_EQ(layout.halfHourLines().size(), 24u);
    // 24 rows of 20 would end at 480, but the closing line lies on the last pixel row of the area,
    // 500 - 1 = 499.
    EXPECT_EQ(layout.hourLines().back(), QLineF(0, 499, 300, 499));
    // The half hour after 01:00 lies at 1 * 20 + 10 = 30.
    EXPECT_EQ(layout.halfHourLines()[1], QLineF(0, 30, 300, 30));

    const QString wide = QStringLiteral("hh:mm AP");
    EXPECT_TRUE(layout.setTimeFormat(wide));
    const QFontMetricsF metrics(QGuiApplication::font());
    double widest = 0;
    for (const QString& label : layout.timeLabels())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // The column is the widest label plus 12, measured over all labels because digits can differ
    // in width.
    EXPECT_DOUBLE_EQ(layout.labelColumnWidth(), widest + 12);
    EXPECT_EQ(layout.separator().x1(), widest + 12);
    EXPECT_EQ(layout.timeLabels()[13], QTime(13, 0).toString(wide));
    // The return value tells whether the column became wider; shorter labels give false and leave
    // the width alone.
    EXPECT_FALSE(layout.setTimeFormat(QStringLiteral("h")));
    EXPECT_DOUBLE_EQ(layout.labelColumnWidth(), widest + 12) << "the column never narrows";
    // Row 2 starts at 2 * 20 = 40, and the label stops 3 short of the column's edge.
    EXPECT_EQ(layout.labelRect(2), QRect(0, 40, int(widest + 12 - 3), 20));
}

TEST(QmlGridLineCanvas, PaintsHourLinesDashedHalfHoursAndLabelsInQtQuick)
{
    ScopedFont font(dejaVu());
    QQuickView view;
    view.setColor(Qt::white);
    view.resize(300, 480);
    auto canvas = std::make_unique<Touch::V1::QmlGridLineCanvas>();
    QSignalSpy widths(canvas.get(), &Touch::V1::QmlGridLineCanvas::columnWidthChanged);
    // Sets only the visual parent. The unique_ptr keeps ownership and, declared after the view,
    // deletes the canvas first.
    canvas->setParentItem(view.contentItem());
    canvas->setSize(QSizeF(300, 480));
    canvas->setLineColour(Qt::red);
    canvas->setTimeLabelColour(Qt::blue);
    canvas->setRowHeight(20);
    canvas->setTimeFormat(QStringLiteral("hh:mm"));
    canvas->setImplicitWidth(300);
    canvas->setImplicitHeight(480);
    // Of all the setters above, only the time format alters the column width, which was 0 until
    // then.
    EXPECT_EQ(widths.count(), 1);
    const int column = int(canvas->columnWidth());
    // The regions checked below are computed from the column, so it must leave room on both sides
    // before any pixel is read.
    ASSERT_GT(column, 20);
    ASSERT_LT(column, 100);
    canvas->initialiseGridLineCanvas();
    view.show();
    const QImage image = view.grabWindow();
    ASSERT_EQ(image.size(), QSize(300, 480));
    korvel::test::saveReviewPicture(image, QStringLiteral("touch_grid_line_canvas"));

    // Hour 2 is a full line across; the half hour below it is dashed and only in the grid.
    EXPECT_EQ(countInRow(image, 40, 0, 299, Qt::red), 300);
    // Dashed means between the two bounds: more than 50 red pixels, yet fewer than the 299 -
    // column pixels scanned, so there is at least one gap.
    const int dashed = countInRow(image, 50, column + 1, 299, Qt::red);
    EXPECT_GT(dashed, 50);
    EXPECT_LT(dashed, 299 - column);
    EXPECT_EQ(countInRow(image, 50, 0, column - 1, Qt::red), 0);
    // The separator runs down the label column's edge.
    EXPECT_EQ(image.pixelColor(column, 55), QColor(Qt::red));
    // Labels sit left of the separator, in their rows.
    EXPECT_TRUE(regionHas(image, QRect(0, 61, column - 1, 18), Qt::blue)) << "the label of 03:00";
    // No label may spill over the separator into the grid.
    EXPECT_FALSE(regionHas(image, QRect(column + 1, 0, 299 - column, 479), Qt::blue));
}

TEST(QmlCalendarItem, AThemeGridShowsTheMonthAndTheSelectedDay)
{
    ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ScopedFont font(dejaVu());
    // Declared before the view, so it outlives the QML context that refers to it.
    Touch::V1::QmlCalendarItem calendar;
    calendar.item().daysLayout().setDate(QDate(2027, 2, 10));
    calendar.setSelectedDate(QDateTime(QDate(2027, 2, 10), QTime(23, 30), Qt::UTC));
    // The time of day is dropped: 23:30 becomes midnight UTC of the same day.
    EXPECT_EQ(calendar.selectedDate(), QDateTime(QDate(2027, 2, 10), QTime(0, 0), Qt::UTC));

    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("calendar"), &calendar);
    // Cells of 20 by 20 in seven columns and six rows fill the 140 by 120 grid exactly, so a
    // cell's position follows from its index.
    const QByteArray qml = "import QtQuick\n"
                           "Grid { columns: calendar.columns; width: 140; height: 120\n"
                           "  property string title: calendar.title\n"
                           "  Repeater { model: calendar.daysModel\n"
                           "    Rectangle { width: 20; height: 20\n"
                           "      objectName: 'day' + index\n"
                           "      property var date: dayDate\n"
                           "      color: isSelected ? 'green' : 'white' } } }\n";
    QQmlComponent component(view.engine());
    component.setData(qml, QUrl());
    // Created in the view's root context, where "calendar" was set; in another context the
    // bindings would not find it.
    std::unique_ptr<QQuickItem> grid(qobject_cast<QQuickItem*>(component.create(view.rootContext())));
    ASSERT_TRUE(grid) << component.errorString().toStdString();
    grid->setParentItem(view.contentItem());
    view.resize(140, 120);
    view.show();
    EXPECT_EQ(grid->property("title").toString(), monthNames(Korvel::February) + " 2027");
    QQuickItem* first = nullptr;
    // The Repeater is itself a child item beside the cells it creates, so the first cell is found
    // by name, not by position.
    for (QQuickItem* child : grid->childItems())
        if (child->objectName() == QLatin1String("day0"))
            first = child;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->property("date").toDateTime(), QDateTime(QDate(2027, 2, 1), QTime(0, 0), Qt::UTC));

    // 10 February is cell 9: row 1, column 2.
    QImage image = view.grabWindow();
    EXPECT_EQ(image.pixelColor(50, 30), QColor("green"));
    // This is the middle of the next cell, 10, which is 11 February.
    EXPECT_EQ(image.pixelColor(70, 30), QColor(Qt::white));
    korvel::test::saveReviewPicture(image, QStringLiteral("touch_calendar_grid"));
    // Set by property name, as a theme would. The highlight must move through the model's change
    // signals, since the grid is not created again.
    calendar.setProperty("selectedDate", QDateTime(QDate(2027, 2, 11), QTime(0, 0), Qt::UTC));
    // The first image is a snapshot, so the new selection shows only in a fresh grab.
    image = view.grabWindow();
    EXPECT_EQ(image.pixelColor(50, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(70, 30), QColor("green"));
}

} // namespace touch_engine_test
