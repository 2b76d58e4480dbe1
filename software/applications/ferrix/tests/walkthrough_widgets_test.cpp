/*
 * Tests two widgets: the menu of recent files, against a real list of files, and the walkthrough's
 * bubble, through its geometry, its mouse handling and its painted pixels. The bubble's fixture
 * sets texts and a step position and spies on the three request signals; its tests resize the
 * bubble to its size hint before they click, so that the button areas belong to the actual size.
 * Expected sizes are built from scaled lengths and font metrics, so they hold at other screen
 * scales too. The painting tests run once for each theme and save pictures.
 */
#include <gtest/gtest.h>

#include <QtGui/QFontMetricsF>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/settings/recent_files.h"
#include "widgets/recent_file_menu.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/walkthrough_tool_tip.h"
#include "tests/kit_test_support.h"

namespace walkthrough_widgets_test {
namespace {

// --- Recent-file menu ------------------------------------------------------------------------

TEST(RecentFileMenu, ListsFileNamesReportsFullPathsAndIsDisabledWhenEmpty)
{
    RecentFiles files(5);
    RecentFileMenu menu(&files);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.isEnabled());

    files.add(QStringLiteral("/projects/Lobby.vnproj"));
    files.add(QStringLiteral("/projects/hall/Hall.vnproj"));
    ASSERT_EQ(menu.actions().size(), 2) << "rebuilt on every change of the list";
    EXPECT_TRUE(menu.isEnabled());
    // The file added last comes first.
    QAction* newest = menu.actions()[0];
    EXPECT_EQ(newest->text(), QStringLiteral("Hall.vnproj"));
    // The entry shows only the file name, so the tool tip is the place where two files of the same
    // name can be told apart.
    EXPECT_EQ(newest->toolTip(), files.list()[0]);
    EXPECT_TRUE(menu.toolTipsVisible());
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Lobby.vnproj"));

    QSignalSpy chosen(&menu, &RecentFileMenu::triggered);
    newest->trigger();
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the full path as the list holds it, not the shortened text of the entry.
    EXPECT_EQ(chosen[0][0].toString(), files.list()[0]);

    files.clear();
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.isEnabled());
}

TEST(RecentFileMenu, LooksLikeAMenuOfFileNames)
{
    RecentFiles files(5);
    files.add(QStringLiteral("/projects/Lobby.vnproj"));
    files.add(QStringLiteral("/projects/hall/Main Hall 2.vnproj"));
    kit_test::forEachTheme([&](const QString& theme) {
        // A new menu for each theme, all on the same list, so nothing painted or measured under
        // the previous theme is carried over.
        RecentFileMenu menu(&files);
        menu.adjustSize();
        const QString longest = QStringLiteral("Main Hall 2.vnproj");
        // Strictly wider than the longest name, since the entry also needs room around its text.
        EXPECT_GT(menu.sizeHint().width(), QFontMetrics(menu.font()).horizontalAdvance(longest));
        kit_test::saveWidgetPicture(&menu, QStringLiteral("recent_file_menu"), theme);
    });
}

// --- Walkthrough tool tip ----------------------------------------------------------------------

class WalkthroughToolTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tip.setTitle(QStringLiteral("Tour the UI"));
        tip.setStepText(QStringLiteral("Click Control."));
        // Positions count from 0: this is the first step of four.
        tip.setStepPosition(0, 4);
    }

    // Sends a real mouse click to the middle of an area given in the bubble's own coordinates.
    void click(const QRectF& area) { QTest::mouseClick(&tip, Qt::LeftButton, {}, area.center().toPoint()); }

    WalkthroughToolTip tip;
    QSignalSpy closed{&tip, &WalkthroughToolTip::closeRequested};
    QSignalSpy back{&tip, &WalkthroughToolTip::backRequested};
    QSignalSpy next{&tip, &WalkthroughToolTip::nextRequested};
};

TEST_F(WalkthroughToolTipTest, FourDotsMakeARowOfThirtyThreePixelsAtNinetySixDpi)
{
    // Four dots of diameter 2 * 3 make 24, and the three gaps of 3 between them make 9: together
    // 33 at unit scale.
    EXPECT_DOUBLE_EQ(tip.dotRowWidth(), 4 * 2 * Korvel::dpiScaled(3) + 3 * Korvel::dpiScaled(3));
    // From centre to centre it is one diameter and one gap, 6 + 3 = 9.
    EXPECT_DOUBLE_EQ(tip.dotPitch(), 3 * Korvel::dpiScaled(3));
    EXPECT_DOUBLE_EQ(tip.dotCentre(1).x() - tip.dotCentre(0).x(), tip.dotPitch());
    // The row is centred on the bubble.
    EXPECT_DOUBLE_EQ((tip.dotCentre(0).x() + tip.dotCentre(3).x()) / 2, tip.sizeHint().width() / 2.0);
    // The plain numbers hold only where one unit is one pixel; the scaled formulas above cover
    // other screens.
    if (Korvel::dpiScaled(1) == 1.0) {
        EXPECT_DOUBLE_EQ(tip.dotRowWidth(), 33.0);
        EXPECT_DOUBLE_EQ(tip.dotPitch(), 9.0);
    }
}

TEST_F(WalkthroughToolTipTest, TheSizeFollowsTheTextsAndTheDescriptionAddsItsHeightAndSpacing)
{
    const QFontMetricsF small(ZelvoStyle::smallFont());
    const QFontMetricsF text(ZelvoStyle::subtitleFont());
    const double m = Korvel::dpiScaled(20), s = Korvel::dpiScaled(9), c = Korvel::dpiScaled(16);
    const double r = Korvel::dpiScaled(3);
    const double texts = std::max(small.horizontalAdvance(tip.title()), text.horizontalAdvance(tip.stepText()));
    // The wider of the text part and the dot row decides. At unit scale the text part is the
    // longer text plus 9 + 16, and the dot row is 33, so very short texts leave the width to the
    // dots.
    const double u = std::max(texts + s + c, tip.dotRowWidth());
    const QSize plain = tip.sizeHint();
    EXPECT_EQ(plain.width(), int(std::ceil(2 * m + u)));
    // At unit scale this is 9, the two line heights, 6 for the dots and 40 for the margins,
    // rounded up to whole pixels.
    EXPECT_EQ(plain.height(), int(std::ceil(s + text.height() + small.height() + 2 * r + 2 * m)))
        << "no navigation: the dot row is two radii high; an empty description adds nothing";
    EXPECT_EQ(tip.minimumSizeHint(), plain);

    tip.setDescription(QStringLiteral("A list view of the items in a project. It shows every fixture, group, "
                                      "scene and space, and lets you rename, reorder and delete them."));
    const QSize described = tip.sizeHint();
    EXPECT_EQ(described.width(), plain.width()) << "the description wraps to the content width";
    // The exact number of lines depends on the font, so the test asks only for more than the
    // spacing and two lines.
    EXPECT_GT(described.height(), plain.height() + int(s + 2 * small.height()))
        << "several lines plus the spacing";

    tip.setStepText(QStringLiteral("Click the painter button at the right end of the canvas tool bar."));
    EXPECT_GT(tip.sizeHint().width(), plain.width()) << "recomputed at the next size hint";
    // Back to the first texts: the size must return exactly, with nothing left over from the
    // longer ones.
    tip.setDescription(QString());
    tip.setStepText(QStringLiteral("Click Control."));
    EXPECT_EQ(tip.sizeHint(), plain);
}

TEST_F(WalkthroughToolTipTest, WithoutNavigationOnlyTheCloseButtonReacts)
{
    tip.resize(tip.sizeHint());
    // The button areas can be asked for even when navigation is off, so the clicks land where the
    // buttons would be.
    click(tip.backRect());
    click(tip.nextRect());
    click(QRectF(2, 2, 4, 4));
    // Counts cannot be negative, so a sum of 0 means that none of the three signals came.
    EXPECT_EQ(back.count() + next.count() + closed.count(), 0);
    click(tip.closeRect());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(WalkthroughToolTipTest, BackIsMissingOnTheFirstStepAndTheLastStepReadsFinish)
{
    tip.setNavigationEnabled(true);
    tip.resize(tip.sizeHint());
    const double m = Korvel::dpiScaled(20);
    EXPECT_DOUBLE_EQ(tip.backRect().left(), int(m));
    // One pixel of tolerance, because the button's position and size may be rounded to whole
    // pixels.
    EXPECT_NEAR(tip.nextRect().left() + tip.nextRect().width(), tip.width() - m, 1.0);
    EXPECT_EQ(tip.backRect().size(), tip.nextRect().size());
    click(tip.backRect());
    EXPECT_EQ(back.count(), 0) << "no Back on the first step";
    click(tip.nextRect());
    EXPECT_EQ(next.count(), 1);
    // On the second step the same click that did nothing before now asks to go back.
    tip.setStepPosition(1, 4);
    click(tip.backRect());
    EXPECT_EQ(back.count(), 1);
    // Position 3 of 4 is the last step. The bubble only asks; ending the run is left to whoever
    // receives the signal.
    tip.setStepPosition(3, 4);
    click(tip.nextRect());
    EXPECT_EQ(next.count(), 2) << "Finish asks for the next step too";
}

TEST(WalkthroughToolTip, PaintsTheBubbleTextsDotsAndButtonsInEitherTheme)
{
    kit_test::forEachTheme([](const QString& theme) {
        WalkthroughToolTip tip;
        tip.setTitle(QStringLiteral("Tour the UI"));
        tip.setStepText(QStringLiteral("Browser"));
        tip.setNavigationEnabled(true);
        // A middle step, so that both buttons are shown and dot 0 differs from the current dot 3.
        tip.setStepPosition(3, 6);
        tip.setDescription(QStringLiteral("A list view of the items in a project."));
        tip.resize(tip.sizeHint());
        // At unit scale the bubble's coordinates are also the picture's pixels, so the areas can
        // be used to pick pixels directly.
        const QImage picture = kit_test::renderAtUnitScale(&tip);
        kit_test::saveWidgetPicture(&tip, QStringLiteral("walkthrough_tool_tip"), theme);
        const QColor ink = tip.palette().color(QPalette::ButtonText);
        EXPECT_EQ(picture.pixelColor(tip.dotCentre(3).toPoint()).rgb(), ink.rgb()) << "the current dot is filled";
        EXPECT_NE(picture.pixelColor(tip.dotCentre(0).toPoint()).rgb(), ink.rgb()) << "the others are rings";
        // Two pixels inside the left edge at half height: within the button's fill but away from
        // the label in its middle.
        const QPointF nextEdge = tip.nextRect().topLeft() + QPointF(2, tip.nextRect().height() / 2);
        EXPECT_EQ(picture.pixelColor(nextEdge.toPoint()).rgb(), ink.rgb()) << "buttons are filled with the text colour";
        const QPointF backEdge = tip.backRect().topLeft() + QPointF(2, tip.backRect().height() / 2);
        EXPECT_EQ(picture.pixelColor(backEdge.toPoint()).rgb(), ink.rgb());

        // The same bubble goes on without navigation, so the buttons painted before must vanish as
        // well.
        tip.setNavigationEnabled(false);
        tip.setStepPosition(0, 4);
        tip.setDescription(QString());
        tip.setStepText(QStringLiteral("Click Control."));
        tip.resize(tip.sizeHint());
        const QImage task = kit_test::renderAtUnitScale(&tip);
        kit_test::saveWidgetPicture(&tip, QStringLiteral("walkthrough_tool_tip_task"), theme);
        const QPointF backArea = tip.backRect().topLeft() + QPointF(2, tip.backRect().height() / 2);
        EXPECT_NE(task.pixelColor(backArea.toPoint()).rgb(), ink.rgb()) << "no buttons without navigation";
    });
}

} // namespace
} // namespace walkthrough_widgets_test
