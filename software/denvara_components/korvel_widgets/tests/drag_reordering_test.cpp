/*
 * Drives two drag-to-reorder widgets with synthetic mouse and drop events and checks order,
 * geometry and signals. The first fixture holds three cards in a DragBoxLayout, where a press
 * picks a card up, moves shift it and a release ends the drag. The second holds four rows in a
 * ReorderableWidgetContainer, which also takes drops from outside and marks the target with a
 * spacer. Positions are read straight after activating the layout, so the tests need not wait for
 * a layout event.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QSignalSpy>
#include <QSpacerItem>

#include "input_test_support.h"
#include "korvel_widgets/widgets/drag_box_layout.h"
#include "korvel_widgets/widgets/reorderable_widget_container.h"
#include "review_pictures.h"

namespace drag_test {

using input_test::sendMouse;

// A card that records the pick-up and drag-end notices it receives.
class Card : public QWidget
{
public:
    explicit Card(QColor colour)
    {
        // Three cards of 50 with no margin or spacing fill the parent's 150 exactly, which puts
        // their tops at 0, 50 and 100. The pixel numbers in the tests rest on this.
        setFixedHeight(50);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
    // Holds the notices in order of arrival; one complete drag leaves 0 for the pick-up and then 1
    // for the end.
    std::vector<int> changes;

protected:
    bool event(QEvent* event) override
    {
        // The cast is valid only after this comparison. The event goes on to QWidget either way,
        // so the card otherwise behaves as a plain widget.
        if (event->type() == DragBoxLayoutChangeEvent::eventType())
            changes.push_back(static_cast<DragBoxLayoutChangeEvent*>(event)->change());
        return QWidget::event(event);
    }
};

// The parent is declared first because the layout is constructed on it. Adding the cards to the
// layout makes them children of the parent, which deletes them together with the layout.
struct DragBoxFixture : ::testing::Test
{
    QWidget parent;
    DragBoxLayout* layout = new DragBoxLayout(QBoxLayout::TopToBottom, &parent);
    Card* cards[3] = {new Card(QColor(200, 0, 0)), new Card(QColor(0, 200, 0)), new Card(QColor(0, 0, 200))};

    DragBoxFixture()
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (Card* card : cards)
            layout->addWidget(card);
        parent.resize(100, 150);
        parent.show();
        layout->activate();
    }
    // Moves the pointer, held on the card, to y in the parent's coordinates.
    void moveTo(Card* card, int y)
    {
        // The card itself moves during a drag, so the local position is worked out anew for each
        // call. With the press at local y 10, the card's top follows at y - 10: a pointer at 30
        // gives a top of 20.
        sendMouse(card, QEvent::MouseMove, card->mapFrom(&parent, QPoint(10, y)));
        layout->activate();
    }
    int indexOf(Card* card) { return layout->indexOf(card); }
};

// The press alone starts a drag and the release ends it, so both signals and both card notices
// arrive; only itemDropped depends on a move.
TEST_F(DragBoxFixture, PressAndReleaseWithoutMovingIsNoDrop)
{
    QSignalSpy started(layout, &DragBoxLayout::dragStarted);
    QSignalSpy dropped(layout, &DragBoxLayout::itemDropped);
    QSignalSpy ended(layout, &DragBoxLayout::dragEnded);
    sendMouse(cards[1], QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(cards[1], QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(cards[1]->changes, (std::vector<int>{0, 1}));
}

// The second card covers 50 to 99, so its centre is (50 + 99) / 2 = 74 in whole pixels. The moves
// to 30 and 36 put the dragged card's bottom edge on either side of it.
TEST_F(DragBoxFixture, CardsSwapWhenTheLeadingEdgePassesANeighboursCentre)
{
    QSignalSpy dropped(layout, &DragBoxLayout::itemDropped);
    sendMouse(cards[0], QEvent::MouseButtonPress, QPoint(10, 10));
    moveTo(cards[0], 30); // bottom edge at 69, short of the centre 74
    EXPECT_EQ(indexOf(cards[0]), 0);
    EXPECT_EQ(cards[0]->y(), 20);
    moveTo(cards[0], 36); // bottom edge at 75
    EXPECT_EQ(indexOf(cards[0]), 1);
    EXPECT_EQ(cards[1]->y(), 0);
    EXPECT_EQ(cards[0]->y(), 26); // still under the pointer
    korvel::test::saveReviewPicture(&parent, QStringLiteral("drag_box_layout_dragging"));
    // The top is now at 76 and the bottom edge at 125, just past 124, the centre of the third card
    // at 100 to 149. That card moves up to 50.
    moveTo(cards[0], 86);
    EXPECT_EQ(indexOf(cards[0]), 2);
    EXPECT_EQ(cards[2]->y(), 50);

    // Not below the parent's last pixel.
    moveTo(cards[0], 140);
    // A pointer at 140 would put the top at 130 and the bottom at 179; the card is held at the
    // parent's last pixel instead.
    EXPECT_EQ(cards[0]->geometry().bottom(), 149);

    sendMouse(cards[0], QEvent::MouseButtonRelease, QPoint(10, 10));
    layout->activate();
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).value<QWidget*>(), cards[0]);
    EXPECT_EQ(cards[0]->geometry(), QRect(0, 100, 100, 50));
    EXPECT_EQ(cards[0]->changes, (std::vector<int>{0, 1}));
}

TEST_F(DragBoxFixture, NotAboveTheTopMargin)
{
    layout->setContentsMargins(0, 5, 0, 0);
    // The extra 5 matches the new margin, so the fixed cards still fill the height and the second
    // one starts at 5 + 50 = 55.
    parent.resize(100, 155);
    layout->activate();
    ASSERT_EQ(cards[1]->y(), 55);
    sendMouse(cards[1], QEvent::MouseButtonPress, QPoint(10, 10));
    moveTo(cards[1], 40);
    // Following the pointer would put the top at -40; the card stops at the margin, 5.
    moveTo(cards[1], -30);
    EXPECT_EQ(indexOf(cards[1]), 0);
    EXPECT_EQ(cards[1]->y(), 5);
}

// Removing the item from the layout has to finish the drag by itself, since no release has arrived
// yet: the card gets its end notice and the layout forgets the item.
TEST_F(DragBoxFixture, TakingThePickedUpCardEndsItsDrag)
{
    sendMouse(cards[2], QEvent::MouseButtonPress, QPoint(10, 10));
    moveTo(cards[2], 90);
    ASSERT_TRUE(layout->isDragging());
    QLayoutItem* item = layout->takeAt(indexOf(cards[2]));
    ASSERT_NE(item, nullptr);
    // takeAt() hands the item to the caller. Deleting it leaves the card alive as a child of the
    // parent, so the card can still be checked and sent events.
    delete item;
    EXPECT_EQ(cards[2]->changes, (std::vector<int>{0, 1}));
    EXPECT_FALSE(layout->isDragging());
    EXPECT_EQ(layout->dragItem(), nullptr);
    // The card is no longer watched: a release there emits nothing.
    QSignalSpy ended(layout, &DragBoxLayout::dragEnded);
    sendMouse(cards[2], QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(ended.count(), 0);
}

// A container that takes text drops, optionally without making a widget for them.
class TextContainer : public ReorderableWidgetContainer
{
public:
    using ReorderableWidgetContainer::ReorderableWidgetContainer;
    // Switched off to make createDropWidget() return null for data whose format is accepted, which
    // has to turn the drop down.
    bool makeWidgets = true;
    bool acceptsFormat(const QString& format) const override { return format == QStringLiteral("text/plain"); }
    QWidget* createDropWidget(const QMimeData*) override
    {
        if (!makeWidgets)
            return nullptr;
        auto* widget = new ReorderableWidget;
        widget->setFixedHeight(30);
        return widget;
    }
};

// Four rows of 30 take up content y 0 to 119, and the container is taller than that, which leaves
// free space below the last row.
struct ContainerFixture : ::testing::Test
{
    TextContainer container;
    ReorderableWidget* rows[4];

    ContainerFixture()
    {
        for (int i = 0; i < 4; ++i) {
            rows[i] = new ReorderableWidget;
            rows[i]->setFixedHeight(30);
            rows[i]->setAutoFillBackground(true);
            rows[i]->setBackgroundRole(QPalette::Window);
            QPalette p = rows[i]->palette();
            // Hues of 0, 80, 160 and 240 give each row its own colour, so one pixel can show which
            // row is painted on top.
            p.setColor(QPalette::Window, QColor::fromHsv(i * 80, 180, 220));
            rows[i]->setPalette(p);
            container.addWidget(rows[i]);
        }
        container.resize(200, 300);
        container.show();
        container.content()->layout()->activate();
    }
    // Maps a height in the content to the widget's own coordinates, with x fixed at 50. It must be
    // called afresh for each event, because the dragged widget moves.
    QPoint centreIn(QWidget* w, int contentY) { return w->mapFrom(container.content(), QPoint(50, contentY)); }
};

TEST_F(ContainerFixture, AClickReordersNothingAndLeavesNoDragPending)
{
    QSignalSpy reordered(&container, &ReorderableWidgetContainer::widgetReordered);
    sendMouse(rows[1], QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(rows[1], QEvent::MouseButtonRelease, QPoint(10, 10));
    // No button is held for this move, so even 70 pixels from the press it must not start a drag
    // left over from the click.
    sendMouse(rows[1], QEvent::MouseMove, QPoint(10, 80), Qt::NoButton);
    EXPECT_FALSE(container.isDragging());
    EXPECT_EQ(reordered.count(), 0);
    EXPECT_EQ(container.widgets(), (QList<QWidget*>{rows[0], rows[1], rows[2], rows[3]}));
}

TEST_F(ContainerFixture, DraggingTheSecondWidgetToTheEnd)
{
    QSignalSpy reordered(&container, &ReorderableWidgetContainer::widgetReordered);
    sendMouse(rows[1], QEvent::MouseButtonPress, QPoint(10, 10));
    // This first move, 30 pixels from the press, starts the drag; the next one carries the row to
    // its target.
    sendMouse(rows[1], QEvent::MouseMove, QPoint(10, 40));
    EXPECT_TRUE(container.isDragging());
    // Content y 125 lies below the four rows, which end at 120, so the gap moves behind the last
    // one.
    sendMouse(rows[1], QEvent::MouseMove, centreIn(rows[1], 125));
    container.content()->layout()->activate();
    // The widget follows the pointer above the gap left at the end.
    const QImage image = container.grab().toImage();
    const QPoint dragged = rows[1]->mapTo(&container, QPoint(50, 15));
    // The pixel is taken at the dragged row's middle. Another row painted over it would show a
    // different hue.
    EXPECT_EQ(image.pixelColor(dragged).rgb(), rows[1]->palette().color(QPalette::Window).rgb());
    korvel::test::saveReviewPicture(&container, QStringLiteral("reorderable_container_dragging"));
    sendMouse(rows[1], QEvent::MouseButtonRelease, centreIn(rows[1], 125));
    container.content()->layout()->activate();
    ASSERT_EQ(reordered.count(), 1);
    // The signal carries the old index and then the new one. The new index counts positions in the
    // finished list, so the end of four rows is 3, not 4.
    EXPECT_EQ(reordered.at(0).at(0).toInt(), 1);
    EXPECT_EQ(reordered.at(0).at(1).toInt(), 3);
    EXPECT_EQ(container.widgets(), (QList<QWidget*>{rows[0], rows[2], rows[3], rows[1]}));
    EXPECT_EQ(rows[1]->y(), 90);
    EXPECT_FALSE(container.isDragging());
}

TEST_F(ContainerFixture, ExternalDropsNeedAWidgetAndTheGapGoesBack)
{
    container.setAcceptDrops(true);
    QMimeData data;
    data.setText(QStringLiteral("lamp"));
    QLayout* layout = container.listLayout();
    // Finds the gap by its shape: a spacer that expands horizontally and in no other direction.
    // Other spacers are passed over, and -1 means there is no such gap.
    const auto spacerIndex = [layout] {
        for (int i = 0; i < layout->count(); ++i)
            if (layout->itemAt(i)->spacerItem() && layout->itemAt(i)->expandingDirections() == Qt::Horizontal)
                return i;
        return -1;
    };
    // At rest the gap sits behind the four rows, at index 4.
    ASSERT_EQ(spacerIndex(), 4);

    // y 35 falls in the upper half of the second row, which covers 30 to 59, so the gap opens
    // before it at index 1. Drag events go to the viewport, since that is the widget a scroll area
    // receives them on.
    QDragEnterEvent enter(QPoint(50, 35), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(spacerIndex(), 1);

    // The format is accepted but no widget is made. The drop must then stay unaccepted, emit
    // nothing and send the gap back to index 4.
    container.makeWidgets = false;
    QSignalSpy dropped(&container, &ReorderableWidgetContainer::widgetDropped);
    QDropEvent drop(QPointF(50, 35), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(spacerIndex(), 4);
    EXPECT_EQ(container.widgets().size(), 4);

    container.makeWidgets = true;
    // The failed drop moved the gap away, so a fresh enter has to open it at index 1 again before
    // the second drop.
    QApplication::sendEvent(container.viewport(), &enter);
    QDropEvent accepted(QPointF(50, 35), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.viewport(), &accepted);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), 1);
    EXPECT_EQ(container.widgets().size(), 5);
    EXPECT_EQ(container.widgets().at(0), rows[0]);
    // The new widget took index 1, pushing the former second row to 2 while the first stayed where
    // it was.
    EXPECT_EQ(container.widgets().at(2), rows[1]);

    // Data in a format the container does not take is refused.
    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), "x");
    QDragEnterEvent refused(QPoint(50, 35), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    // The flag starts out cleared, so it can read true afterwards only if something accepted the
    // event.
    refused.setAccepted(false);
    QApplication::sendEvent(container.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

} // namespace drag_test
