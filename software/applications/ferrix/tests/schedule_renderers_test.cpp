/*
 * Renders schedule cards, header separators and small calendar day numbers into off-screen images
 * and compares their pixels with a palette of distinct colours; colours, fonts, pens and texts are
 * also asked for directly. The fixture commits the same tag sets, scene and events to a scratch
 * database before each test. Tests then make occurrences that carry just an event id and times, so
 * title, colour and recurrence mark have to come from the stored event with that id. The renderer
 * is built on the fixture's colour object, which hands out palette colours in the order they are
 * asked for, so the order of calls matters in the colour tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "appengine/style/zelvo_style.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "model/view_item.h"
#include "review_pictures.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"
#include "views/header_builders.h"
#include "widgets/schedule/schedule_colours.h"
#include "widgets/schedule/schedule_renderers.h"

namespace schedule_renderers_test {

using Zelvo::SchedulingEvent;

// A Monday, so the daily event's exception falls on Tuesday 4 June and the weekday texts below
// span Monday to Tuesday.
const QDate DAY(2024, 6, 3);

// Colours that no two roles share, so that a pixel tells which role painted it.
QPalette distinctPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(250, 250, 240));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::AlternateBase, QColor(200, 200, 210));
    palette.setColor(QPalette::Highlight, QColor(20, 90, 200));
    palette.setColor(QPalette::Text, QColor(10, 10, 10));
    palette.setColor(QPalette::HighlightedText, QColor(250, 250, 0));
    // Setting a role without a group sets it for every group, so the disabled colours have to come
    // after the general ones or they would be overwritten. Highlight and HighlightedText stay the
    // same when disabled.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(230, 230, 230));
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, QColor(180, 170, 170));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    return palette;
}

// Tag sets: 0 custom without a colour of its own {tag 0}; 1 custom in 0xFF123456 {tag 1};
// 2 day or night {tags 2 night, 3 day}. Scene 0 stands in space 4. Events: 0 a one-off on
// tag 0, 1 daily on tag 1 changed on its own on DAY + 1, 2 a scene event, 3 with no target.
class ScheduleRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before setPalette at the end of SetUp, because the renderer loads its icons along
        // with the palette. The light theme is searched first, then the resource root.
        QDir::setSearchPaths(QStringLiteral("ovnr"), {QStringLiteral(":/light"), QStringLiteral(":/")});
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        // A colour of 0 means that the set has none of its own and takes one from the palette.
        addSet(0, new CustomTagSet(), {0}, 0);
        addSet(1, new CustomTagSet(), {1}, 0xFF123456);
        addSet(2, new DayNightTagSet(), {2, 3}, 0);
        auto* scene = new Scene();
        // No space 4 is added to the project, so the scene event has a target but no colour to
        // take from it.
        scene->location.spaceId = 4;
        addNewObject(0, scene);
        addEvent(0, 47, 0, false);
        addEvent(1, 47, 1, true);
        addEvent(2, 48, 0, false);
        // All bits set in both the array and the object id stand for an event without a target.
        addEvent(3, 0xFFFFFFFF, 0xFFFFFFFF, false);
        context.commit();
        renderer.setPalette(distinctPalette());
    }

    // Search paths belong to the whole process, so tests that run later would see the changed icon
    // paths if they were not put back.
    void TearDown() override { QDir::setSearchPaths(QStringLiteral("ovnr"), m_iconPaths); }

    // Adds a set and one plain tag for each id, named after that id: tag 0 becomes "Tag 0", the
    // title that the tool tip test expects. Tag ids are shared by all sets, so two sets must not
    // list the same one. The set and its tags are also entered in the usage tracker, and the
    // caller's context commits the whole.
    static void addSet(Archive::ObjectId id, TagSet* set, std::vector<Archive::ObjectId> tags, uint32_t colour)
    {
        set->tags = tags;
        set->colour = colour;
        addNewObject(id, set);
        UsageTracker::addTagSet(*set);
        for (Archive::ObjectId tagId : tags) {
            auto* tag = new Tag();
            tag->userObjectId.setName(QStringLiteral("Tag %1").arg(tagId));
            addNewObject(tagId, tag);
            UsageTracker::setTagValue(*tag, int32_t(id));
        }
    }

    // Every event starts on DAY at 9:00 and lasts an hour. The target is a pair of array and
    // object id: 47 goes with a tag's id, 48 with the scene's.
    static void addEvent(Archive::ObjectId id, uint32_t array, uint32_t target, bool daily)
    {
        auto* event = new SchedulingEvent();
        event->baseExtent.setStartDate(DAY);
        event->baseExtent.setStartTime(QTime(9, 0));
        event->baseExtent.setDuration(3600);
        event->targetArrayId = array;
        event->targetObjectId = target;
        if (daily) {
            event->rule.setType(Scheduling::RecurrenceType::Daily);
            // Asking for the exception is enough to make the occurrence on DAY + 1 count as
            // changed on its own; nothing in it has to be altered.
            event->exceptionFor(DAY.addDays(1));
        }
        addNewObject(id, event);
    }

    // Times given here need not match the stored event, so one event can be shown at several
    // times. UTC keeps daylight saving out of the sums: 22:00 plus 4 * 3600 seconds is 02:00 in
    // every time zone.
    static Scheduling::Instance instance(int32_t eventId, const QDate& date = DAY, QTime start = QTime(9, 0),
                                         int64_t duration = 3600)
    {
        return Scheduling::Instance(eventId, QDateTime(date, start, Qt::UTC), duration, date);
    }

    // One card drawn on the window colour.
    QImage card(const QSizeF& size, const Scheduling::Instance* shown, int openEdges = 0, bool enabled = true,
                bool selected = false, bool hovered = false, qreal ratio = 1)
    {
        // The image is sized in device pixels while the painter works in logical ones: 200 by 80
        // at ratio 2 gives 400 by 160. Pixel positions passed to at() are device pixels, so they
        // match the card's coordinates only at ratio 1.
        QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // The backdrop differs from each of the card's fills, so a corner pixel tells a rounded
        // corner from a square one.
        image.fill(distinctPalette().color(QPalette::Window));
        QPainter painter(&image);
        renderer.drawItem(painter, QRectF(QPointF(0, 0), size), enabled, selected, hovered, openEdges, shown);
        return image;
    }

    static QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

    // Read while the fixture is constructed, before SetUp replaces the paths.
    const QStringList m_iconPaths = QDir::searchPaths(QStringLiteral("ovnr"));
    ScratchProjectDatabase database;
    // Has to be declared before the renderer, which is constructed from it and destroyed first.
    ScheduleColours colours{nullptr};
    ZelvoScheduleRenderer renderer{colours};
};

TEST_F(ScheduleRendererTest, TagSetsTakeTheirOwnColourOrThePaletteInTheOrderAskedAndWrapAfterTen)
{
    {
        Archive::EditContext context;
        // With set 0 these ten make eleven sets to ask for, one more than the palette has entries.
        // Set 2 has no colour either but is left unasked until the end.
        for (Archive::ObjectId id = 3; id < 13; ++id)
            addNewObject(id, new CustomTagSet());
        context.commit();
    }
    EXPECT_EQ(colours.tagSetColour(1), QColor(0x12, 0x34, 0x56)) << "own colour, made opaque";
    EXPECT_EQ(colours.tagSetColour(0), ScheduleColours::paletteColour(0));
    EXPECT_EQ(colours.tagSetColour(0), ScheduleColours::paletteColour(0)) << "kept for the set";
    // The literal names pin the first and the tenth entry, since comparing with paletteColour
    // alone would not notice a changed palette.
    EXPECT_EQ(colours.tagSetColour(0).name(), QStringLiteral("#ee1c25"));
    // Set 0 already holds entry 0, so set 3 gets entry 3 - 2 = 1 and set 11 gets entry 9, the
    // last.
    for (Archive::ObjectId id = 3; id < 12; ++id)
        EXPECT_EQ(colours.tagSetColour(id), ScheduleColours::paletteColour(int(id) - 2)) << id;
    EXPECT_EQ(colours.tagSetColour(11).name(), QStringLiteral("#a3218e"));
    EXPECT_EQ(colours.tagSetColour(12), ScheduleColours::paletteColour(0)) << "the eleventh starts again";
    EXPECT_EQ(colours.tagSetColour(1), QColor(0x12, 0x34, 0x56)) << "own colours take no palette entry";
    // A missing set gives an invalid colour and uses up no entry, as the result for set 2 below
    // confirms.
    EXPECT_FALSE(colours.tagSetColour(30).isValid()) << "no such tag set";

    colours.clear();
    // Eleven entries have been handed out, so the next is 11 modulo 10 = 1. Had clear() restarted
    // the palette, set 2 would get entry 0.
    EXPECT_EQ(colours.tagSetColour(2), ScheduleColours::paletteColour(1)) << "the palette goes on after clear";
}

TEST_F(ScheduleRendererTest, EventsTakeTheColourOfTheirTagSetAndNoneWithoutOne)
{
    EXPECT_EQ(colours.eventColour(1), QColor(0x12, 0x34, 0x56));
    // Whichever call comes first picks the palette entry and the other finds it kept, so the order
    // in which the two are evaluated does not matter.
    EXPECT_EQ(colours.eventColour(0), colours.tagSetColour(0));
    EXPECT_FALSE(colours.eventColour(2).isValid()) << "scene without space colours";
    EXPECT_FALSE(colours.eventColour(3).isValid()) << "no target";
    EXPECT_FALSE(colours.eventColour(40).isValid()) << "no event";
}

TEST_F(ScheduleRendererTest, CardShowsItsColourStripAndFillsByState)
{
    const QPalette palette = distinctPalette();
    const auto coloured = instance(1);
    // Event 1 recurs, so this card also bears the recurrence mark. The fill is therefore probed at
    // x = 180, just left of the mark's area, which runs from 181 to 196 on a card 200 wide.
    const QImage plain = card({200, 80}, &coloured);
    EXPECT_EQ(at(plain, 4, 40), QColor(0x12, 0x34, 0x56)) << "strip";
    EXPECT_EQ(at(plain, 180, 75), palette.color(QPalette::Base)) << "card";
    EXPECT_EQ(at(plain, 14, 40).rgb() == QColor(0x12, 0x34, 0x56).rgb(), false) << "the strip is 10 pixels wide";

    const auto uncoloured = instance(3);
    EXPECT_EQ(at(card({200, 80}, &uncoloured), 4, 40), palette.color(QPalette::Base)) << "no colour, no strip";

    // The last three flags are enabled, selected and hovered: this call selects, the next hovers,
    // and the third hovers over a disabled card.
    EXPECT_EQ(at(card({200, 80}, &uncoloured, 0, true, true), 180, 75), palette.color(QPalette::Highlight));
    EXPECT_EQ(at(card({200, 80}, &uncoloured, 0, true, false, true), 180, 75), palette.color(QPalette::AlternateBase));
    EXPECT_EQ(at(card({200, 80}, &uncoloured, 0, false, false, true), 180, 75),
              palette.color(QPalette::Disabled, QPalette::Base))
        << "a disabled card does not light up under the pointer";
}

TEST_F(ScheduleRendererTest, OpenEdgesHaveSquareCornersAndNoInset)
{
    const QPalette palette = distinctPalette();
    // Without an occurrence there is no text, strip or mark to cover the pixels that are probed.
    const QImage closed = card({100, 60}, nullptr);
    EXPECT_EQ(at(closed, 1, 1), palette.color(QPalette::Window)) << "rounded";
    EXPECT_EQ(at(closed, 98, 58), palette.color(QPalette::Window));

    // An open bottom edge marks a piece whose event goes on into the next day. Only the corners on
    // that side change; the flags can be combined for a piece cut at both ends.
    const QImage cutAtEnd = card({100, 60}, nullptr, ZelvoScheduleRenderer::BottomEdge);
    EXPECT_EQ(at(cutAtEnd, 1, 1), palette.color(QPalette::Window)) << "the start stays rounded";
    EXPECT_EQ(at(cutAtEnd, 50, 58), palette.color(QPalette::Base)) << "filled to the open edge";
    EXPECT_EQ(at(cutAtEnd, 98, 58), palette.color(QPalette::Base)) << "square corner";

    const QImage cutBoth = card({100, 60}, nullptr, ZelvoScheduleRenderer::TopEdge | ZelvoScheduleRenderer::BottomEdge);
    EXPECT_EQ(at(cutBoth, 1, 1), palette.color(QPalette::Base));
    EXPECT_EQ(at(cutBoth, 98, 58), palette.color(QPalette::Base));
}

TEST_F(ScheduleRendererTest, OnlyRecurringEventsWithRoomShowTheirMark)
{
    ASSERT_FALSE(renderer.repeatIcon.isNull()) << "the theme's icons are loaded with the palette";
    // The same daily event gives both marks: its occurrence on DAY is regular, while the one on
    // DAY + 1 has the exception made in SetUp.
    const auto recurring = instance(1);
    const auto changedOnItsOwn = instance(1, DAY.addDays(1));
    const auto once = instance(0);
    // The icon sits in the bottom right corner: compare that corner with and without.
    auto corner = [](const QImage& image) { return image.copy(image.width() - 24, image.height() - 24, 22, 22); };
    const QImage withMark = card({200, 60}, &recurring);
    const QImage withoutMark = card({200, 60}, &once);
    EXPECT_NE(corner(withMark), corner(withoutMark));
    EXPECT_NE(corner(withMark), corner(card({200, 60}, &changedOnItsOwn))) << "the broken-recurrence mark";
    // Where the mark would go, only the card's fill shows.
    auto bare = [](const QImage& image) {
        // Checks the 16 by 16 pixels that end 3 pixels short of the right and bottom edges. On a
        // card 32 wide they start at x = 13, clear of the 10 pixel colour strip, so the strip
        // cannot be mistaken for a mark.
        const QColor base = distinctPalette().color(QPalette::Base);
        for (int y = image.height() - 19; y < image.height() - 3; ++y)
            for (int x = image.width() - 19; x < image.width() - 3; ++x)
                if (image.pixelColor(x, y) != base)
                    return false;
        return true;
    };
    EXPECT_FALSE(bare(withMark));
    // Each limit is tried on both sides with the other dimension ample: 22 against 23 pixels high,
    // then 32 against 33 wide.
    EXPECT_TRUE(bare(card({200, 22}, &recurring))) << "22 pixels high is too low";
    EXPECT_FALSE(bare(card({200, 23}, &recurring)));
    EXPECT_TRUE(bare(card({32, 60}, &recurring))) << "32 pixels wide is too narrow";
    EXPECT_FALSE(bare(card({33, 60}, &recurring)));
}

// The tool tip's text: the title where the card cuts it short or has no line for it,
// nothing where it shows whole or there is no title.
TEST_F(ScheduleRendererTest, ATitleCutShortIsGivenWholeForTheToolTip)
{
    const QString title = QStringLiteral("Tag 0");
    // Measured in the style's bold font, as the widths below are only right if the card's title is
    // drawn in that same font.
    const double titleWidth = QFontMetricsF(ScheduleItemStyle().boldItemFont()).horizontalAdvance(title);
    // The title starts 12 pixels in (the colour strip and padding) and keeps 6 free at the right.
    const double room = std::ceil(titleWidth) + 12 + 6;
    const struct
    {
        const char* what;
        int32_t eventId;
        bool compact;
        QSizeF size;
        bool tipped;
    } cases[] = {
        {"wide", 0, false, {300, 60}, false},
        {"just wide enough", 0, false, {room, 60}, false},
        {"a pixel too narrow", 0, false, {room - 2, 60}, true},
        {"narrow", 0, false, {40, 60}, true},
        {"too low for a line", 0, false, {300, 12}, true},
        {"no title", 3, false, {40, 60}, false},
        {"compact and wide", 0, true, {300, 22}, false},
        {"compact, the time taking the room", 0, true, {room, 22}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        renderer.compact = each.compact;
        const Scheduling::Views::Item item(0, 0, 1, instance(each.eventId));
        // The rectangle does not start at the origin, so an answer that mixed up position and size
        // would show.
        EXPECT_EQ(renderer.cutShortText(QRectF(QPointF(10, 20), each.size), item), each.tipped ? title : QString());
    }
    renderer.compact = false;
}

TEST_F(ScheduleRendererTest, TimesTextNamesTheEndDateOnlyWhereItIsAnotherDay)
{
    const QLocale locale = QLocale::system();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // Hours and minutes, as the time header shows them, in every locale.
    const QString hoursAndMinutes = Scheduling::timeFormatWithoutSeconds(locale.timeFormat(QLocale::ShortFormat));
    auto time = [&](int h, int m) { return locale.toString(QTime(h, m), hoursAndMinutes); };
    // Runs from 22:00 on DAY to 02:00 the day after, so it is shown in two pieces, and the open
    // edge tells which of them is asked for.
    const auto overnight = instance(0, DAY, QTime(22, 0), 4 * 3600);
    const QString nextDay = locale.toString(DAY.addDays(1), shortDate);
    const QString today = locale.toString(DAY, shortDate);
    struct Case
    {
        const char* what;
        Scheduling::Instance shown;
        int open;
        QString format;
        QString expected;
    };
    // The start gets its day only in the piece with an open top, since it then lies on an earlier
    // day. The end gets its day in either piece with the short date format, but with weekday names
    // only where the piece is cut at the bottom: "22:00 - Tuesday 02:00" against "Monday 22:00 -
    // 02:00".
    const std::vector<Case> cases = {
        {"in one day", instance(0, DAY, QTime(9, 0), 5400), 0, shortDate, time(9, 0) + " - " + time(10, 30)},
        {"past midnight", overnight, ZelvoScheduleRenderer::BottomEdge, shortDate,
         time(22, 0) + " - " + nextDay + " " + time(2, 0)},
        {"the next day's piece", overnight, ZelvoScheduleRenderer::TopEdge, shortDate,
         today + " " + time(22, 0) + " - " + nextDay + " " + time(2, 0)},
        {"weekday format, the piece ends here", overnight, ZelvoScheduleRenderer::TopEdge, "dddd",
         locale.toString(DAY, "dddd") + " " + time(22, 0) + " - " + time(2, 0)},
        {"weekday format, cut at the day's end", overnight, ZelvoScheduleRenderer::BottomEdge, "dddd",
         time(22, 0) + " - " + locale.toString(DAY.addDays(1), "dddd") + " " + time(2, 0)},
    };
    for (const Case& c : cases) {
        renderer.dateFormat = c.format;
        const QString text = renderer.timesText(c.shown, c.open);
        EXPECT_EQ(text, c.expected) << c.what;
        // Every case starts on the full hour, so seconds would show up as "09:00:00" or "22:00:00"
        // in the start time.
        EXPECT_FALSE(text.contains(QStringLiteral(":00:00"))) << c.what << ": no seconds";
    }
    // The C locale, which a system without a time locale reports, has seconds in its short
    // format; the cards leave them out as the header does.
    if (locale.timeFormat(QLocale::ShortFormat) == QLocale::c().timeFormat(QLocale::ShortFormat)) {
        // The loop leaves a weekday format in the renderer, so the date format is set again.
        renderer.dateFormat = shortDate;
        EXPECT_EQ(renderer.timesText(instance(0, DAY, QTime(9, 0), 5400), 0), QStringLiteral("09:00 - 10:30"));
    }
}

TEST_F(ScheduleRendererTest, TimesThatWouldNotFitAreLeftOutAndADeletedEventKeepsOnlyItsTimes)
{
    // Both occurrences are of the same event and differ only in their start, so any difference
    // between the two images comes from the times.
    const auto nine = instance(0, DAY, QTime(9, 0));
    const auto ten = instance(0, DAY, QTime(10, 0));
    // Room for the title only: the times would be cut, so they are not drawn at all.
    const qreal low = QFontMetricsF(renderer.style.boldItemFont()).height() + 8;
    EXPECT_EQ(card({120, low}, &nine), card({120, low}, &ten));
    EXPECT_NE(card({120, 70}, &nine), card({120, 70}, &ten));

    // Event ids end at 3, so 35 stands for an event deleted while its occurrence is still on show.
    const auto deleted = instance(35, DAY, QTime(9, 0));
    EXPECT_NE(card({120, 70}, &deleted), card({120, 70}, nullptr)) << "times still shown";
    EXPECT_EQ(at(card({120, 70}, &deleted), 4, 35), distinctPalette().color(QPalette::Base)) << "no strip";
}

TEST_F(ScheduleRendererTest, FontsPensAndPreviewFollowTheStyle)
{
    EXPECT_EQ(renderer.labelFont(0).pointSize(), 9);
    EXPECT_EQ(renderer.labelFont(1).pointSize(), 15);
    // A label kind that the style does not know falls back to the default font.
    EXPECT_EQ(renderer.labelFont(100), QFont());
    EXPECT_EQ(renderer.guidePen(0).style(), Qt::SolidLine);
    EXPECT_EQ(renderer.guidePen(1).style(), Qt::DashLine);
    EXPECT_EQ(renderer.guidePen(2).style(), Qt::NoPen);
    // A cosmetic pen keeps its width when the painter is scaled.
    EXPECT_TRUE(renderer.guidePen(0).isCosmetic());
    EXPECT_EQ(renderer.guidePen(0).color(), distinctPalette().color(QPalette::AlternateBase));

    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.paintPreview(painter, QRectF(0, 0, 10, 5), true);
    // paintPreview leaves its brush set on the painter, and the brush is read here instead of the
    // pixels. The tolerance allows for alpha being stored in whole steps.
    EXPECT_NEAR(painter.brush().color().alphaF(), 0.5, 0.01);
    // rgb() leaves the alpha out, so the half transparent brush can be compared with the opaque
    // palette colour.
    EXPECT_EQ(painter.brush().color().rgb(), distinctPalette().color(QPalette::AlternateBase).rgb());
    renderer.paintPreview(painter, QRectF(0, 5, 10, 5), false);
    EXPECT_EQ(painter.brush().color().rgb(), ZelvoStyle::colour(ZelvoStyle::Negative).rgb());
}

TEST_F(ScheduleRendererTest, HeaderSeparatorsOfMinorSectionsAreDashed)
{
    // The pixels a separator of the kind lights along a line 200 pixels long.
    auto lit = [&](int kind) {
        // Starts out transparent, so any pixel with alpha on row 2 belongs to the separator.
        QImage image(210, 5, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.paintHeaderSeparator(painter, QLineF(0, 2, 200, 2), kind);
        painter.end();
        int count = 0;
        for (int x = 0; x < 200; ++x)
            count += image.pixelColor(x, 2).alpha() > 0 ? 1 : 0;
        return count;
    };
    // One pixel may be missing at the line's end. The bounds for the dashed kind are wide, so that
    // they hold for different dash lengths while still ruling out both a solid line and an empty
    // one.
    EXPECT_GE(lit(0), 199);
    EXPECT_GT(lit(1), 40);
    EXPECT_LT(lit(1), 160) << "dashed";
    EXPECT_EQ(lit(2), 0);
}

TEST_F(ScheduleRendererTest, SmallCalendarColoursDayNumbersByKind)
{
    ZelvoCalendarWidgetRenderer calendar;
    calendar.setPalette(distinctPalette());
    const QPalette palette = distinctPalette();
    // Whether the number, drawn big, shows the role's own colour somewhere.
    auto shows = [&](int kind, QPalette::ColorRole role) {
        QImage image(80, 80, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QFont font;
        // Strokes this thick have pixels that the glyph covers fully. At the usual size smoothing
        // could blend every pixel with the background, and none would equal the role's colour
        // exactly.
        font.setPixelSize(60);
        font.setBold(true);
        painter.setFont(font);
        Scheduling::ViewLayout::Label label;
        label.text = QStaticText(QStringLiteral("8"));
        // Kind 0 has a paint method of its own; the others pass their kind to paintCustomLabel.
        if (kind == 0)
            calendar.paintLabel0(painter, label, QPointF(5, 5));
        else
            calendar.paintCustomLabel(painter, label, kind, QPointF(5, 5));
        // Painting has to be finished before the pixels are read.
        painter.end();
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (image.pixelColor(x, y) == palette.color(role))
                    return true;
        return false;
    };
    EXPECT_TRUE(shows(0, QPalette::Text));
    EXPECT_TRUE(shows(100, QPalette::Text));
    EXPECT_TRUE(shows(101, QPalette::Text));
    EXPECT_TRUE(shows(102, QPalette::AlternateBase));
    EXPECT_TRUE(shows(103, QPalette::AlternateBase));
    EXPECT_TRUE(shows(104, QPalette::Text));
    EXPECT_TRUE(shows(105, QPalette::HighlightedText));
    EXPECT_FALSE(shows(106, QPalette::Text)) << "not drawn";
}

// Checks nothing by itself: it lays out cards in their various states and saves a picture to be
// looked at, once for each pixel ratio.
TEST_F(ScheduleRendererTest, ReviewPictureOfCards)
{
    for (const qreal ratio : {1.0, 2.0}) {
        const QSize size(460, 190);
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(distinctPalette().color(QPalette::Window));
        QPainter painter(&image);
        const auto recurring = instance(1);
        const auto changed = instance(1, DAY.addDays(1));
        const auto once = instance(0, DAY, QTime(22, 0), 4 * 3600);
        // No event of the fixture has the id 1003, so the card has no stored event to draw on.
        const auto generated = Scheduling::Instance(1003, QDateTime(DAY, QTime(6, 0), Qt::UTC), 7200, DAY);
        renderer.drawItem(painter, QRectF(5, 5, 140, 70), true, false, false, 0, &recurring);
        renderer.drawItem(painter, QRectF(155, 5, 140, 70), true, true, false, 0, &changed);
        // The next two cards are the two pieces of the same overnight event: the evening, open at
        // the bottom, and the morning after, open at the top and disabled.
        renderer.drawItem(painter, QRectF(305, 5, 150, 70), true, false, true, ZelvoScheduleRenderer::BottomEdge, &once);
        renderer.drawItem(painter, QRectF(5, 85, 140, 70), false, false, false, ZelvoScheduleRenderer::TopEdge, &once);
        renderer.drawItem(painter, QRectF(155, 85, 140, 70), true, false, false, 0, &generated);
        renderer.compact = true;
        renderer.drawItem(painter, QRectF(305, 85, 150, 22), true, false, false, 0, &recurring);
        renderer.drawItem(painter, QRectF(305, 112, 150, 22), true, true, false, 0, &once);
        // The renderer is shared by both passes, so the cards at ratio 2 would all come out
        // compact if this stayed on.
        renderer.compact = false;
        painter.end();
        // The ratio is part of the name, x1 or x2, so the second picture does not replace the
        // first.
        korvel::test::saveReviewPicture(image, QStringLiteral("schedule_renderer_cards_x%1").arg(int(ratio)));
    }
}

} // namespace schedule_renderers_test
