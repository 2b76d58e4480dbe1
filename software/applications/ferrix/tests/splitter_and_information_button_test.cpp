/*
 * Checks two widgets: the manager that keeps the size of one pane per splitter, and the
 * information button that opens a popover. For the manager, a test registers a splitter under a
 * settings key, restores, simulates a drag or a changed minimum, and compares pane sizes, the
 * manager's entry and the stored values. Settings are written and read through two objects on the
 * same store, VersionedSettings for the manager and a plain QSettings for the test, so sync calls
 * stand between a write on one side and a read on the other. The manager is a single shared
 * instance, while each test builds windows of its own.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "review_pictures.h"
#include "widgets/information_popup_button.h"
#include "widgets/splitter_geometry_manager.h"

namespace {

// Both settings objects are opened with this pair of names, so they work on one store that is
// separate from the application's own.
const QString SplitterOrganisation = QStringLiteral("KorvelTest");
const QString SplitterApplication = QStringLiteral("splitter_geometry_test");
// The running version becomes the prefix of stored keys: Geometry/List is found in the raw
// settings as 3.2.0/Geometry/List.
const SoftwareVersion SplitterRunning(3, 2, 0);

// Two panes side by side in a window of fixed width, as the main window has them.
struct SplitterWindow
{
    SplitterWindow()
    {
        window.resize(600, 400);
        splitter = new QSplitter(Qt::Horizontal, &window);
        // Without this a pane could be pushed to zero width. With it, a kept size of 0 ends at the
        // pane's minimum, the 40 set below.
        splitter->setChildrenCollapsible(false);
        splitter->addWidget(new QWidget());
        splitter->addWidget(new QWidget());
        splitter->widget(1)->setMinimumWidth(40);
        // Extra width goes to the first pane, so the second keeps its size when the window is
        // resized.
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 0);
        splitter->resize(600, 400);
        window.show();
    }
    // What the user's drag does: sizes change and the splitter says it moved.
    void drag(int secondPaneWidth)
    {
        // QSplitter::setSizes does not emit splitterMoved, so the signal has to be sent by hand or
        // the manager would not learn of the drag. In a splitter 600 wide, drag(210) asks for 390
        // and 210 and reports position 390 for handle 1.
        splitter->setSizes({splitter->width() - secondPaneWidth, secondPaneWidth});
        emit splitter->splitterMoved(splitter->width() - secondPaneWidth, 1);
    }
    // The window owns the splitter as its child and the splitter owns the panes, so destroying
    // this struct removes them all, and the plain pointer below must not be used after that.
    QWidget window;
    QSplitter* splitter;
};

class SplitterGeometryManagerTest : public ::testing::Test
{
protected:
    // The store outlives a single test, so it is emptied on both sides: no size from an earlier
    // run counts as kept, and none is left behind.
    void SetUp() override { raw.clear(); }
    void TearDown() override { raw.clear(); }

    std::unique_ptr<VersionedSettings> open()
    {
        // Writes out what the test put into the raw settings, so that the object made next can
        // read it.
        raw.sync();
        return std::make_unique<VersionedSettings>(SplitterOrganisation, SplitterApplication, SplitterRunning);
    }

    QSettings raw{SplitterOrganisation, SplitterApplication};
    SplitterGeometryManager& manager = SplitterGeometryManager::instance();
};

TEST_F(SplitterGeometryManagerTest, ASecondRegistrationKeepsTheFirstKeyAndDefault)
{
    SplitterWindow window;
    manager.addSplitter(window.splitter, 1, QStringLiteral("Geometry/First"), 120);
    // Pane, key and default all differ from the first call, so each check below would notice if
    // the second registration replaced its part.
    manager.addSplitter(window.splitter, 0, QStringLiteral("Geometry/Second"), 300);
    const auto* entry = manager.entry(window.splitter);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->settingsKey, QStringLiteral("Geometry/First"));
    EXPECT_EQ(entry->paneIndex, 1);
    EXPECT_EQ(entry->size, 120);
}

TEST_F(SplitterGeometryManagerTest, WithoutAStoredSizeTheDefaultIsApplied)
{
    SplitterWindow window;
    manager.addSplitter(window.splitter, 1, QStringLiteral("Geometry/Pane"), 150);
    auto settings = open();
    manager.restoreGeometry(*settings);
    EXPECT_EQ(window.splitter->sizes().at(1), 150);

    // A default of 0, as the main window passes, leaves the pane at its minimum.
    SplitterWindow other;
    manager.addSplitter(other.splitter, 1, QStringLiteral("Geometry/Other"), 0);
    manager.restoreGeometry(*settings);
    EXPECT_EQ(other.splitter->sizes().at(1), 40);
}

TEST_F(SplitterGeometryManagerTest, AMovedSplitterIsSavedAndRestoredInAnotherWindow)
{
    auto settings = open();
    {
        SplitterWindow first;
        manager.addSplitter(first.splitter, 1, QStringLiteral("Geometry/BrowserSplitterWidth"), 0);
        manager.restoreGeometry(*settings);
        first.drag(210);
        EXPECT_EQ(manager.entry(first.splitter)->size, 210);
        manager.saveGeometry(*settings);
    }
    settings->settings().sync();
    // Read through the plain QSettings, which shows the full key with its version prefix as well
    // as the value.
    EXPECT_EQ(raw.value(QStringLiteral("3.2.0/Geometry/BrowserSplitterWidth")).toInt(), 210);

    SplitterWindow second;
    manager.addSplitter(second.splitter, 1, QStringLiteral("Geometry/BrowserSplitterWidth"), 0);
    manager.restoreGeometry(*settings);
    EXPECT_EQ(second.splitter->sizes().at(1), 210);

    // The first window's splitter is gone and so is its entry: saving again touches only
    // the live one.
    manager.saveGeometry(*settings);
}

TEST_F(SplitterGeometryManagerTest, AnOlderVersionsSizeIsInheritedAndCarriedForward)
{
    // Stored under an earlier version than the running one, with nothing under 3.2.0.
    raw.setValue(QStringLiteral("3.1.0/Geometry/ContextTabSplitterHeight"), 90);
    auto settings = open();
    SplitterWindow window;
    window.splitter->setOrientation(Qt::Vertical);
    window.splitter->widget(1)->setMinimumHeight(20);
    manager.addSplitter(window.splitter, 1, QStringLiteral("Geometry/ContextTabSplitterHeight"), 0);
    manager.restoreGeometry(*settings);
    EXPECT_EQ(window.splitter->sizes().at(1), 90);
    settings->settings().sync();
    // saveGeometry is not called in this test, so the value must have been carried to the running
    // version while it was being restored.
    EXPECT_EQ(raw.value(QStringLiteral("3.2.0/Geometry/ContextTabSplitterHeight")).toInt(), 90);
}

// A pane that grew past its kept size for a taller page (its least size raised) goes back to
// the kept size once the page goes, or to its least size where none is kept; a pane the user
// dragged larger keeps the drag.
TEST_F(SplitterGeometryManagerTest, APaneThatGrewForAWhileGoesBackToItsKeptSize)
{
    SplitterWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
    manager.addSplitter(window.splitter, 1, QStringLiteral("Geometry/Panel"), 0);
    auto settings = open();
    manager.restoreGeometry(*settings);
    QWidget* pane = window.splitter->widget(1);
    ASSERT_EQ(window.splitter->sizes().at(1), 40);

    // A minimum of 200 is above the kept size, so the pane has to grow. The entry must not take
    // over the 200, or the pane would stay wide once the minimum drops back to 40.
    pane->setMinimumWidth(200);
    manager.applyKeptSize(window.splitter);
    EXPECT_EQ(window.splitter->sizes().at(1), 200) << "as large as the taller page needs";
    pane->setMinimumWidth(40);
    manager.applyKeptSize(window.splitter);
    EXPECT_EQ(window.splitter->sizes().at(1), 40) << "back to its least size";

    window.drag(150);
    // The same growth after a drag. The kept size is now 150, so the pane goes 150, 200, 150 and
    // does not fall to 40.
    pane->setMinimumWidth(200);
    manager.applyKeptSize(window.splitter);
    EXPECT_EQ(window.splitter->sizes().at(1), 200);
    pane->setMinimumWidth(40);
    manager.applyKeptSize(window.splitter);
    EXPECT_EQ(window.splitter->sizes().at(1), 150) << "back to the size the user gave it";
}

TEST_F(SplitterGeometryManagerTest, AFirstPaneEntryGivesTheRestToTheSecond)
{
    SplitterWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
    manager.addSplitter(window.splitter, 0, QStringLiteral("Geometry/Left"), 100);
    auto settings = open();
    manager.restoreGeometry(*settings);
    EXPECT_EQ(window.splitter->sizes().at(0), 100);
    // The drag is given as the width of the second pane, while the entry keeps that of the first.
    // It is compared with the splitter's actual size because the handle also takes some of the
    // 600.
    window.drag(450);
    EXPECT_EQ(manager.entry(window.splitter)->size, window.splitter->sizes().at(0));
}

// A splitter registered as not kept keeps the sizes its panes give themselves, and nothing
// is stored for it, until the user drags it; then the drag is stored and comes back.
TEST_F(SplitterGeometryManagerTest, ASplitterNotKeptIsLeftAloneUntilTheUserDragsIt)
{
    auto settings = open();
    int dragged = -1;
    {
        SplitterWindow first;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first.window));
        first.splitter->setSizes({430, 170});
        // Read back instead of assuming 430 and 170, since the splitter may adjust the requested
        // sizes to make room for its handle.
        const QList<int> own = first.splitter->sizes();
        manager.addSplitter(first.splitter, 0, QStringLiteral("Geometry/List"), SplitterGeometryManager::NOT_KEPT);
        manager.restoreGeometry(*settings);
        manager.applyKeptSize(first.splitter);
        EXPECT_EQ(first.splitter->sizes(), own);
        manager.saveGeometry(*settings);
        settings->settings().sync();
        EXPECT_FALSE(raw.contains(QStringLiteral("3.2.0/Geometry/List")));

        first.drag(350);
        dragged = first.splitter->sizes().at(0);
        // Makes sure the drag really changed the pane, otherwise the later comparisons could pass
        // with the old size.
        EXPECT_NE(dragged, own.at(0));
        EXPECT_EQ(manager.entry(first.splitter)->size, dragged);
        manager.saveGeometry(*settings);
    }
    settings->settings().sync();
    EXPECT_EQ(raw.value(QStringLiteral("3.2.0/Geometry/List")).toInt(), dragged);
    SplitterWindow second;
    // Registered as not kept once more, yet the stored drag wins over that default.
    manager.addSplitter(second.splitter, 0, QStringLiteral("Geometry/List"), SplitterGeometryManager::NOT_KEPT);
    manager.restoreGeometry(*settings);
    EXPECT_EQ(second.splitter->sizes().at(0), dragged);
}

TEST(InformationPopupButton, IsEnabledExactlyWhileItHasAText)
{
    InformationPopupButton button;
    EXPECT_FALSE(button.isEnabled());
    button.setText(QStringLiteral("Universes are numbered from 1."));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.label()->text(), QStringLiteral("Universes are numbered from 1."));
    // Going back to an empty text has to disable the button again, so the state follows the
    // current text and not the first one set.
    button.setText(QString());
    EXPECT_FALSE(button.isEnabled());
}

TEST(InformationPopupButton, LooksPressedWhileItsPopoverIsOpen)
{
    QWidget window;
    window.resize(400, 300);
    auto* button = new InformationPopupButton(&window);
    button->move(20, 20);
    button->setText(QStringLiteral("The port the controller listens on."));
    window.show();
    // The click below is delivered to a real window, so the test waits until that window is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(button->button()->autoRaise());
    EXPECT_TRUE(button->label()->wordWrap());
    QTest::mouseClick(button->button(), Qt::LeftButton);
    // The label has no parent while the popover is closed and is placed in it on opening, so its
    // parent tells whether the popover is open.
    EXPECT_NE(button->label()->parentWidget(), nullptr) << "the popover holds the label";
    EXPECT_TRUE(button->button()->isChecked());
    korvel::test::saveReviewPicture(&window, QStringLiteral("information_popup_button_open"));

    // Closes the popover from outside instead of clicking the button again. The button has to
    // notice this, give up its checked look and get its label back out of the popover.
    PopoverWidget::closePopovers();
    EXPECT_EQ(button->label()->parentWidget(), nullptr);
    EXPECT_FALSE(button->button()->isChecked());
}

} // namespace
