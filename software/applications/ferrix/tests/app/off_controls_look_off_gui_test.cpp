// What the running main window shows off looks off: its icon stands clearly less from the
// background than the icons of the controls beside it that are on, in the main menu on the
// landing page and on the tool bar of a selected controller's page. Pictures of the landing
// page, of a project open with nothing selected and of the controller's page go to the
// review folder, at 1600 x 1000, or at 1024 x 768 when the run is at double size.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "output/controller.h"
#include "review_pictures.h"
#include "tests/app/walkthrough_gui_driver.h"

namespace off_controls_look_off_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// Below this share of the contrast of the dimmest icon on beside it, an icon reads as off.
// The theme's disabled drawings stand about half as far from the background as its enabled
// ones; the pixmap the base style generates for a light drawing on the dark theme stood
// some 80 % as far.
constexpr double kOffShare = 0.65;

// How far the drawing stands from its background: the largest difference in lightness
// between a pixel of the columns and the image's top-left pixel, which the drawing leaves
// bare.
int inkContrast(const QImage& image, int firstColumn = 0, int lastColumn = -1)
{
    if (lastColumn < 0)
        lastColumn = image.width() - 1;
    const int background = image.pixelColor(0, 0).lightness();
    int contrast = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x)
            contrast = std::max(contrast, std::abs(image.pixelColor(x, y).lightness() - background));
    }
    return contrast;
}

// The contrast of a menu entry's icon: the entry's leftmost run of columns that hold ink
// (the icon, which a gap parts from the text); 0 when the entry shows none.
int menuIconContrast(QMenu* menu, QAction* entry)
{
    const QImage shot = menu->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QRect logical = menu->actionGeometry(entry);
    const QImage row = shot.copy(QRect((logical.topLeft() * ratio), logical.size() * ratio));
    const auto inked = [&row](int x) { return inkContrast(row, x, x) > 40; };
    int first = 0;
    while (first < row.width() && !inked(first))
        ++first;
    int last = first;
    while (last + 1 < row.width() && inked(last + 1))
        ++last;
    // The icon lies within the entry's first quarter; ink further right is the text.
    if (first >= row.width() / 4)
        return 0;
    return inkContrast(row, first, last);
}

struct ButtonInk
{
    QString text;
    bool on;
    int contrast;
};

// The visible icon buttons of the tool bar and how far their icons stand out.
std::vector<ButtonInk> toolBarInks(QToolBar* bar)
{
    std::vector<ButtonInk> inks;
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        QAction* action = button->defaultAction();
        if (!action || !button->isVisible() || button->icon().isNull()
            || button->toolButtonStyle() == Qt::ToolButtonTextOnly)
            continue;
        // Grabbed from the window, over the background it is seen on.
        QWidget* top = button->window();
        const QImage shot = top->grab(QRect(button->mapTo(top, QPoint(0, 0)), button->size())).toImage();
        inks.push_back({action->text(), action->isEnabled(), inkContrast(shot)});
    }
    return inks;
}

QString inksText(const std::vector<ButtonInk>& inks)
{
    QStringList parts;
    for (const ButtonInk& ink : inks)
        parts << QStringLiteral("%1 (%2) %3").arg(ink.text, ink.on ? QStringLiteral("on") : QStringLiteral("off"))
                     .arg(ink.contrast);
    return parts.join(QStringLiteral(", "));
}

class OffControlsLookOffGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        const bool doubled = window().devicePixelRatioF() >= 2;
        window().resize(doubled ? QSize(1024, 768) : QSize(1600, 1000));
        settle();
    }

    static QString pictureName(const char* name)
    {
        return kit_test::pictureName(QString::fromLatin1(name), QStringLiteral("dark"));
    }
};

TEST_F(OffControlsLookOffGuiTest, AnOffIconStandsClearlyLessFromTheBackgroundThanTheOnOnesBesideIt)
{
    // A project open with nothing selected: Undo, Redo and the transport's Forward and Stop
    // are off.
    korvel::test::saveReviewPicture(&window(), pictureName("off_controls_nothing_selected"));

    // The controller's page, on the Network tab: the controller is not on the network, so
    // View web interface is off beside View log... and Configure controller..., which are on.
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    settle();
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    selection->selectController(0, SelectionManager::SelectExclusive);
    selection->publishChanges();
    settle();
    korvel::test::saveReviewPicture(&window(), pictureName("off_controls_controller_selected"));
    QToolBar* bar = nullptr;
    for (QToolButton* button : window().findChildren<QToolButton*>()) {
        if (button->isVisible() && button->defaultAction()
            && button->defaultAction()->text() == QLatin1String("View web interface"))
            bar = qobject_cast<QToolBar*>(button->parentWidget());
    }
    ASSERT_NE(bar, nullptr) << "the controller's page shows View web interface on a tool bar";
    const std::vector<ButtonInk> inks = toolBarInks(bar);
    int dimmestOn = 255;
    int brightestOff = -1;
    bool webOff = false;
    for (const ButtonInk& ink : inks) {
        if (ink.on)
            dimmestOn = std::min(dimmestOn, ink.contrast);
        else
            brightestOff = std::max(brightestOff, ink.contrast);
        webOff = webOff || (!ink.on && ink.text == QLatin1String("View web interface"));
    }
    ASSERT_TRUE(webOff) << inksText(inks).toStdString();
    ASSERT_LT(dimmestOn, 255) << "some button beside it is on: " << inksText(inks).toStdString();
    EXPECT_GT(dimmestOn, 150) << "an icon on stands out: " << inksText(inks).toStdString();
    EXPECT_LT(brightestOff, kOffShare * dimmestOn) << inksText(inks).toStdString();
    selection->clearArray(Controller::ARRAY_ID);
    selection->publishChanges();
    settle();

    // The landing page's main menu: Upload project... is off, its icon beside the theme's
    // toggle, which is on.
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    settle();
    ASSERT_TRUE(window().isLandingPageShown());
    korvel::test::saveReviewPicture(&window(), pictureName("off_controls_landing"));
    QMenu* menu = window().mainMenu();
    ASSERT_NE(menu, nullptr);
    QAction* upload = nullptr;
    QAction* toggle = nullptr;
    for (QAction* entry : menu->actions()) {
        if (entry->text() == QLatin1String("Upload project..."))
            upload = entry;
        else if (entry->text().startsWith(QLatin1String("Switch to ")))
            toggle = entry;
    }
    ASSERT_NE(upload, nullptr);
    ASSERT_NE(toggle, nullptr);
    ASSERT_FALSE(upload->isEnabled());
    ASSERT_TRUE(toggle->isEnabled());
    menu->popup(window().mapToGlobal(QPoint(20, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    korvel::test::saveReviewPicture(menu, pictureName("off_controls_landing_menu"));
    const int uploadContrast = menuIconContrast(menu, upload);
    const int toggleContrast = menuIconContrast(menu, toggle);
    menu->close();
    EXPECT_GT(toggleContrast, 150);
    EXPECT_GT(uploadContrast, 0) << "the entry shows its icon";
    EXPECT_LT(uploadContrast, kOffShare * toggleContrast) << "off " << uploadContrast << ", on " << toggleContrast;
}

} // namespace
} // namespace off_controls_look_off_gui_test
