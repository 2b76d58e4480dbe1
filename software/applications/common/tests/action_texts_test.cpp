#include <gtest/gtest.h>

#include <QtGui/QAction>

#include "widgets/action_texts.h"

namespace action_texts_test {

// A disabled action's tool tip says why it is off; enabled again, it has its own back, the
// latest one when its text was set meanwhile (a language change while it was off).
TEST(SetEnabledOrSayWhy, TheToolTipSaysWhyWhileOffAndItsOwnComesBack)
{
    QAction action;
    setActionTextAndToolTip(&action, QStringLiteral("Unpatch"), QStringLiteral("Remove them from the patch"));
    const QString own = action.toolTip();

    setEnabledOrSayWhy(&action, false, QStringLiteral("None is patched."));
    EXPECT_FALSE(action.isEnabled());
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("None is patched.")));
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("Unpatch")));
    setEnabledOrSayWhy(&action, false, QStringLiteral("Select fixtures."));
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("Select fixtures.")));
    EXPECT_FALSE(action.toolTip().contains(QStringLiteral("None is patched.")));

    setEnabledOrSayWhy(&action, true, QString());
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(action.toolTip(), own);

    setEnabledOrSayWhy(&action, false, QStringLiteral("None is patched."));
    setActionTextAndToolTip(&action, QStringLiteral("Dépatcher"), QStringLiteral("Les retirer du patch"));
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("None is patched."))) << "the reason stays while off";
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("Dépatcher"))) << "under the new title";
    EXPECT_FALSE(action.toolTip().contains(QStringLiteral("Unpatch")));
    setEnabledOrSayWhy(&action, true, QString());
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("Les retirer du patch")));
    EXPECT_FALSE(action.toolTip().contains(QStringLiteral("None is patched.")));
}

// An action that code knowing nothing of the reason turns on and off (the framework's file
// actions, plain setEnabled): its tip says the reason of the moment while it is off, and
// its own comes back when it is on; an own tip set directly while it is off is the one it
// comes back with.
TEST(SayWhyWhenOff, PlainSetEnabledSaysTheReasonOfTheMomentAndTheOwnTipComesBack)
{
    QAction action;
    action.setText(QStringLiteral("Save Project"));
    action.setToolTip(QStringLiteral("Save Project   Ctrl+S"));
    action.setEnabled(false);
    QString reason = QStringLiteral("Open a project first.");
    sayWhyWhenOff(&action, [&reason] { return reason; });
    EXPECT_TRUE(action.toolTip().contains(reason)) << "said at once for an action off already";

    action.setEnabled(true);
    EXPECT_EQ(action.toolTip(), QStringLiteral("Save Project   Ctrl+S"));
    reason = QStringLiteral("There are no unsaved changes.");
    action.setEnabled(false);
    EXPECT_TRUE(action.toolTip().contains(reason));
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("Save Project")));

    reason = QStringLiteral("Open a project first.");
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("There are no unsaved changes.")))
        << "off all along: nothing tells the action";
    sayWhyAgain(&action);
    EXPECT_TRUE(action.toolTip().contains(reason));
    action.setEnabled(true);
    EXPECT_EQ(action.toolTip(), QStringLiteral("Save Project   Ctrl+S")) << "a reason said again is no own tip";

    action.setEnabled(false);
    action.setText(QStringLiteral("Projekt speichern"));
    action.setToolTip(QStringLiteral("Projekt speichern   Strg+S"));
    ownToolTipWasSet(&action);
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("Projekt speichern")));
    EXPECT_TRUE(action.toolTip().contains(reason)) << "the why said again over the tip set directly";
    action.setEnabled(true);
    EXPECT_EQ(action.toolTip(), QStringLiteral("Projekt speichern   Strg+S"));
}

} // namespace action_texts_test
