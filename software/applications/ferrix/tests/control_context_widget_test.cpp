// The Control tab's panel: its helper cards with the project's summaries, the broken
// interactions mark, the simulated tag list that follows the Tags feature, and the tags'
// activation in the playback engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "engine_change_routing.h"
#include "groups/space.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "models/interaction_binding_model.h"
#include "models/zelvo_application_models.h"
#include "playback/engine_events.h"
#include "playback/playback_api.h"
#include "project/gui_features.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "property_models/engine_property_models.h"
#include "property_models/project_property_models.h"
#include "ru_dev/models/tag_filter_models.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "theme_test_support.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/control/tag_simulation_widget.h"
#include "widgets/tags_view.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace control_context_widget_test {
namespace {

const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

using namespace LombaIntegration;

// A project with two custom tag sets, "Seasons" {Summer 0, Winter 1} and "Moods"
// {Calm 2, Lively 3}, and two spaces for interaction bindings, activated in an engine
// that runs in Select.
class ControlContextWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        {
            Archive::EditContext context;
            ProjectDefaults::ensureDefaults(database.id());
            UsageTracker::getOrCreateAll();
            addSet(0, "Seasons", {{0, "Summer"}, {1, "Winter"}});
            addSet(1, "Moods", {{2, "Calm"}, {3, "Lively"}});
            for (Archive::ObjectId id : {1u, 2u}) {
                auto* space = new Space();
                space->userId = UserObjectId(id, id == 1 ? QStringLiteral("Lobby") : QStringLiteral("Atrium"));
                addNewObject<Space>(id, space);
            }
            context.commit();
        }
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        engine = std::make_unique<ZelvoAppEngine>(nullptr, flavour());
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->activateProject(project, folders.path(QStringLiteral("project")), progress);
        engine->editingContext().stateMachine()->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
        // The helpers' actions, and with them the cards, are offered with their features.
        inContext([] {
            auto features = Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID);
            for (GuiFeature feature : {GuiFeature::Tags, GuiFeature::Scheduling, GuiFeature::Interactions})
                features->setState(int(feature), GuiFeatures::Enabled);
        });
        engine->workspaceServices().guiFeaturesManager()->updateFromProject();
        widget = std::make_unique<ControlContextWidget>(engine->workspaceServices(),
                                                        engine->helpServices().helperLaunchActions());
        widget->tagSimulation()->delegate()->setActivation(
            [this](int32_t tagId, int64_t time) { activations.emplace_back(tagId, time); });
        widget->resize(1000, 220);
        widget->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        widget.reset();
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->deactivateProject(progress);
        engine.reset();
        Korvel::setMessageBoxRunner({});
    }

    struct TagEntry
    {
        Archive::ObjectId id;
        const char* name;
    };
    static void addSet(Archive::ObjectId id, const char* name, std::initializer_list<TagEntry> tags)
    {
        auto* set = new CustomTagSet();
        set->userObjectId = UserObjectId(id + 1, QString::fromLatin1(name));
        for (const TagEntry& entry : tags)
            set->tags.push_back(entry.id);
        addNewObject<TagSet>(id, set);
        UsageTracker::addTagSet(*set);
        for (const TagEntry& entry : tags) {
            auto* tag = new Tag();
            tag->userObjectId = UserObjectId(entry.id + 1, QString::fromLatin1(entry.name));
            addNewObject<Tag>(entry.id, tag);
            UsageTracker::setTagValue(*tag, int32_t(id));
        }
    }

    template <class F>
    static void inContext(F&& f)
    {
        command_test::commitEdit(std::forward<F>(f));
    }

    void setTagsFeature(GuiFeatures::State state)
    {
        inContext([&] {
            Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int(GuiFeature::Tags), state);
        });
        engine->workspaceServices().guiFeaturesManager()->updateFromProject();
    }

    CardButton* card(int id) const { return widget->card(id); }
    TagsView* tagsView() const { return widget->tagSimulation()->view(); }
    QAbstractItemModel* tags() const { return tagsView()->model(); }
    // The view's row of a tag, found by its object id.
    QModelIndex tagRow(Archive::ObjectId tagId) const
    {
        for (int set = 0; set < tags()->rowCount(); ++set) {
            const QModelIndex parent = tags()->index(set, 0);
            for (int row = 0; row < tags()->rowCount(parent); ++row) {
                const QModelIndex index = tags()->index(row, 0, parent);
                if (index.data(Qt::UserRole).toUInt() == tagId)
                    return index;
            }
        }
        return {};
    }
    // The tags activated since the last call, in order, each with the engine time it got.
    std::vector<std::pair<int32_t, int64_t>> takeActivations()
    {
        return std::exchange(activations, {});
    }
    void click(const QModelIndex& index, bool twice = false)
    {
        const QPoint centre = tagsView()->visualRect(index).center();
        if (twice)
            QTest::mouseDClick(tagsView()->viewport(), Qt::LeftButton, {}, centre);
        else
            QTest::mouseClick(tagsView()->viewport(), Qt::LeftButton, {}, centre);
    }

    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
    std::unique_ptr<ControlContextWidget> widget;
    std::vector<std::pair<int32_t, int64_t>> activations;
};

TEST_F(ControlContextWidgetTest, TheCardsOpenTheHelpersFromTheirGridCells)
{
    EXPECT_EQ(widget->objectName(), QStringLiteral("controlContextWidget"));
    HelperLaunchActions* actions = engine->helpServices().helperLaunchActions();
    const struct
    {
        int card;
        int action;
        int row;
        int column;
        const char* name;
    } cases[] = {
        {ControlContextWidget::TagsCard, HelperLaunchActions::ConfigureTags, 0, 0, "configureTagsButton"},
        {ControlContextWidget::ScheduleCard, HelperLaunchActions::ConfigureSchedule, 0, 1, "scheduleButton"},
        {ControlContextWidget::InteractionsCard, HelperLaunchActions::ConfigureInteractions, 0, 2, ""},
        {ControlContextWidget::TagScenesCard, HelperLaunchActions::TagScenes, 1, 0, "tagScenesButton"},
        {ControlContextWidget::LocationCard, HelperLaunchActions::SetLocation, 1, 1, ""},
    };
    for (const auto& entry : cases) {
        CardButton* button = card(entry.card);
        EXPECT_EQ(button->defaultAction(), actions->action(entry.action)) << entry.card;
        EXPECT_EQ(button->objectName(), QString::fromLatin1(entry.name));
        EXPECT_EQ(widget->grid()->itemAtPosition(entry.row, entry.column)->widget(), button) << entry.card;
        EXPECT_EQ(button->cardStyle().kind, CardStyle::Tile);
        EXPECT_TRUE(button->cardStyle().has(CardStyle::Decoration));
        EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
        EXPECT_EQ(button->filledCardStyle().title, actions->action(entry.action)->text());
    }
    EXPECT_EQ(widget->findChild<QWidget*>(QStringLiteral("configureTagsButton")), card(0));
}

TEST_F(ControlContextWidgetTest, TheSummariesFillTheSubtitlesAndFollowTheModel)
{
    ProjectSummaryPropertyModel* summary = engine->workspaceServices().propertyModels()->projectSummaryPropertyModel();
    for (int id : {0, 1, 2, 4}) {
        const QString text = summary->value(id).toString();
        EXPECT_EQ(card(id)->cardStyle().subtitle, text) << "filled at polish: " << id;
        EXPECT_EQ(card(id)->cardStyle().has(CardStyle::DetailedText), !text.isEmpty()) << id;
    }
    EXPECT_EQ(card(ControlContextWidget::TagsCard)->cardStyle().subtitle, QStringLiteral("4 tag(s)"))
        << "untranslated";

    // The model's announcement reaches the card.
    inContext([] { addNewObject<Tag>(9, new Tag()); });
    summary->updateTags();
    EXPECT_EQ(card(ControlContextWidget::TagsCard)->cardStyle().subtitle, summary->value(0).toString());
    EXPECT_EQ(summary->value(0).toString(), QStringLiteral("5 tag(s)"));

    // Each part of a location gets a line; an empty text hides the subtitle.
    widget->setSummary(ControlContextWidget::LocationCard, QStringLiteral("Oslo, Norway"));
    EXPECT_EQ(card(ControlContextWidget::LocationCard)->cardStyle().subtitle,
              QStringLiteral("Oslo") + QChar(QChar::LineSeparator) + QStringLiteral("Norway"));
    EXPECT_TRUE(card(ControlContextWidget::LocationCard)->cardStyle().has(CardStyle::DetailedText));
    widget->setSummary(ControlContextWidget::LocationCard, QString());
    EXPECT_FALSE(card(ControlContextWidget::LocationCard)->cardStyle().has(CardStyle::DetailedText));
    EXPECT_EQ(card(ControlContextWidget::LocationCard)->cardStyle().subtitle, QString());
    widget->setSummary(ControlContextWidget::ScheduleCard, QStringLiteral("Oslo, Norway"));
    EXPECT_EQ(card(ControlContextWidget::ScheduleCard)->cardStyle().subtitle, QStringLiteral("Oslo, Norway"))
        << "only the location is split";

    // Ids beyond the cards are ignored.
    widget->setSummary(5, QStringLiteral("x"));
    widget->setSummary(-1, QStringLiteral("x"));
    for (int id = 0; id < ControlContextWidget::CARD_COUNT; ++id)
        EXPECT_NE(card(id)->cardStyle().subtitle, QStringLiteral("x"));
}

TEST_F(ControlContextWidgetTest, TheInteractionsMarkFollowsTheBindingErrors)
{
    CardButton* interactions = card(ControlContextWidget::InteractionsCard);
    EXPECT_FALSE(interactions->cardStyle().has(CardStyle::Hotspot));
    ZelvoItemModels::InteractionBindings* bindings =
        engine->workspaceServices().applicationModels()->interactionBindings();
    const auto master = [](Archive::ObjectId space) {
        return InteractionPropertyKey(intensityMasterPropertyId, 45, space);
    };
    // The engine hears of the bindings' commits as the application's change fan-out tells it.
    const EngineChangeRouting routing(*engine, {InteractionBinding::ARRAY_ID});
    Archive::ObjectId broken = 0;
    inContext([&] {
        auto binding = Archive::create<InteractionBinding>();
        binding->setSourceKey(master(1));
        binding->setTargetKey(master(1));
        broken = binding->objectId();
    });
    QApplication::processEvents();
    ASSERT_TRUE(bindings->hasBindingErrors());
    EXPECT_TRUE(interactions->cardStyle().has(CardStyle::Hotspot));

    inContext([&] { Archive::edit<InteractionBinding>(broken)->setTargetKey(master(2)); });
    QApplication::processEvents();
    ASSERT_FALSE(bindings->hasBindingErrors());
    EXPECT_FALSE(interactions->cardStyle().has(CardStyle::Hotspot)) << "fixed: the mark goes";
}

TEST_F(ControlContextWidgetTest, TheTagListFollowsTheTagsFeature)
{
    setTagsFeature(GuiFeatures::Enabled);
    ASSERT_FALSE(widget->tagSimulation()->isHidden());
    setTagsFeature(GuiFeatures::Disabled);
    EXPECT_TRUE(widget->tagSimulation()->isHidden());
    inContext([] {
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int(GuiFeature::Interactions), GuiFeatures::Auto);
    });
    QApplication::processEvents();
    EXPECT_TRUE(widget->tagSimulation()->isHidden()) << "another feature leaves it alone";
    setTagsFeature(GuiFeatures::Auto);
    EXPECT_FALSE(widget->tagSimulation()->isHidden());
    setTagsFeature(GuiFeatures::Disabled);
    setTagsFeature(GuiFeatures::Enabled);
    EXPECT_FALSE(widget->tagSimulation()->isHidden());
}

TEST_F(ControlContextWidgetTest, TheLeftColumnsShareTheWidestLeftCard)
{
    const auto settle = [] {
        for (int pass = 0; pass < 3; ++pass) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    };
    for (const int id : {0, 1, 2, 3})
        widget->setSummary(id, QStringLiteral("1"));
    settle();
    const int before = widget->grid()->columnMinimumWidth(0);
    int widest = 0;
    for (const int id : {0, 1, 2, 3})
        widest = std::max(widest, card(id)->sizeHint().width());
    EXPECT_EQ(before, widest);
    EXPECT_EQ(widget->grid()->columnMinimumWidth(1), widest);
    EXPECT_EQ(widget->grid()->columnMinimumWidth(2), 0) << "the interactions column sizes itself";
    EXPECT_EQ(card(ControlContextWidget::TagsCard)->width(), card(ControlContextWidget::ScheduleCard)->width());
    // A longer title of the schedule card (column 1) widens the tags column (0) as well.
    QAction* schedule = engine->helpServices().helperLaunchActions()->action(HelperLaunchActions::ConfigureSchedule);
    schedule->setText(QStringLiteral("Configure the Schedule of the Whole Project..."));
    schedule->setIconText(schedule->text());
    settle();
    const int wide = card(ControlContextWidget::ScheduleCard)->sizeHint().width();
    EXPECT_GT(wide, before);
    EXPECT_EQ(widget->grid()->columnMinimumWidth(0), wide);
    EXPECT_EQ(widget->grid()->columnMinimumWidth(1), wide);
    EXPECT_EQ(card(ControlContextWidget::TagsCard)->width(), card(ControlContextWidget::ScheduleCard)->width());
    EXPECT_EQ(card(ControlContextWidget::TagScenesCard)->width(), card(ControlContextWidget::LocationCard)->width());
    EXPECT_GE(card(ControlContextWidget::TagsCard)->width(), wide);
}

TEST_F(ControlContextWidgetTest, TheTagListIsSetUpOnTheSimulationModel)
{
    TagsView* view = tagsView();
    EXPECT_EQ(view->model(), engine->workspaceServices().applicationModels()->tagSimulation());
    EXPECT_EQ(view->taggingItemDelegate(), widget->tagSimulation()->delegate());
    EXPECT_EQ(widget->tagSimulation()->delegate()->parent(), view);
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(view->chipSpacing(), 0);
    EXPECT_TRUE(view->hasMouseTracking());
    ASSERT_EQ(tags()->rowCount(), 2);
    TagSimulationDelegate* delegate = widget->tagSimulation()->delegate();
    EXPECT_EQ(delegate->arrayIdOf(tags()->index(0, 0)), 46);
    EXPECT_EQ(delegate->arrayIdOf(tagRow(1)), 47);
}

TEST_F(ControlContextWidgetTest, AClickOrSpaceOnATagActivatesIt)
{
    using Calls = std::vector<std::pair<int32_t, int64_t>>;
    ASSERT_TRUE(tagRow(1).isValid());
    const int64_t now = PlaybackAPI::engineTime();
    click(tagRow(1));
    EXPECT_EQ(takeActivations(), (Calls{{1, now}})) << "Winter, once, at the engine's time";

    // A double click activates once for its press and once for the double click.
    const QPoint lively = tagsView()->visualRect(tagRow(3)).center();
    QTest::mousePress(tagsView()->viewport(), Qt::LeftButton, {}, lively);
    QTest::mouseRelease(tagsView()->viewport(), Qt::LeftButton, {}, lively);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(lively), tagsView()->viewport()->mapToGlobal(QPointF(lively)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tagsView()->viewport(), &dbl);
    QTest::mouseRelease(tagsView()->viewport(), Qt::LeftButton, {}, lively);
    EXPECT_EQ(takeActivations(), (Calls{{3, now}, {3, now}}));

    // A click on a tag set's header, or a right click on a tag, activates nothing.
    click(tags()->index(0, 0));
    QTest::mouseClick(tagsView()->viewport(), Qt::RightButton, {}, tagsView()->visualRect(tagRow(1)).center());
    EXPECT_TRUE(takeActivations().empty());

    // Space and Select on the current tag; not on a current tag set.
    tagsView()->setFocus();
    tagsView()->setCurrentIndex(tagRow(0));
    QTest::keyClick(tagsView(), Qt::Key_Space);
    tagsView()->setCurrentIndex(tagRow(2));
    QTest::keyClick(tagsView(), Qt::Key_Select);
    tagsView()->setCurrentIndex(tags()->index(1, 0));
    QTest::keyClick(tagsView(), Qt::Key_Space);
    QTest::keyClick(tagsView(), Qt::Key_A);
    EXPECT_EQ(takeActivations(), (Calls{{0, now}, {2, now}}));
}

TEST_F(ControlContextWidgetTest, ActiveTagsAreHighlighted)
{
    TagSimulationDelegate* delegate = widget->tagSimulation()->delegate();
    bitvector active(8);
    active.set(1);
    QSignalSpy changed(tags(), &QAbstractItemModel::dataChanged);
    engine->onActiveTagsChanged(PlaybackAPI::ActiveTagsChangeEvent(active, active));
    EXPECT_GT(changed.count(), 0) << "the view hears of it";
    const QPalette palette = tagsView()->palette();
    const auto filled = [&](const QModelIndex& index) {
        CardStyle style = delegate->card;
        style.palette = palette;
        style.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        delegate->updateCard(style, index);
        return style;
    };
    const CardStyle winter = filled(tagRow(1));
    EXPECT_EQ(winter.backgroundColour, palette.color(QPalette::Highlight));
    EXPECT_EQ(winter.borderColour, palette.color(QPalette::Highlight));
    EXPECT_EQ(winter.titleColour, palette.color(QPalette::HighlightedText));
    EXPECT_EQ(winter.elideMode, Qt::ElideMiddle);
    EXPECT_TRUE(winter.state & QStyle::State_HasFocus) << "a tag keeps its focus mark";
    const CardStyle summer = filled(tagRow(0));
    EXPECT_FALSE(summer.backgroundColour.isValid()) << "inactive: the palette's own";
    const CardStyle header = filled(tags()->index(0, 0));
    EXPECT_FALSE(header.state & QStyle::State_HasFocus);
    EXPECT_EQ(header.elideMode, Qt::ElideMiddle);

    active.reset();
    active.set(0);
    engine->onActiveTagsChanged(PlaybackAPI::ActiveTagsChangeEvent(active, active));
    EXPECT_FALSE(filled(tagRow(1)).backgroundColour.isValid());
    EXPECT_EQ(filled(tagRow(0)).backgroundColour, palette.color(QPalette::Highlight));
}

TEST_F(ControlContextWidgetTest, ReviewPicture)
{
    const EngineChangeRouting routing(*engine, {InteractionBinding::ARRAY_ID});
    inContext([] {
        auto binding = Archive::create<InteractionBinding>();
        binding->setSourceKey(InteractionPropertyKey(intensityMasterPropertyId, 45, 1));
        binding->setTargetKey(InteractionPropertyKey(intensityMasterPropertyId, 45, 1));
    });
    widget->setSummary(ControlContextWidget::LocationCard, QStringLiteral("Oslo, Norway"));
    bitvector active(8);
    active.set(1);
    active.set(2);
    engine->onActiveTagsChanged(PlaybackAPI::ActiveTagsChangeEvent(active, active));
    QApplication::processEvents();
    const QImage picture = widget->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("control_context.png")));
}

} // namespace
} // namespace control_context_widget_test
