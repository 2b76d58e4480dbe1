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
    setEnabledOrSayWhy(&action, true, QString());
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("Les retirer du patch")));
    EXPECT_FALSE(action.toolTip().contains(QStringLiteral("None is patched.")));
}

} // namespace action_texts_test
