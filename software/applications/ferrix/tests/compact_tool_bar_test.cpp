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

// Narrower than it would like, the bar drops its separators, then the gaps between its
// buttons, and keeps its buttons; with room again it shows them; it never asks for less
// than its buttons need.
TEST(CompactToolBarTest, SeparatorsAndGapsGiveWayBeforeAnyButton)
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

    // The width the buttons need with their gaps.
    bar.resize(full - 1, bar.sizeHint().height());
    QApplication::processEvents();
    const int gapped = bar.sizeHint().width();
    ASSERT_LT(least, gapped) << "the gaps take room";

    struct Row
    {
        int width;
        bool separators;
        bool gaps;
    };
    const Row rows[] = {{full + 40, true, true}, {full, true, true},     {full - 1, false, true},
                        {gapped, false, true},   {gapped - 1, false, false}, {least, false, false},
                        {full + 10, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        bar.resize(row.width, bar.sizeHint().height());
        QApplication::processEvents();
        EXPECT_EQ(bar.separatorsShown(), row.separators);
        EXPECT_EQ(bar.gapsShown(), row.gaps);
        EXPECT_TRUE(everyButtonShown(bar));
        EXPECT_EQ(bar.fullWidth(), full) << "the full width does not depend on what is shown";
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
