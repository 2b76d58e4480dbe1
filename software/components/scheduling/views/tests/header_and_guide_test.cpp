/*
 * Checks the parts that surround and position a calendar's content: header sections, draggable
 * guides and the transform between cells and pixels. A builder hands out one header and updates
 * that same object when its size or mapper changes, so the tests keep the result of build() and
 * read it again after each change. The guide tests follow ids, ownership and signals through a
 * cache of fixed capacity. Orientation 1 stands for the top header and for guides placed along the
 * height, 2 for the left header and guides placed along the width.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <QtCore/QLocale>
#include <QtCore/QTime>
#include <QtGui/QFontMetricsF>
#include <QtTest/QSignalSpy>

#include "model/date_mapper.h"
#include "views/header_builders.h"
#include "views/mouse_area_guide.h"
#include "views/view_transform.h"
#include "korvel_widgets/painting/painting_utils.h"

using namespace Scheduling;

namespace {

std::vector<int> positions(const ViewHeader& header)
{
    std::vector<int> result;
    for (const auto& section : header.sections())
        result.push_back(section.position);
    return result;
}

} // namespace

TEST(HeaderTest, TimeOfDayLabelsFollowTheContentHeight)
{
    TimeOfDayHeaderBuilder builder(QFont(), 5);
    const auto header = builder.build();
    const double row = builder.labelRowHeight();
    struct Row
    {
        double rows;
        std::size_t labels;
        int step;
    };
    // Each row gives the content height in label rows, then the expected number of labels and the
    // minutes between them. The labels must fit: 7 rows hold six labels 240 minutes apart, and 100
    // rows hold 96 at 15 minutes. With 3.5 rows a single label is left, so there is no second
    // position to compare.
    for (const Row r : {Row{24, 24, 60}, Row{100, 96, 15}, Row{3.5, 1, 1440}, Row{48, 48, 30}, Row{7, 6, 240}}) {
        builder.setContentSize(QSizeF(100, r.rows * row));
        ASSERT_EQ(header->sections().size(), r.labels) << r.rows;
        if (r.labels > 1) {
            EXPECT_EQ(header->sections()[1].position, r.step) << r.rows;
        }
        EXPECT_EQ(header->sections()[0].position, 0);
    }
    // A height of 100 rows gives 15-minute steps, so section 1 is 00:15 and section 4 is 01:00,
    // the next full hour.
    builder.setContentSize(QSizeF(100, 100 * row));
    EXPECT_TRUE(header->sections()[1].minor) << "quarter hours are minor sections";
    EXPECT_FALSE(header->sections()[4].minor);
    EXPECT_EQ(header->sections()[0].labels[0].alignment, Qt::Alignment(0x22));
    const int extent = header->extent();
    EXPECT_GT(extent, 0);
    // Two rows need fewer labels, yet the extent measured for the 96 labels has to remain, or the
    // content beside the header would shift while resizing.
    builder.setContentSize(QSizeF(100, 2 * row));
    EXPECT_GE(header->extent(), extent) << "the header never narrows";
}

TEST(HeaderTest, TimeFormatsLoseOnlyTheirSeconds)
{
    // The separator in front of the seconds goes with them, and so do milliseconds. An AM/PM
    // marker behind them stays, and the s inside the quoted 'os' is literal text that must not be
    // taken for seconds.
    const struct
    {
        const char* format;
        const char* expected;
    } formats[] = {
        {"HH:mm:ss", "HH:mm"},         {"h:mm:ss AP", "h:mm AP"}, {"HH:mm", "HH:mm"},
        {"H.mm.ss", "H.mm"},           {"HH:mm:ss.zzz", "HH:mm"}, {"HH:mm:s", "HH:mm"},
        {"HH'h'mm:ss", "HH'h'mm"},     {"H:mm 'os'", "H:mm 'os'"}, {"AP h:mm:ss", "AP h:mm"},
    };
    for (const auto& f : formats)
        EXPECT_EQ(timeFormatWithoutSeconds(QString::fromLatin1(f.format)), QString::fromLatin1(f.expected)) << f.format;

    // The 42 seconds would show up in the result if the C locale's format kept them.
    const QTime time(13, 5, 42);
    EXPECT_EQ(QLocale::c().toString(time, timeFormatWithoutSeconds(QLocale::c().timeFormat(QLocale::ShortFormat))),
              QStringLiteral("13:05"));
    // A real locale's short format is hours and minutes already and stays as it is.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedKingdom),
                                  QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        const QString format = locale.timeFormat(QLocale::ShortFormat);
        EXPECT_EQ(timeFormatWithoutSeconds(format), format) << locale.name().toStdString();
    }
}

TEST(HeaderTest, TimeOfDayLabelsAreTheSystemLocalesHoursAndMinutes)
{
    // The labels follow the system's time locale, not the application's default locale.
    const QLocale previous;
    // The Japanese default is in force while the labels are made and is put back before the first
    // assertion, so a failing ASSERT cannot leave it behind for later tests.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    TimeOfDayHeaderBuilder builder(QFont(), 5);
    const auto header = builder.build();
    builder.setContentSize(QSizeF(100, 100 * builder.labelRowHeight()));
    QLocale::setDefault(previous);
    ASSERT_EQ(header->sections().size(), 96u);

    const QLocale system = QLocale::system();
    const QString format = timeFormatWithoutSeconds(system.timeFormat(QLocale::ShortFormat));
    EXPECT_FALSE(format.contains(QLatin1Char('s'))) << format.toStdString();
    // Sections are 15 minutes apart, so index 54 is 54 * 15 = 810 minutes, or 13:30. An afternoon
    // time tells a 12-hour format from a 24-hour one.
    for (std::size_t j : {std::size_t(0), std::size_t(1), std::size_t(54)}) {
        const QTime time = QTime(0, 0).addSecs(int(j) * 15 * 60);
        EXPECT_EQ(header->sections()[j].labels[0].text.text(), system.toString(time, format)) << j;
    }
    if (!system.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('s'))) {
        EXPECT_EQ(header->sections()[54].labels[0].text.text(), system.toString(QTime(13, 30), QLocale::ShortFormat))
            << "a real time locale's short format is used as it is";
    }
}

TEST(HeaderTest, WeekdayNamesShortenWhenTheyDoNotFit)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QFont font;
    DayOfWeekHeaderBuilder builder(font);
    // Seven logical columns give one section per weekday. The expected names come from QLocale(),
    // which is the default locale set just above.
    builder.setLogicalSize(QSize(7, 1440));
    const auto header = builder.build();
    ASSERT_EQ(header->sections().size(), 7u);
    EXPECT_EQ(positions(*header), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(header->sections()[0].labels[0].text.text(), QLocale().dayName(1, QLocale::LongFormat));
    EXPECT_EQ(header->sections()[0].labels[0].alignment, Qt::Alignment(0x41));

    const double widest = QFontMetricsF(font).horizontalAdvance(QLocale().dayName(3, QLocale::LongFormat));
    // Each column is one pixel narrower than the long name of Wednesday, and one name that does
    // not fit switches the whole header to short names.
    builder.setContentSize(QSizeF(7 * (widest - 1), 100));
    EXPECT_EQ(builder.nameFormat(), QLocale::ShortFormat);
    EXPECT_EQ(header->sections()[2].labels[0].text.text(), QLocale().dayName(3, QLocale::ShortFormat));
    // Too narrow for the short names too: one letter each, never running into the next.
    double widestShort = 0;
    for (int day = 1; day <= 7; ++day)
        widestShort = std::max(widestShort, QFontMetricsF(font).horizontalAdvance(QLocale().dayName(day, QLocale::ShortFormat)));
    // A column exactly as wide as the widest short name counts as too narrow. One pixel more, as
    // in the step after the loop, is enough to bring the short names back.
    builder.setContentSize(QSizeF(7 * widestShort, 100));
    EXPECT_EQ(builder.nameFormat(), QLocale::NarrowFormat);
    for (int column = 0; column < 7; ++column)
        EXPECT_LT(QFontMetricsF(font).horizontalAdvance(header->sections()[size_t(column)].labels[0].text.text()), widestShort)
            << column;
    builder.setContentSize(QSizeF(7 * (widestShort + 1), 100));
    EXPECT_EQ(builder.nameFormat(), QLocale::ShortFormat);
    builder.setContentSize(QSizeF(7 * (widest + 20), 100));
    EXPECT_EQ(builder.nameFormat(), QLocale::LongFormat);
    EXPECT_EQ(header->sections()[2].labels[0].text.text(), QLocale().dayName(3, QLocale::LongFormat));

    // A mapper starting on a Thursday renames the columns from Thursday.
    DayDateMapper day(QDate(2024, 6, 6));
    builder.setDateMapper(&day);
    EXPECT_EQ(header->sections()[0].labels[0].text.text(), QLocale().dayName(4, QLocale::LongFormat));
    // 5 June 2024 is a Wednesday, the day whose long name was measured as widest. The limit is
    // strict: a width equal to the name overflows, and one more pixel does not.
    EXPECT_TRUE(DayOfWeekHeaderBuilder::longNamesOverflow(QFontMetricsF(font), QDate(2024, 6, 5), 1, widest));
    EXPECT_FALSE(DayOfWeekHeaderBuilder::longNamesOverflow(QFontMetricsF(font), QDate(2024, 6, 5), 1, widest + 1));
}

TEST(HeaderTest, InvalidFirstDateStartsAtTheLocalesFirstDay)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DayOfWeekHeaderBuilder builder{QFont()};
    // Neither a mapper nor a logical size was set, which leaves one section and no first date. The
    // name then comes from the locale, whose week starts on Sunday, day 7, in the United States.
    const auto header = builder.build();
    ASSERT_EQ(header->sections().size(), 1u);
    EXPECT_EQ(header->sections()[0].labels[0].text.text(), QLocale().dayName(7, QLocale::LongFormat));
    // The default locale is shared by the whole process, so it goes back to the one the other
    // tests use.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

TEST(HeaderTest, CacheStartsInvisibleAndReplacesOneOrientation)
{
    ViewHeaderCache cache;
    EXPECT_FALSE(cache.header(1)->isVisible());
    EXPECT_FALSE(cache.header(2)->isVisible());
    EXPECT_EQ(cache.headerSize(), QSize(0, 0));
    ViewHeader* top = cache.header(1);
    // The time-of-day builder makes a left header, so just header(2) is replaced. The pointer
    // taken before shows that header(1) is still the same object.
    cache.setHeaderBuilder(std::make_unique<TimeOfDayHeaderBuilder>(QFont(), 5));
    EXPECT_EQ(cache.header(1), top) << "a left header leaves the top one alone";
    EXPECT_TRUE(cache.header(2)->isVisible());
    // The top header is still invisible and adds no height, while the left one sets the width
    // through its extent.
    EXPECT_EQ(cache.headerSize().height(), 0);
    EXPECT_EQ(cache.headerSize().width(), cache.header(2)->extent());
}

TEST(HeaderTest, HeaderSignals)
{
    ViewHeader header(1);
    QSignalSpy layout(&header, &ViewHeader::layoutChanged);
    QSignalSpy visibility(&header, &ViewHeader::visibilityChanged);
    header.setExtent(10);
    // Setting the same extent again must not announce another layout change.
    header.setExtent(10);
    EXPECT_EQ(layout.count(), 1);
    EXPECT_TRUE(header.isEmpty()) << "no sections";
    header.addSection({});
    EXPECT_FALSE(header.isEmpty());
    // A header created on its own starts out visible, unlike those in a new cache, so this call
    // changes nothing and emits nothing.
    header.setVisible(true);
    EXPECT_EQ(visibility.count(), 0);
    header.setVisible(false);
    EXPECT_EQ(visibility.count(), 1);
}

TEST(GuideCacheTest, IdsAreReusedAndAFullCacheRefuses)
{
    MouseAreaGuideCache cache(20);
    QSignalSpy added(&cache, &MouseAreaGuideCache::guideAdded);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(cache.addGuide(std::make_unique<MouseAreaGuide>(i * 10, 1)), i);
    // The QPointer becomes null when its object is deleted. This shows that the cache, which takes
    // ownership even when it refuses, does not leak the guide.
    QPointer<MouseAreaGuide> extra = new MouseAreaGuide(5, 1);
    EXPECT_EQ(cache.addGuide(std::unique_ptr<MouseAreaGuide>(extra.data())), -1);
    EXPECT_TRUE(extra.isNull()) << "a refused guide is destroyed";
    EXPECT_EQ(cache.count(), 20);
    EXPECT_EQ(cache.addGuide(nullptr), -1);

    MouseAreaGuide* third = cache.guide(2);
    auto taken = cache.takeGuide(0);
    // Taking a guide hands it to the caller, resets its id to -1 and frees slot 0. The next guide
    // gets that id, while the guide with id 2 keeps its slot.
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id(), -1);
    EXPECT_EQ(cache.addGuide(std::make_unique<MouseAreaGuide>(7, 2)), 0);
    EXPECT_EQ(cache.guide(2), third);
    // Twenty guides from the loop and the one that reused id 0 were announced; the refused guide
    // and the null pointer were not.
    EXPECT_EQ(added.count(), 21);
    EXPECT_EQ(cache.takeGuide(25), nullptr);
    EXPECT_EQ(cache.guide(-1), nullptr);

    QSignalSpy removed(&cache, &MouseAreaGuideCache::guideRemoved);
    // The cache is full again at this point, so halving the capacity removes ten guides and
    // reports each of them.
    cache.setCapacity(10);
    EXPECT_EQ(removed.count(), 10);
    EXPECT_EQ(cache.count(), 10);
}

TEST(GuideCacheTest, RescalingKeepsExactPositionsWithoutSignals)
{
    MouseAreaGuideCache cache(20);
    cache.setAreaSize(QSize(400, 600));
    const int id = cache.addGuide(std::make_unique<MouseAreaGuide>(301, 1));
    ASSERT_EQ(id, 0);
    // Positions along the height of 600 run from 0 to 599, so 600 is already outside.
    EXPECT_EQ(cache.addGuide(std::make_unique<MouseAreaGuide>(600, 1)), -1) << "outside the area";
    QSignalSpy moved(&cache, &MouseAreaGuideCache::positionChanged);
    cache.setAreaSize(QSize(400, 300));
    // Halving the height turns 301 into 150.5. The cache keeps the fraction so that repeated
    // resizing does not add up rounding errors, while the guide itself shows the rounded 151.
    EXPECT_DOUBLE_EQ(cache.storedPosition(id), 150.5);
    EXPECT_EQ(cache.guide(id)->position(), 151);
    EXPECT_EQ(moved.count(), 0);
    cache.guide(id)->setPosition(100);
    ASSERT_EQ(moved.count(), 1);
    // The signal carries the old and the new position after its first argument. The old one is the
    // rounded 151 and not the stored 150.5.
    EXPECT_EQ(moved.at(0).at(1).toInt(), 151);
    EXPECT_EQ(moved.at(0).at(2).toInt(), 100);
    EXPECT_DOUBLE_EQ(cache.storedPosition(id), 100);
}

TEST(GuideCacheTest, GuidesAddedBeforeTheAreaMustFitItsFirstSize)
{
    MouseAreaGuideCache cache(20);
    QSignalSpy removed(&cache, &MouseAreaGuideCache::guideRemoved);
    EXPECT_EQ(cache.addGuide(std::make_unique<MouseAreaGuide>(50, 2)), 0);
    EXPECT_EQ(cache.addGuide(std::make_unique<MouseAreaGuide>(500, 2)), 1);
    // Without an area no position could be checked on adding. Orientation 2 is measured against
    // the width, so 50 fits into 100 and 500 does not, although the height of 1000 would hold it.
    // The guide that does not fit goes without a guideRemoved signal.
    cache.setAreaSize(QSize(100, 1000));
    EXPECT_NE(cache.guide(0), nullptr);
    EXPECT_EQ(cache.guide(1), nullptr);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(removed.count(), 0);
}

TEST(GuideTest, StateChangesNeedAnInteractiveGuide)
{
    MouseAreaGuide guide;
    QSignalSpy state(&guide, &MouseAreaGuide::stateChanged);
    QSignalSpy dragging(&guide, &MouseAreaGuide::draggingChanged);
    EXPECT_EQ(guide.state(), QStyle::State_Enabled);
    guide.setHovered(true);
    // The repeated hover changes nothing, so two state changes are counted: one for hovering and
    // one for dragging.
    guide.setHovered(true);
    guide.setDragging(true);
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(dragging.count(), 1);
    EXPECT_TRUE(guide.state() & QStyle::State_MouseOver);
    guide.setInteractive(false);
    // A guide that is not interactive ignores the selection.
    guide.setSelected(true);
    EXPECT_FALSE(guide.state() & QStyle::State_Selected);
}

TEST(ViewTransformTest, SameTransformIsNotRecomputed)
{
    ViewTransform transform(2);
    QTransform t;
    t.scale(10, 0.5);
    // QTransform applies this translation before the scaling, so it counts in cells: -3 * 10 and
    // -40 * 0.5 give the scroll offset of 30 and 20 pixels.
    t.translate(-3, -40);
    transform.setTransform(t);
    EXPECT_EQ(transform.inverseComputations(), 1);
    transform.setTransform(t);
    EXPECT_EQ(transform.inverseComputations(), 1);
    EXPECT_EQ(transform.cellPixelSize(), QSizeF(10, 0.5));
    EXPECT_EQ(transform.scrollOffset(), QPoint(30, 20));
    transform.setViewportOffset(QPoint(1, 2));
    transform.setHeaderSize(40, 20);
    // The origin adds the header size to the viewport offset: 1 + 40 and 2 + 20.
    EXPECT_EQ(transform.contentOrigin(), QPoint(41, 22));
    transform.setViewportRect(QRect(0, 0, 100, 50));
    // The end is one past the last pixel, whereas QRect::bottomRight() would give (99, 49).
    EXPECT_EQ(transform.viewportEnd(), QPoint(100, 50));
    EXPECT_EQ(transform.lanesThatFit(), ViewTransform::kUnlimitedLanes);
    transform.setLanesThatFit(3);
    EXPECT_EQ(transform.lanesThatFit(), 3);
    EXPECT_FALSE(transform.isLaneStretchingOff());
    transform.setFixedLaneExtent(12);
    EXPECT_TRUE(transform.isLaneStretchingOff());
    EXPECT_EQ(ViewTransform::withoutVerticalTranslation(t).dy(), 0);
    EXPECT_EQ(ViewTransform::withoutHorizontalTranslation(t).dx(), 0);
}

TEST(ViewTransformTest, ContentAreaAndItemMetrics)
{
    ViewTransform transform(1);
    EXPECT_TRUE(transform.fillsCell());
    EXPECT_FALSE(transform.hasMaximumItems());
    EXPECT_EQ(transform.maximumItems(), INT_MAX);
    EXPECT_EQ(transform.cellSize(), QSizeF(1, 1));

    transform.setContentMargins(3, 4, 5, 6);
    transform.setHeaderSize(20, 10);
    transform.setViewportRect(QRect(0, 0, 200, 100));
    // The left and top margins add to the header size, 3 + 20 and 4 + 10. The right and bottom
    // margins are taken off the viewport's end, 200 - 5 and 100 - 6.
    EXPECT_EQ(transform.contentOrigin(), QPoint(23, 14));
    EXPECT_EQ(transform.contentEnd(), QPoint(195, 94));

    QTransform t;
    t.scale(30, 20);
    t.translate(-2, -1);
    transform.setTransform(t);
    EXPECT_EQ(transform.toView(), t);
    EXPECT_EQ(transform.fromView(), t.inverted());
    // Dropping one scroll direction must keep the other: -2 cells of 30 pixels leave a dx of -60.
    EXPECT_EQ(transform.withoutVerticalScroll().dy(), 0);
    EXPECT_EQ(transform.withoutVerticalScroll().dx(), -60);
    EXPECT_EQ(transform.withoutHorizontalScroll().dx(), 0);

    transform.setItemMargins(2, 1, 2, 1);
    transform.setItemSpacing(4);
    transform.setItemThickness(8);
    EXPECT_TRUE(transform.fillsCell()) << "the thickness alone leaves the cell shared";
    transform.setFillsCell(false);
    EXPECT_TRUE(transform.hasFixedThickness());
    // Margins, spacing and thickness are set in unscaled units and read back in pixels, so the
    // expectations have to follow the screen's scale.
    const double scale = Korvel::dpiScaled(1);
    EXPECT_DOUBLE_EQ(transform.itemThicknessPx(), 8 * scale);
    EXPECT_DOUBLE_EQ(transform.itemSpacingPx(), 4 * scale);
    EXPECT_DOUBLE_EQ(transform.itemMarginsPx().left(), 2 * scale);
    // Along the width the left and right margins, 2 + 2, are taken off the cell's 30 pixels; along
    // the height it is 1 + 1 off 20. The spacing of 4 is not subtracted here.
    EXPECT_DOUBLE_EQ(transform.usableCellExtent(1), 30 - 4 * scale);
    EXPECT_DOUBLE_EQ(transform.usableCellExtent(2), 20 - 2 * scale);

    transform.setMaximumItems(2);
    EXPECT_EQ(transform.maximumItems(), 2);
    transform.clearMaximumItems();
    EXPECT_EQ(transform.maximumItems(), INT_MAX);
}
