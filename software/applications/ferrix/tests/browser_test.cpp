#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>

#include "appengine/services/canvas_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_context_manager.h"
#include "browser_test_support.h"
#include "models/fixture_filter_model.h"
#include "models/gui_features_manager.h"
#include "models/zelvo_application_models.h"
#include "project/gui_features.h"
#include "property_model_test_support.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "widgets/browser.h"

namespace browser_test {
namespace {

class BrowserTest : public property_model_test::EngineModelTest
{
protected:
    BrowserItemView* current() { return static_cast<BrowserItemView*>(browser.pages()->currentWidget()); }
    void setFeature(GuiFeature feature, GuiFeatures::State state)
    {
        GuiFeatures features;
        features.setState(int32_t(feature), state);
        engine.workspaceServices().guiFeaturesManager()->recompute(features);
    }

    Browser browser{engine.editingContext(), engine.workspaceServices(), engine.canvasServices(),
                    browser_test_support::engineMenus(engine)};
};

TEST_F(BrowserTest, PageButtonsInTheirOrderPickTheLists)
{
    QStringList texts;
    for (QAction* action : browser.findChild<QToolBar*>()->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"Scenes", "Media", "Fixtures", "Spaces", "Devices"}));
    EXPECT_TRUE(browser.pageAction(Browser::FixturesPage)->isChecked());
    EXPECT_TRUE(browser.pageAction(Browser::FixturesPage)->toolTip().contains(
        QStringLiteral("View and manage fixtures in the project")));

    struct Row
    {
        int context;
        BrowserItemView::Kind list;
        const char* what;
    };
    const Row rows[] = {
        {Browser::ScenesPage, BrowserItemView::SceneList, "scenes"},
        {Browser::GroupsPage, BrowserItemView::SpaceList, "groups show the spaces list"},
        {Browser::MediaPage, BrowserItemView::MediaList, "media"},
        {0, BrowserItemView::MediaList, "home changes nothing"},
        {7, BrowserItemView::MediaList, "out of range changes nothing"},
        {Browser::DevicesPage, BrowserItemView::StationList, "devices"},
        {Browser::FixturesPage, BrowserItemView::FixtureList, "fixtures"},
    };
    for (const Row& row : rows) {
        browser.showPageForContext(row.context);
        EXPECT_EQ(current()->kind(), row.list) << row.what;
    }
    browser.showPageForContext(Browser::SpacesPage);
    EXPECT_TRUE(browser.pageAction(Browser::SpacesPage)->isChecked()) << "the button follows";

    engine.workspaceServices().contextManager()->setContext(ZelvoContext::Groups);
    EXPECT_EQ(current()->kind(), BrowserItemView::SpaceList) << "a context change to groups shows Spaces";
    EXPECT_EQ(browser.list(BrowserItemView::MediaList)->emptyText(), QStringLiteral("There is no media"));
    EXPECT_EQ(browser.list(BrowserItemView::FixtureList)->emptyText(), QStringLiteral("There are no fixtures"));
}

TEST_F(BrowserTest, ADisabledFeatureHidesItsPageAndLeavesIt)
{
    browser.showPageForContext(Browser::MediaPage);
    setFeature(GuiFeature::Media, GuiFeatures::Disabled);
    EXPECT_FALSE(browser.pageAction(Browser::MediaPage)->isVisible());
    EXPECT_EQ(current()->kind(), BrowserItemView::FixtureList);
    setFeature(GuiFeature::Media, GuiFeatures::Enabled);
    EXPECT_TRUE(browser.pageAction(Browser::MediaPage)->isVisible());
    EXPECT_EQ(current()->kind(), BrowserItemView::FixtureList) << "enabling shows the button without switching";
}

TEST_F(BrowserTest, ListsStartWithoutSelectionOrEditing)
{
    for (auto kind : {BrowserItemView::FixtureList, BrowserItemView::StationList, BrowserItemView::SceneList,
                      BrowserItemView::SpaceList, BrowserItemView::MediaList}) {
        EXPECT_EQ(browser.list(kind)->selectionMode(), QAbstractItemView::NoSelection) << kind;
        EXPECT_EQ(browser.list(kind)->editTriggers(), QAbstractItemView::NoEditTriggers) << kind;
    }
    EXPECT_EQ(browser.fixtureFilter()->fixtureFilter().size(), 0u) << "every fixture shown";
}

// The review picture: the scene list of a small project, written where FERRIX_REVIEW_DIR points.
TEST_F(BrowserTest, RendersAFilledSceneListForReview)
{
    for (const char* name : {"Evening", "Morning", "Cleaning", "Concert with a rather long name"}) {
        inContext([&] {
            auto scene = Archive::create<Scene>();
            scene->type = Scene::Static;
            scene->userId.setName(QString::fromLatin1(name));
            scene->contentId = int32_t(Archive::create<StaticScene>().objectId());
        });
    }
    engine.workspaceServices().applicationModels()->populate();
    browser.resize(280, 360);
    browser.showPageForContext(Browser::ScenesPage);
    QApplication::processEvents();
    const QImage scenes = browser.grab().toImage();
    browser.showPageForContext(Browser::MediaPage);
    const QImage empty = browser.grab().toImage();
    EXPECT_FALSE(scenes.isNull());
    if (const QString folder = qEnvironmentVariable("FERRIX_REVIEW_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(scenes.save(QDir(folder).filePath(QStringLiteral("browser_scenes.png"))));
        EXPECT_TRUE(empty.save(QDir(folder).filePath(QStringLiteral("browser_media_empty.png"))));
    }
}

} // namespace
} // namespace browser_test
