/*
 * Checks that the state tool bar mirrors the mode on top of a ZelvoStateStack: its title, its tip
 * and one button per action. Tests push and remove modes by hand and change a mode's texts while
 * it is on top, covered by another, or already gone. The bar has to follow the top mode at once,
 * ignore the others, and rebuild from the current texts when a mode below comes back up. A second
 * test covers the title's colour and the wrapping of a long tip.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "appengine/zelvo_state.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "review_pictures.h"
#include "widgets/state_tool_bar.h"
#include "widgets/zelvo_tab_widget.h"

namespace {

// A mode with texts and actions of its own, put on the stack by hand as entering it would.
class TextMode : public ZelvoState
{
public:
    TextMode(ZelvoStateStack* stack, const QString& title, const QString& tip, const QStringList& actionNames)
        : ZelvoState(stack, title, nullptr)
    {
        text.setTitleText(title);
        text.setTipText(tip);
        for (const QString& name : actionNames) {
            auto* action = new QAction(name);
            // The object name is what buttonNames later reads from the tool button, so the bar has
            // to carry it over from the action.
            action->setObjectName(name);
            addAction(action);
        }
    }
    // Returns the member itself, not a copy, so a change made through text is what the bar finds
    // when it asks again.
    const ZelvoStateText& stateText() const override { return text; }

    ZelvoStateText text;
};

// Lists the names of the buttons in tool bar order. Entries shown by something other than a
// QToolButton are passed over.
QStringList buttonNames(const StateToolBar& bar)
{
    QStringList names;
    for (QAction* action : bar.toolBar()->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(bar.toolBar()->widgetForAction(action)))
            names.append(button->objectName());
    }
    return names;
}

TEST(StateToolBarTest, ShowsTheModeEnteredLastAndTheOneBelowItWhenThatIsLeft)
{
    ZelvoStateStack stack;
    StateToolBar bar(&stack);
    bar.resize(700, 40);
    // The bar is never shown in this test, so isVisible would be false for every child. isHidden
    // tells whether the label itself was hidden.
    EXPECT_TRUE(bar.titleLabel()->isHidden());
    EXPECT_TRUE(bar.tipLabel()->isHidden());
    EXPECT_TRUE(bar.toolBar()->actions().isEmpty());

    TextMode outer(&stack, QStringLiteral("Painting spaces..."), QStringLiteral("Click to place a vertex"),
                   {QStringLiteral("finishAction")});
    TextMode inner(&stack, QStringLiteral("Editing"), QStringLiteral("Drag a handle"),
                   {QStringLiteral("commitAction"), QStringLiteral("cancelAction")});
    stack.push(&outer);
    EXPECT_FALSE(bar.titleLabel()->isHidden());
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("Painting spaces..."));
    EXPECT_EQ(bar.tipLabel()->text(), QStringLiteral("Click to place a vertex"));
    EXPECT_EQ(buttonNames(bar), QStringList{QStringLiteral("finishAction")}) << "walkthroughs find it by name";
    korvel::test::saveReviewPicture(&bar, QStringLiteral("state_tool_bar"));

    stack.push(&inner);
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("Editing"));
    EXPECT_EQ(buttonNames(bar), (QStringList{QStringLiteral("commitAction"), QStringLiteral("cancelAction")}));
    // The covered mode changes its tip while another is on top. The bar must not show this now,
    // but it has to once the inner mode is removed, which rules out restoring a text remembered
    // from before.
    outer.text.setTipText(QStringLiteral("not shown"));
    EXPECT_EQ(bar.tipLabel()->text(), QStringLiteral("Drag a handle")) << "only the last mode speaks";

    stack.remove(&inner);
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("Painting spaces..."));
    EXPECT_EQ(bar.tipLabel()->text(), QStringLiteral("not shown")) << "rebuilt from the outer mode's texts";
    EXPECT_EQ(buttonNames(bar), QStringList{QStringLiteral("finishAction")});
    outer.text.setTipText(QStringLiteral("Click the first vertex to close"));
    outer.text.setTitleText(QStringLiteral("Still painting"));
    EXPECT_EQ(bar.tipLabel()->text(), QStringLiteral("Click the first vertex to close")) << "at once";
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("Still painting"));

    // Both modes are taken off the stack before they go out of scope; they were declared after the
    // stack and the bar and are destroyed first.
    stack.remove(&outer);
    EXPECT_TRUE(bar.titleLabel()->isHidden());
    EXPECT_TRUE(bar.tipLabel()->isHidden());
    EXPECT_TRUE(bar.toolBar()->actions().isEmpty());
    outer.text.setTipText(QStringLiteral("after leaving"));
    inner.text.setTitleText(QStringLiteral("after leaving"));
    // The labels are hidden now but still hold their last texts. That makes a late update visible:
    // if the bar were still connected to either mode, one of them would read "after leaving".
    EXPECT_EQ(bar.tipLabel()->text(), QStringLiteral("Click the first vertex to close")) << "a left mode no longer reaches it";
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("Still painting"));
}

TEST(StateToolBarTest, ALongTipWrapsWholeInsideTheBarAndTheTitleTakesTheButtonColour)
{
    ZelvoStateStack stack;
    StateToolBar bar(&stack);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Button, QColor(10, 130, 240));
    bar.setPalette(palette);
    QEvent styleChange(QEvent::StyleChange);
    // The event is sent directly, so the bar takes the title colour from its new palette without
    // waiting for a real style change.
    QCoreApplication::sendEvent(&bar, &styleChange);
    EXPECT_EQ(bar.titleLabel()->palette().color(QPalette::Active, QPalette::WindowText), QColor(10, 130, 240));
    // Only the enabled look takes the button colour; the disabled title keeps the bar's ordinary
    // disabled text colour.
    EXPECT_EQ(bar.titleLabel()->palette().color(QPalette::Disabled, QPalette::WindowText),
              bar.palette().color(QPalette::Disabled, QPalette::WindowText));

    // Twenty repeats of 24 characters make a tip of 480, far too long for one line in a bar 300
    // wide.
    TextMode mode(&stack, QStringLiteral("Ordering"), QString(QStringLiteral("Click fixtures in turn. ")).repeated(20), {});
    bar.resize(300, 40);
    bar.show();
    stack.push(&mode);
    QCoreApplication::processEvents();
    // The needed height depends on the width, so the bar is asked for it and resized by hand.
    // Events are processed before and after, so that the layout has settled when the label is
    // measured.
    bar.resize(300, bar.heightForWidth(300));
    QCoreApplication::processEvents();
    QLabel* tip = bar.tipLabel();
    EXPECT_EQ(tip->text(), mode.stateText().tipText()) << "the whole hint, nothing cut off its end";
    EXPECT_GT(bar.heightForWidth(300), 2 * tip->fontMetrics().height()) << "on lines of its own";
    EXPECT_GE(tip->height(), tip->heightForWidth(tip->width())) << "every line of it shows";
    EXPECT_TRUE(bar.rect().contains(tip->geometry()));
    stack.remove(&mode);
}

} // namespace
