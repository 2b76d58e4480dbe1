// The application engine's tests of the look and the length unit.
#include "zelvo_app_engine_test_support.h"

namespace zelvo_app_engine_test {

// The undo and snap actions are fetched once and looked at again after the switch from dark to
// light, so the engine has to renew the icons of actions that already exist.
TEST_F(ZelvoAppEngineTest, ThemeChangesRefreshTheEngineIcons)
{
    using theme_test::inkOf;
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    ZelvoPreferences* preferences = engine.workspaceServices().preferences();
    // Kept so that the last statement can put back the theme value found at the start.
    const QVariant before = preferences->value(ZelvoPreferences::Theme);
    preferences->setValue(ZelvoPreferences::Theme, QStringLiteral("dark"));
    const QAction* undo = engine.editingContext().undoManager()->undoAction();
    const QAction* snap = preferences->action(ZelvoPreferences::SnapToGrid);
    EXPECT_EQ(inkOf(undo->icon(), QIcon::Normal).rgb(), theme_test::darkInk.rgb());
    EXPECT_EQ(inkOf(undo->icon(), QIcon::Disabled).rgb(), theme_test::disabledInk.rgb());
    EXPECT_EQ(inkOf(snap->icon(), QIcon::Normal, QIcon::On).rgb(), theme_test::activeInk.rgb());

    preferences->setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
    EXPECT_EQ(inkOf(undo->icon(), QIcon::Normal).rgb(), theme_test::lightInk.rgb());
    EXPECT_EQ(inkOf(engine.editingContext().undoManager()->redoAction()->icon(), QIcon::Normal).rgb(),
              theme_test::lightInk.rgb());
    EXPECT_EQ(inkOf(snap->icon(), QIcon::Normal, QIcon::Off).rgb(), theme_test::lightInk.rgb());
    // These three are only checked for having an icon at all; the ink colours are covered by undo,
    // redo and snap.
    for (const uint id : {ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible,
                          ZelvoPreferences::ToolsVisible})
        EXPECT_FALSE(preferences->action(id)->icon().isNull()) << id;
    preferences->setValue(ZelvoPreferences::Theme, before);
}

TEST_F(ZelvoAppEngineTest, TheLengthStrategyStartsWithoutAUnit)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    const std::shared_ptr<ZelvoLengthStrategy> strategy = engine.workspaceServices().lengthStrategy();
    // Fatal on purpose, since the lines below dereference the pointer.
    ASSERT_NE(strategy, nullptr);
    // The unit reads centimetres from the start, so the empty suffix, not the unit, shows that
    // none is set.
    EXPECT_EQ(strategy->unit(), Korvel::LengthUnit::Centimeters);
    EXPECT_TRUE(strategy->unitSuffix().isEmpty());
    EXPECT_EQ(strategy->decimals(), 0);
}

} // namespace zelvo_app_engine_test
