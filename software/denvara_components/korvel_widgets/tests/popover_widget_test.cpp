/*
 * Drives popovers through hand-built Qt events inside a real 300 by 200 window. Input goes through
 * deliver(), which offers the event to PopoverWidget::handleOutsideClick first and sends it on
 * when that returns false, so a false result from press(), move() or release() means the widget
 * never saw it. Closed popovers stay allocated until deleteClosed() runs the deferred deletes, and
 * several tests depend on that gap. The open popovers form a process-wide list, and a replaced
 * delegate outlasts its test, so the fixture's destructor puts both back. Expected geometry is
 * worked out from the fixed sizes of anchors and contents.
 */
#include <gtest/gtest.h>

#include <QToolButton>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "korvel_widgets/popover/popover_widget.h"

namespace popover_test {

// Passes an event through the popovers first, as the application's dispatch does; false
// when the event was dropped.
bool deliver(QWidget* receiver, QEvent* event)
{
    // True from the popovers means the event was used up; sending it on as well would let the
    // widget underneath react to it.
    if (PopoverWidget::handleOutsideClick(receiver, event))
        return false;
    QApplication::sendEvent(receiver, event);
    return true;
}

// The global position is mapped from the receiver, so both positions name the same screen point
// however the window is placed.
bool press(QWidget* receiver, const QPoint& pos)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(pos), QPointF(receiver->mapToGlobal(pos)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    return deliver(receiver, &event);
}

// Held is the button state after the event, as Qt defines it: a release passes none, a drag passes
// the left button. A move is caused by no button, so its own button is NoButton even during a
// drag.
bool sendButton(QEvent::Type type, QWidget* receiver, const QPoint& pos, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(receiver->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    return deliver(receiver, &event);
}

bool release(QWidget* receiver, const QPoint& pos)
{
    return sendButton(QEvent::MouseButtonRelease, receiver, pos, Qt::NoButton);
}

bool move(QWidget* receiver, const QPoint& pos, Qt::MouseButtons held)
{
    return sendButton(QEvent::MouseMove, receiver, pos, held);
}

// A widget with WA_DeleteOnClose is deleted through a posted event, and no event loop runs between
// the steps of a test. Until this is called a closed popover still exists, and a handle may still
// point to it.
void deleteClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The fixed size decides the size of the popover: under the default look 80 by 40 content gives an
// 80 by 40 popover. With a null parent the content starts without a place to return to.
QWidget* fixedContent(int width, int height, QWidget* parent = nullptr)
{
    auto* content = new QWidget(parent);
    content->setFixedSize(width, height);
    return content;
}

// The window must be declared before home, whose initialiser already uses it as parent; members
// are destroyed in reverse, so the window also goes last and takes its children with it. The
// anchor covers x 120 to 179 and y 20 to 39, which the geometry checks build on.
struct PopoverFixture : ::testing::Test
{
    PopoverFixture()
    {
        window.resize(300, 200);
        anchor = new QPushButton(QStringLiteral("Anchor"), &window);
        anchor->setGeometry(120, 20, 60, 20);
        elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &window);
        elsewhere->setGeometry(10, 150, 60, 20);
        window.show();
    }

    // This runs while the window still exists, so popovers inside it are closed and deleted before
    // their parent. The delegate is set without naming a popover, so it would otherwise carry over
    // into the next test.
    ~PopoverFixture() override
    {
        PopoverWidget::closePopovers();
        deleteClosed();
        Popover::setWidgetDelegate(nullptr);
    }

    // Without an explicit target the fixture's anchor is used. The rectangle handed on is the
    // target's whole area in its own coordinates.
    PopoverPointer open(QWidget* content, QWidget* at = nullptr, Qt::Edge side = Qt::BottomEdge, bool closable = false)
    {
        QWidget* target = at != nullptr ? at : anchor;
        return PopoverWidget::popup(content, target, target->rect(), side, closable);
    }

    QWidget window;
    QPushButton* anchor;
    QPushButton* elsewhere;
    QPointer<QWidget> home = new QWidget(&window);
};

TEST_F(PopoverFixture, OpensBelowItsAnchorInsideTheWindow)
{
    const PopoverPointer handle = open(fixedContent(80, 40, home));
    PopoverWidget* popover = handle.popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->parentWidget(), &window);
    // The arrow sits on the edge facing the anchor, so a popover opened at the bottom edge carries
    // it on top.
    EXPECT_EQ(popover->arrowEdge(), Qt::TopEdge);
    // The anchor's centre is x 120 + 29 = 149, because QRect::center rounds 59 / 2 down. An 80
    // wide popover therefore starts at 109, and its top is the anchor's lower end, 20 + 20 = 40.
    EXPECT_EQ(popover->geometry(), QRect(149 - 40, 40, 80, 40));
    EXPECT_EQ(PopoverWidget::currentPopover(), popover);
    EXPECT_TRUE(popover->testAttribute(Qt::WA_DeleteOnClose));
}

// One content widget can sit in one popover at a time. The second request is refused even with
// another anchor, and the refusal shows as a handle that holds nothing.
TEST_F(PopoverFixture, ContentAlreadyShownOpensNothing)
{
    QWidget* content = fixedContent(50, 30, home);
    const PopoverPointer first = open(content);
    const PopoverPointer second = open(content, elsewhere);
    EXPECT_FALSE(second.holdsPointer());
    EXPECT_EQ(PopoverWidget::openPopovers().size(), 1);
}

TEST_F(PopoverFixture, ContentGoesBackToItsParentAndCanBeShownAgain)
{
    QWidget* content = fixedContent(50, 30, home);
    const PopoverPointer first = open(content);
    EXPECT_EQ(first.contentWidget(), content);
    // Given a content widget, closePopovers closes the popover showing it. The handle follows the
    // popover's life, so after the deferred delete both of its getters return null.
    PopoverWidget::closePopovers(content);
    deleteClosed();
    EXPECT_EQ(first.popover(), nullptr);
    EXPECT_EQ(first.contentWidget(), nullptr);
    EXPECT_EQ(content->parentWidget(), home.data());
    const PopoverPointer again = open(content, elsewhere);
    ASSERT_NE(again.popover(), nullptr);
    // Changing a widget's parent hides it in Qt, so the second popover has to show the content
    // again itself.
    EXPECT_TRUE(content->isVisible());
}

TEST_F(PopoverFixture, AClickOutsideClosesAndReachesNothingUnderIt)
{
    // A click on the anchor must not open the popover again, nor one elsewhere act there;
    // the click after it is the user's own again.
    for (QPushButton* under : {anchor, elsewhere}) {
        SCOPED_TRACE(under->text().toStdString());
        int clicks = 0;
        const QMetaObject::Connection counted = QObject::connect(under, &QPushButton::clicked, [&clicks] { ++clicks; });
        open(fixedContent(50, 30, home));
        // The press closes the popover and is dropped, and the drag and release belonging to it
        // are dropped as well. Letting the release through alone would hand the button half a
        // click.
        EXPECT_FALSE(press(under, QPoint(5, 5)));
        EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());
        EXPECT_FALSE(move(under, QPoint(8, 5), Qt::LeftButton));
        EXPECT_FALSE(release(under, QPoint(8, 5)));
        EXPECT_EQ(clicks, 0);
        EXPECT_FALSE(under->isDown());

        // With the release seen, the swallowing is over, so a second full click arrives and counts
        // once.
        EXPECT_TRUE(press(under, QPoint(5, 5)));
        EXPECT_TRUE(release(under, QPoint(5, 5)));
        EXPECT_EQ(clicks, 1);
        // The lambda refers to this round's counter, which ends with the loop body, while the
        // button lives on.
        QObject::disconnect(counted);
    }

    const PopoverPointer handle = open(fixedContent(50, 30, home));
    // Inside the popover nothing happens.
    EXPECT_TRUE(press(handle.contentWidget(), QPoint(5, 5)));
    EXPECT_TRUE(release(handle.contentWidget(), QPoint(5, 5)));
    EXPECT_EQ(PopoverWidget::openPopovers().size(), 1);
}

// The content's own handler is told of a press outside while it is still shown, once, so
// that it can take what was typed into it; a press inside and Escape tell it nothing, and
// Escape closes the popover alone: passed on, it closed the dialog under the popover too.
TEST_F(PopoverFixture, APressOutsideTellsTheContentFirstAndEscapeClosesThePopoverAlone)
{
    int told = 0;
    bool shownWhenTold = false;
    PopoverPointer handle = open(fixedContent(50, 30, home));
    // The handler reads the handle at the moment it is called. Had the content already gone back,
    // contentWidget() would be null and shownWhenTold would stay false.
    handle.popover()->setOutsideClickHandler([&] {
        ++told;
        shownWhenTold = handle.contentWidget() != nullptr && handle.contentWidget()->isVisible();
    });
    EXPECT_TRUE(press(handle.contentWidget(), QPoint(5, 5)));
    EXPECT_TRUE(release(handle.contentWidget(), QPoint(5, 5)));
    EXPECT_EQ(told, 0) << "a press inside";
    EXPECT_FALSE(press(elsewhere, QPoint(5, 5)));
    EXPECT_FALSE(release(elsewhere, QPoint(5, 5)));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(shownWhenTold) << "told before the content goes back";
    EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());

    // The old popover is closed, so the handle is pointed at a new one. The handler belongs to a
    // single popover and has to be set again.
    handle = open(fixedContent(50, 30, home));
    handle.popover()->setOutsideClickHandler([&] { ++told; });
    QWidget* content = handle.contentWidget();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(deliver(content, &escape)) << "the key reaches nothing under the popover";
    EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());
    EXPECT_EQ(told, 1) << "Escape is no press outside";
}

// A dropped press makes the popovers swallow what follows while the left button is held. The first
// move without it ends that state, so even a later move with the button held is delivered, unlike
// the drag directly after a press.
TEST_F(PopoverFixture, AReleaseMissedElsewhereLeavesTheNextMovesAlone)
{
    open(fixedContent(50, 30, home));
    EXPECT_FALSE(press(elsewhere, QPoint(5, 5)));
    // The button went up over another window: moves without it held are the user's again.
    EXPECT_TRUE(move(elsewhere, QPoint(9, 5), Qt::NoButton));
    EXPECT_TRUE(move(elsewhere, QPoint(9, 6), Qt::LeftButton));
}

// A popup of a widget of ours (a list that pops up), as the window system hands it every
// press while it is open: one outside it closes it and is dropped, with its release.
TEST_F(PopoverFixture, APressOutsideAPopupClosesItAndReachesNothing)
{
    QWidget popup(&window, Qt::Popup);
    popup.setGeometry(QRect(window.mapToGlobal(QPoint(20, 20)), QSize(80, 60)));
    popup.show();
    ASSERT_EQ(QApplication::activePopupWidget(), &popup);
    // Inside it, its own.
    EXPECT_TRUE(press(&popup, QPoint(10, 10)));
    EXPECT_TRUE(release(&popup, QPoint(10, 10)));
    EXPECT_TRUE(popup.isVisible());

    // An open popup receives presses that lie outside it, in its own coordinates. The point is
    // (15, 155) in the window, and with the popup at (20, 20) it becomes (-5, 135), beyond its 80
    // by 60 area.
    const QPoint onElsewhere = popup.mapFromGlobal(elsewhere->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(press(&popup, onElsewhere));
    EXPECT_FALSE(popup.isVisible());
    // Qt can replay the press that closed a popup to the widget below; this attribute stops it,
    // otherwise the dropped press would still arrive there.
    EXPECT_TRUE(popup.testAttribute(Qt::WA_NoMouseReplay));
    // The popup is hidden by now, so the release goes to the button underneath and has to be
    // swallowed there.
    EXPECT_FALSE(release(elsewhere, QPoint(5, 5)));
}

TEST_F(PopoverFixture, NestedPopoversCloseFromTheTop)
{
    auto* outerContent = new QWidget(home);
    outerContent->setFixedSize(100, 60);
    auto* innerAnchor = new QPushButton(QStringLiteral("More"), outerContent);
    innerAnchor->setGeometry(10, 10, 40, 20);
    const PopoverPointer outer = open(outerContent);
    // Each call makes new content, and its anchor lies inside the outer popover's content; that is
    // what makes the second popover nested.
    auto innerOpen = [&] { return open(fixedContent(40, 20, home), innerAnchor, Qt::RightEdge); };

    PopoverPointer inner = innerOpen();
    ASSERT_NE(inner.popover(), nullptr);
    EXPECT_EQ(PopoverWidget::openPopovers().size(), 2);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape takes away the topmost popover alone, leaving the outer one as the whole list.
    deliver(inner.contentWidget(), &escape);
    EXPECT_EQ(PopoverWidget::openPopovers(), QList<PopoverWidget*>{outer.popover()});

    inner = innerOpen();
    // Closing the outer popover by its handle takes the nested one along, since that one's anchor
    // sits in the content being given back.
    PopoverWidget::closeForeign(outer);
    EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());

    // No deferred delete has run since the close, so the content must be free for reuse as soon as
    // its popover closes, not when it is deleted.
    const PopoverPointer outerAgain = open(outerContent);
    inner = innerOpen();
    EXPECT_EQ(PopoverWidget::openPopovers().size(), 2);
    // Hiding the outer anchor closes the outer popover, and the nested one goes with it.
    anchor->hide();
    EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());
}

TEST_F(PopoverFixture, HidingTheAnchorOfAClosedPopoverLeavesTheOthersOpen)
{
    open(fixedContent(50, 30, home));
    PopoverWidget::closePopovers();
    // Not yet deleted: the closed popover still watches its anchor.
    const PopoverPointer other = open(fixedContent(50, 30, home), elsewhere);
    // The closed popover must not act on its anchor any more. If it closed the whole list here,
    // the popover at the other button would vanish too.
    anchor->hide();
    EXPECT_EQ(PopoverWidget::openPopovers(), QList<PopoverWidget*>{other.popover()});
}

TEST_F(PopoverFixture, OpensAboveWhenThereIsNoRoomBelow)
{
    auto* low = new QPushButton(&window);
    low->setGeometry(100, 180, 40, 10);
    low->show();
    const PopoverPointer handle = open(fixedContent(50, 40, home), low);
    PopoverWidget* popover = handle.popover();
    EXPECT_EQ(popover->arrowEdge(), Qt::BottomEdge);
    // Below the anchor the popover would end at 190 + 40 = 230, past the window's 200, so it goes
    // above, at 180 - 40 = 140. The anchor's centre is 100 + 19 = 119, giving a left edge of 94.
    EXPECT_EQ(popover->geometry(), QRect(119 - 25, 140, 50, 40));
}

TEST_F(PopoverFixture, IsPushedInsideTheWindowAndMovesItsArrowBack)
{
    auto* corner = new QPushButton(&window);
    corner->setGeometry(0, 20, 10, 10);
    corner->show();
    const PopoverPointer handle = open(fixedContent(100, 30, home), corner);
    PopoverWidget* popover = handle.popover();
    EXPECT_EQ(popover->x(), 0);
    // The arrow offset counts from the popover's middle. The anchor's centre is x 4, so the
    // popover would start at 4 - 50 = -46; pushed to 0, it moves its arrow 46 to the left to stay
    // on the anchor.
    EXPECT_EQ(popover->arrowOffset(), 4 - 50);

    auto* right = new QPushButton(&window);
    right->setGeometry(290, 20, 10, 10);
    right->show();
    const PopoverPointer pushedLeft = open(fixedContent(100, 30, home), right);
    EXPECT_EQ(pushedLeft.popover()->x(), 200);
    // Centred on 294 the popover would span 244 to 344, so it is pushed 44 to the left, to x 200,
    // and the arrow moves 44 to the right.
    EXPECT_EQ(pushedLeft.popover()->arrowOffset(), 294 - 50 + 100 - 300);
}

TEST_F(PopoverFixture, WithoutRoomOnEitherSideSitsInTheCornerWithoutArrow)
{
    auto* middle = new QPushButton(&window);
    middle->setGeometry(100, 60, 40, 80);
    middle->show();
    const PopoverPointer handle = open(fixedContent(50, 70, home), middle);
    PopoverWidget* popover = handle.popover();
    // The anchor leaves 60 pixels above and 60 below, too few for a height of 70. An arrow edge of
    // 0 means no arrow, and the popover falls back to the window's top-left corner.
    EXPECT_EQ(popover->arrowEdge(), 0);
    EXPECT_EQ(popover->geometry(), QRect(0, 0, 50, 70));
}

// Unlike a press, a wheel turn outside is dropped without closing the popover; the second turn
// still finds the content shown in it.
TEST_F(PopoverFixture, WheelOutsideAnOpenPopoverIsDropped)
{
    const PopoverPointer handle = open(fixedContent(60, 30, home));
    auto wheelAt = [](QWidget* widget, const QPoint& pos) {
        QWheelEvent wheel(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        return deliver(widget, &wheel);
    };
    EXPECT_FALSE(wheelAt(elsewhere, QPoint(5, 5)));
    EXPECT_TRUE(wheelAt(handle.contentWidget(), QPoint(5, 5)));
}

TEST_F(PopoverFixture, ResizingTheWindowClosesEveryPopover)
{
    open(fixedContent(60, 30, home));
    open(fixedContent(60, 30, home), elsewhere);
    // The event is sent by hand and the window keeps its size, so the closing comes from the event
    // itself. Both popovers have to go, not just the current one.
    QResizeEvent resize(QSize(400, 300), window.size());
    deliver(&window, &resize);
    EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());
}

TEST_F(PopoverFixture, DefaultLookIsAFramedWindowColouredPanel)
{
    const PopoverPointer handle = open(fixedContent(60, 30, home));
    const QRect area = handle.popover()->geometry();
    // The grab includes child widgets, so the popover's geometry in the window can be used
    // directly as pixel positions, given one device pixel per unit.
    const QImage image = window.grab().toImage();
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(image.pixel(area.topLeft()), palette.color(QPalette::Mid).rgb());
    EXPECT_EQ(image.pixel(area.bottomRight()), palette.color(QPalette::Mid).rgb());
    EXPECT_EQ(image.pixel(area.center()), palette.color(QPalette::Window).rgb());
    // If the palette had one colour for both roles, the frame and panel checks above could not
    // tell a frame from no frame.
    EXPECT_NE(palette.color(QPalette::Mid).rgb(), palette.color(QPalette::Window).rgb());
}

// A delegate with a close button in the top-right 10 by 10 pixels.
class CloseButtonDelegate : public Popover::WidgetDelegate
{
public:
    // A closable popover gets a top margin of 12 rather than 4, which leaves the ten pixel button
    // clear of the content.
    QMargins contentsMargins(bool closable) override { return closable ? QMargins(4, 12, 4, 4) : QMargins(4, 4, 4, 4); }
    bool closeButtonContains(const QRect& rect, const QPoint& pos) override
    {
        // QRect::right() is the last column inside. For a 68 wide popover it is 67, so the button
        // covers x 58 to 67 and y 0 to 9.
        return QRect(rect.right() - 9, 0, 10, 10).contains(pos);
    }
};

TEST_F(PopoverFixture, CloseButtonHoversAndCloses)
{
    CloseButtonDelegate delegate;
    Popover::setWidgetDelegate(&delegate);
    const PopoverPointer handle = open(fixedContent(60, 30, home), nullptr, Qt::BottomEdge, true);
    PopoverWidget* popover = handle.popover();
    // The content's 60 by 30 plus the closable margins: 60 + 4 + 4 = 68 and 30 + 12 + 4 = 46.
    EXPECT_EQ(popover->size(), QSize(68, 46));
    // Without mouse tracking Qt sends moves only while a button is held, and hovering over the
    // close button would go unnoticed.
    EXPECT_TRUE(popover->hasMouseTracking());
    // This is (65, 3), inside the button's area of x 58 to 67.
    const QPoint onButton(popover->width() - 3, 3);
    // The local name hides the helper function move(), so the event is built and delivered
    // directly.
    QMouseEvent move(QEvent::MouseMove, QPointF(onButton), QPointF(popover->mapToGlobal(onButton)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    deliver(popover, &move);
    EXPECT_TRUE(popover->isCloseHovered());
    press(popover, onButton);
    EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());
}

TEST_F(PopoverFixture, ActionOpensItsContentAndClosesItWhenDisabled)
{
    // Without content there is nothing to open, so the action starts disabled; given content, it
    // starts enabled.
    PopoverWidgetAction empty;
    EXPECT_FALSE(empty.isEnabled());
    QWidget* content = fixedContent(60, 30, home);
    PopoverWidgetAction action(content, QKeySequence(QStringLiteral("Ctrl+P")), nullptr);
    EXPECT_TRUE(action.isEnabled());
    // No toolbar asks for the widget here, so the test requests it and places and shows it by
    // hand, giving the popover a visible anchor.
    auto* button = qobject_cast<QToolButton*>(action.requestWidget(&window));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    button->setGeometry(200, 60, 30, 20);
    button->show();
    button->click();
    ASSERT_EQ(PopoverWidget::openPopovers().size(), 1);
    EXPECT_EQ(PopoverWidget::currentPopover()->content(), content);
    EXPECT_TRUE(PopoverWidget::currentPopover()->isClosable());
    // Disabling the action closes the popover it opened, so no popover outlives the availability
    // of its action.
    action.setEnabled(false);
    EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());
    action.setPopoverWidget(nullptr);
    EXPECT_FALSE(action.isEnabled());
}

TEST(PopoverPointer, CopiesGuardAndEmptyAssignmentsKeepTheTarget)
{
    QWidget window;
    window.resize(100, 100);
    window.show();
    auto* content = fixedContent(20, 20, &window);
    content->hide();
    const PopoverPointer handle = PopoverWidget::popup(content, &window, QRect(10, 10, 5, 5), Qt::BottomEdge);
    PopoverPointer copy = handle;
    EXPECT_EQ(copy.popover(), handle.popover());
    // Assigning an empty handle leaves the copy as it was. A refused open returns an empty handle,
    // and storing it must not lose the popover still shown.
    copy = PopoverPointer();
    EXPECT_EQ(copy.popover(), handle.popover());
    PopoverWidget::closeForeign(PopoverPointer());
    EXPECT_EQ(PopoverWidget::openPopovers().size(), 1);
    PopoverWidget::closeForeign(copy);
    deleteClosed();
    // holdsPointer() tells whether the handle was ever given a popover, not whether that popover
    // still exists; popover() answers the latter, and is null here.
    EXPECT_TRUE(copy.holdsPointer());
    EXPECT_EQ(copy.popover(), nullptr);
    EXPECT_EQ(content->parentWidget(), &window);
}

} // namespace popover_test
