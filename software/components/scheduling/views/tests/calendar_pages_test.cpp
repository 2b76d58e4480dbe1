/*
 * Drives the calendar pages for days and months without a real window in most cases: a test sets a
 * size, paints into an image and then reads back the labels and areas the page built. Mouse
 * handling is tested by passing cell centres to the page, computed through the page's own
 * transform. Painting matters for the order of calls, because a dirty page rebuilds its content
 * only then, so content is read after paintPage(). The fixture owns the date selection and the
 * month value that a days page works with, so tests can watch both from outside. The default
 * locale decides the first weekday and the names, so each test sets it before it creates a page.
 */
#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "views/abstract_renderer.h"
#include "views/calendar/calendar_pages.h"
#include "views/view_transform.h"

using namespace Scheduling;
using namespace Scheduling::Calendar;

namespace {

// Paints the page into an image, which rebuilds its content when it is dirty.
void paintPage(Page& page, const QRect& rect = QRect())
{
    // The pixels are never read; the image only gives the painter a device of the page's size.
    QImage image(page.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    // A null rect, the default, stands for the whole page; a partial repaint passes its own rect.
    page.paint(painter, rect.isNull() ? QRect(QPoint(0, 0), page.size()) : rect);
}

// The kinds looked up in these tests are 0 for the hovered cell, 2 for days of the earlier month,
// 3 for days of the later month and 100 for the selected cell.
std::vector<ViewLayout::Area> areasOfKind(const CellPaintList& content, int kind)
{
    std::vector<ViewLayout::Area> result;
    for (const auto& area : content.areas)
        if (area.kind == kind)
            result.push_back(area);
    return result;
}

// The result points into the content's own label list, so it must not be used after the page
// rebuilds that list. Null means that no label sits at the cell.
const ViewLayout::Label* textAt(const CellPaintList& content, const QPoint& cell)
{
    for (const auto& label : content.labels)
        if (label.position == cell)
            return &label;
    return nullptr;
}

// The centre of a cell in page pixels.
QPointF centreOf(const Page& page, const QPoint& cell)
{
    // Half a cell is added in cell units before scaling, and the content origin, which lies past
    // margins and headers, is added in pixels. With an origin of (4, 36) and cells 30 pixels high,
    // the centre of row 0 is at y = 36 + 15 = 51.
    const ViewTransform& transform = *page.viewTransform();
    return QPointF(transform.contentOrigin()) + transform.toView().map(QPointF(cell) + QPointF(0.5, 0.5));
}

// The default locale belongs to the whole process, so it is kept before each test and put back
// afterwards; otherwise a test's first weekday would leak into the next one.
class CalendarPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_oldLocale = QLocale(); }
    void TearDown() override { QLocale::setDefault(m_oldLocale); }

    // A days page showing the month of the date, which is also selected.
    std::unique_ptr<DaysOfMonthPage> daysPage(const QDate& selected)
    {
        // Each call makes a new month value, so an earlier page keeps its own month, while the
        // selection is shared by the pages of a test. Both get their date before the page is
        // built.
        monthAndYear = std::make_shared<MonthAndYear>();
        monthAndYear->setDate(selected);
        selection.setSelectedDate(selected);
        auto page = std::make_unique<DaysOfMonthPage>(monthAndYear, &selection);
        page->setSize(QSize(280, 210));
        return page;
    }

    std::shared_ptr<MonthAndYear> monthAndYear;
    // Pages receive a plain pointer to this member. It outlives them because the pages are locals
    // of the test body.
    DateSelection selection;

private:
    QLocale m_oldLocale;
};

// With weeks starting on Sunday, the 28 days fill rows 0 to 3, which leaves rows 4 and 5 to March
// as one area of 7 by 2 cells.
TEST_F(CalendarPagesTest, FebruaryTwentyTwentySixFillsFourWeeksExactly)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto page = daysPage(QDate(2026, 2, 10));
    paintPage(*page);
    const CellPaintList& content = page->content();
    EXPECT_TRUE(areasOfKind(content, 2).empty()) << "the 1st is a Sunday, in column 0";
    EXPECT_EQ(page->layout().lastDayColumn(), 6);
    EXPECT_EQ(page->layout().lastDayRow(), 3);
    const auto later = areasOfKind(content, 3);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].rect, QRect(0, 4, 7, 2));
    EXPECT_EQ(later[0].layer, 0);
    EXPECT_EQ(content.labels.size(), 42u);

    // The 10th has index 9 counted from the 1st in cell 0, so its column is 9 % 7 = 2 and its row
    // 9 / 7 = 1.
    const auto* selectedText = textAt(content, QPoint(2, 1));
    ASSERT_NE(selectedText, nullptr);
    EXPECT_EQ(selectedText->text.text(), "10");
    EXPECT_EQ(selectedText->kind, DaysOfMonthPage::SelectedDay);
    EXPECT_EQ(int(selectedText->alignment), 132);
    const auto selectedRect = areasOfKind(content, 100);
    ASSERT_EQ(selectedRect.size(), 1u);
    EXPECT_EQ(selectedRect[0].rect, QRect(2, 1, 1, 1));
    // The selection lies one layer above the area of the neighbouring month, which has layer 0.
    EXPECT_EQ(selectedRect[0].layer, 1);
    EXPECT_EQ(textAt(content, QPoint(0, 1))->kind, DaysOfMonthPage::WeekendDay) << "Sunday the 8th";
    EXPECT_EQ(textAt(content, QPoint(0, 4))->text.text(), "1");
    EXPECT_EQ(textAt(content, QPoint(0, 4))->kind, DaysOfMonthPage::LaterMonthDay);
}

TEST_F(CalendarPagesTest, NeighbouringMonthsAcrossTheTurnOfTheYear)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto january = daysPage(QDate(2027, 1, 20));
    paintPage(*january);
    const CellPaintList& content = january->content();
    // 1 January 2027 is a Friday, so with Monday first four cells come before it, holding 28 to 31
    // December.
    for (int column = 0; column < 4; ++column) {
        const auto* text = textAt(content, QPoint(column, 0));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text.text(), QString::number(28 + column));
        EXPECT_EQ(text->kind, DaysOfMonthPage::EarlierMonthDay) << "December of the year before";
    }
    const auto earlier = areasOfKind(content, 2);
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_EQ(earlier[0].rect, QRect(0, 0, 4, 1));

    // The second page has its own content, so the reference taken above still shows January.
    auto december = daysPage(QDate(2026, 12, 2));
    paintPage(*december);
    // 31 December 2026 is a Thursday: Friday 1 January 2027 follows it.
    const auto* text = textAt(december->content(), QPoint(4, 4));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.text(), "1");
    EXPECT_EQ(text->kind, DaysOfMonthPage::LaterMonthDay);
    // The first area covers just the three cells left in row 4; what follows in row 5 is not
    // checked here.
    EXPECT_EQ(areasOfKind(december->content(), 3).front().rect, QRect(4, 4, 3, 1));
}

TEST_F(CalendarPagesTest, HoverRebuildsOnlyWhenTheCellChanges)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto owned = daysPage(QDate(2026, 3, 4));
    DaysOfMonthPage& page = *owned;
    // The signal is overloaded, so the variant carrying a rect has to be picked explicitly.
    QSignalSpy updates(&page, qOverload<const QRect&>(&Page::update));
    page.mouseMoveAt(centreOf(page, QPoint(2, 2)));
    EXPECT_FALSE(page.hasHover()) << "hover is off until enabled";
    page.setHoverEnabled(true);
    // Painting clears the dirty flag, so a later isDirty() can only come from the mouse moves that
    // follow.
    paintPage(page);
    ASSERT_FALSE(page.isDirty());

    page.mouseMoveAt(centreOf(page, QPoint(2, 2)));
    EXPECT_TRUE(page.hasHover());
    EXPECT_EQ(page.hoveredCell(), QPoint(2, 2));
    paintPage(page);
    // Three pixels off the centre is still well inside a cell of about 40 by 30 pixels.
    page.mouseMoveAt(centreOf(page, QPoint(2, 2)) + QPointF(3, 3));
    EXPECT_FALSE(page.isDirty()) << "moving within one cell";
    page.mouseMoveAt(centreOf(page, QPoint(3, 2)));
    EXPECT_TRUE(page.isDirty());
    // Taken after the move, so the one extra update expected below must come from leaving the
    // view, and neither painting nor attaching the view may add another.
    const int before = updates.count();
    paintPage(page);
    const auto* hovered = textAt(page.content(), QPoint(3, 2));
    EXPECT_EQ(hovered->kind, DaysOfMonthPage::HoveredDay);
    ASSERT_EQ(areasOfKind(page.content(), 0).size(), 1u);
    EXPECT_EQ(areasOfKind(page.content(), 0).front().rect, QRect(3, 2, 1, 1));

    // Leaving the view clears the hover and asks for a full repaint.
    PageView view(&page);
    view.resize(page.size());
    QEvent leave(QEvent::Leave);
    // sendEvent() delivers the event before it returns, so the effects can be checked at once
    // without showing the view.
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(page.hasHover());
    EXPECT_TRUE(page.isDirty());
    ASSERT_EQ(updates.count(), before + 1);
    EXPECT_TRUE(updates.last().at(0).toRect().isNull());
}

TEST_F(CalendarPagesTest, ClicksSelectDaysAndTurnThePage)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto page = daysPage(QDate(2026, 3, 18));
    QSignalSpy changed(&selection, &DateSelection::selectedDateChanged);
    // 1 March 2026 is a Sunday, at index 6 of a Monday week, so the 18th is at index 6 + 17 = 23,
    // which is cell (2, 3).
    const QPoint selectedCell = page->layout().cellOf(QDate(2026, 3, 18));
    page->mousePressAt(centreOf(*page, selectedCell));
    EXPECT_EQ(changed.count(), 0) << "the selected day again";

    // 1 April 2026 is a Wednesday, in the last row of the March page.
    const QPoint aprilFirst = page->layout().cellOf(QDate(2026, 4, 1));
    // Index 6 + 31 = 37 gives column 2 and row 5. The cell is computed before the click, because
    // the click changes the month and with it the cell of this date.
    ASSERT_EQ(aprilFirst, QPoint(2, 5));
    page->mousePressAt(centreOf(*page, aprilFirst));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(selection.selectedDate(), QDate(2026, 4, 1));
    EXPECT_EQ(monthAndYear->month(), Korvel::April) << "the page follows the selection";
    EXPECT_EQ(page->layout().cellOf(QDate(2026, 4, 1)), QPoint(2, 0));

    // Points on the headers and outside the grid hit no cell.
    EXPECT_FALSE(page->cellAtPoint(QPointF(5, 2)));
    EXPECT_FALSE(page->cellAtPoint(QPointF(page->size().width() + 1, 100)));
    // A press that hits no cell leaves the selection alone, so the count stays at one.
    page->mousePressAt(QPointF(5, 2));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CalendarPagesTest, CellsFillTheAreaBelowAndRightOfTheHeaders)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto page = daysPage(QDate(2026, 3, 18));
    // The order is left, top, right, bottom, as the sums below show: the origin is 4 across and 6
    // + 30 = 36 down.
    page->setContentMargins(4, 6, 10, 2);
    page->setSize(QSize(304, 218));
    // Each header takes the room of one cell: (218 - 8) / 7 = 30 pixels high.
    EXPECT_EQ(page->headerBuilder()->thickness(), 30);
    const ViewTransform& transform = *page->viewTransform();
    EXPECT_EQ(transform.contentOrigin(), QPoint(4, 36));
    EXPECT_DOUBLE_EQ(transform.cellSize().width(), (304.0 - 10 - 4) / 7);
    EXPECT_DOUBLE_EQ(transform.cellSize().height(), (218.0 - 2 - 36) / 6);
    EXPECT_EQ(page->cellAtPoint(QPointF(4, 36)), std::optional<QPoint>(QPoint(0, 0)));
    // The grid ends at x = 304 - 10 = 294 and y = 218 - 2 = 216, so this point is just inside the
    // last cell. The two points after it miss the grid by half a pixel, on the left and at the
    // bottom.
    EXPECT_EQ(page->cellAtPoint(QPointF(293.9, 215.9)), std::optional<QPoint>(QPoint(6, 5)));
    EXPECT_FALSE(page->cellAtPoint(QPointF(3.5, 100)));
    EXPECT_FALSE(page->cellAtPoint(QPointF(100, 216.5)));
}

TEST_F(CalendarPagesTest, HeaderFormats)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto page = daysPage(QDate(2026, 3, 18));
    page->setMinimumCellSize(QSize(20, 16));
    // The header counts as a seventh row of cells: 7 * 20 = 140 wide and (6 + 1) * 16 = 112 high.
    EXPECT_EQ(page->minimumSize(), QSize(140, 7 * 16));
    // The reference is kept across the format changes below, so the page must restyle this header
    // rather than replace it.
    const ViewHeader& header = *page->header(1);
    ASSERT_EQ(header.sections().size(), 7u);
    EXPECT_EQ(header.sections()[0].labels.front().text.text(), "Mon");
    EXPECT_EQ(int(header.sections()[0].labels.front().alignment), 132);

    QSignalSpy minimum(page.get(), &Page::minimumSizeChanged);
    // Format 0 hides the header, and its row leaves the minimum height too, from 112 to 96. Format
    // 1 gives single letters and format 3 full names.
    page->setHeaderFormat(0);
    EXPECT_FALSE(header.isVisible());
    EXPECT_EQ(page->viewTransform()->headerSize(), QSize(0, 0));
    ASSERT_EQ(minimum.count(), 1);
    EXPECT_EQ(minimum.last().at(0).toSize(), QSize(140, 6 * 16)) << "one cell less";

    page->setHeaderFormat(1);
    EXPECT_TRUE(header.isVisible());
    EXPECT_EQ(header.sections()[0].labels.front().text.text(), "M");
    EXPECT_EQ(header.sections()[6].labels.front().text.text(), "S");
    page->setHeaderFormat(3);
    EXPECT_EQ(header.sections()[2].labels.front().text.text(), "Wednesday");
}

// Records where the renderer is asked to paint header sections.
class SectionRecordingRenderer : public BasicRenderer
{
public:
    void paintHeaderSection(QPainter&, const std::vector<ViewHeader::Label>&, const QRectF& rect, int) override
    {
        // Kept in the order of the calls, so that two paints can be compared element by element.
        sections.push_back(rect);
    }
    std::vector<QRectF> sections;
};

TEST_F(CalendarPagesTest, APartialRepaintDrawsTheHeaderInItsPlace)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto page = daysPage(QDate(2026, 3, 18));
    // Shared with the page, so the test can still read the recorded rects after painting.
    auto renderer = std::make_shared<SectionRecordingRenderer>();
    page->setRenderer(renderer);
    page->setContentMargins(5, 5, 5, 5);
    paintPage(*page);
    ASSERT_EQ(renderer->sections.size(), 7u);
    const std::vector<QRectF> whole = renderer->sections;
    EXPECT_EQ(whole.front().top(), 5);
    EXPECT_EQ(whole.front().left(), 5);
    renderer->sections.clear();
    // This rect starts at y = 50, below the header, which ends near 33. The header sections must
    // still be laid out from the page's geometry and not from the repainted rect.
    paintPage(*page, QRect(100, 50, 60, 60));
    EXPECT_EQ(renderer->sections, whole);
}

// The twelve months fill rows of four, so month n is at column (n - 1) % 4 and row (n - 1) / 4:
// April is at (3, 0) and September at (0, 2).
TEST_F(CalendarPagesTest, MonthsOfAYear)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    MonthsOfYearPage page(QLocale::ShortFormat);
    page.setSize(QSize(200, 90));
    page.setHoverEnabled(true);
    QSignalSpy changed(&page, &MonthsOfYearPage::selectedMonthChanged);
    EXPECT_FALSE(page.selectedMonth());

    page.mouseMoveAt(centreOf(page, QPoint(3, 0)));
    paintPage(page);
    for (const auto& label : page.content().labels)
        EXPECT_EQ(label.kind, label.position == QPoint(3, 0) ? MonthsOfYearPage::HoveredMonth : MonthsOfYearPage::OrdinaryMonth)
            << label.text.text().toStdString();
    ASSERT_EQ(page.content().labels.size(), 12u);
    // The expected names come from the locale itself, since short month names can differ between
    // Qt versions.
    EXPECT_EQ(textAt(page.content(), QPoint(3, 0))->text.text(), QLocale().monthName(4, QLocale::ShortFormat));
    EXPECT_EQ(textAt(page.content(), QPoint(0, 2))->text.text(), QLocale().monthName(9, QLocale::ShortFormat));
    const auto hover = areasOfKind(page.content(), 0);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].layer, 0);

    page.mousePressAt(centreOf(page, QPoint(3, 0)));
    // Pressing the selected month again neither clears it nor emits the signal.
    page.mousePressAt(centreOf(page, QPoint(3, 0)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(page.selectedMonth(), std::optional<Korvel::Month>(Korvel::April));
    paintPage(page);
    // The mouse was last moved over this same cell, so the selected look wins over the hovered
    // one.
    EXPECT_EQ(textAt(page.content(), QPoint(3, 0))->kind, MonthsOfYearPage::SelectedMonth);
    const auto selected = areasOfKind(page.content(), 100);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].rect, QRect(3, 0, 1, 1));

    page.clearSelection();
    // With nothing left to clear, the second call is silent: one signal for the press and one for
    // the first clear.
    page.clearSelection();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(CalendarPagesTest, AViewFollowsItsPageAndDropsTheOldOne)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto days = daysPage(QDate(2026, 3, 18));
    MonthsOfYearPage months(QLocale::ShortFormat);
    // The view works with plain page pointers. It is declared after both pages, so it is destroyed
    // before them.
    PageView view(days.get());
    view.resize(300, 200);
    view.show();
    // The page takes its size from the view once the pending show and resize events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(days->size(), QSize(300, 200));

    days->setHoverEnabled(true);
    days->mouseMoveAt(centreOf(*days, QPoint(1, 1)));
    ASSERT_TRUE(days->hasHover());
    view.setPage(&months);
    EXPECT_FALSE(days->hasHover()) << "the page that is no longer shown forgets its hover";
    EXPECT_EQ(months.size(), view.size());

    days->setMinimumCellSize(QSize(30, 20));
    EXPECT_EQ(view.minimumSize(), QSize(0, 0)) << "no longer connected";
    view.setPage(days.get());
    // A new width makes the minimum size really change, to 7 * 31 = 217 by 7 * 20 = 140, and the
    // view must follow it again.
    days->setMinimumCellSize(QSize(31, 20));
    EXPECT_EQ(view.minimumSize(), days->minimumSize());

    // Row 3 starts at index 21; with the 1st at index 6, that is 21 - 6 + 1 = 16 March.
    QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(*days, QPoint(0, 3)).toPoint());
    EXPECT_EQ(selection.selectedDate(), QDate(2026, 3, 16));
}

} // namespace
