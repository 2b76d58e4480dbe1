#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/zelvo_app.h"
#include "tests/app/running_app.h"

namespace zelvo_app_wheel_test {
namespace {

using running_app::app;

// One notch of the wheel, downwards, over the widget's centre.
bool wheel(QWidget* widget)
{
    const QPointF position(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    return QApplication::sendEvent(widget, &event);
}

void moveMouse(QWidget* widget)
{
    const QPointF position(1, 1);
    QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A list that scrolls only vertically, with a combo box as one row's widget.
class WheelLatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 200; ++i)
            list.addItem(QStringLiteral("row %1").arg(i));
        list.resize(200, 200);
        combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        list.setItemWidget(list.item(5), &combo);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        ASSERT_GT(list.verticalScrollBar()->maximum(), 0);
        ASSERT_EQ(list.horizontalScrollBar()->maximum(), list.horizontalScrollBar()->minimum());
    }
    void TearDown() override { list.setItemWidget(list.item(5), nullptr); }

    QListWidget list;
    QComboBox combo;
};

TEST_F(WheelLatchTest, WheelKeepsScrollingTheListUntilTheMouseMoves)
{
    QScrollBar* bar = list.verticalScrollBar();
    moveMouse(list.viewport());
    ASSERT_TRUE(wheel(list.viewport()));
    const int afterFirst = bar->value();
    EXPECT_GT(afterFirst, 0);
    EXPECT_EQ(app().wheelTarget(), list.viewport());

    // The combo box passes under the pointer: the wheel still scrolls the list.
    ASSERT_TRUE(combo.isVisible());
    wheel(&combo);
    EXPECT_GT(bar->value(), afterFirst);
    EXPECT_EQ(combo.currentIndex(), 0);

    // Moving the mouse ends the latch; the combo box takes the wheel once it has the focus.
    moveMouse(&combo);
    EXPECT_EQ(app().wheelTarget(), nullptr);
    list.activateWindow();
    combo.setFocus();
    ASSERT_TRUE(combo.hasFocus());
    const int beforeCombo = bar->value();
    wheel(&combo);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(bar->value(), beforeCombo);
}

// In a scrolling pane (the properties pane) a spin box, slider or combo box under the
// pointer lets the wheel scroll the pane until the user has focused it.
TEST(WheelInPanes, AValueControlTakesTheWheelOnlyWhenFocused)
{
    struct Case
    {
        const char* what;
        std::function<QWidget*()> make;
        std::function<int(QWidget*)> value;
    };
    const Case cases[] = {
        {"spin box",
         [] {
             auto* spin = new QSpinBox();
             spin->setRange(0, 100);
             spin->setValue(10);
             return spin;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }},
        {"slider",
         [] {
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setValue(10);
             return slider;
         },
         [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
        {"combo box",
         [] {
             auto* combo = new QComboBox();
             combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
             return combo;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
    };
    for (const Case& c : cases) {
        QScrollArea pane;
        auto* content = new QWidget();
        auto* layout = new QVBoxLayout(content);
        QWidget* control = c.make();
        layout->addWidget(control);
        layout->addSpacing(2000);
        auto* other = new QLineEdit();
        layout->addWidget(other);
        pane.setWidget(content);
        pane.resize(240, 200);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        pane.activateWindow();
        other->setFocus();
        moveMouse(control);
        const int before = c.value(control);
        wheel(control);
        EXPECT_EQ(c.value(control), before) << c.what;
        EXPECT_GT(pane.verticalScrollBar()->value(), 0) << c.what << ": the pane scrolled";

        const int scrolled = pane.verticalScrollBar()->value();
        control->setFocus();
        ASSERT_TRUE(control->hasFocus()) << c.what;
        wheel(control);
        EXPECT_NE(c.value(control), before) << c.what << ": focused, it takes the wheel";
        EXPECT_EQ(pane.verticalScrollBar()->value(), scrolled) << c.what;
    }
}

TEST_F(WheelLatchTest, KeysFocusAndAGoneTargetEndTheLatch)
{
    moveMouse(list.viewport());
    wheel(list.viewport());
    ASSERT_EQ(app().wheelTarget(), list.viewport());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(&list, &press);
    EXPECT_EQ(app().wheelTarget(), nullptr);

    wheel(list.verticalScrollBar());
    EXPECT_EQ(app().wheelTarget(), list.verticalScrollBar()) << "a scroll bar of the list latches too";
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(&combo, &focus);
    EXPECT_EQ(app().wheelTarget(), nullptr);

    {
        QListWidget other;
        for (int i = 0; i < 200; ++i)
            other.addItem(QStringLiteral("row %1").arg(i));
        other.resize(200, 200);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        moveMouse(other.viewport());
        wheel(other.viewport());
        ASSERT_EQ(app().wheelTarget(), other.viewport());
    }
    EXPECT_EQ(app().wheelTarget(), nullptr) << "a destroyed target is forgotten";
}

// A widget whose storage is overwritten with zeros when it is deleted and handed back only
// when the test ends, so that any later use of the deleted object fails at once instead of
// reading what happens to be left there.
class ZeroedOnDeleteWidget : public QWidget
{
public:
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* storage, std::size_t size)
    {
        std::memset(storage, 0, size);
        graveyard().push_back(storage);
    }
    static void freeDeleted()
    {
        for (void* storage : graveyard())
            ::operator delete(storage);
        graveyard().clear();
    }

private:
    static std::vector<void*>& graveyard()
    {
        static std::vector<void*> storages;
        return storages;
    }
};

// Deletes the widget it watches when the wheel reaches it, and takes the event.
class DeleteOnWheel : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        delete watched;
        return true;
    }
};

// A widget may go away while it handles the wheel (a popup closing, a row removed): the
// latch must not look at it afterwards.
TEST(WheelLatch, AReceiverDeletedByTheWheelIsNotTouchedAfterwards)
{
    QWidget window;
    window.resize(100, 100);
    auto* doomed = new ZeroedOnDeleteWidget;
    doomed->setParent(&window);
    doomed->resize(50, 50);
    DeleteOnWheel deleter;
    doomed->installEventFilter(&deleter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    moveMouse(&window);
    ASSERT_EQ(app().wheelTarget(), nullptr);

    EXPECT_TRUE(wheel(doomed));
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(app().wheelTarget(), nullptr);
    ZeroedOnDeleteWidget::freeDeleted();
}

TEST(WheelLatch, AnAreaThatScrollsBothWaysDoesNotLatch)
{
    QListWidget grid;
    grid.setViewMode(QListView::ListMode);
    grid.setFlow(QListView::TopToBottom);
    grid.setWrapping(false);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int i = 0; i < 200; ++i)
        grid.addItem(QStringLiteral("a long row name that is wider than the view %1").arg(i));
    grid.resize(120, 120);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_GT(grid.horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(grid.verticalScrollBar()->maximum(), 0);
    moveMouse(grid.viewport());
    wheel(grid.viewport());
    EXPECT_EQ(app().wheelTarget(), nullptr);
}

} // namespace
} // namespace zelvo_app_wheel_test
