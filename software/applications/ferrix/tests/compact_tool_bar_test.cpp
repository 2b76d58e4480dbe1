#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include "widgets/util/compact_tool_bar.h"

namespace compact_tool_bar_test {
namespace {

// Whether every action that is no separator has its own shown button and the overflow
// button is hidden.
::testing::AssertionResult everyButtonShown(const CompactToolBar& bar)
{
    for (QToolButton* button : bar.findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        if (button->isVisible())
            return ::testing::AssertionFailure() << "the overflow button shows";
    }
    for (QAction* action : bar.actions()) {
        QWidget* button = bar.widgetForAction(action);
        if (!action->isSeparator() && (!button || !button->isVisible()))
            return ::testing::AssertionFailure() << action->text().toStdString() << " has no shown button";
    }
    return ::testing::AssertionSuccess();
}

// Narrower than it would like, the bar drops its separators and keeps its buttons; with
// room again it shows them; it never asks for less than its buttons need.
TEST(CompactToolBarTest, SeparatorsGiveWayBeforeAnyButton)
{
    CompactToolBar bar;
    for (const char* text : {"One", "Two", "Three"})
        bar.addAction(QString::fromLatin1(text));
    bar.addSeparator();
    bar.addAction(QStringLiteral("Four"));
    bar.addSeparator();
    bar.addAction(QStringLiteral("Five"));
    bar.show();
    QApplication::processEvents();
    const int full = bar.fullWidth();
    const int least = bar.minimumSizeHint().width();
    ASSERT_LT(least, full) << "the separators take room";

    struct Row
    {
        int width;
        bool separators;
    };
    const Row rows[] = {{full + 40, true}, {full, true}, {full - 1, false}, {least, false}, {full + 10, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        bar.resize(row.width, bar.sizeHint().height());
        QApplication::processEvents();
        EXPECT_EQ(bar.separatorsShown(), row.separators);
        EXPECT_TRUE(everyButtonShown(bar));
        EXPECT_EQ(bar.fullWidth(), full) << "the full width does not depend on the separators shown";
        EXPECT_EQ(bar.minimumSizeHint().width(), least);
    }

    // A separator added while the bar is tight hides with the others.
    bar.resize(least, bar.sizeHint().height());
    QApplication::processEvents();
    QAction* added = bar.addSeparator();
    EXPECT_FALSE(added->isVisible());
}

} // namespace
} // namespace compact_tool_bar_test
