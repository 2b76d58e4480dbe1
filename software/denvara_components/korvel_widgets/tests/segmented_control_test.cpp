/*
 * Drives a segmented control with synthetic mouse, key and tool tip events and checks its layout,
 * selection, signals and painted pixels. Most tests start from a shown control with three text
 * segments, none of them current, and aim their events at positions read back from the control's
 * own segment list. Signal spies tell clicks from changes of the current segment. Positions have
 * to be read after the last resize or insertion, since both move the segments.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>

#include "input_test_support.h"
#include "korvel_widgets/input/segmented_control.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace segmented_test {

using input_test::pixelAt;
using input_test::sendKey;
using input_test::sendMouse;

// Colours that cannot be mistaken for one another in the pictures.
QPalette testPalette()
{
    // In the painting test red is the current segment, green the hovered one, white a plain one,
    // and blue the border and separators.
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::Light, QColor(0, 200, 0));
    palette.setColor(QPalette::Button, QColor(0, 0, 200));
    palette.setColor(QPalette::Text, QColor(0, 0, 0));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return palette;
}

// The data values 0, 1 and 2 equal the starting indices, so after an insertion the data still
// tells which segment is meant.
struct Three
{
    Three()
    {
        control.setPalette(testPalette());
        control.addSegment(QStringLiteral("Disabled"), 0);
        control.addSegment(QStringLiteral("Auto"), 1);
        control.addSegment(QStringLiteral("Enabled"), 2);
        // Done after the segments are added, as the hint grows with them. At exactly this size
        // each has its minimum width.
        control.resize(control.sizeHint());
        control.show();
    }

    QPoint centreOf(int index) const
    {
        // Read afresh at each call, so the point stays right after segments have moved.
        const SegmentedControl::Segment& segment = control.segments()[index];
        return QPoint(static_cast<int>(segment.x + segment.width / 2), control.height() / 2);
    }

    SegmentedControl control;
};

TEST(SegmentedControl, EmptyControlIsOnlyItsEndsAndFindsNoSegment)
{
    SegmentedControl control;
    const double d = Korvel::dpiScaled(4);
    // The ends take d each, and a separator is counted for one less than the number of segments:
    // for none that is -1, so the width is 7 when d is 4.
    EXPECT_EQ(control.sizeHint().width(), static_cast<int>(2 * d - 1));
    EXPECT_EQ(control.minimumSizeHint(), control.sizeHint());
    control.resize(40, 20);
    QSignalSpy clicked(&control, &SegmentedControl::clicked);
    sendMouse(&control, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 0);
    // Left and Right go on to the parent.
    EXPECT_FALSE(sendKey(&control, Qt::Key_Left));
    EXPECT_FALSE(sendKey(&control, Qt::Key_Right));
}

TEST(SegmentedControl, SizeHintAddsSegmentWidthsSeparatorsAndEnds)
{
    SegmentedControl control;
    control.addSegment(QStringLiteral("Auto"));
    control.addIconSegment(QIcon(QPixmap(16, 16)));
    // Index -1 appends, which makes this segment number 2.
    control.insertSegment(-1, QIcon(QPixmap(16, 16)), QStringLiteral("Both"));
    control.setIconSize(QSize(16, 16));
    const QFontMetricsF metrics(control.font());
    // The segment's padding is 8 in all; an icon beside a text adds a gap of 4. Fractions are cut
    // off for each segment, not for the sum.
    const int text = static_cast<int>(8 + metrics.horizontalAdvance(QStringLiteral("Auto")));
    const int icon = 16 + 8;
    const int both = static_cast<int>(16 + 4 + 8 + metrics.horizontalAdvance(QStringLiteral("Both")));
    const QSize hint = control.sizeHint();
    EXPECT_EQ(control.segments()[0].minimumWidth, text);
    EXPECT_EQ(control.segments()[1].minimumWidth, icon);
    EXPECT_EQ(control.segments()[2].minimumWidth, both);
    // The last 2 are the two one-pixel separators between three segments.
    EXPECT_EQ(hint.width(), static_cast<int>(2 * Korvel::dpiScaled(4) + text + icon + both + 2));
    EXPECT_EQ(hint.height(), static_cast<int>(std::max<double>(metrics.height(), 16) + 8));
    EXPECT_EQ(control.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

TEST(SegmentedControl, ExtraWidthGoesToTheFirstSegmentsFirst)
{
    Three three;
    const double d = Korvel::dpiScaled(4);
    const int base = three.control.sizeHint().width();
    // Seven extra pixels over three segments give 2 each, and the one left over goes to the first:
    // 3, 2, 2.
    three.control.resize(base + 7, three.control.height());
    const auto& segments = three.control.segments();
    EXPECT_EQ(segments[0].width, segments[0].minimumWidth + 3);
    EXPECT_EQ(segments[1].width, segments[1].minimumWidth + 2);
    EXPECT_EQ(segments[2].width, segments[2].minimumWidth + 2);
    EXPECT_EQ(segments[0].x, d);
    // One pixel of separator between segments.
    EXPECT_EQ(segments[1].x, segments[0].x + segments[0].width + 1);
    EXPECT_EQ(segments[2].x, segments[1].x + segments[1].width + 1);
}

TEST(SegmentedControl, InsertingAndRemovingKeepTheSameSegmentCurrentSilently)
{
    Three three;
    SegmentedControl& control = three.control;
    control.setCurrentIndex(1);
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    // The current segment moves from index 1 to 2 and back as the one before it comes and goes.
    // The index changes but the segment does not, so nothing is announced.
    control.insertTextSegment(0, QStringLiteral("First"), 9);
    EXPECT_EQ(control.currentIndex(), 2);
    EXPECT_EQ(control.currentData(), QVariant(1));
    control.removeSegment(0);
    EXPECT_EQ(control.currentIndex(), 1);
    // Removes the current segment itself. No neighbour takes its place, and this too is silent.
    control.removeSegment(1);
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_FALSE(control.currentData().isValid());
    EXPECT_EQ(changed.count(), 0);
    // An index past the end is ignored: three segments, one added and two removed leave 2.
    control.removeSegment(7);
    EXPECT_EQ(control.count(), 2);
}

TEST(SegmentedControl, HoveredSegmentFollowsInsertionAndRemoval)
{
    Three three;
    SegmentedControl& control = three.control;
    sendMouse(&control, QEvent::MouseMove, three.centreOf(2), Qt::NoButton);
    EXPECT_EQ(control.hoverIndex(), 2);
    control.insertTextSegment(0, QStringLiteral("First"));
    // The hover is kept both as an index and as a flag in the segment, and the two must move
    // together.
    EXPECT_EQ(control.hoverIndex(), 3);
    EXPECT_TRUE(control.segments()[3].hovered);
    // Removing the hovered segment has to reset the index, or it would name a segment that is
    // gone.
    control.removeSegment(3);
    EXPECT_EQ(control.hoverIndex(), -1);
    // A later move finds only segments that exist.
    control.resize(control.sizeHint());
    sendMouse(&control, QEvent::MouseMove, three.centreOf(0), Qt::NoButton);
    EXPECT_EQ(control.hoverIndex(), 0);
}

TEST(SegmentedControl, ClickMakesEnabledSegmentCurrentAndAnnouncesEveryClick)
{
    Three three;
    SegmentedControl& control = three.control;
    control.setSegmentEnabled(2, false);
    QSignalSpy clicked(&control, &SegmentedControl::clicked);
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    sendMouse(&control, QEvent::MouseButtonPress, three.centreOf(1));
    EXPECT_EQ(control.currentIndex(), 1);
    // A click on a disabled segment is announced with its index but changes nothing, so there are
    // two clicks and one change.
    sendMouse(&control, QEvent::MouseButtonPress, three.centreOf(2));
    EXPECT_EQ(control.currentIndex(), 1);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 2);
    EXPECT_EQ(changed.count(), 1);
    // The separator belongs to no segment.
    const auto& first = control.segments()[0];
    sendMouse(&control, QEvent::MouseButtonPress, QPoint(static_cast<int>(first.x + first.width), 5));
    EXPECT_EQ(clicked.count(), 2);
    control.clickSegment(0);
    EXPECT_EQ(control.currentIndex(), 0);
    // clickSegment(0) was the third click; an index past the end adds none.
    control.clickSegment(5);
    EXPECT_EQ(clicked.count(), 3);
}

TEST(SegmentedControl, SetCurrentIndexAcceptsNoneButNotBeyondTheEnd)
{
    Three three;
    SegmentedControl& control = three.control;
    control.setCurrentIndex(0);
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    // Both 3 and -2 are refused without a signal. Only -1 means no current segment, and it clears
    // the checked flag of the old one.
    control.setCurrentIndex(3);
    control.setCurrentIndex(-2);
    EXPECT_EQ(changed.count(), 0);
    control.setCurrentIndex(-1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -1);
    EXPECT_FALSE(control.segments()[0].checked);
    control.setSegmentEnabled(1, false);
    // Disabling keeps the user from choosing a segment, but code may still make it current.
    control.setCurrentIndex(1);
    EXPECT_EQ(control.currentIndex(), 1);
    EXPECT_TRUE(control.segments()[1].checked);
}

TEST(SegmentedControl, ArrowKeysSkipDisabledSegmentsWithoutClicks)
{
    Three three;
    SegmentedControl& control = three.control;
    control.setSegmentEnabled(1, false);
    control.setCurrentIndex(0);
    QSignalSpy clicked(&control, &SegmentedControl::clicked);
    // Goes from 0 to 2 over the disabled segment. At either end the key is not accepted, and
    // moving by keys never counts as a click.
    EXPECT_TRUE(sendKey(&control, Qt::Key_Right));
    EXPECT_EQ(control.currentIndex(), 2);
    EXPECT_FALSE(sendKey(&control, Qt::Key_Right));
    EXPECT_TRUE(sendKey(&control, Qt::Key_Left));
    EXPECT_EQ(control.currentIndex(), 0);
    EXPECT_FALSE(sendKey(&control, Qt::Key_Left));
    EXPECT_EQ(clicked.count(), 0);
}

TEST(SegmentedControl, DataLookups)
{
    Three three;
    SegmentedControl& control = three.control;
    EXPECT_EQ(control.findData(2), 2);
    EXPECT_EQ(control.findData(QStringLiteral("none")), -1);
    EXPECT_EQ(control.segmentData(1), QVariant(1));
    // An index past the end and a control without a current segment both give an invalid value,
    // while a failed search gives -1.
    EXPECT_FALSE(control.segmentData(3).isValid());
    EXPECT_FALSE(control.currentData().isValid());
}

TEST(SegmentedControl, PaintsCurrentHoveredAndPlainFillsWithSeparators)
{
    Three three;
    SegmentedControl& control = three.control;
    control.setCurrentIndex(1);
    // Qt sets this attribute when the real pointer enters a widget; here it is set by hand.
    control.setAttribute(Qt::WA_UnderMouse);
    sendMouse(&control, QEvent::MouseMove, three.centreOf(2), Qt::NoButton);
    const auto& segments = control.segments();
    // The pixels are looked up at widget coordinates, which match the picture's at a device pixel
    // ratio of 1.
    const QImage image = control.grab().toImage();
    // Just inside each segment's left edge, below the top border: no text there.
    EXPECT_EQ(image.pixelColor(static_cast<int>(segments[0].x) + 1, 3), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(static_cast<int>(segments[1].x) + 1, 3), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(static_cast<int>(segments[2].x) + 1, 3), QColor(0, 200, 0));
    const int separator = static_cast<int>(segments[0].x + segments[0].width);
    EXPECT_EQ(image.pixelColor(separator, control.height() / 2), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(control.width() / 2, 0), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(control.width() / 2, control.height() - 1), QColor(0, 0, 200));
}

TEST(SegmentedControl, SegmentToolTipsReplaceTheControlsOwn)
{
    Three three;
    SegmentedControl& control = three.control;
    control.setToolTip(QStringLiteral("Control tip"));
    control.setSegmentToolTip(0, QStringLiteral("First tip"));
    // The tool tip belongs to the whole application, so one left from elsewhere would spoil the
    // check for an empty text.
    QToolTip::hideText();
    QHelpEvent over1(QEvent::ToolTip, three.centreOf(1), control.mapToGlobal(three.centreOf(1)));
    // Segment 1 has no tip of its own. The control still handles the event and shows nothing, not
    // even its own tip.
    EXPECT_TRUE(QApplication::sendEvent(&control, &over1));
    EXPECT_TRUE(QToolTip::text().isEmpty());
    QHelpEvent over0(QEvent::ToolTip, three.centreOf(0), control.mapToGlobal(three.centreOf(0)));
    QApplication::sendEvent(&control, &over0);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("First tip"));
    QToolTip::hideText();
}

} // namespace segmented_test
