/*
 * Drives promises and their futures, overlay dialogs, popover frames and a database transponder,
 * and checks what they report through signal spies. A dialog's result travels from its finish
 * through the shared promise to the futures taken from it, and the last holder to go takes the
 * dialog along. The popover tests swap a process-wide delegate, so it must be put back before the
 * delegate they made dies. The transponder tests need a scratch database for their length and
 * commit through edit contexts. Spies count from their making on, so the expected numbers add up
 * over a test unless it says otherwise.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "kit_test_support.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "programming/timeline.h"
#include "scratch_project_database.h"
#include "widgets/future_variant.h"
#include "widgets/object_added_transponder.h"
#include "widgets/overlay/overlay_dialog_variant_promise.h"
#include "widgets/overlay/zelvo_overlay_dialog.h"
#include "widgets/style/zelvo_popover_widget_delegate.h"

using kit_test::forEachTheme;

namespace {

// Expected lengths pass through the display's scale and are then rounded to whole pixels. A plain
// number in a test would hold only where the scale is 1.
int popoverPx(double length)
{
    return qRound(Korvel::dpiScaled(length));
}

// A promise that no shared pointer holds; only its future may not be taken.
class LoosePromise : public FutureVariantPromise
{
};

// Installs a popover look for the test's length; the one before comes back.
class DelegateInForce
{
public:
    // The delegate in force is read in the initialiser list, before the body replaces it; read
    // afterwards it would be the new one and nothing would be restored.
    explicit DelegateInForce(Popover::WidgetDelegate* delegate) : m_previous(Popover::widgetDelegate())
    {
        Popover::setWidgetDelegate(delegate);
    }
    ~DelegateInForce() { Popover::setWidgetDelegate(m_previous); }

private:
    // Not owned: the guard only hands it back, so the earlier delegate has to outlive the guard.
    Popover::WidgetDelegate* m_previous;
};

// A shown top-level window for an overlay to cover. It must be on screen before a dialog opens on
// it, since the tests send keys and read visibility.
struct OverlayHost
{
    OverlayHost()
    {
        window.resize(480, 320);
        window.show();
        // EXPECT and not ASSERT, because a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
};

} // namespace

TEST(OverlayDialogVariantPromise, EveryFutureSeesEachResultFromItsMakingOn)
{
    OverlayHost host;
    auto* dialog = new ZelvoOverlayDialog(&host.window);
    dialog->show();
    // The promise has to be held by a shared pointer before future() is called; without such an
    // owner the call throws.
    auto promise = std::make_shared<OverlayDialogVariantPromise>(dialog);
    std::unique_ptr<FutureVariant> first(promise->future());
    QSignalSpy firstSpy(first.get(), &FutureVariant::variantReady);
    // From here the first future alone keeps the promise alive. If it did not, the dialog would be
    // gone before the first done().
    promise.reset();

    dialog->done(QStringLiteral("one"));
    // The local pointer is empty by now, so the second future is taken from the promise that the
    // first one still holds.
    std::unique_ptr<FutureVariant> second(first->promise()->future());
    QSignalSpy secondSpy(second.get(), &FutureVariant::variantReady);
    EXPECT_EQ(secondSpy.size(), 0) << "an earlier result is not replayed";
    dialog->done(QStringLiteral("two"));

    ASSERT_EQ(firstSpy.size(), 2) << "a dialog that finishes twice reports twice";
    EXPECT_EQ(firstSpy[1][0].toString(), QStringLiteral("two"));
    ASSERT_EQ(secondSpy.size(), 1);
    EXPECT_EQ(secondSpy[0][0].toString(), QStringLiteral("two"));
    // The promise keeps the latest result, not the first: "two" has replaced "one".
    EXPECT_EQ(first->promise()->result(), std::optional<QVariant>(QStringLiteral("two")));
}

TEST(OverlayDialogVariantPromise, RejectedGivesNoValueAndTheLastFutureTakesTheDialog)
{
    OverlayHost host;
    // The QPointer turns null when the dialog is deleted, which lets the test watch a deletion it
    // does not perform itself.
    QPointer<ZelvoOverlayDialog> dialog = new ZelvoOverlayDialog(&host.window);
    dialog->show();
    // The temporary shared pointer dies at the end of this statement, which leaves the future as
    // the promise's sole holder.
    std::unique_ptr<FutureVariant> future(std::make_shared<OverlayDialogVariantPromise>(dialog.data())->future());
    QSignalSpy spy(future.get(), &FutureVariant::variantReady);
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_FALSE(spy[0][0].value<QVariant>().isValid()) << "a rejected plain dialog has no result";
    // Escape only hides the dialog; the object lives until the future is released, so this must be
    // read before the reset below.
    EXPECT_FALSE(dialog->isVisible());
    future.reset();
    EXPECT_TRUE(dialog.isNull()) << "the promise goes with its last future and takes the dialog";
}

TEST(OverlayDialogVariantPromise, AnAbandonedPromiseDeletesItsShownDialogAndNeverReports)
{
    OverlayHost host;
    QPointer<ZelvoOverlayDialog> dialog = new ZelvoOverlayDialog(&host.window);
    dialog->show();
    auto promise = std::make_shared<OverlayDialogVariantPromise>(dialog.data());
    // The spy watches the promise itself and outlives it; its recorded count stays readable after
    // the promise is deleted.
    QSignalSpy spy(promise.get(), &FutureVariantPromise::variantReady);
    std::unique_ptr<FutureVariant> future(promise->future());
    // Dropping this pointer deletes nothing yet, for the future still shares the promise. The
    // reset of the future is what ends both.
    promise.reset();
    future.reset();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(spy.size(), 0);
}

TEST(FutureVariantPromise, TakingAFutureNeedsASharedOwner)
{
    // On the stack there is no shared owner to join, so asking for one throws std::bad_weak_ptr.
    // The delete only disposes of the future should the call return one.
    LoosePromise promise;
    EXPECT_THROW(delete promise.future(), std::bad_weak_ptr);
}

TEST(ZelvoOverlayDialog, CoversTheHostTakesEnterAndEscapeAndGuardsTheWindow)
{
    OverlayHost host;
    auto* menu = new QMenu(&host.window);
    menu->addAction(QStringLiteral("Item"));
    // popup() returns at once, unlike exec(), and takes global coordinates, hence the mapping from
    // the window.
    menu->popup(host.window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(menu->isVisible());

    // Declared after the host and so destroyed before it; a child on the stack that outlived its
    // parent would be deleted twice.
    ZelvoOverlayDialog dialog(&host.window);
    QSignalSpy finished(&dialog, &ZelvoOverlayDialog::finished);
    QSignalSpy hidden(&dialog, &ZelvoOverlayDialog::hidden);
    dialog.show();
    EXPECT_FALSE(menu->isVisible()) << "the host's open menu closes";
    EXPECT_EQ(dialog.geometry(), host.window.rect());
    host.window.resize(520, 360);
    EXPECT_EQ(dialog.size(), QSize(520, 360)) << "the overlay follows its host";

    // close() returns false when the close event is refused. The same attempt finishes and hides
    // the dialog, which the next checks count.
    EXPECT_FALSE(host.window.close()) << "the window stays while a dialog is up";
    ASSERT_EQ(finished.size(), 1) << "closing the window rejects the dialog";
    EXPECT_FALSE(finished[0][0].value<QVariant>().isValid());
    EXPECT_EQ(hidden.size(), 1);

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    // The count runs on from the rejection above: one for the refused close, one for Return.
    EXPECT_EQ(finished.size(), 2);
    EXPECT_TRUE(host.window.close()) << "with the dialog gone the window closes again";
}

// The arrow's edge gets a band of 16 and a close button adds 24 at the top, whatever the edge.
// With the arrow on top both fall on one side, giving 16 + 24 = 40; edge 0 has no band.
TEST(ZelvoPopoverWidgetDelegate, MarginsFollowTheArrowEdgeAndTheCloseButton)
{
    ZelvoPopoverWidgetDelegate delegate;
    const struct
    {
        int edge;
        bool closable;
        QMargins margins;
    } rows[] = {
        {Qt::LeftEdge, false, QMargins(popoverPx(16), 0, 0, 0)},
        {Qt::LeftEdge, true, QMargins(popoverPx(16), popoverPx(24), 0, 0)},
        {Qt::TopEdge, false, QMargins(0, popoverPx(16), 0, 0)},
        {Qt::TopEdge, true, QMargins(0, popoverPx(40), 0, 0)},
        {Qt::RightEdge, false, QMargins(0, 0, popoverPx(16), 0)},
        {Qt::BottomEdge, true, QMargins(0, popoverPx(24), 0, popoverPx(16))},
        {0, false, QMargins()},
    };
    for (const auto& row : rows) {
        delegate.setArrowEdge(row.edge);
        EXPECT_EQ(delegate.contentsMargins(row.closable), row.margins) << row.edge << " " << row.closable;
    }

    delegate.setArrowEdge(Qt::TopEdge);
    const QRect rect(0, 0, 200, 120);
    // At scale 1 this is a square of 16 at x = 200 - 8 - 16 = 176 and y = 16 + 8 = 24: inset by 8
    // from the right side and from the arrow's band.
    const QRect button(200 - popoverPx(8) - popoverPx(16), popoverPx(16) + popoverPx(8), popoverPx(16), popoverPx(16));
    EXPECT_EQ(delegate.closeButtonRect(rect), button);
    EXPECT_TRUE(delegate.closeButtonContains(rect, button.center()));
    EXPECT_FALSE(delegate.closeButtonContains(rect, QPoint(10, 60)));
}

TEST(ZelvoPopoverWidgetDelegate, DrawsAFramedBodyAChevronAndTheCloseButton)
{
    forEachTheme([](const QString& theme) {
        ZelvoPopoverWidgetDelegate delegate;
        const QPalette palette;
        for (int edge : {int(Qt::TopEdge), int(Qt::LeftEdge), int(Qt::RightEdge), int(Qt::BottomEdge)}) {
            delegate.setArrowEdge(edge);
            const QRect rect(0, 0, 160, 120);
            QImage image(rect.size(), QImage::Format_ARGB32);
            // The image starts fully transparent, so an alpha above 0 proves that something was
            // painted at that pixel.
            image.fill(Qt::transparent);
            {
                // The block ends the painter before the pixels are read.
                QPainter painter(&image);
                delegate.paint(&painter, rect, edge, 0, true, false);
            }
            const QRect body = rect.marginsRemoved(delegate.contentsMargins(false));
            EXPECT_EQ(image.pixelColor(body.center()), palette.color(QPalette::Window)) << edge;
            // The chevron's tip sits in the middle of the arrow's band.
            QPoint tip;
            // At scale 1 the tip is looked for 4 pixels in from the edge, halfway along it. Right
            // and bottom subtract one more, as the last column of 160 is 159: 160 - 4 - 1 = 155.
            switch (edge) {
            case Qt::TopEdge: tip = QPoint(80, popoverPx(4)); break;
            case Qt::LeftEdge: tip = QPoint(popoverPx(4), 60); break;
            case Qt::RightEdge: tip = QPoint(160 - popoverPx(4) - 1, 60); break;
            default: tip = QPoint(80, 120 - popoverPx(4) - 1); break;
            }
            EXPECT_GT(image.pixelColor(tip).alpha(), 0) << "chevron on edge " << edge;
            EXPECT_GT(image.pixelColor(delegate.closeButtonRect(rect).center()).alpha(), 0) << edge;
            korvel::test::saveReviewPicture(image, kit_test::pictureName(QStringLiteral("popover_frame_edge_%1").arg(edge), theme));
        }
    });
}

TEST(ZelvoPopoverWidgetDelegate, AnInstalledDelegateFramesRealPopovers)
{
    forEachTheme([](const QString& theme) {
        ZelvoPopoverWidgetDelegate delegate;
        // Made after the delegate, so it is destroyed first and the old look is back before the
        // delegate goes.
        const DelegateInForce inForce(&delegate);
        {
            QWidget window;
            window.resize(420, 300);
            auto* layout = new QVBoxLayout(&window);
            auto* anchor = new QPushButton(QStringLiteral("Anchor"), &window);
            layout->addWidget(anchor, 0, Qt::AlignCenter);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            auto* content = new QLabel(QStringLiteral("Popover content\nsecond line"));
            content->setMargin(popoverPx(12));
            const PopoverPointer popover =
                PopoverWidget::popup(content, &window, anchor->geometry(), Qt::BottomEdge, true);
            ASSERT_TRUE(popover.popover());
            // A popover below its anchor points up at it, so the arrow's band and the close
            // button's row both lie at the top.
            EXPECT_EQ(popover.popover()->layout()->contentsMargins(), QMargins(0, popoverPx(16) + popoverPx(24), 0, 0));
            kit_test::saveWidgetPicture(&window, QStringLiteral("popover_frame_open"), theme);
            PopoverWidget::closePopovers();
            delete content;
            // A closed popover is deleted later; it must not outlive the look it was made with.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
}

class ObjectAddedTransponderTest : public ::testing::Test
{
protected:
    // Built before each test body and destroyed after it, so every test has the database while it
    // runs.
    ScratchProjectDatabase m_scratch;

    // Creates the timelines under one context and commits once after the loop, so that any count
    // is a single change. Returns the last id, or INVALID_OBJECT when count is 0.
    static Archive::ObjectId addTimelines(int count)
    {
        Archive::EditContext context;
        Archive::ObjectId last = Archive::INVALID_OBJECT;
        for (int i = 0; i < count; ++i)
            last = Archive::create<Timeline>()->objectId();
        context.commit();
        return last;
    }
};

TEST_F(ObjectAddedTransponderTest, SignalsOncePerCommitThatAddsAndNotForEditsOrRemovals)
{
    ObjectAddedTransponder transponder(Archive::arrayOf<Timeline>());
    QSignalSpy added(&transponder, &ObjectAddedTransponder::objectAdded);

    const Archive::ObjectId id = addTimelines(2);
    EXPECT_EQ(added.size(), 1) << "two objects in one commit are one signal";

    {
        Archive::EditContext context;
        Archive::edit<Timeline>(id)->setLength(5000);
        context.commit();
    }
    EXPECT_EQ(added.size(), 1) << "a change adds nothing";
    {
        Archive::EditContext context;
        Archive::remove(Archive::arrayOf<Timeline>(), Archive::get(Archive::arrayOf<Timeline>(), id));
        context.commit();
    }
    EXPECT_EQ(added.size(), 1) << "a removal adds nothing";
    addTimelines(1);
    // The second signal also shows that the edit and the removal in between left the transponder
    // listening.
    EXPECT_EQ(added.size(), 2);
}
