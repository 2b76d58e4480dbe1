/*
 * Checks the list model of interaction bindings against real commits to a scratch project
 * database. Two transponders link the archive to the model: commits of bindings reach it as change
 * signals, and commits of spaces make it refresh its descriptions. The tests add bindings in a
 * commit, call populate to list them, and use spies to count what the model announces for a later
 * step. A binding with the same space's master at both ends serves as the broken one. A model
 * tester watches the list throughout.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "models/interaction_binding_model.h"
#include "scratch_project_database.h"

namespace interaction_binding_model_test {
namespace {

using namespace LombaIntegration;
using Key = InteractionPropertyKey;
using ZelvoItemModels::InteractionBindings;

constexpr uint32_t SPACE_ARRAY = 45;

// Spaces Lobby (4) and Atrium (5); bindings are added by the tests. The list hears the
// bindings' commits, and the spaces' commits refresh its descriptions, as the engine does.
class InteractionBindingsTest : public ::testing::Test
{
    // Declared before the model and the transponders, so it is built before them and destroyed
    // after them.
    ScratchProjectDatabase m_scratch;

protected:
    static constexpr Archive::ObjectId LOBBY = 4;
    static constexpr Archive::ObjectId ATRIUM = 5;

    void SetUp() override
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        for (const auto& [id, name] : {std::pair{LOBBY, "Lobby"}, std::pair{ATRIUM, "Atrium"}}) {
            auto* space = new Space();
            space->userId = UserObjectId(int32_t(id), QString::fromLatin1(name));
            addNewObject<Space>(id, space);
        }
        // The spaces are committed before the list and the transponders exist, so their creation
        // is not heard, and their names are there when the first description is built.
        context.commit();
        list = std::make_unique<InteractionBindings>(edition);
        tester = std::make_unique<QAbstractItemModelTester>(
            list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Both callbacks reach the list through the fixture, which is why the teardown has to end
        // the transponders before the list.
        bindings = std::make_unique<Archive::ArrayTransponder>(InteractionBinding::ARRAY_ID,
            [this](const Archive::ArrayChangeSignal& signal) { list->onInteractionBindingArrayChanged(signal); });
        spaces = std::make_unique<Archive::ArrayTransponder>(
            Space::ARRAY_ID, [this](const Archive::ArrayChangeSignal&) { list->refreshDescriptions(); });
    }
    // Runs against the order of the setup: first the transponders, so that no commit can reach a
    // deleted list, then the tester, then the list it watches.
    void TearDown() override
    {
        spaces.reset();
        bindings.reset();
        tester.reset();
        list.reset();
    }

    static Key master(Archive::ObjectId space) { return Key(intensityMasterPropertyId, SPACE_ARRAY, space); }

    // A binding from one space's master to another's; the same space twice is broken.
    static Archive::ObjectId addBinding(Archive::ObjectId from, Archive::ObjectId to)
    {
        // The id is returned rather than the object, because the tests look the binding up again
        // after the commit.
        auto binding = Archive::create<InteractionBinding>();
        binding->setSourceKey(master(from));
        binding->setTargetKey(master(to));
        return binding->objectId();
    }

    template <class F>
    static void inContext(F&& f)
    {
        command_test::commitEdit(std::forward<F>(f));
    }

    // Looks the row up anew on each call, since row numbers can shift when bindings are added or
    // removed.
    QModelIndex rowOf(Archive::ObjectId id) const { return list->index(list->rowOfObject(id), 0); }

    // Declared before the list that is built with it, so it outlives the list.
    OrvaneFlavourDefinition edition;
    std::unique_ptr<InteractionBindings> list;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<Archive::ArrayTransponder> bindings;
    std::unique_ptr<Archive::ArrayTransponder> spaces;
};

TEST_F(InteractionBindingsTest, SoundBindingsRaiseNoErrorOnActivation)
{
    Archive::ObjectId sound = 0;
    inContext([&] { sound = addBinding(ATRIUM, LOBBY); });
    ASSERT_EQ(Archive::get<InteractionBinding>(sound)->validate(), 0);
    // Created after the commit, so it counts what populate announces and nothing from the
    // addition.
    QSignalSpy errors(list.get(), &InteractionBindings::bindingErrorsChanged);
    list->populate();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(list->hasBindingErrors());
    const QModelIndex row = rowOf(sound);
    EXPECT_EQ(row.data().toString(), QStringLiteral("Intensity Master in Atrium - Intensity Master in Lobby"));
    EXPECT_EQ(row.data(ObjectIdRole).toUInt(), uint(sound));
    EXPECT_TRUE(row.data(InteractionBindings::ValidRole).toBool());
    EXPECT_EQ(row.data(InteractionBindings::ValidationTextRole).toString(), QString());
    // Compared as a whole, so a row that became editable or draggable would fail here too.
    EXPECT_EQ(list->flags(row), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
}

TEST_F(InteractionBindingsTest, ABrokenBindingIsMarkedAndItsDeletionClearsTheErrors)
{
    Archive::ObjectId broken = 0;
    inContext([&] {
        addBinding(ATRIUM, LOBBY);
        broken = addBinding(LOBBY, LOBBY);
    });
    // As at a project's activation: nothing listed before.
    list->rebuild();
    QSignalSpy errors(list.get(), &InteractionBindings::bindingErrorsChanged);
    list->populate();
    // The list goes from no errors to some, which is one announcement. The deletion below turns it
    // back, which makes two.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(list->hasBindingErrors());
    const QModelIndex row = rowOf(broken);
    EXPECT_FALSE(row.data(InteractionBindings::ValidRole).toBool());
    EXPECT_EQ(row.data(InteractionBindings::ValidationTextRole).toString(),
              QStringLiteral("The input and output are the same."));

    inContext([&] { Archive::remove(InteractionBinding::ARRAY_ID, Archive::get<InteractionBinding>(broken)); });
    EXPECT_EQ(errors.count(), 2) << "once, after the commit";
    EXPECT_FALSE(list->hasBindingErrors());
    // The validation is kept by object id, so it has to go with the row; an entry left behind
    // could keep the error state set.
    EXPECT_EQ(list->validation(broken), nullptr) << "the entry went with the row";
    EXPECT_EQ(list->rowCount(), 1);
}

TEST_F(InteractionBindingsTest, EmptyingWhileABindingIsBrokenAnnouncesIt)
{
    inContext([&] { addBinding(LOBBY, LOBBY); });
    list->populate();
    // Both spies start after populate, so the counts belong to rebuild alone: one reset, and one
    // change of the error state from broken to none.
    QSignalSpy errors(list.get(), &InteractionBindings::bindingErrorsChanged);
    QSignalSpy reset(list.get(), &QAbstractItemModel::modelReset);
    list->rebuild();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(list->hasBindingErrors());
}

TEST_F(InteractionBindingsTest, RenamingASpaceRefreshesTheDescriptionAndAnnouncesIt)
{
    Archive::ObjectId first = 0;
    Archive::ObjectId second = 0;
    inContext([&] {
        first = addBinding(ATRIUM, LOBBY);
        second = addBinding(LOBBY, ATRIUM);
        // Names the atrium alone, so its row must stay out of the announced range, which ends at
        // the second binding.
        addBinding(ATRIUM, ATRIUM);
    });
    list->populate();
    QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
    // Only the space is committed here, not a binding, so the new texts can come only through the
    // transponder of the spaces.
    inContext([] { Archive::edit<Space>(LOBBY)->userId.setName(QStringLiteral("Hall")); });
    EXPECT_EQ(rowOf(first).data().toString(), QStringLiteral("Intensity Master in Atrium - Intensity Master in Hall"));
    EXPECT_EQ(rowOf(second).data().toString(), QStringLiteral("Intensity Master in Hall - Intensity Master in Atrium"));
    // The two rows that name the lobby, one after the other, in one announcement.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), rowOf(first));
    EXPECT_EQ(changed[0][1].value<QModelIndex>(), rowOf(second));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::DisplayRole});

    changed.clear();
    // Called directly, with no name changed since the last refresh. Texts that come out the same
    // must not be announced.
    list->updateDescriptions();
    EXPECT_EQ(changed.count(), 0) << "nothing changed, nothing announced";
}

TEST_F(InteractionBindingsTest, AnAdditionAndAModificationInOneCommit)
{
    Archive::ObjectId edited = 0;
    Archive::ObjectId other = 0;
    inContext([&] {
        edited = addBinding(ATRIUM, LOBBY);
        other = addBinding(LOBBY, ATRIUM);
    });
    list->populate();
    QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(list.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy errors(list.get(), &InteractionBindings::bindingErrorsChanged);
    Archive::ObjectId added = 0;
    inContext([&] {
        // The binding went from Atrium to Lobby, so this makes it Lobby to Lobby and breaks it.
        // The one added next is broken as well.
        Archive::edit<InteractionBinding>(edited)->setSourceKey(master(LOBBY));
        added = addBinding(ATRIUM, ATRIUM);
    });
    EXPECT_EQ(changed.count(), 1) << "the modified row, once";
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), rowOf(edited));
    EXPECT_EQ(inserted.count(), 1);
    // Two bindings break in this commit, yet the error state changes once, so it is announced
    // once.
    EXPECT_EQ(errors.count(), 1);
    // Every row has its validation.
    for (const Archive::ObjectId id : {edited, other, added})
        ASSERT_NE(list->validation(id), nullptr) << id;
    EXPECT_EQ(list->validation(edited)->problems, int(InteractionBinding::SameInputAndOutput));
    EXPECT_EQ(list->validation(added)->problems, int(InteractionBinding::SameInputAndOutput));
    // The untouched binding must keep its own clean result beside the two broken ones.
    EXPECT_EQ(list->validation(other)->problems, 0);
}

TEST_F(InteractionBindingsTest, ARowWithoutValidationAnswersNothing)
{
    inContext([&] { addBinding(ATRIUM, LOBBY); });
    list->populate();
    // A role the model does not know gives an invalid value.
    EXPECT_FALSE(list->index(0, 0).data(InteractionBindings::ValidRole + 10).isValid());
    // The role is a known one here, but the second column holds nothing, so the answer is invalid
    // as well.
    EXPECT_FALSE(list->index(0, 1).data(InteractionBindings::ValidRole).isValid());
}

} // namespace
} // namespace interaction_binding_model_test
