/*
 * Checks small parts of the application that work without an engine: its event types, the naming
 * of the theme override folder and the last-message handler.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/zelvo_app.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_app_events.h"

TEST(ZelvoAppEvents, EachTypeIsRegisteredOnceAndDistinct)
{
    // A set drops duplicates, so two classes sharing a type would leave fewer than four entries.
    const std::set<int> types = {ApplicationLaunchedEvent::eventType(), SetProjectModifiedEvent::eventType(),
                                 ShowHelperEvent::eventType(), HideHelperEvent::eventType()};
    EXPECT_EQ(types.size(), 4u);
    // Qt keeps the numbers below QEvent::User for its own events.
    for (int type : types)
        EXPECT_GE(type, int(QEvent::User));
    EXPECT_EQ(ApplicationLaunchedEvent::eventType(), ApplicationLaunchedEvent().type()) << "stable on later use";
    EXPECT_TRUE(ApplicationLaunchedEvent().launched);
}

TEST(ZelvoAppTheme, OverrideFolderIsNamedAfterTheFileEvenWhenItCannotBeRegistered)
{
    ZelvoAppTheme::registerThemeFolder(QStringLiteral("/nowhere/dark-contrast.v2.rcc"));
    // The name is cut at the first dot, not the last: "dark-contrast.v2.rcc" gives
    // "dark-contrast".
    EXPECT_EQ(ZelvoAppTheme::themeOverrideFolder(), QStringLiteral("/theme/dark-contrast"));
}

TEST(LastMessageHandler, KeepsOnlyTheLastMessage)
{
    LastMessageHandler handler;
    EXPECT_TRUE(handler.message().isEmpty());
    handler.report(QStringLiteral("first"));
    handler.report(QVariant(3), QStringLiteral("second"));
    EXPECT_EQ(handler.message(), QStringLiteral("second"));
}
