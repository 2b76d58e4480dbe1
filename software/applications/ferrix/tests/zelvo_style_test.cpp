/*
 * Pins down the geometry, colours and polishing of the application style with the dark theme
 * installed. The fixture installs the theme, and the tests then either ask the style for sizes and
 * rectangles, draw single elements on a transparent image and read pixels back, or polish real
 * widgets and look at what changed. The geometry tests use hand-filled style options, so no widget
 * or window takes part in them. Tests that need both themes switch through the fixture's
 * preferences and must fetch palettes, icons and widgets again afterwards.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

#include "widgets/util/helper/card_widgets.h"
#include "theme_test_support.h"
#include "widgets/information_popup_button.h"
#include "appengine/style/zelvo_style.h"

using theme_test::MemoryPreferences;
using theme_test::ThemeStateGuard;

namespace zelvo_style_test {

// The dark theme installed for one test; everything it changed is put back afterwards.
class ZelvoStyleTest : public ::testing::Test
{
protected:
    // The guard is declared before the other members, so it is built before the theme changes
    // anything. The theme receives a pointer to the preferences, which therefore must be built
    // before it and outlive it.
    ZelvoStyleTest() : m_preferences(QStringLiteral("dark")), m_theme(&m_preferences) {}

    // Holds only while the theme's style is the application style, because the cast gives null for
    // any other. The reference should not be kept across a theme change.
    static const ZelvoStyle& style() { return *qobject_cast<const ZelvoStyle*>(QApplication::style()); }
    // Reads the palette the style itself holds, not the one of the application or a widget, so
    // that polished widgets can be compared with their source.
    static QColor styleColour(QPalette::ColorGroup group, QPalette::ColorRole role)
    {
        return style().stylePalette().color(group, role);
    }

    // Draws on a transparent image of the size.
    static QImage render(const QSize& size, const std::function<void(QPainter&)>& draw)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draw(painter);
        // The painter has to let go of the image before it is converted and returned. The
        // conversion leaves straight, not premultiplied, colour values.
        painter.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    static QStyleOption enabledOption(const QRect& rect)
    {
        QStyleOption option;
        option.rect = rect;
        option.state = QStyle::State_Enabled;
        option.palette = QApplication::palette();
        return option;
    }

    // Changes the stored preference and lets the theme object react. Palettes and options copied
    // before the call keep the old colours.
    void setTheme(const char* theme) { m_preferences.setValue(0, QString::fromLatin1(theme)); }

private:
    // The order of these three members matters: they are built from top to bottom and destroyed
    // from bottom to top. The theme goes first, then the preferences it points to, and the guard
    // last.
    ThemeStateGuard m_guard;
    MemoryPreferences m_preferences;
    ZelvoAppTheme m_theme;
};

// Columns of the image in the row whose pixel has the colour.
std::vector<int> columnsOf(const QImage& image, int y, const QColor& colour)
{
    // rgb() leaves out the alpha, so it is checked separately. Without that, a half-covered edge
    // pixel of the right colour would count as part of the shape.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y).rgb() == colour.rgb() && image.pixelColor(x, y).alpha() == 255)
            columns.push_back(x);
    }
    return columns;
}

// Columns of the row that are mostly covered.
std::vector<int> coveredColumns(const QImage& image, int y)
{
    // Antialiased edge pixels count once they are more than half covered, which gives the shape's
    // width to the nearest pixel.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y).alpha() > 128)
            columns.push_back(x);
    }
    return columns;
}


// Other sizes in these tests build on these numbers, such as the 20 pixel indicators and the 16
// pixel scroll bar. The metric or hint is printed with a failure, as the loop alone would not tell
// which row it was.
TEST_F(ZelvoStyleTest, PixelMetricsAndHints)
{
    const struct
    {
        QStyle::PixelMetric metric;
        int value;
    } metrics[] = {
        {QStyle::PM_DefaultFrameWidth, 2},  {QStyle::PM_ScrollBarExtent, 16},     {QStyle::PM_TabBarTabHSpace, 20},
        {QStyle::PM_TabBarTabVSpace, 16},   {QStyle::PM_TabBarBaseOverlap, 0},    {QStyle::PM_SplitterWidth, 6},
        {QStyle::PM_MenuHMargin, 8},        {QStyle::PM_MenuVMargin, 8},          {QStyle::PM_IndicatorWidth, 20},
        {QStyle::PM_IndicatorHeight, 20},   {QStyle::PM_ExclusiveIndicatorWidth, 20},
        {QStyle::PM_ExclusiveIndicatorHeight, 20}, {QStyle::PM_ToolBarFrameWidth, 0},
        {QStyle::PM_ToolBarItemSpacing, 2}, {QStyle::PM_ToolBarItemMargin, 4},
    };
    for (const auto& row : metrics)
        EXPECT_EQ(style().pixelMetric(row.metric), row.value) << row.metric;

    const struct
    {
        QStyle::StyleHint hint;
        int value;
    } hints[] = {
        {QStyle::SH_EtchDisabledText, 0},        {QStyle::SH_ComboBox_Popup, 0},
        {QStyle::SH_ItemView_ShowDecorationSelected, 0}, {QStyle::SH_LineEdit_PasswordCharacter, 0x2022},
        {QStyle::SH_ComboBox_AllowWheelScrolling, 1},
    };
    for (const auto& row : hints)
        EXPECT_EQ(style().styleHint(row.hint), row.value) << row.hint;
}

// The push button's contents lie 12 pixels inside each edge: from (10, 5, 120, 40) to (22, 17, 96,
// 16). A check box leaves 32 pixels for the indicator, so its contents start at 10 + 32 = 42 and
// are 120 - 32 = 88 wide. The focus rectangle reaches 4 pixels past the indicator on each side,
// which makes 28. Line edits lose 10 pixels at each edge.
TEST_F(ZelvoStyleTest, SubElementRectangles)
{
    QStyleOptionButton button;
    button.rect = QRect(10, 5, 120, 40);
    QStyleOptionFrame frame;
    frame.rect = QRect(0, 0, 200, 40);
    QStyleOption plain;
    // An option of the bare base type. Elements that need button or frame data must answer it with
    // an empty rectangle, while the progress bar parts need only the rect.
    plain.rect = QRect(0, 0, 200, 40);
    const struct
    {
        QStyle::SubElement element;
        const QStyleOption* option;
        QRect expected;
    } rows[] = {
        {QStyle::SE_PushButtonContents, &button, QRect(22, 17, 96, 16)},
        {QStyle::SE_PushButtonContents, &plain, QRect()},
        {QStyle::SE_CheckBoxIndicator, &button, QRect(4, 10, 20, 20)},
        {QStyle::SE_RadioButtonIndicator, &button, QRect(4, 10, 20, 20)},
        {QStyle::SE_CheckBoxContents, &button, QRect(42, 5, 88, 40)},
        {QStyle::SE_RadioButtonContents, &button, QRect(42, 5, 88, 40)},
        {QStyle::SE_CheckBoxFocusRect, &button, QRect(0, 6, 28, 28)},
        {QStyle::SE_RadioButtonFocusRect, &button, QRect(0, 6, 28, 28)},
        {QStyle::SE_ProgressBarGroove, &plain, plain.rect},
        {QStyle::SE_ProgressBarContents, &plain, plain.rect},
        {QStyle::SE_ProgressBarLabel, &plain, plain.rect},
        {QStyle::SE_LineEditContents, &frame, QRect(10, 10, 180, 20)},
        {QStyle::SE_LineEditContents, &plain, QRect()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(style().subElementRect(row.element, row.option), row.expected) << row.element;

    // The 12 pixel margins are equal on both sides, so mirroring leaves the rectangle where it
    // was: 120 - 12 - 96 = 12.
    QStyleOptionButton rightToLeft = button;
    rightToLeft.rect = QRect(0, 0, 120, 40);
    rightToLeft.direction = Qt::RightToLeft;
    EXPECT_EQ(style().subElementRect(QStyle::SE_PushButtonContents, &rightToLeft), QRect(12, 12, 96, 16));
}

// Some elements add a margin and others only keep a minimum. A push button adds 28 both ways, so
// 50 x 10 becomes 78 x 38. A check box adds 32 to the width and is at least 28 high, so a height
// of 10 becomes 28 and one of 40 stays. A radio button adds nothing and is at least 28 both ways.
TEST_F(ZelvoStyleTest, ContentsSizes)
{
    QStyleOptionButton button;
    QStyleOptionSpinBox spinBox;
    QStyleOptionComboBox combo;
    QStyleOptionFrame frame;
    QStyleOption plain;
    // The cursor's width is part of the combo box and spin box widths, so it is asked for instead
    // of being written into the table.
    const int cursor = style().pixelMetric(QStyle::PM_TextCursorWidth);
    const QSize contents(50, 10);
    // The 21 in the combo box and spin box rows is the strip kept for the arrows, the same that
    // their edit fields leave free: 200 - 179 and 100 - 79. A spin box given a plain option gets
    // its contents size back unchanged.
    const struct
    {
        QStyle::ContentsType type;
        const QStyleOption* option;
        QSize contents;
        QSize expected;
    } rows[] = {
        {QStyle::CT_PushButton, &button, contents, QSize(78, 38)},
        {QStyle::CT_CheckBox, &button, contents, QSize(82, 28)},
        {QStyle::CT_CheckBox, &button, QSize(50, 40), QSize(82, 40)},
        {QStyle::CT_RadioButton, &button, contents, QSize(50, 28)},
        {QStyle::CT_RadioButton, &button, QSize(10, 40), QSize(28, 40)},
        {QStyle::CT_ToolButton, &plain, contents, QSize(58, 18)},
        {QStyle::CT_ComboBox, &combo, contents, QSize(21 + cursor + 70 + 4, 30)},
        {QStyle::CT_ProgressBar, &plain, contents, QSize(50, 18)},
        {QStyle::CT_LineEdit, &frame, contents, QSize(70, 30)},
        {QStyle::CT_SpinBox, &spinBox, contents, QSize(50 + 20 + cursor + 21, 10)},
        {QStyle::CT_SpinBox, &plain, contents, contents},
    };
    for (const auto& row : rows)
        EXPECT_EQ(style().sizeFromContents(row.type, row.option, row.contents), row.expected) << row.type;
}

// The arrows are 13 pixels wide and end 9 pixels before the right edge: 78 + 13 = 91 of 100. The
// height of 31 is odd on purpose for the check: the up arrow gets 15 pixels and the down arrow
// starts at 15 and takes the remaining 16, so no row is lost between them.
TEST_F(ZelvoStyleTest, SpinBoxAndComboBoxSubControls)
{
    QStyleOptionSpinBox spinBox;
    spinBox.rect = QRect(0, 0, 100, 31);
    const struct
    {
        QStyle::SubControl control;
        QRect expected;
    } spinRows[] = {
        {QStyle::SC_SpinBoxUp, QRect(78, 0, 13, 15)},       {QStyle::SC_SpinBoxDown, QRect(78, 15, 13, 16)},
        {QStyle::SC_SpinBoxEditField, QRect(0, 0, 79, 31)}, {QStyle::SC_SpinBoxFrame, QRect(0, 0, 100, 31)},
        {QStyle::SC_None, QRect()},
    };
    for (const auto& row : spinRows)
        EXPECT_EQ(style().subControlRect(QStyle::CC_SpinBox, &spinBox, row.control), row.expected) << row.control;

    // Mirrored, the gap of 9 pixels moves to the left edge: 100 - 78 - 13 = 9.
    spinBox.direction = Qt::RightToLeft;
    EXPECT_EQ(style().subControlRect(QStyle::CC_SpinBox, &spinBox, QStyle::SC_SpinBoxUp), QRect(9, 0, 13, 15));
    // The same option is used again below, so the direction is put back first.
    spinBox.direction = Qt::LeftToRight;

    // Without buttons the edit field takes the whole box and there are no arrows.
    spinBox.buttonSymbols = QAbstractSpinBox::NoButtons;
    EXPECT_EQ(style().subControlRect(QStyle::CC_SpinBox, &spinBox, QStyle::SC_SpinBoxEditField), spinBox.rect);
    EXPECT_TRUE(style().subControlRect(QStyle::CC_SpinBox, &spinBox, QStyle::SC_SpinBoxUp).isEmpty());
    EXPECT_TRUE(style().subControlRect(QStyle::CC_SpinBox, &spinBox, QStyle::SC_SpinBoxDown).isEmpty());

    // The arrow keeps the spin box's distance from the right edge, 200 - 178 = 22, but takes the
    // full height. The popup has the size of the box and starts 6 pixels lower.
    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 200, 40);
    const struct
    {
        QStyle::SubControl control;
        QRect expected;
    } comboRows[] = {
        {QStyle::SC_ComboBoxFrame, QRect(0, 0, 200, 40)},    {QStyle::SC_ComboBoxEditField, QRect(0, 0, 179, 40)},
        {QStyle::SC_ComboBoxArrow, QRect(178, 0, 13, 40)},   {QStyle::SC_ComboBoxListBoxPopup, QRect(0, 6, 200, 40)},
    };
    for (const auto& row : comboRows)
        EXPECT_EQ(style().subControlRect(QStyle::CC_ComboBox, &combo, row.control), row.expected) << row.control;
}

// The slider is 12 pixels thick in a bar of 16, which leaves 2 on each side. The parts for
// stepping by a line and for jumping to the ends must be empty, so the groove takes the whole bar.
TEST_F(ZelvoStyleTest, ScrollBarHasASliderAndNoButtons)
{
    QStyleOptionSlider bar;
    bar.rect = QRect(0, 0, 200, 16);
    bar.orientation = Qt::Horizontal;
    bar.minimum = 0;
    bar.maximum = 0;
    bar.pageStep = 10;
    // A range of 0: the slider is as long as the bar.
    EXPECT_EQ(style().subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider), QRect(0, 2, 200, 12));

    // The slider's share is page over range plus page: 200 * 10 / (90 + 10) = 20 pixels, or the
    // style's minimum if that is longer. With 20, there are 180 pixels of travel and the middle
    // position 45 gives an offset of 90.
    bar.maximum = 90;
    bar.sliderPosition = 45;
    const int sliderMin = style().pixelMetric(QStyle::PM_ScrollBarSliderMin, &bar);
    const int sl = std::max(200 * 10 / 100, sliderMin);
    const int p = QStyle::sliderPositionFromValue(0, 90, 45, 200 - sl);
    // The page before the slider, the slider and the page after it must cover the bar's length
    // without a gap or an overlap: p, sl and 200 - sl - p add up to 200.
    const struct
    {
        QStyle::SubControl control;
        QRect expected;
    } rows[] = {
        {QStyle::SC_ScrollBarSlider, QRect(p, 2, sl, 12)},      {QStyle::SC_ScrollBarSubPage, QRect(0, 0, p, 16)},
        {QStyle::SC_ScrollBarAddPage, QRect(p + sl, 0, 200 - sl - p, 16)},
        {QStyle::SC_ScrollBarGroove, bar.rect},                 {QStyle::SC_ScrollBarAddLine, QRect()},
        {QStyle::SC_ScrollBarSubLine, QRect()},                 {QStyle::SC_ScrollBarFirst, QRect()},
        {QStyle::SC_ScrollBarLast, QRect()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(style().subControlRect(QStyle::CC_ScrollBar, &bar, row.control), row.expected) << row.control;

    // The bar is again 200 long, so the values of p and sl still hold and only the axes change
    // places.
    bar.orientation = Qt::Vertical;
    bar.rect = QRect(0, 0, 16, 200);
    EXPECT_EQ(style().subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider), QRect(2, p, 12, sl));
    EXPECT_EQ(style().subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddPage),
              QRect(0, p + sl, 16, 200 - sl - p));

    // A huge range keeps the slider as long as the bar.
    bar.minimum = -0x7FFFFFFF;
    // The range now spans 4294967294 steps, more than a signed int can hold, so the length can't
    // be worked out with plain int arithmetic.
    bar.maximum = 0x7FFFFFFF;
    bar.sliderPosition = 0;
    EXPECT_EQ(style().subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider).height(), 200);
}

// Hovering darkens the fill by a factor of 114 and pressing by 133. A button that is on looks
// pressed, and this wins over hovering when both apply.
TEST_F(ZelvoStyleTest, ButtonPanelsShadeWithTheirState)
{
    const QColor base = QApplication::palette().color(QPalette::Active, QPalette::Button);
    const QColor disabledBase = QApplication::palette().color(QPalette::Disabled, QPalette::Button);
    const struct
    {
        QStyle::State state;
        QColor fill;
    } rows[] = {
        {QStyle::State_Enabled, base},
        {QStyle::State_Enabled | QStyle::State_MouseOver, base.darker(114)},
        {QStyle::State_Enabled | QStyle::State_Sunken, base.darker(133)},
        {QStyle::State_Enabled | QStyle::State_On | QStyle::State_MouseOver, base.darker(133)},
        {QStyle::State_None, disabledBase},
    };
    // The palette's current colour group is not set here, so the disabled fill shows that the
    // style chooses the group from the state flags.
    for (const auto& row : rows) {
        QStyleOptionButton option;
        option.rect = QRect(0, 0, 80, 40);
        option.state = row.state;
        option.palette = QApplication::palette();
        const QImage image = render(QSize(80, 40), [&](QPainter& painter) {
            style().drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
        });
        EXPECT_EQ(image.pixelColor(40, 20).rgb(), row.fill.rgb()) << int(row.state);
        // Rounded corners with radius 6: the corner pixel stays clear, the edge is drawn.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << int(row.state);
        // The edge is antialiased, so it only has to be nearly opaque, not fully.
        EXPECT_GT(image.pixelColor(40, 0).alpha(), 200) << int(row.state);
    }
}

// The straight edges begin where the rounding ends, so the pixel at the radius must be fully
// covered on both the top and the left edge. Between there and the corner, the coverage depends on
// the arc.
TEST_F(ZelvoStyleTest, FramesAreRoundedByTheirRadius)
{
    for (const int radius : {2, 6, 10}) {
        const QImage image = render(QSize(60, 60), [&](QPainter& painter) {
            ZelvoStyle::drawFrame(&painter, QRect(0, 0, 60, 60), Qt::NoPen, QBrush(Qt::red), radius);
        });
        EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::red)) << radius;
        // With a radius of 2 the arc passes through the corner pixel and covers part of it, so
        // only the larger radii promise a clear corner.
        if (radius >= 6) {
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << radius;
        }
        EXPECT_EQ(image.pixelColor(radius, 0).alpha(), 255) << radius;
        EXPECT_EQ(image.pixelColor(0, radius).alpha(), 255) << radius;
        // Where the rounding still clears the corner.
        const int clear = radius - int(std::ceil(std::sqrt(2.0 * radius))) - 1;
        // The arc leaves the top pixel row about sqrt(2 * radius) before the straight edge begins.
        // For radius 10 that is 4.47, rounded up to 5, so column 10 - 5 - 1 = 4 must still be
        // clear. For radius 6 it is column 1. For radius 2 the result is -1 and there is nothing
        // to check.
        if (clear >= 0) {
            EXPECT_EQ(image.pixelColor(clear, 0).alpha(), 0) << radius;
        }
    }
    // The pen stays inside the rect.
    const QImage outlined = render(QSize(40, 40), [&](QPainter& painter) {
        ZelvoStyle::drawColouredFrame(&painter, QRect(5, 5, 30, 30), Qt::blue, QColor(), 6);
    });
    // The rect starts at row 5, so the line must show there and row 4 must stay untouched. A pen
    // centred on the edge would spill into it.
    EXPECT_EQ(outlined.pixelColor(20, 5), QColor(Qt::blue));
    EXPECT_EQ(outlined.pixelColor(20, 4).alpha(), 0);
    EXPECT_EQ(outlined.pixelColor(20, 20).alpha(), 0) << "no fill for an invalid colour";
}

// The filled part starts as a circle with the bar's height as its width, and only the rest of the
// bar grows with the progress. A plain share of the width would make low values narrower than
// their own rounded ends.
TEST_F(ZelvoStyleTest, ProgressBarsFillFromACircleToTheFullWidth)
{
    QStyleOptionProgressBar bar;
    bar.rect = QRect(0, 0, 200, 18);
    bar.state = QStyle::State_Enabled;
    bar.palette = QApplication::palette();
    bar.minimum = 0;
    bar.maximum = 100;
    // Draws the contents at the given progress and returns the covered columns of row 9, half way
    // down the 18 pixel bar, where the rounded ends reach furthest out. It uses the bar's range as
    // it is at the time of the call, so the busy rows below work through it too.
    auto filled = [&](int progress) {
        bar.progress = progress;
        const QImage image = render(QSize(200, 18), [&](QPainter& painter) {
            style().drawControl(QStyle::CE_ProgressBarContents, &bar, &painter);
        });
        return coveredColumns(image, 9);
    };
    std::vector<int> columns = filled(0);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 0);
    EXPECT_EQ(columns.back(), 17) << "as wide as the bar is high";
    columns = filled(100);
    EXPECT_EQ(columns.back(), 199);
    columns = filled(50);
    // 182 * 50 / 100 = 91 pixels beyond the 18 of the circle make 109, so the last column is 108.
    EXPECT_EQ(columns.back(), (200 - 18) * 50 / 100 + 18 - 1);
    columns = filled(-1);
    EXPECT_EQ(columns.back(), 17) << "a reset bar shows as one at its minimum";

    // Busy: a quarter-width block bouncing between the ends (travel 150).
    bar.maximum = 0;
    // The block is 200 / 4 = 50 wide and can travel 200 - 50 = 150. Past that it comes back: 225
    // is 75 beyond the end, so the block stands at 150 - 75 = 75. At 300 it is at the left end
    // again, and 375 repeats 75.
    const struct
    {
        int progress;
        int left;
    } busy[] = {{0, 0}, {75, 75}, {150, 150}, {225, 75}, {300, 0}, {375, 75}};
    for (const auto& row : busy) {
        columns = filled(row.progress);
        ASSERT_FALSE(columns.empty()) << row.progress;
        // One pixel of tolerance allows for the antialiased round ends, which may fall on either
        // side of the half-covered limit.
        EXPECT_NEAR(columns.front(), row.left, 1) << row.progress;
        EXPECT_NEAR(columns.back(), row.left + 49, 1) << row.progress;
    }
}

TEST_F(ZelvoStyleTest, IndicatorsTakeTheirColours)
{
    // A disabled radio button: a ring of AlternateBase.
    QStyleOptionButton radio;
    radio.rect = QRect(0, 0, 20, 20);
    radio.state = QStyle::State_None;
    radio.palette = QApplication::palette();
    // The state and the colour group are set together, as Qt does when it fills an option from a
    // widget, so the result is the same whichever of them the drawing code goes by.
    radio.palette.setCurrentColorGroup(QPalette::Disabled);
    QImage image = render(QSize(20, 20), [&](QPainter& painter) {
        style().drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, &painter);
    });
    // Column 1 at half height lies on the ring and the centre lies inside it, so a filled disc
    // would fail the second check.
    EXPECT_EQ(image.pixelColor(1, 10), radio.palette.color(QPalette::Disabled, QPalette::AlternateBase));
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);

    // Checked and enabled: a thick ring of Button.
    radio.state = QStyle::State_Enabled | QStyle::State_On;
    radio.palette.setCurrentColorGroup(QPalette::Active);
    image = render(QSize(20, 20), [&](QPainter& painter) {
        style().drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, &painter);
    });
    // Column 3 is further in than the column checked for the disabled ring, so this shows the
    // thickness as well as the colour.
    EXPECT_EQ(image.pixelColor(3, 10), radio.palette.color(QPalette::Button));

    // A checked check box: Button fill with a ButtonText tick; unchecked: Window.
    QStyleOptionButton check = radio;
    // The option was copied from the radio button, so it is still enabled, on and in the active
    // group. Pixel (10, 17) lies below the tick and shows only the fill.
    image = render(QSize(20, 20), [&](QPainter& painter) {
        style().drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter);
    });
    EXPECT_EQ(image.pixelColor(10, 17), check.palette.color(QPalette::Button));
    EXPECT_EQ(image.pixelColor(7, 12), check.palette.color(QPalette::ButtonText)) << "on the tick";
    check.state = QStyle::State_Enabled | QStyle::State_Off;
    image = render(QSize(20, 20), [&](QPainter& painter) {
        style().drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter);
    });
    // The first pixel is the middle of the empty box and the second is on its outline, which takes
    // the text colour of the window.
    EXPECT_EQ(image.pixelColor(10, 10), check.palette.color(QPalette::Window));
    EXPECT_EQ(image.pixelColor(10, 0), check.palette.color(QPalette::WindowText));
}

// The icon and the text are centred together as one block, not each on its own. The icon is found
// by its colour in the middle row, so its first column tells where the block starts.
TEST_F(ZelvoStyleTest, PushButtonLabelsCentreIconAndText)
{
    QPixmap square(16, 16);
    square.fill(Qt::magenta);
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 120, 40);
    button.state = QStyle::State_Enabled;
    button.palette = QApplication::palette();
    button.icon = QIcon(square);
    button.iconSize = QSize(16, 16);
    // The text width expected below is measured with these metrics, so they have to belong to the
    // font the label is drawn with.
    button.fontMetrics = QFontMetrics(QApplication::font());
    // Reads the option at the time of the call, so setting the text afterwards and calling again
    // measures the icon with its label.
    auto iconColumns = [&] {
        const QImage image = render(QSize(120, 40), [&](QPainter& painter) {
            style().drawControl(QStyle::CE_PushButtonLabel, &button, &painter);
        });
        return columnsOf(image, 20, Qt::magenta);
    };
    std::vector<int> columns = iconColumns();
    // Exactly 16 columns means the icon was neither scaled nor cut off. It also makes sure that
    // there is a first column to read.
    ASSERT_EQ(columns.size(), 16u);
    EXPECT_EQ(columns.front(), (120 - 16) / 2);

    button.text = QStringLiteral("Add");
    const int textWidth = button.fontMetrics.boundingRect(button.rect, Qt::AlignVCenter, button.text).width();
    columns = iconColumns();
    ASSERT_EQ(columns.size(), 16u);
    // The block is icon, a gap of 4 and text. With a text 20 pixels wide it would be 40, and the
    // icon would start at (120 - 40) / 2 = 40 instead of 52 as it does alone.
    EXPECT_EQ(columns.front(), (120 - (16 + textWidth + 4)) / 2);
}

TEST_F(ZelvoStyleTest, PolishAdjustsPalettesAndFlags)
{
    QToolButton tool;
    CardButton card;
    // Taken before polishing, because the check below needs the palette the card's button gave
    // itself.
    const QPalette cardPalette = card.palette();
    // ensurePolished() makes Qt hand the widget to the style without showing it, so no window is
    // needed for these checks.
    tool.ensurePolished();
    card.ensurePolished();
    // An ordinary tool button writes its text in the window's text colour, in the active and the
    // disabled group alike.
    EXPECT_EQ(tool.palette().color(QPalette::Active, QPalette::ButtonText),
              styleColour(QPalette::Active, QPalette::WindowText));
    EXPECT_EQ(tool.palette().color(QPalette::Disabled, QPalette::ButtonText),
              styleColour(QPalette::Disabled, QPalette::WindowText));
    EXPECT_EQ(card.palette(), cardPalette) << "a card's button keeps its own palette";

    InformationPopupButton information;
    information.ensurePolished();
    // The icon's ink is compared without its alpha, so only the colour has to be that of the dark
    // theme.
    EXPECT_EQ(theme_test::inkOf(information.button()->icon(), QIcon::Normal).rgb(), theme_test::darkInk.rgb());

    QMenu menu;
    menu.ensurePolished();
    EXPECT_TRUE(menu.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));

    QScrollArea area;
    QTextEdit text;
    area.ensurePolished();
    text.ensurePolished();
    // A text edit scrolls too, but it is not a QScrollArea. It must keep its own background role,
    // so the change may not reach every scrolling widget.
    EXPECT_EQ(area.viewport()->backgroundRole(), QPalette::Window);
    EXPECT_NE(text.viewport()->backgroundRole(), QPalette::Window);

    QTabBar tabs;
    tabs.ensurePolished();
    EXPECT_TRUE(tabs.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(tabs.focusPolicy(), Qt::StrongFocus);

    QComboBox combo;
    combo.ensurePolished();
    // Asking for the view creates the popup list, and the checks below need it to be a QListView.
    auto* list = qobject_cast<QListView*>(combo.view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->spacing(), 2);
    EXPECT_EQ(list->frameShape(), QFrame::Box);
    EXPECT_EQ(list->lineWidth(), 4);
    // The whole flag word is compared, so an added flag fails here just as a lost one does.
    EXPECT_EQ(int(list->window()->windowFlags()), 0x40000809);
    EXPECT_EQ(combo.palette().color(QPalette::ButtonText), combo.palette().color(QPalette::Text));
    // The placeholder colour is half transparent: 128 of 255.
    EXPECT_EQ(combo.palette().color(QPalette::PlaceholderText).alpha(), 128);
}

TEST_F(ZelvoStyleTest, AComboBoxLabelTakesTheTextColourItsPaletteHasNow)
{
    // A box polished before its window took the theme keeps the button text of the palette
    // it had then: the label must follow the text colour instead, or it reads dark on dark.
    QStyleOptionComboBox option;
    option.rect = QRect(0, 0, 200, 40);
    option.state = QStyle::State_Enabled;
    option.currentText = QStringLiteral("MMMM");
    option.palette = QApplication::palette();
    // Black and white are as far apart as they can be, so the pixels tell without doubt which of
    // the two roles was used.
    option.palette.setColor(QPalette::ButtonText, Qt::black);
    option.palette.setColor(QPalette::Text, Qt::white);
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block destroys the painter before the image is read.
        QPainter painter(&image);
        style().drawControl(QStyle::CE_ComboBoxLabel, &option, &painter);
    }
    int light = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Faint edge pixels are left out and only the body of the letters is counted.
            if (c.alpha() < 128)
                continue;
            const int grey = qGray(c.rgb());
            if (grey > 200)
                ++light;
            else if (grey < 60)
                ++dark;
        }
    // Some light pixels must be there, or an empty drawing would pass the check for no dark ones.
    EXPECT_GT(light, 0);
    EXPECT_EQ(dark, 0);
}

// The button's role in the dialog decides its colours: Ok takes the positive pair, Discard the
// negative one, and Cancel keeps the application's button colour. The disabled group is checked as
// well, since a palette with only its active colours replaced would keep a bright button when
// disabled.
TEST_F(ZelvoStyleTest, DialogButtonsTakeTheirMeaningsColours)
{
    for (const char* theme : {"dark", "light"}) {
        // The box is built after the switch, so its buttons are coloured from the theme that the
        // expected colours are read from.
        setTheme(theme);
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Discard | QDialogButtonBox::Cancel);
        box.ensurePolished();
        const QPalette ok = box.button(QDialogButtonBox::Ok)->palette();
        const QPalette discard = box.button(QDialogButtonBox::Discard)->palette();
        EXPECT_EQ(ok.color(QPalette::Active, QPalette::Button), ZelvoStyle::colour(ZelvoStyle::Positive)) << theme;
        EXPECT_EQ(ok.color(QPalette::Disabled, QPalette::Button),
                  ZelvoStyle::colour(QPalette::Disabled, ZelvoStyle::Positive))
            << theme;
        EXPECT_EQ(ok.color(QPalette::Active, QPalette::ButtonText), ZelvoStyle::colour(ZelvoStyle::PositiveText))
            << theme;
        EXPECT_EQ(discard.color(QPalette::Active, QPalette::Button), ZelvoStyle::colour(ZelvoStyle::Negative))
            << theme;
        EXPECT_EQ(discard.color(QPalette::Disabled, QPalette::ButtonText),
                  ZelvoStyle::colour(QPalette::Disabled, ZelvoStyle::NegativeText))
            << theme;
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->palette().color(QPalette::Button),
                  QApplication::palette().color(QPalette::Button))
            << theme;
        EXPECT_TRUE(box.centerButtons()) << theme;
    }
    EXPECT_EQ(ZelvoStyle::negativeButtonPalette().color(QPalette::Button), ZelvoStyle::colour(ZelvoStyle::Negative));
}

TEST_F(ZelvoStyleTest, ASpinBoxWithoutButtonsDrawsNoArrows)
{
    QSpinBox withButtons;
    QSpinBox without;
    without.setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A value between the two limits leaves both arrows enabled.
    for (QSpinBox* box : {&withButtons, &without}) {
        box->resize(100, 40);
        box->setRange(0, 10);
        box->setValue(5);
    }
    // Counts the pixels that differ from the base colour in the strip where the arrows belong. In
    // a box 100 wide they start at 78 and are 13 wide, and the four rows left out at top and
    // bottom keep the frame out of the count.
    auto arrowPixels = [](QSpinBox& box) {
        const QImage image = box.grab().toImage();
        const QColor base = box.palette().color(QPalette::Base);
        int count = 0;
        for (int y = 4; y < 36; ++y) {
            for (int x = 78; x < 92; ++x)
                count += image.pixelColor(x, y).rgb() != base.rgb();
        }
        return count;
    };
    EXPECT_GT(arrowPixels(withButtons), 0);
    EXPECT_EQ(arrowPixels(without), 0);
}

// Two icons with the same cache key share the same data, so an equal key shows that the second
// request drew nothing new. The direction and the pixel ratio must each lead to a different entry,
// or a widget would get the wrong arrow or a blurred one.
TEST_F(ZelvoStyleTest, StandardIconsComeFromTheThemeAndTheArrowCache)
{
    EXPECT_FALSE(style().standardIcon(QStyle::SP_DirIcon).isNull());
    EXPECT_FALSE(style().standardIcon(QStyle::SP_LineEditClearButton).isNull());
    const QIcon up = style().standardIcon(QStyle::SP_ArrowUp);
    EXPECT_EQ(style().standardIcon(QStyle::SP_ArrowUp).cacheKey(), up.cacheKey()) << "drawn once";
    EXPECT_NE(style().standardIcon(QStyle::SP_ArrowDown).cacheKey(), up.cacheKey());
    EXPECT_NE(style().cachedArrowIcon(ZelvoStyle::ArrowUp, 2.0).cacheKey(), up.cacheKey()) << "one per ratio";

    const QPixmap pixmap = ZelvoStyle::tintedPixmap(ZelvoStyle::ArrowLeft, QPalette::Active, 16, 2.0,
                                                    QApplication::palette());
    // 16 logical pixels at a ratio of 2.0 need 32 real ones, and the pixmap carries the ratio so
    // that it is still laid out as 16.
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
}

// A drawing that has no disabled variant, shown off on the window of either theme, stands
// about as far from it as the theme's own disabled drawings (#8a8a8a) do, in its own colour,
// at any pixel ratio.
TEST_F(ZelvoStyleTest, ADrawingWithoutADisabledVariantFadesWhenOff)
{
    for (const char* theme : {"dark", "light"}) {
        setTheme(theme);
        const QColor window = QApplication::palette().color(QPalette::Window);
        const QIcon icon(QStringLiteral(":/%1/icons/undo.svg").arg(QLatin1String(theme)));
        const QColor faded = theme_test::inkOf(icon, QIcon::Disabled);
        const QColor drawn = theme_test::inkOf(icon, QIcon::Normal);
        // The fading has to come from transparency. The colour checks that follow rule out a
        // drawing that was merely made grey.
        EXPECT_LT(faded.alpha(), 160) << theme;
        // The drawing's own colour, as far as a faint pixel keeps it.
        for (const auto& [fadedChannel, drawnChannel] :
             {std::pair{faded.red(), drawn.red()}, {faded.green(), drawn.green()}, {faded.blue(), drawn.blue()}})
            EXPECT_NEAR(fadedChannel, drawnChannel, 2) << theme;
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap off = icon.pixmap(QSize(24, 24), ratio, QIcon::Disabled, QIcon::Off);
            // The faded drawing must have as many pixels as the normal one, or it would look
            // blurred or change size when a control is disabled.
            EXPECT_EQ(off.size(), icon.pixmap(QSize(24, 24), ratio, QIcon::Normal, QIcon::Off).size()) << theme;
            EXPECT_EQ(off.devicePixelRatio(), ratio) << theme;
            // Seen on the window, pixel for pixel: the pixel furthest from it.
            QImage drawing = off.toImage();
            // With its ratio of 2.0 the image would be painted at half size and its pixels mixed.
            // At 1.0 each pixel lands on one pixel of the window colour.
            drawing.setDevicePixelRatio(1.0);
            const QImage seen = render(drawing.size(), [&](QPainter& painter) {
                painter.fillRect(drawing.rect(), window);
                painter.drawImage(QPoint(0, 0), drawing);
            });
            // Starts from the window itself, at a distance of 0. The distance is taken without its
            // sign, because a drawing is lighter than a dark window and darker than a light one.
            int furthest = window.lightness();
            for (int y = 0; y < seen.height(); ++y) {
                for (int x = 0; x < seen.width(); ++x) {
                    const int lightness = seen.pixelColor(x, y).lightness();
                    if (std::abs(lightness - window.lightness()) > std::abs(furthest - window.lightness()))
                        furthest = lightness;
                }
            }
            // The grey has a lightness of 138, so the strongest pixel must lie between 130 and 146
            // in either theme.
            EXPECT_NEAR(furthest, QColor(0x8a, 0x8a, 0x8a).lightness(), 8) << theme << " " << ratio;
        }
    }
}

TEST_F(ZelvoStyleTest, SwatchesHatchesAndPills)
{
    const QImage swatch = ZelvoStyle::colourSwatchIcon(Qt::red, 20).pixmap(20, 20).toImage();
    EXPECT_EQ(swatch.pixelColor(10, 10), QColor(Qt::red));
    // The swatch does not fill its square: the corner pixel stays clear while the middle has the
    // full colour.
    EXPECT_EQ(swatch.pixelColor(0, 0).alpha(), 0);

    const QImage hatch = ZelvoStyle::hatchBrush(8, 1.0, Qt::green, Qt::blue).texture().toImage();
    // The tile is twice the given size at a ratio of 1.0. The size is settled before the pixels
    // are read, because their positions depend on it.
    ASSERT_EQ(hatch.size(), QSize(16, 16));
    EXPECT_EQ(hatch.pixelColor(12, 1), QColor(Qt::blue)) << "the band";
    EXPECT_EQ(hatch.pixelColor(2, 2), QColor(Qt::green)) << "the ground";
    // An invalid ground colour leaves the space between the bands transparent, so whatever lies
    // below shows through.
    const QImage bare = ZelvoStyle::hatchBrush(8, 1.0, Qt::green, QColor()).texture().toImage();
    EXPECT_EQ(bare.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(ZelvoStyle::backgroundBrush(1, 1.0).color(), ZelvoStyle::colour(ZelvoStyle::Positive));
    // A number without a brush of its own gives no brush, not the colour of some other number.
    EXPECT_EQ(ZelvoStyle::backgroundBrush(9, 1.0).style(), Qt::NoBrush);

    // The ends are half circles with a radius of 10, half the height. (2, 10) is 8 from the centre
    // at (10, 10) and so inside, while (1, 1) is about 12.7 away and outside, although it lies
    // within the bounding rectangle.
    const QPainterPath pill = ZelvoStyle::pillPath(QRectF(0, 0, 100, 20));
    const QRectF bounds = pill.boundingRect();
    EXPECT_NEAR(bounds.left(), 0, 1e-6);
    EXPECT_NEAR(bounds.top(), 0, 1e-6);
    EXPECT_NEAR(bounds.right(), 100, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 20, 1e-6);
    EXPECT_TRUE(pill.contains(QPointF(50, 10)));
    EXPECT_TRUE(pill.contains(QPointF(2, 10)));
    EXPECT_FALSE(pill.contains(QPointF(1, 1)));
}

// The sizes are in points and may be fractions: 11.25 is 1.25 times the small font and 18 is twice
// it. The family is the name that was asked for, so that check does not depend on the font being
// installed.
TEST_F(ZelvoStyleTest, FontsByUse)
{
    EXPECT_DOUBLE_EQ(ZelvoStyle::smallFont().pointSizeF(), 9);
    EXPECT_DOUBLE_EQ(ZelvoStyle::subtitleFont().pointSizeF(), 11.25);
    EXPECT_DOUBLE_EQ(ZelvoStyle::titleFont().pointSizeF(), 18);
    EXPECT_EQ(ZelvoStyle::titleFont().weight(), QFont::Light);
    EXPECT_EQ(ZelvoStyle::smallFont().family(), QStringLiteral("Noto Sans"));
}

} // namespace zelvo_style_test
