/*
 * Tests how project features are switched from the helper, from the bare widget under different
 * host configurations, and from the launch action, along with the texts that describe them. A
 * click on a segment becomes an undoable command; its commit reaches the features manager through
 * the fixture's transponder, and the widget then refreshes, on undo too. Edits made by the tests
 * themselves go through inContext, which commits them without a helper. Expected states are read
 * back from the project, so they show what was stored and not what a control displays.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include "command_test_support.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include <QtGui/QUndoStack>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include "app/zelvo_app_engine.h"
#include "appengine/services/help_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "device_types/device_model.h"
#include "helper_context_test_support.h"
#include "helper_look_test_support.h"
#include "helpers/gui_feature/gui_feature_helper.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/gui_features_manager.h"
#include "property_model_test_support.h"
#include "review_pictures.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "widgets/gui_features_widget.h"
#include "widgets/util/helper/helper_widget.h"

namespace gui_feature_helper_test {

// A project with its feature states and a feature manager that hears their commits; the
// helper reads nothing else, so no engine is built.
class GuiFeatureHelperTest : public ::testing::Test
{
protected:
    // The order matters: the usage trackers come first, and the transponder exists before the
    // features object is added, so the manager hears that commit as well. Dali and Tags are then
    // put in a known state, Disabled, which the tests take as their starting point.
    void SetUp() override
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
        // As the application's fan-out does, every commit of the features object goes to the
        // manager.
        transponder = std::make_unique<Archive::ObjectTransponder>(
            0, GuiFeatures::OBJECT_ID,
            [this](const Archive::ObjectChangeSignal& signal) { manager().onGuiFeaturesChanged(signal); });
        inContext([] { addNewObject(GuiFeatures::OBJECT_ID, new GuiFeatures()); });
        inContext([] {
            auto features = Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID);
            features->setState(int32_t(GuiFeature::Dali), GuiFeatures::Disabled);
            features->setState(int32_t(GuiFeature::Tags), GuiFeatures::Disabled);
        });
        // Brings the manager in line with the finished project state explicitly, so the tests do
        // not depend on which of the earlier signals it acted on.
        manager().updateFromProject();
    }

    // Runs the function as one committed edit. The callables here capture nothing, as they reach
    // the project through static archive calls.
    template <class Function>
    static void inContext(Function&& function)
    {
        command_test::commitEditWithUsage(std::forward<Function>(function));
    }

    GuiFeaturesManager& manager() { return features; }
    QUndoStack& stack() { return *editing.undoManager.baseStack(); }
    // Reads the project's object and not the manager, so a missing commit cannot be hidden by a
    // cached value.
    static GuiFeatures::State stateOf(GuiFeature feature)
    {
        return Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID)->state(int32_t(feature));
    }

    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    helper_context_test::ApplicationLook look;
    helper_context_test::EditingContextFixture editing;
    // Declared before workspace, which keeps a pointer to it, and before the transponder, whose
    // callback uses it.
    GuiFeaturesManager features;
    const WorkspaceServices workspace{
        WorkspaceServices::Members{.guiFeaturesManager = &features, .lengthStrategy = {}}};
    // Last member, so it is destroyed first: its callback captures the fixture and must not run
    // once the manager is gone.
    std::unique_ptr<Archive::ObjectTransponder> transponder;
};

// Walks Dali from Disabled to Auto to Enabled, then back and forth through the stack, checking the
// stored state at each stop.
TEST_F(GuiFeatureHelperTest, EveryChoiceIsItsOwnUndoableEditFeaturesCommand)
{
    GuiFeatureHelper helper(editing.helperContext(workspace));
    EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Configure Project Features"));
    ASSERT_EQ(helper.currentPageId(), std::optional<HelperPageId>(GuiFeatureHelper::PAGE_ID));
    EXPECT_EQ(helper.currentPage(), helper.featuresPage());
    EXPECT_EQ(helper.featuresPage()->buttonMask(), HelperNavigationMask(HelperNavigation::Finish));
    EXPECT_EQ(helper.featuresPage()->findChild<QScrollArea*>()->widget(), helper.featuresPage()->featuresWidget());

    FeatureControl* dali = helper.featuresPage()->featuresWidget()->control(GuiFeature::Dali);
    ASSERT_NE(dali, nullptr);
    EXPECT_EQ(dali->currentIndex(), 0) << "filled from the project";

    // Segments are chosen through findData because the position of a state depends on which
    // segments the control has. Two clicks in a row on the same feature must stay two commands and
    // not merge into one.
    dali->clickSegment(dali->findData(int(GuiFeatures::Auto)));
    dali->clickSegment(dali->findData(int(GuiFeatures::Enabled)));
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(stack().text(0), QStringLiteral("Edit Features"));
    EXPECT_EQ(stack().text(1), QStringLiteral("Edit Features"));
    EXPECT_EQ(stateOf(GuiFeature::Dali), GuiFeatures::Enabled);
    EXPECT_FALSE(helper.featuresPage()->featuresWidget()->activeLabel(GuiFeature::Dali)->isHidden())
        << "the manager's refresh after the commit marks an enabled feature active";

    // The segment already chosen makes no command.
    dali->clickSegment(dali->findData(int(GuiFeatures::Enabled)));
    EXPECT_EQ(stack().count(), 2);

    // The first undo takes Enabled back to Auto, the second Auto back to Disabled; the two redos
    // replay both steps.
    stack().undo();
    EXPECT_EQ(stateOf(GuiFeature::Dali), GuiFeatures::Auto);
    // The test does not touch the widget here, so the new index can only come from a refresh that
    // followed the undo.
    EXPECT_EQ(dali->currentIndex(), dali->findData(int(GuiFeatures::Auto))) << "the widget follows an undo";
    stack().undo();
    EXPECT_EQ(stateOf(GuiFeature::Dali), GuiFeatures::Disabled);
    stack().redo();
    stack().redo();
    EXPECT_EQ(stateOf(GuiFeature::Dali), GuiFeatures::Enabled);

    // Finish keeps everything: there is nothing of the helper's own to roll back.
    helper.accept();
    EXPECT_EQ(stateOf(GuiFeature::Dali), GuiFeatures::Enabled);
    EXPECT_EQ(stack().count(), 2);
}

// A host that hides the marks, never lets a feature be switched off and lists a feature
// twice.
class PlainConfig : public AbstractGuiFeaturesWidgetConfig
{
public:
    class Builder : public AbstractGuiFeaturesWidgetBuilder
    {
    public:
        using AbstractGuiFeaturesWidgetBuilder::AbstractGuiFeaturesWidgetBuilder;
        // Adds Tags twice, as a section and as a feature, and uses 99 as a section id that has no
        // title. The expected result is two controls, with Tags above Interactions.
        void build() override
        {
            addSection(Tags);
            addFeature(GuiFeature::Tags);
            addSection(99);
            addFeature(GuiFeature::Interactions);
            addFeature(GuiFeature::Tags);
            addSection(Tags);
        }
        QFont sectionFont() const override { return QFont(); }
    };

    // Dereferences target(), so the widget has to attach itself to the configuration before it
    // asks for a builder.
    std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> createBuilder() override
    {
        return std::make_unique<Builder>(*target());
    }
    // Records whether a control can already be found at this moment; the flag stays false if the
    // call comes before the rows are built.
    void afterBuild() override { built = target()->control(GuiFeature::Interactions) != nullptr; }
    bool showActiveLabels() const override { return false; }
    bool canDisable(GuiFeature) const override { return false; }
    uint8_t textBrand() const override { return 0; }

    bool built = false;
};

TEST_F(GuiFeatureHelperTest, TheHostsConfigurationDecidesRowsMarksAndWhatMayBeSwitchedOff)
{
    auto owned = std::make_unique<PlainConfig>();
    // Ownership moves into the widget on the next line. This plain pointer keeps the configuration
    // reachable and is valid for as long as the widget lives.
    PlainConfig* config = owned.get();
    GuiFeaturesWidget widget(manager(), std::move(owned));
    EXPECT_EQ(&widget.config(), config);
    EXPECT_EQ(config->target(), &widget);
    EXPECT_TRUE(config->built) << "afterBuild runs once the rows are there";

    // The repeated feature and section keep their first rows.
    QGridLayout* grid = widget.gridLayout();
    // getItemPosition fills four values for each item, but only the rows are compared; the column
    // and spans are overwritten by the second call.
    int tagsRow = -1, interactionsRow = -1, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(widget.control(GuiFeature::Tags)), &tagsRow, &column, &rowSpan, &columnSpan);
    grid->getItemPosition(grid->indexOf(widget.control(GuiFeature::Interactions)), &interactionsRow, &column,
                          &rowSpan, &columnSpan);
    EXPECT_LT(tagsRow, interactionsRow);
    // The builder names three features, so a count of two shows that the repeated one was dropped.
    EXPECT_EQ(widget.findChildren<FeatureControl*>().size(), 2) << "no second Tags row";
    EXPECT_EQ(widget.sectionLabel(99)->text(), QString()) << "a section without a title";
    ASSERT_EQ(widget.introductionLabels().size(), 3u);
    EXPECT_EQ(widget.introductionLabels()[1]->text(),
              QStringLiteral("Enabled features are always available.\nDisabled features are never available.\n"
                             "Features set to Auto will be made available as they are needed."));

    // Enabled is written to the project first, since refreshFromProject reads from there. The mark
    // must stay hidden even for an enabled feature.
    inContext([] {
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int32_t(GuiFeature::Tags), GuiFeatures::Enabled);
    });
    widget.refreshFromProject();
    FeatureControl* tags = widget.control(GuiFeature::Tags);
    EXPECT_EQ(tags->currentIndex(), 1) << "Enabled is the second segment without Auto";
    EXPECT_FALSE(tags->segments()[0].enabled) << "the host forbids switching off";
    EXPECT_TRUE(widget.activeLabel(GuiFeature::Tags)->isHidden()) << "the host hides the marks";
}

// Uses a GuiFeatures object of its own, never added to the project, and hands it straight to
// refresh(). Stations gets a state that its control has no segment for.
TEST_F(GuiFeatureHelperTest, AnAutoStateOnAControlWithoutAutoShowsDisabledAndTheRestGoesOn)
{
    GuiFeaturesWidget widget(manager(), std::make_unique<GuiFeaturesWidgetConfig>());
    GuiFeatures features;
    features.setState(int32_t(GuiFeature::Stations), GuiFeatures::Auto);
    features.setState(int32_t(GuiFeature::TimelineScene), GuiFeatures::Enabled);
    features.setState(int32_t(GuiFeature::Dali), GuiFeatures::Auto);
    widget.refresh(features);
    EXPECT_EQ(widget.control(GuiFeature::Stations)->currentIndex(), 0);
    EXPECT_EQ(widget.control(GuiFeature::TimelineScene)->currentIndex(), 1);
    // Index 1 means Auto here but Enabled on TimelineScene above, because a control with an Auto
    // segment places it between Disabled and Enabled.
    EXPECT_EQ(widget.control(GuiFeature::Dali)->currentIndex(), 1);
}

// Needs no fixture: the texts depend only on the feature and the brand number passed in.
TEST(GuiFeatureTextsTest, NamesAndDescriptionsFollowTheBrandsModels)
{
    EXPECT_EQ(guiFeatureName(GuiFeature::Dali, 0), QStringLiteral("DALI"));
    EXPECT_EQ(guiFeatureDescription(GuiFeature::Dali, 0),
              QStringLiteral("Configure DALI interfaces and ballasts, program and recall scenes, receive DALI "
                             "triggers, and schedule ballast tests"));
    EXPECT_EQ(guiFeatureDescription(GuiFeature::Tags, 0),
              QStringLiteral("Enable programming of scene changes via tags"));
    // Each model name with the article it takes.
    EXPECT_EQ(guiFeatureDescription(GuiFeature::DmxProxy, 0),
              QStringLiteral("Use the second DMX port of an HVS to send DMX for a KXR"));
    // Brand 1 changes the model names, and the article has to follow: an HVS becomes a QNV, and a
    // KXR stays with its article as a QKXR.
    EXPECT_EQ(guiFeatureDescription(GuiFeature::DmxProxy, 1),
              QStringLiteral("Use the second DMX port of a QNV to send DMX for a QKXR"));
    // The expected text takes its model names from deviceTypeDisplayName, so it follows a renamed
    // model. The multi-argument arg() replaces all the markers in one pass, so a name containing a
    // percent marker would not be expanded again.
    EXPECT_EQ(guiFeatureDescription(GuiFeature::LiveVideo, 0),
              QStringLiteral("Use the video input on the %1, %2 or %3 controllers to playback live video on "
                             "lighting fixtures")
                  .arg(deviceTypeDisplayName(4, 0), deviceTypeDisplayName(5, 0), deviceTypeDisplayName(2, 0)));
    EXPECT_EQ(guiFeatureDescription(GuiFeature::AdditionalControllerModel5Targets, 0),
              QStringLiteral("Program up to 8 clips simultaneously on a single timeline on %1")
                  .arg(deviceTypeDisplayName(5, 0)));
    EXPECT_EQ(guiFeatureDescription(GuiFeature::AdvatekPixLite, 0),
              QStringLiteral("Enable features for using Advatek PixLite Mk3 devices in Calvent"));
    // These ids must give an empty description and not a placeholder. 38 is checked again below
    // for its name, which falls back to Unknown.
    for (const int without : {7, 33, 38, 39, 40, 52}) {
        EXPECT_TRUE(guiFeatureDescription(GuiFeature(without), 0).isEmpty()) << without;
    }
    EXPECT_EQ(guiFeatureName(GuiFeature(38), 0), QStringLiteral("Unknown"));
    EXPECT_EQ(guiFeatureName(GuiFeature(60), 0), QStringLiteral("Unknown"));
}

TEST_F(GuiFeatureHelperTest, ReviewPictureOfTheProjectFeaturesHelper)
{
    // Counts a use of Interactions so that the pictures show a feature in use beside the enabled
    // Tags. The matching release after the pictures keeps the count balanced.
    UsageTracker::addGuiFeatureUse(int(GuiFeature::Interactions));
    inContext([] {
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int32_t(GuiFeature::Tags), GuiFeatures::Enabled);
    });
    // Lets the manager take in both the counted use and the new Tags state before the helper is
    // built and drawn.
    manager().updateFromProject();
    GuiFeatureHelper helper(editing.helperContext(workspace));
    helper.resize(900, 700);
    helper.contentWidget()->resize(700, 560);
    korvel::test::saveReviewPicture(helper.featuresPage(), QStringLiteral("gui_features_helper_page"));
    // A second, narrower picture of the same page shows how its rows and texts cope with less
    // width.
    helper.featuresPage()->resize(600, 520);
    korvel::test::saveReviewPicture(helper.featuresPage(), QStringLiteral("gui_features_helper_page_600"));
    UsageTracker::releaseGuiFeatureUse(int(GuiFeature::Interactions));
    EXPECT_NE(helper.featuresPage()->featuresWidget()->nameLabel(GuiFeature::Dali)->toolTip(), QString());
}

} // namespace gui_feature_helper_test

namespace gui_feature_helper_test {

// Control passes from trigger() to the event loop below, which opens the helper; the helper's own
// loop then runs until the timer accepts it, and only then does processEvents return here.
TEST_F(GuiFeatureHelperTest, TheLaunchActionRunsTheHelperAfterTheActionsOwnHandling)
{
    // The launch actions are the engine's, and open the helper over its own services.
    ZelvoAppEngine engine{nullptr, property_model_test::unreadFlavour()};
    QAction* launch = engine.helpServices().helperLaunchActions()->action(HelperLaunchActions::ProjectFeatures);
    ASSERT_NE(launch, nullptr);
    // Offered in the Select mode only, which this engine never enters.
    launch->setEnabled(true);
    // Doubles as the signal that the helper was found: it stays empty until the timer has seen
    // one.
    QString title;
    // The helper runs in its own event loop; it is finished from inside that loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The launch action hands back no pointer to the helper, so it is searched for among all
        // the widgets of the application.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* helper = qobject_cast<GuiFeatureHelper*>(widget)) {
                // Stopped before accept(), so that no further tick can find the same helper and
                // accept it twice.
                poll.stop();
                title = helper->titleLabel()->text();
                helper->accept();
                return;
            }
        }
    });
    // Started before the trigger, because once the helper's loop is running this function gets no
    // turn to start it.
    poll.start(5);
    launch->trigger();
    EXPECT_TRUE(title.isEmpty()) << "queued";
    // The limit of 100 rounds ends the wait when no helper opens; the title is then still empty
    // and the check below fails.
    for (int i = 0; i < 100 && title.isEmpty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(title, QStringLiteral("Configure Project Features"));
}

} // namespace gui_feature_helper_test
