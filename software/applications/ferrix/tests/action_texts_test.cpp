/*
 * Pins the exact tool tip HTML made by setActionTextAndToolTip and formatToolTipTable, and the
 * cases in which an action's icon text follows its text.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QKeySequence>

#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/action_texts.h"

namespace {

TEST(ActionTexts, TheToolTipIsATableOfTitleShortcutAndDescription)
{
    if (Korvel::dpiScaled(4) != 4)
        GTEST_SKIP() << "the cell padding is written for 96 dpi";
    QAction save;
    // The shortcut has to be on the action before the call, which reads it for the bold title. An
    // empty description drops the second row, an empty key sequence the parentheses.
    save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    setActionTextAndToolTip(&save, QStringLiteral("Save"), QString());
    EXPECT_EQ(save.text(), QStringLiteral("Save"));
    EXPECT_EQ(save.toolTip(), QStringLiteral("<table cellpadding = \"4\"><tr><td><b>Save (Ctrl+S)</b></td></tr></table>"));

    setActionTextAndToolTip(&save, QStringLiteral("Save"), QStringLiteral("Writes the project"));
    EXPECT_EQ(save.toolTip(), QStringLiteral("<table cellpadding = \"4\"><tr><td><b>Save (Ctrl+S)</b></td></tr>"
                                             "<tr><td>Writes the project</td></tr></table>"));

    EXPECT_EQ(formatToolTipTable(QStringLiteral("Tools"), QKeySequence(), QString()),
              QStringLiteral("<table cellpadding = \"4\"><tr><td><b>Tools</b></td></tr></table>"));
}

TEST(ActionTexts, ATextEndingInAnEllipsisIsAlsoTheIconText)
{
    QAction open;
    // Without an icon text of its own, QAction derives one from its text; the preset value shows
    // whether the call replaced it.
    open.setIconText(QStringLiteral("Before"));
    setActionTextAndToolTip(&open, QStringLiteral("Open..."), QString());
    EXPECT_EQ(open.iconText(), QStringLiteral("Open..."));

    QAction close;
    close.setIconText(QStringLiteral("Before"));
    setActionTextAndToolTip(&close, QStringLiteral("Close"), QString());
    EXPECT_EQ(close.iconText(), QStringLiteral("Before"));
}

} // namespace
