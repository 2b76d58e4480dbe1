/*
 * Checks the switch, segmented control, tab widget, read-only combo box and disclosure button by
 * their geometry, by simulated input and by the pixels they paint. Tests that read pixels run
 * inside forEachTheme and take the expected colours from ZelvoStyle or the widget's own palette,
 * so they hold no literal theme colours. The pixels come from renderAtUnitScale or from an image
 * the test paints itself at the widget's size, so sample points are plain widget coordinates.
 * Several tests also save a picture per theme, and the last one asserts nothing and only makes
 * such a picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QtGui/QAction>
#include <QtGui/QFontMetricsF>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "kit_test_support.h"
#include "widgets/read_only_combo_box.h"
#include "widgets/switch_control.h"
#include "widgets/zelvo_progressive_disclosure_button.h"
#include "widgets/zelvo_segmented_control.h"
#include "widgets/zelvo_tab_widget.h"

using kit_test::forEachTheme;
using kit_test::renderAtUnitScale;

namespace {

// Equal in 8-bit channels, give or take the rounding of derived colours.
bool near(const QColor& actual, const QColor& expected)
{
    // The tolerance applies to each channel on its own, alpha included: 100 against 101 passes,
    // 100 against 102 fails, however well the other three agree.
    return std::abs(actual.red() - expected.red()) <= 1 && std::abs(actual.green() - expected.green()) <= 1 &&
           std::abs(actual.blue() - expected.blue()) <= 1 && std::abs(actual.alpha() - expected.alpha()) <= 1;
}

// A flat grey icon of 16 by 16, the segmented control's icon size, so that the icon's share of a
// segment's width is exactly 16.
QIcon squareIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x80, 0x80, 0x80));
    return QIcon(pixmap);
}

} // namespace

TEST(SwitchControl, IsAFixedCheckableTrack)
{
    SwitchControl control;
    EXPECT_TRUE(control.isCheckable());
    EXPECT_EQ(control.sizeHint(), QSize(60, 30));
    EXPECT_EQ(control.minimumSizeHint(), QSize(60, 30));
    EXPECT_EQ(control.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(control.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    control.resize(control.sizeHint());
    control.show();
    // The spy is attached before the first click and records the bool argument of each toggled
    // signal: the first click switches on, the second off again.
    QSignalSpy toggled(&control, &QAbstractButton::toggled);
    QTest::mouseClick(&control, Qt::LeftButton);
    QTest::mouseClick(&control, Qt::LeftButton);
    ASSERT_EQ(toggled.size(), 2);
    EXPECT_TRUE(toggled[0][0].toBool());
    EXPECT_FALSE(toggled[1][0].toBool());
}

TEST(SwitchControl, TrackColourFollowsStateAndKnobSide)
{
    forEachTheme([](const QString& theme) {
        struct Row
        {
            const char* what;
            bool checked;
            bool enabled;
        } rows[] = {
            {"on", true, true},
            {"off", false, true},
            {"on, disabled", true, false},
            {"off, disabled", false, false},
        };
        for (const Row& row : rows) {
            SwitchControl control;
            // The sample points below are fixed pixels of a 60 by 30 track, so the size is set
            // here instead of being left to a layout.
            control.resize(60, 30);
            control.setChecked(row.checked);
            control.setEnabled(row.enabled);
            const QImage image = renderAtUnitScale(&control);
            const QColor base = ZelvoStyle::colour(row.enabled ? QPalette::Active : QPalette::Disabled,
                                                   row.checked ? ZelvoStyle::Positive : ZelvoStyle::Negative);
            // darker(114) divides the HSV value by 1.14, so a value of 200 becomes about 175. A
            // disabled switch has no darker edge: its frame is expected in the track colour
            // itself.
            const QColor frame = row.enabled ? base.darker(114) : base;
            const std::string what = theme.toStdString() + ": " + row.what;
            // The track shows on the side away from the knob; its top edge is the frame.
            const int free = row.checked ? 18 : 40;
            // The knob sits on the right when the switch is on and on the left when it is off.
            // Column 40 is therefore knob in the checked rows and bare track in the others, which
            // also catches a knob drawn on the wrong side.
            const int knob = row.checked ? 40 : 20;
            EXPECT_TRUE(near(image.pixelColor(free, 15), base)) << what;
            EXPECT_TRUE(near(image.pixelColor(free, 0), frame)) << what;
            // No focus ring on a switch without focus: the track runs on under it.
            EXPECT_TRUE(near(image.pixelColor(free, 4), base)) << what;
            // The knob takes Base from the Active group in all four rows, so disabling a switch
            // changes its track and frame but not its knob.
            EXPECT_TRUE(near(image.pixelColor(knob, 6), control.palette().color(QPalette::Active, QPalette::Base)))
                << what;
        }

        // Adding the switches to the layout makes them children of this widget, so the unique_ptr
        // frees the layout and the switches together at the end of each theme.
        auto row = std::make_unique<QWidget>();
        row->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(row.get());
        for (int i = 0; i < 4; ++i) {
            auto* control = new SwitchControl;
            // The index covers the four states: 0 is on, 1 is off, 2 is on and disabled, 3 is off
            // and disabled.
            control->setChecked(i % 2 == 0);
            control->setEnabled(i < 2);
            layout->addWidget(control);
        }
        row->show();
        kit_test::saveWidgetPicture(row.get(), QStringLiteral("switch_control"), theme);
    });
}

TEST(ZelvoSegmentedControl, SizeHintAddsTheEndsAndGaps)
{
    // The delegate is asked directly, with made-up segments while the control has none, so the sum
    // can be checked without depending on a font.
    ZelvoSegmentedControl::Delegate delegate;
    ZelvoSegmentedControl control;
    SegmentedControl::Segments segments(3);
    segments[0].minimumWidth = 40;
    segments[1].minimumWidth = 50;
    segments[2].minimumWidth = 60;
    // The contents give 40 + 50 + 60 = 150, the two ends 15 each and the two gaps between three
    // segments 19 each: 150 + 30 + 38 = 218. The height stays 30.
    EXPECT_EQ(delegate.sizeHint(control, segments), QSize(218, 30));
    EXPECT_EQ(control.iconSize(), QSize(16, 16));

    // Content widths: icon 16, text advance, 4 between them.
    control.addSegment(QStringLiteral("Plan"));
    control.addIconSegment(squareIcon());
    // Index -1 appends, so the segment with icon and text is the third, as the order of the
    // expected widths shows.
    control.insertSegment(-1, squareIcon(), QStringLiteral("Scenes"));
    const QFontMetricsF metrics(control.font());
    const std::vector<int> widths = delegate.minimumSegmentWidths(control, control.segments());
    // Text advances are fractional and the expected widths cut them to whole pixels: an advance of
    // 30.7 counts as 30. The 4 pixels stand only between an icon and a text, so the segment with
    // just an icon is 16 wide.
    EXPECT_EQ(widths, (std::vector<int>{int(metrics.horizontalAdvance(QStringLiteral("Plan"))), 16,
                                        int(16 + 4 + metrics.horizontalAdvance(QStringLiteral("Scenes")))}));
    EXPECT_EQ(control.sizeHint(), QSize(30 + 2 * 19 + widths[0] + widths[1] + widths[2], 30));
}

TEST(ZelvoSegmentedControl, SpareWidthGoesToTheFirstSegmentsAndGapsSplitAtTheirMiddle)
{
    ZelvoSegmentedControl control;
    for (const char* text : {"Day", "Week", "Month"})
        control.addSegment(QString::fromLatin1(text));
    const int natural = control.minimumSizeHint().width();
    // Two pixels more than the minimum, fewer than there are segments, show how a remainder is
    // shared out: one pixel each to the first two segments and none to the third.
    control.resize(natural + 2, 30);
    control.show();
    const SegmentedControl::Segments& segments = control.segments();
    const int extra[] = {1, 1, 0};
    // The first segment starts after the left end of 15 pixels, and each further one starts 19
    // pixels after the previous one stops. With a first width of 26, the second segment starts at
    // 15 + 26 + 19 = 60.
    double x = 15;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(segments[i].width, segments[i].minimumWidth + extra[i]) << i;
        EXPECT_EQ(segments[i].x, x) << i;
        x = int(x + 19 + segments[i].width);
    }

    // A gap is 19 pixels wide, so its middle lies 9.5 pixels past the segment on its left: a click
    // at 9 still belongs to that segment, one at 10 to the next. The ends outside the first and
    // last contents count as part of those segments.
    struct Row
    {
        const char* what;
        int x;
        int expected;
    } rows[] = {
        {"left end", 0, 0},
        {"gap, left of its middle", int(segments[0].x + segments[0].width + 9), 0},
        {"gap, at its middle", int(segments[0].x + segments[0].width + 10), 1},
        {"second segment", int(segments[1].x + 1), 1},
        {"right end", control.width() - 1, 2},
    };
    for (const Row& row : rows) {
        // Without a selection to start from, each click has to make its own. Otherwise the second
        // row, which expects 0 just like the first, would pass even if its click did nothing.
        control.setCurrentIndex(-1);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(row.x, 15));
        EXPECT_EQ(control.currentIndex(), row.expected) << row.what;
    }
}

TEST(ZelvoSegmentedControl, DisabledSegmentsAreNeverHighlighted)
{
    forEachTheme([](const QString& theme) {
        ZelvoSegmentedControl control;
        for (const char* text : {"Off", "Dim", "Full"})
            control.addSegment(QString::fromLatin1(text));
        control.setSegmentEnabled(1, false);
        control.setCurrentIndex(0);
        control.resize(control.sizeHint());
        control.show();
        const auto paint = [&](bool hovered, int index) {
            // The hover flag is set on a copy of the segments, so the control keeps its state and
            // two paintings differ in nothing but that flag.
            SegmentedControl::Segments segments = control.segments();
            segments[index].hovered = hovered;
            QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels. Clearing it lets whole images be compared,
            // including the places the delegate does not paint.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            ZelvoSegmentedControl::Delegate::instance()->paint(control, segments, painter);
            return image;
        };
        EXPECT_EQ(paint(true, 1), paint(false, 1)) << theme.toStdString();
        // The enabled third segment must change under the same hover. This shows that the equality
        // above comes from the disabled state and not from a delegate that ignores hovering.
        EXPECT_NE(paint(true, 2), paint(false, 2)) << theme.toStdString();

        // The current segment is a Button-coloured pill.
        const SegmentedControl::Segment& current = control.segments()[0];
        const QImage image = paint(false, 2);
        // The current segment's content starts at 15, so this samples column 11: within the pill's
        // padding, left of the text, where no glyph can colour the pixel.
        EXPECT_EQ(image.pixelColor(int(current.x) - 4, 15), control.palette().color(QPalette::Active, QPalette::Button))
            << theme.toStdString();
        // Row 4 of a segment that is neither current nor hovered lies near the top edge and shows
        // the control's plain Base background.
        EXPECT_EQ(image.pixelColor(int(control.segments()[2].x) + 1, 4), control.palette().color(QPalette::Base))
            << theme.toStdString();
    });
}

TEST(ZelvoTabWidget, TabsDriveTheStackAndActionsTheToolBar)
{
    ZelvoTabWidget tabs;
    auto* first = new QLabel(QStringLiteral("First"));
    auto* second = new QLabel(QStringLiteral("Second"));
    EXPECT_EQ(tabs.addTab(first, QStringLiteral("Scenes")), 0);
    EXPECT_EQ(tabs.addTab(second, QStringLiteral("Spaces")), 1);
    EXPECT_EQ(tabs.indexOf(second), 1);
    EXPECT_EQ(tabs.currentWidget(), first);
    EXPECT_FALSE(tabs.tabBar()->drawBase());
    EXPECT_FALSE(tabs.tabBar()->expanding());
    EXPECT_EQ(tabs.stack()->contentsMargins(), QMargins(4, 6, 4, 4));

    // The spy starts after both pages are in, so signals sent while adding tabs do not enter the
    // counts below.
    QSignalSpy changed(&tabs, &ZelvoTabWidget::currentChanged);
    tabs.setCurrentWidget(second);
    EXPECT_EQ(tabs.tabBar()->currentIndex(), 1);
    EXPECT_EQ(tabs.currentWidget(), second);
    EXPECT_EQ(changed.size(), 1);
    // A widget that was never added as a page leaves the current page alone and sends no signal.
    QLabel stranger;
    tabs.setCurrentWidget(&stranger);
    EXPECT_EQ(tabs.currentWidget(), second);
    EXPECT_EQ(changed.size(), 1);
    // The link works in both directions: setCurrentWidget moved the tab bar above, and here the
    // tab bar moves the stack. Each change is announced once.
    tabs.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(tabs.currentWidget(), first);
    EXPECT_EQ(changed.size(), 2);

    tabs.setTabText(1, QStringLiteral("Rooms"));
    tabs.setTabToolTip(1, QStringLiteral("The rooms of the building"));
    EXPECT_EQ(tabs.tabBar()->tabText(1), QStringLiteral("Rooms"));
    EXPECT_EQ(tabs.tabBar()->tabToolTip(1), QStringLiteral("The rooms of the building"));

    QAction add(QStringLiteral("Add"));
    tabs.addAction(&add);
    EXPECT_TRUE(tabs.toolBar()->actions().contains(&add));
    tabs.removeAction(&add);
    EXPECT_FALSE(tabs.toolBar()->actions().contains(&add));
    EXPECT_TRUE(tabs.toolBar()->actions().isEmpty());
}

TEST(ZelvoTabWidget, EmptyToolBarKeepsAToolButtonsHeight)
{
    forEachTheme([](const QString& theme) {
        ZelvoTabWidget tabs;
        tabs.addTab(new QLabel(QStringLiteral("Page")), QStringLiteral("Scenes"));
        // The height is taken while the tool bar is still empty. It must already be enough for a
        // button with an icon, so that the first action does not make the bar grow and push the
        // pages down.
        const int empty = tabs.toolBar()->minimumSizeHint().height();
        QAction action(ZelvoAppTheme::icon(QStringLiteral("add")), QStringLiteral("Add"));
        tabs.addAction(&action);
        auto* button = qobject_cast<QToolButton*>(tabs.toolBar()->widgetForAction(&action));
        // The button is used on the next line, so a null one must stop here. The ASSERT returns
        // from the lambda only, that is, from this theme's run.
        ASSERT_NE(button, nullptr);
        EXPECT_GE(empty, button->sizeHint().height()) << theme.toStdString();

        tabs.addToolBarSpacer();
        tabs.addToolBarSeparator();
        auto* label = new QLabel(QStringLiteral("12 scenes"));
        EXPECT_NE(tabs.addToolBarWidget(label), nullptr);
        tabs.resize(360, 160);
        tabs.show();
        const QImage image = renderAtUnitScale(&tabs);
        // The pages scroll below the tabs: the stack lies in a scroll area of the widget.
        const QRect stack(tabs.stack()->mapTo(&tabs, QPoint(0, 0)), tabs.stack()->size());
        // The stack's top margin is 6 pixels, so its first two rows are free of the page and show
        // only the stack's own painting, in AlternateBase.
        EXPECT_EQ(image.pixelColor(stack.left() + 20, stack.top()), tabs.palette().color(QPalette::AlternateBase))
            << theme.toStdString();
        EXPECT_EQ(image.pixelColor(stack.left() + 20, stack.top() + 1), tabs.palette().color(QPalette::AlternateBase))
            << theme.toStdString();
        kit_test::saveWidgetPicture(&tabs, QStringLiteral("zelvo_tab_widget"), theme);
    });
}

// Pages taller than the room the tabs leave them scroll below the tabs. The focus on a
// page's last field passes, as its tab is left, to the next page's last field, which the
// scroll area would scroll to: the next page opens at its top instead.
TEST(ZelvoTabWidget, APageChosenOpensAtItsTop)
{
    ZelvoTabWidget tabs;
    QList<QLineEdit*> lasts;
    for (const char* title : {"Patch", "Control"}) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QToolButton);
        // The spacing alone is taller than the 160 pixels of the whole tab widget, so the last
        // field starts out of sight and the page has to scroll.
        column->addSpacing(400);
        lasts << new QLineEdit;
        column->addWidget(lasts.back());
        tabs.addTab(page, QString::fromLatin1(title));
    }
    tabs.setLeastHeightLimit(120);
    tabs.resize(360, 160);
    tabs.show();
    // A widget has keyboard focus only in the active window, so without this wait the focus check
    // below could fail for reasons unrelated to the tabs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs));
    // The scroll area is found by its object name. Renaming it in the widget makes this lookup
    // return null.
    auto* scroller = tabs.findChild<QScrollArea*>(QStringLiteral("tabPageScroller"));
    ASSERT_NE(scroller, nullptr);
    lasts[0]->setFocus();
    scroller->ensureWidgetVisible(lasts[0]);
    ASSERT_TRUE(lasts[0]->hasFocus());
    // The page must really be scrolled before the tab changes, otherwise the 0 expected at the end
    // would prove nothing.
    ASSERT_GT(scroller->verticalScrollBar()->value(), 0) << "the page scrolls below the tabs";

    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(1).center());
    ASSERT_EQ(tabs.currentWidget(), lasts[1]->parentWidget());
    EXPECT_EQ(scroller->verticalScrollBar()->value(), 0);
}

TEST(ReadOnlyComboBox, LeavesWheelAndHoverToTheWidgetsBehindIt)
{
    QScrollArea area;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* combo = new ReadOnlyComboBox;
    combo->addItems({QStringLiteral("Art-Net"), QStringLiteral("sACN"), QStringLiteral("KiNET")});
    // The middle item has a neighbour on either side, so a step in either direction would show as
    // a changed index.
    combo->setCurrentIndex(1);
    layout->addWidget(combo);
    layout->addSpacing(2000);
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
    EXPECT_EQ(combo->focusPolicy(), Qt::NoFocus);

    // The combo box leaves the wheel unhandled, so that the application hands it on to the
    // widgets behind it; its item stays.
    const QPointF at(10, 10);
    // An angle delta of -120 is one notch of a common mouse wheel towards the user, which moves an
    // ordinary combo box on to its next item.
    QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    EXPECT_FALSE(QApplication::sendEvent(combo, &wheel));
    EXPECT_EQ(combo->currentIndex(), 1);
    // The counter-check: the same turn of the wheel is handled by a plain QComboBox, so the
    // refusal above is the read-only box's own doing and not a flaw in the event built here.
    QComboBox ordinary;
    ordinary.addItems({QStringLiteral("Art-Net"), QStringLiteral("sACN")});
    QWheelEvent ordinaryWheel(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
    EXPECT_TRUE(QApplication::sendEvent(&ordinary, &ordinaryWheel)) << "an ordinary combo box takes it";
    for (const QEvent::Type type : {QEvent::HoverEnter, QEvent::HoverMove, QEvent::HoverLeave}) {
        QHoverEvent hover(type, at, at, at);
        EXPECT_FALSE(QApplication::sendEvent(combo, &hover)) << type;
    }

    // On an ordinary combo box the click would open the list and the Down key would choose the
    // next item. Here the item stays at 1 and the list stays closed.
    QTest::mouseClick(combo, Qt::LeftButton);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_FALSE(combo->view()->isVisible());

    // Read-only applies to the user's input only: the program can still change the item.
    combo->setCurrentIndex(2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("KiNET"));
}

namespace {

// The using declarations make the three drawing steps public, so a test can run each one alone on
// its own painter. The last one inherits the constructors.
class ExposedDisclosureButton : public ZelvoProgressiveDisclosureButton
{
public:
    using ZelvoProgressiveDisclosureButton::drawBackground;
    using ZelvoProgressiveDisclosureButton::drawFocus;
    using ZelvoProgressiveDisclosureButton::drawLabel;
    using ZelvoProgressiveDisclosureButton::ZelvoProgressiveDisclosureButton;
};

// The match is exact. Smoothed glyph edges blend with the background and do not count, so the
// label needs at least one fully covered pixel in the colour.
bool hasInk(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST(ZelvoProgressiveDisclosureButton, FocusIsShownByTheLinkColouredLabel)
{
    forEachTheme([](const QString& theme) {
        ExposedDisclosureButton button;
        button.setText(QStringLiteral("More options"));
        button.resize(200, 24);
        // Runs a single drawing step on a transparent image. The pen starts as ButtonText, so
        // link-coloured pixels can only come from a step that sets that colour itself.
        const auto draw = [&](auto step) {
            QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setPen(button.palette().color(QPalette::ButtonText));
            painter.setFont(button.font());
            step(painter);
            return image;
        };
        QStyleOptionButton option;
        option.initFrom(&button);
        option.rect = button.rect();
        const QColor link = option.palette.color(QPalette::Link);

        // The state is written by hand over what initFrom read, so the button needs neither a
        // window nor real focus to be drawn as focused.
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        EXPECT_TRUE(hasInk(draw([&](QPainter& p) { button.drawLabel(&p, option); }), link)) << theme.toStdString();
        option.state = QStyle::State_Enabled;
        EXPECT_FALSE(hasInk(draw([&](QPainter& p) { button.drawLabel(&p, option); }), link)) << theme.toStdString();

        // The image of a step that draws nothing. Matching it proves that drawFocus adds no ring
        // and that the background stays empty until the mouse is over the button.
        const QImage blank = draw([](QPainter&) {});
        EXPECT_EQ(draw([&](QPainter& p) { button.drawFocus(&p); }), blank);
        EXPECT_EQ(draw([&](QPainter& p) { button.drawBackground(&p, option); }), blank);
        option.state |= QStyle::State_MouseOver;
        EXPECT_NE(draw([&](QPainter& p) { button.drawBackground(&p, option); }), blank) << theme.toStdString();
    });
}

TEST(Controls, ReviewPictureOfEveryControl)
{
    forEachTheme([](const QString& theme) {
        auto page = std::make_unique<QWidget>();
        page->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(page.get());

        auto* switches = new QHBoxLayout;
        for (int i = 0; i < 4; ++i) {
            auto* control = new SwitchControl;
            control->setChecked(i % 2 == 0);
            control->setEnabled(i < 2);
            switches->addWidget(control);
        }
        switches->addStretch();
        layout->addLayout(switches);

        auto* segmented = new ZelvoSegmentedControl;
        segmented->addSegment(QStringLiteral("Day"));
        segmented->addSegment(QStringLiteral("Week"));
        segmented->insertSegment(-1, ZelvoAppTheme::icon(QStringLiteral("scenes")), QStringLiteral("Month"));
        // After the -1 insertion put Month at index 2, this icon becomes index 3, the one disabled
        // on the next line.
        segmented->addIconSegment(ZelvoAppTheme::icon(QStringLiteral("settings")));
        segmented->setSegmentEnabled(3, false);
        segmented->setCurrentIndex(1);
        layout->addWidget(segmented, 0, Qt::AlignLeft);
        // Disabled as a whole, to be seen next to the control above, in which just one segment is
        // disabled.
        auto* disabledSegmented = new ZelvoSegmentedControl;
        disabledSegmented->addSegment(QStringLiteral("Off"));
        disabledSegmented->addSegment(QStringLiteral("On"));
        disabledSegmented->setCurrentIndex(0);
        disabledSegmented->setEnabled(false);
        layout->addWidget(disabledSegmented, 0, Qt::AlignLeft);

        auto* tabs = new ZelvoTabWidget;
        tabs->addTab(new QLabel(QStringLiteral("The scenes of the project")), QStringLiteral("Scenes"));
        tabs->addTab(new QLabel(QStringLiteral("Spaces")), QStringLiteral("Spaces"));
        tabs->addToolBarSpacer();
        // Adding an action to a widget does not hand over its ownership, so the tab widget is
        // given as its parent and deletes it.
        auto* add = new QAction(ZelvoAppTheme::icon(QStringLiteral("add")), QStringLiteral("Add"), tabs);
        tabs->addAction(add);
        tabs->setMinimumHeight(110);
        layout->addWidget(tabs);

        auto* combo = new ReadOnlyComboBox;
        combo->addItem(ZelvoAppTheme::icon(QStringLiteral("stations")), QStringLiteral("Touch station 1"));
        layout->addWidget(combo);

        auto* disclosure = new ZelvoProgressiveDisclosureButton;
        disclosure->setText(QStringLiteral("Advanced settings"));
        disclosure->setChecked(true);
        layout->addWidget(disclosure);
        auto* closed = new ZelvoProgressiveDisclosureButton;
        closed->setText(QStringLiteral("Closed section"));
        layout->addWidget(closed);

        // The height hint is read after the last widget has been added, so the picture has room
        // for all of them.
        page->resize(420, page->sizeHint().height());
        page->show();
        kit_test::saveWidgetPicture(page.get(), QStringLiteral("controls"), theme);
    });
}
