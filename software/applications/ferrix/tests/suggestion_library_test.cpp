/*
 * Drives SuggestionLibrary as an item model over a scratch project, with fake suggestions supplied
 * through its factory. The fixture stores the features, then builds the editing context, the
 * walkthroughs and the library, and leaves the library inactive so that each test chooses when to
 * activate it. Marks for one project travel as undoable commands into the onboarding state, while
 * marks for all projects go to the settings. After changing stored features or project marks, the
 * tests call onGuiFeaturesChanged() or onOnboardingStateChanged() themselves before they look at
 * the rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <QtGui/QUndoStack>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "app/walkthrough/library_walkthroughs.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/suggestion_library.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "appengine_test_support.h"
#include "commands/suggestion_commands.h"
#include "helper_context_test_support.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/gui_features.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "tests/walkthrough_test_support.h"
#include "theme_test_support.h"
#include "view_states/onboarding_state.h"

namespace suggestion_library_test {
namespace {

using namespace InterfaceConstants;

// A suggestion whose done test the test sets.
class FakeSuggestion : public Suggestion
{
public:
    FakeSuggestion(const QUuid& id, QString title, const QUuid& walkthrough)
        : m_id(id), m_title(std::move(title)), m_walkthrough(walkthrough)
    {
    }

    QUuid id() const override { return m_id; }
    QString title() const override { return m_title; }
    QString helpText() const override { return m_title + QStringLiteral(" to the project."); }
    bool isDone() const override { return done; }
    QUuid walkthroughId() const override { return m_walkthrough; }
    // The flag is set before the signal goes out, so a listener that calls isDone() in response
    // gets the new value. The signal is sent even when the value stays the same.
    void setDone(bool on)
    {
        done = on;
        emit completeChanged(on);
    }

    bool done = false;

private:
    QUuid m_id;
    QString m_title;
    QUuid m_walkthrough;
};

// Title and walkthrough for each suggestion id the factory can make. The map is ordered by id, not
// by the order written here, so the row order the tests expect has to come from the library. It is
// built on the first call, when the id constants it copies are ready.
const std::map<QUuid, std::pair<QString, QUuid>>& table()
{
    static const std::map<QUuid, std::pair<QString, QUuid>> suggestions{
        {addFixtureSuggestionId, {QStringLiteral("Add a fixture"), addFixtureWalkthroughId}},
        {patchFixtureSuggestionId, {QStringLiteral("Patch a fixture"), patchFixtureWalkthroughId}},
        {addSpaceSuggestionId, {QStringLiteral("Add a space"), addSpaceWalkthroughId}},
        {addTagSuggestionId, {QStringLiteral("Add a tag set"), addTagWalkthroughId}},
        {addSceneSuggestionId, {QStringLiteral("Add a scene"), addSceneWalkthroughId}},
        {tagSceneSuggestionId, {QStringLiteral("Tag a scene"), tagSceneWalkthroughId}},
        {scheduleEventSuggestionId, {QStringLiteral("Schedule an event"), scheduleEventWalkthroughId}},
    };
    return suggestions;
}

class SuggestionLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new project's features switch tags and scheduling off until the edition turns
        // them on; the tests start from both on.
        auto* features = new GuiFeatures();
        features->setState(int32_t(GuiFeature::Tags), GuiFeatures::Enabled);
        features->setState(int32_t(GuiFeature::Scheduling), GuiFeatures::Enabled);
        // Stored before the library exists, because activation decides from these features which
        // suggestions get a row.
        appengine_test::store(GuiFeatures::OBJECT_ID, features);
        context = std::make_unique<helper_context_test::EditingContextFixture>();
        // The program's own walkthroughs, which the suggestions name; none can run without a project.
        walkthroughs = std::make_unique<WalkthroughLibrary>(libraryWalkthroughs(WalkthroughHost()));
        // The lambda reads the context member when it runs, so context must be set and alive
        // whenever a project mark is changed. The library also gets a plain pointer to the
        // walkthroughs, which have to outlive it.
        suggestions = std::make_unique<SuggestionLibrary>(
            walkthroughs.get(), suggestionMarkChanger([this] { return &context->editing; }));
        library = suggestions.get();
        // The icons are drawn in the look, once it is set, as the program draws them.
        library->updateIcons();
        // The library passes an id and takes ownership of what comes back; an id that is not in
        // the table gives null.
        library->setFactory([this](const QUuid& id) -> std::unique_ptr<Suggestion> {
            const auto found = table().find(id);
            if (found == table().end())
                return nullptr;
            auto suggestion = std::make_unique<FakeSuggestion>(id, found->second.first, found->second.second);
            // A plain pointer is kept so that a test can flip the done flag later. It is good only
            // as long as the library keeps that suggestion, and a later call for the same id
            // replaces it.
            made[id] = suggestion.get();
            return suggestion;
        });
    }
    void TearDown() override
    {
        // Deactivating comes first, while the project, the context and the walkthroughs are all
        // still there.
        library->deactivate();
        // Marks for all projects are kept in the settings, not in the project, so their group is
        // removed here; otherwise a suggestion ignored by one test could start out ignored in the
        // next.
        VersionedSettings(SoftwareVersion()).removeGroup(QLatin1String(suggestionSettingsWord), false);
    }

    static void setFeature(GuiFeature feature, GuiFeatures::State state)
    {
        // This local context is the archive edit that commit() completes, not the fixture's member
        // of the same name. The library is not called here, so a test that wants an active library
        // to react calls onGuiFeaturesChanged() afterwards.
        Archive::EditContext context;
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int32_t(feature), state);
        context.commit();
    }

    // The display texts in row order, joined by " | ".
    std::string titles(const QAbstractItemModel& model) const
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row)
            list << model.index(row, 0).data().toString();
        return list.join(QStringLiteral(" | ")).toStdString();
    }
    // Gives -1 when no row has the id, as happens while the library is inactive or a feature hides
    // the suggestion. The tests only ask for ids that have a row at that moment.
    int rowOf(const QUuid& id) const
    {
        for (int row = 0; row < library->rowCount(); ++row) {
            if (library->index(row).data(SuggestionLibrary::IdRole).value<QUuid>() == id)
                return row;
        }
        return -1;
    }
    // Looks the row up afresh on each call, so the answer stays right after a reset has moved the
    // rows.
    SuggestionState stateOf(const QUuid& id) const { return library->state(library->index(rowOf(id))); }

    // The order matters in both directions. The theme takes the address of the preferences
    // declared before it, and destruction runs backwards, so the suggestion library goes before
    // the walkthroughs it points to, then the context and the database, and the theme guard goes
    // last.
    theme_test::ThemeStateGuard themeGuard;
    theme_test::MemoryPreferences preferences{QStringLiteral("dark")};
    ZelvoAppTheme theme{&preferences};
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    std::unique_ptr<WalkthroughLibrary> walkthroughs;
    std::unique_ptr<SuggestionLibrary> suggestions;
    SuggestionLibrary* library = nullptr;
    std::map<QUuid, FakeSuggestion*> made;
};

TEST_F(SuggestionLibraryTest, TheRowsFollowTheTagsAndSchedulingFeatures)
{
    // Attached before the first activation so that it watches the rows come and go. In Warning
    // mode a broken model rule is logged and does not fail the test by itself.
    QAbstractItemModelTester tester(library, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(library->rowCount(), 0) << "empty until a project is activated";
    library->activate();
    EXPECT_EQ(titles(*library), "Add a fixture | Patch a fixture | Add a space | Add a tag set | Add a scene | "
                                "Tag a scene | Schedule an event");
    library->deactivate();
    EXPECT_EQ(library->rowCount(), 0);

    // The feature changes while the library is inactive, so activation itself has to read it. Tags
    // accounts for two suggestions, "Add a tag set" and "Tag a scene", which takes the seven rows
    // down to five.
    setFeature(GuiFeature::Tags, GuiFeatures::Disabled);
    library->activate();
    EXPECT_EQ(titles(*library),
              "Add a fixture | Patch a fixture | Add a space | Add a scene | Schedule an event");

    // Switching Scheduling off removes its suggestion at once; other feature changes keep
    // the rows.
    QSignalSpy reset(library, &QAbstractItemModel::modelReset);
    // No suggestion depends on this feature, so the notification must not reset the model, which
    // would cost attached views their selection and scroll position.
    setFeature(GuiFeature::Interactions, GuiFeatures::Disabled);
    library->onGuiFeaturesChanged();
    EXPECT_EQ(reset.count(), 0);
    // This one does remove a row: five become four, with exactly one reset.
    setFeature(GuiFeature::Scheduling, GuiFeatures::Disabled);
    library->onGuiFeaturesChanged();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(titles(*library), "Add a fixture | Patch a fixture | Add a space | Add a scene");

    // Turning the feature back on would restore a row in an active library; here the notification
    // must not fill the model again.
    library->deactivate();
    setFeature(GuiFeature::Scheduling, GuiFeatures::Enabled);
    library->onGuiFeaturesChanged();
    EXPECT_EQ(library->rowCount(), 0) << "no longer listening once deactivated";
}

TEST_F(SuggestionLibraryTest, RolesGiveTitleHelpStateFlagsAndIcons)
{
    library->activate();
    const QModelIndex row = library->index(rowOf(addSpaceSuggestionId));
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), QStringLiteral("Add a space"));
    EXPECT_EQ(row.data(SuggestionLibrary::HelpTextRole).toString(), QStringLiteral("Add a space to the project."));
    EXPECT_EQ(row.data(SuggestionLibrary::IdRole).value<QUuid>(), addSpaceSuggestionId);
    const QVariant state = row.data(SuggestionLibrary::StateRole);
    // The variant has to carry the registered enum type under its plain name and still convert to
    // a number, where an open suggestion is 0.
    EXPECT_EQ(state.metaType().id(), suggestionStateMetaType());
    EXPECT_STREQ(state.metaType().name(), "SuggestionState");
    EXPECT_EQ(state.toInt(), 0) << "the delegate reads the state as a number";
    EXPECT_FALSE(row.data(SuggestionLibrary::IgnoredInAllProjectsRole).toBool());
    EXPECT_FALSE(row.data(SuggestionLibrary::IgnoredInProjectRole).toBool());
    EXPECT_FALSE(row.data(SuggestionLibrary::DoneInProjectRole).toBool());
    // QIcon has no equality operator, so cache keys are compared; equal keys mean the same icon.
    // An open suggestion already carries the done icon.
    EXPECT_EQ(row.data(Qt::DecorationRole).value<QIcon>().cacheKey(), library->doneIcon().cacheKey());
    EXPECT_FALSE(library->doneIcon().isNull());
    EXPECT_FALSE(library->ignoredIcon().isNull());
    // A role the model does not answer and a row past the end both give an invalid variant; with
    // seven rows, 99 is out of range.
    EXPECT_FALSE(row.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(library->index(99).data().isValid());
}

TEST_F(SuggestionLibraryTest, ADoneSuggestionSortsAfterTheOpenOnesAndIgnoredOnesLast)
{
    library->activate();
    SuggestionSortModel sorted(library);
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    // The fake only emits completeChanged; the library has to turn that into one dataChanged for
    // that row, naming the state role.
    made[addFixtureSuggestionId]->setDone(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), rowOf(addFixtureSuggestionId));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{SuggestionLibrary::StateRole});
    EXPECT_EQ(stateOf(addFixtureSuggestionId), SuggestionState::Done);

    library->setIgnoredInAllProjects(addSpaceSuggestionId, true);
    EXPECT_EQ(stateOf(addSpaceSuggestionId), SuggestionState::Ignored);
    EXPECT_EQ(library->index(rowOf(addSpaceSuggestionId)).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              library->ignoredIcon().cacheKey());
    // Open comes first, then done, then ignored, and the open ones keep their source order. Of the
    // seven rows, the five untouched ones lead, the done "Add a fixture" is sixth and the ignored
    // "Add a space" is last, although they were first and third in the library.
    EXPECT_EQ(titles(sorted), "Patch a fixture | Add a tag set | Add a scene | Tag a scene | Schedule an event | "
                              "Add a fixture | Add a space");
}

TEST_F(SuggestionLibraryTest, IgnoringInAllProjectsLastsForEveryLaterProjectAndVersion)
{
    library->activate();
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    library->setIgnoredInAllProjects(QUuid::createUuid(), true);
    EXPECT_EQ(changed.count(), 0) << "an unknown id changes nothing";
    library->setIgnoredInAllProjects(tagSceneSuggestionId, true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{SuggestionLibrary::StateRole});

    // Outside any version group, in lower-case braced form.
    VersionedSettings unversioned(SoftwareVersion{});
    // The key is spelled out instead of being built from the id constant, so a change to the id or
    // to the way it is written fails here instead of losing the choices users have stored.
    const QString key = QStringLiteral("Suggestion/{f6b89c0e-5ae8-4c70-91bb-c2ce67fafa2a}/Ignored");
    EXPECT_TRUE(unversioned.settings().value(key).toBool());

    // Activating again makes the library build its rows anew, so the mark can only survive if it
    // is read back from the settings.
    library->deactivate();
    library->activate();
    EXPECT_EQ(stateOf(tagSceneSuggestionId), SuggestionState::Ignored);
    EXPECT_TRUE(library->index(rowOf(tagSceneSuggestionId)).data(SuggestionLibrary::IgnoredInAllProjectsRole).toBool());
    library->setIgnoredInAllProjects(tagSceneSuggestionId, false);
    EXPECT_EQ(stateOf(tagSceneSuggestionId), SuggestionState::Open);
}

TEST_F(SuggestionLibraryTest, ProjectMarksGoThroughUndoableCommands)
{
    library->activate();
    EXPECT_EQ(stateOf(addSceneSuggestionId), SuggestionState::Open) << "no onboarding state: nothing marked";
    // The library was given this context's editing object, so its commands land on this stack,
    // where the test can count them and step through them.
    QUndoStack* stack = context->undoManager.activeStack();
    ASSERT_NE(stack, nullptr);

    library->setSuggestionIgnored(addSceneSuggestionId, true);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Set Suggestion Ignored"));
    // The spy is created after the command was pushed, so it counts only what the notification
    // below causes.
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    library->onOnboardingStateChanged();
    ASSERT_EQ(changed.count(), 1);
    // The notification does not say which mark changed, so the refresh covers the first row to the
    // last. It names the roles that project marks can affect and leaves out
    // IgnoredInAllProjectsRole, which comes from the settings.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), library->rowCount() - 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(),
              (QList<int>{Qt::DecorationRole, SuggestionLibrary::StateRole, SuggestionLibrary::IgnoredInProjectRole,
                          SuggestionLibrary::DoneInProjectRole}));
    EXPECT_EQ(stateOf(addSceneSuggestionId), SuggestionState::Ignored);
    EXPECT_TRUE(library->index(rowOf(addSceneSuggestionId)).data(SuggestionLibrary::IgnoredInProjectRole).toBool());

    library->setSuggestionIgnored(addSceneSuggestionId, true);
    EXPECT_EQ(stack->count(), 1) << "a change that changes nothing is refused";

    // Undo and redo change the stored state, and the library is told after each, as it would be
    // after a new command.
    stack->undo();
    library->onOnboardingStateChanged();
    EXPECT_EQ(stateOf(addSceneSuggestionId), SuggestionState::Open);
    stack->redo();
    library->onOnboardingStateChanged();
    EXPECT_EQ(stateOf(addSceneSuggestionId), SuggestionState::Ignored);

    library->markSuggestionAsDone(addSpaceSuggestionId, true);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Mark Suggestion As Done"));
    library->onOnboardingStateChanged();
    EXPECT_EQ(stateOf(addSpaceSuggestionId), SuggestionState::Done);
    // The project began without an onboarding state, so this object exists only because the
    // commands created it. Comparing whole lists also shows that no id was added twice or put into
    // the other list.
    const auto stored = Archive::get<OnboardingState>(OnboardingState::OBJECT_ID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->doneSuggestions, std::vector<QUuid>{addSpaceSuggestionId});
    EXPECT_EQ(stored->ignoredSuggestions, std::vector<QUuid>{addSceneSuggestionId});
    library->markSuggestionAsDone(addSpaceSuggestionId, true);
    // Two accepted commands, one ignoring and one marking as done; the repeated call above adds no
    // third step.
    EXPECT_EQ(stack->count(), 2);

    // A fresh activation reads the marks from the project.
    library->deactivate();
    library->activate();
    EXPECT_EQ(stateOf(addSpaceSuggestionId), SuggestionState::Done);
    EXPECT_EQ(stateOf(addSceneSuggestionId), SuggestionState::Ignored);
}

TEST_F(SuggestionLibraryTest, TheWalkthroughRoleNamesOnlyWalkthroughsThatCanRunNow)
{
    library->activate();
    const QModelIndex row = library->index(rowOf(addFixtureSuggestionId));
    ASSERT_TRUE(walkthroughs->rowCount() > 0);
    // The signal sent further down names row 0, so that row must be the walkthrough this
    // suggestion refers to.
    ASSERT_EQ(walkthroughs->index(0).data(WalkthroughLibrary::IdRole).value<QUuid>(), addFixtureWalkthroughId);
    // The suggestion does name a walkthrough, but the role gives its id only while it can run, and
    // a null id otherwise. The walkthroughs were built with an empty host, so this one cannot.
    EXPECT_FALSE(walkthroughs->isAvailable(addFixtureWalkthroughId)) << "no project in its selection mode";
    EXPECT_TRUE(row.data(SuggestionLibrary::WalkthroughRole).value<QUuid>().isNull()) << "cannot run now";

    // A change of the walkthrough's availability reaches the suggestion's row.
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    // The signal is sent by hand although nothing changed, since only the forwarding is tested. An
    // empty role list means that any role may have changed, yet the library should pass on just
    // the walkthrough role.
    emit walkthroughs->dataChanged(walkthroughs->index(0), walkthroughs->index(0), {});
    ASSERT_EQ(changed.count(), 1);
    // Only the reported range is checked to include the row, so the library may refresh a single
    // row or a wider span.
    EXPECT_LE(changed[0][0].toModelIndex().row(), row.row());
    EXPECT_GE(changed[0][1].toModelIndex().row(), row.row());
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{SuggestionLibrary::WalkthroughRole});

    // A walkthrough the library does not know is never named.
    auto* availability = new walkthrough_test::SwitchableAvailability();
    const QUuid unknown = QUuid::createUuid();
    // The added walkthrough has a random id that none of the suggestions refer to, so the row must
    // go on giving a null id.
    walkthroughs->add(new walkthrough_test::FakeWalkthrough(unknown, QStringLiteral("Elsewhere"), 1, 0, availability));
    EXPECT_TRUE(row.data(SuggestionLibrary::WalkthroughRole).value<QUuid>().isNull());
}

} // namespace
} // namespace suggestion_library_test
