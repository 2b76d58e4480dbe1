// The binding editor's rules in memory, over a project with its property library: which changes of input,
// output and transform it keeps, drops or refuses, which signals it gives, the transforms it
// offers, the capacity check, the one undo step of a commit and the working copy of a
// transform; and the property choice lists that the helper's property pages show.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <QtCore/QStringList>
#include <QtTest/QAbstractItemModelTester>

#include "configure_interactions_test_support.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_binding_editor_models.h"
#include "interactions/interaction_transform_definition.h"
#include "interactions/interaction_transform_library.h"
#include "models/interaction_summary_texts.h"
#include "models/interaction_transform_library_models.h"

namespace interaction_binding_editor_test {
namespace {

using namespace configure_interactions_test;

// Gives each kind of definition a plain function with one common signature, so that a table row
// can name a kind by the function's address and a fresh object is built when the row runs.
template <class Definition>
std::unique_ptr<InteractionTransformDefinition> make()
{
    return std::make_unique<Definition>();
}

// The editor reads the project's property library and the transforms alone, and edits through
// the editing context: no engine is built.
class InteractionBindingEditorTest : public InteractionsContextTest
{
protected:
    void SetUp() override
    {
        InteractionsContextTest::SetUp();
        editor = std::make_unique<InteractionBindingEditor>(context->helperContext(), &transforms);
        // The words paired with the signals are the ones the tests expect in their lists. All
        // signals write to the same list, so a comparison checks their order as well as their
        // number.
        const std::pair<void (InteractionBindingEditor::*)(), const char*> editorSignals[] = {
            {&InteractionBindingEditor::editStarted, "editStarted"},
            {&InteractionBindingEditor::sourceChanged, "source"},
            {&InteractionBindingEditor::transformChanged, "transform"},
            {&InteractionBindingEditor::sinkChanged, "sink"},
        };
        // The init capture copies the pointer into the lambda, because the loop's binding is gone
        // by the time a signal arrives. The names are string literals, so the pointer stays valid
        // after the table goes out of scope.
        for (const auto& [signal, name] : editorSignals)
            QObject::connect(editor.get(), signal, [this, name = name] { heard << QString::fromLatin1(name); });
        QObject::connect(editor.get(), &InteractionBindingEditor::error,
                         [this](const QString& message) { heard << QStringLiteral("error: ") + message; });
    }

    // The editor goes first, while the helper context it was built with still exists.
    void TearDown() override
    {
        editor.reset();
        InteractionsContextTest::TearDown();
    }

    // Leaves the list empty, so each call returns just what was heard since the one before. Calls
    // that ignore the result throw away the signals of the preparation.
    QStringList take() { return std::exchange(heard, {}); }

    // The names come in row order, so comparing the result also checks how the model sorts.
    QStringList offered() const
    {
        QStringList names;
        const QAbstractItemModel* model = editor->transformModel();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    std::unique_ptr<InteractionBindingEditor> editor;
    QStringList heard;
};

TEST_F(InteractionBindingEditorTest, ChangingAnEndDropsTheTransformAndTheSameEndChangesNothing)
{
    // Each row changes one end of a flipped push button that drives the suppress schedule; sink
    // tells which end gets the key. When the transform is dropped, its signal comes before that of
    // the end. An equal type does not save the transform: another digital input drops it just as a
    // level does.
    const struct
    {
        const char* what;
        bool sink;
        Key key;
        QStringList heardSignals;
        bool modified;
        bool transformKept;
    } rows[] = {
        {"the same input again", false, pushButton(), {}, false, true},
        {"the same output again", true, suppressSchedule(), {}, false, true},
        {"another input of the same type", false, Key(Lomba::digitalInputPropertyId, CONTROLLER, 0, 1),
         {"transform", "source"}, true, false},
        {"another output of the same type", true, Key(Lomba::digitalOutputPropertyId, CONTROLLER, 0, 0),
         {"transform", "sink"}, true, false},
        {"an input of another type", false, intensity(LOBBY_2), {"transform", "source"}, true, false},
        {"no input at all", false, Key(), {"transform", "source"}, true, false},
    };
    for (const auto& row : rows) {
        InteractionBinding start;
        start.setSourceKey(pushButton());
        start.setTargetKey(suppressSchedule());
        start.setTransform(std::make_shared<FlipBoolTransformDefinition>());
        // Starts the row without leftovers of the one before. Setting a binding must itself leave
        // the editor unmodified, since the first two rows expect it to be unmodified after the
        // same key is set again.
        editor->reset();
        editor->setBinding(start);
        take();
        // Holds a share of the transform, and the check below compares pointers: kept means the
        // same object, not an equal one.
        const auto before = editor->binding().transform();
        if (row.sink)
            editor->setSink(row.key);
        else
            editor->setSource(row.key);
        EXPECT_EQ(take(), row.heardSignals) << row.what;
        EXPECT_EQ(editor->isModified(), row.modified) << row.what;
        EXPECT_EQ(editor->binding().transform() == before, row.transformKept) << row.what;
        EXPECT_EQ(row.sink ? editor->binding().targetKey() : editor->binding().sourceKey(), row.key) << row.what;
    }
}

TEST_F(InteractionBindingEditorTest, TheTransformModelOffersWhatFitsTheEndsSortedByName)
{
    // The tester follows the model's signals while the rows below change the filter, and in fatal
    // mode it aborts the run at the first inconsistency.
    QAbstractItemModelTester tester(editor->transformModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The names are listed in the order the model must show them. An empty list means that no
    // transform fits the pair, as from a scene to a level.
    const struct
    {
        const char* what;
        Key source;
        Key sink;
        QStringList names;
    } rows[] = {
        {"nothing chosen", Key(), Key(), {}},
        {"on/off to on/off", pushButton(), suppressSchedule(), {"Flip"}},
        {"on/off to level", pushButton(), intensity(LOBBY_2), {"Raise/Lower", "Toggle"}},
        {"on/off to scene", pushButton(), activeScene(LOBBY_2), {"Advance", "Toggle"}},
        {"number to scene", daliScene(2), activeScene(LOBBY_2), {"Mapping"}},
        {"tag to on/off", activeTag(), suppressSchedule(), {"Matches"}},
        {"level to on/off", daliLevel(3), suppressSchedule(), {"Threshold"}},
        {"scene to level", activeScene(LOBBY_2), intensity(LOBBY_10), {}},
        {"scene to tag", activeScene(LOBBY_2), activeTag(), {}},
    };
    // There is no reset between the rows, so each one also checks that nothing offered for the
    // previous pair stays in the list.
    for (const auto& row : rows) {
        editor->setSource(row.source);
        editor->setSink(row.sink);
        EXPECT_EQ(offered(), row.names) << row.what;
    }
    editor->reset();
    EXPECT_TRUE(offered().isEmpty()) << "reset filters for no types";
}

TEST_F(InteractionBindingEditorTest, ChoosingTheSameKindKeepsItsParametersAndDaliScenesGetTheirDefaults)
{
    using Factory = std::function<std::unique_ptr<InteractionTransformDefinition>()>;
    // The first factory makes the transform that is already in place, and is null for rows that
    // start without one. The second makes the one being chosen, and replaced tells whether it must
    // take the place of the first.
    const struct
    {
        const char* what;
        Key source;
        Key sink;
        Factory first;
        Factory second;
        bool replaced;
        // Entries of a lookup, or the range of a scene number; nullopt to skip.
        std::optional<size_t> lookupEntries;
        // The expected low and high of a scene number, both included: 0 to 15 when the output is a
        // DALI scene, and the whole int range otherwise.
        std::optional<std::pair<int32_t, int32_t>> range;
    } rows[] = {
        {"the same kind again", pushButton(), suppressSchedule(), &make<FlipBoolTransformDefinition>,
         &make<FlipBoolTransformDefinition>, false, {}, {}},
        {"another kind", pushButton(), intensity(LOBBY_2), &make<FractionPairTransformDefinition>,
         &make<FractionRaiseLowerTransformDefinition>, true, {}, {}},
        // The tag kinds derive from the scene kinds, and are kinds of their own.
        {"the tag form of a scene kind", pushButton(), activeScene(LOBBY_2), &make<ScenePairTransformDefinition>,
         &make<TagPairTransformDefinition>, true, {}, {}},
        {"a scene mapping from a DALI scene", daliScene(1), activeScene(LOBBY_2), nullptr,
         &make<SceneLookupTransformDefinition>, true, size_t(16), {}},
        {"a tag mapping from a DALI scene", daliScene(1), activeTag(), nullptr, &make<TagLookupTransformDefinition>,
         true, size_t(16), {}},
        {"a scene mapping from another number", Key(), activeScene(LOBBY_2), nullptr,
         &make<SceneLookupTransformDefinition>, true, size_t(0), {}},
        {"a scene number to a DALI scene", activeScene(LOBBY_2), daliScene(4), nullptr,
         &make<SceneNumberTransformDefinition>, true, {}, std::pair(0, 15)},
        {"a scene number elsewhere", activeScene(LOBBY_2), intensity(LOBBY_2), nullptr,
         &make<SceneNumberTransformDefinition>, true, {}, std::pair(INT_MIN, INT_MAX)},
    };
    for (const auto& row : rows) {
        editor->reset();
        editor->setSource(row.source);
        editor->setSink(row.sink);
        // Both ends are already set at this point, because a later change of an end would drop the
        // transform again.
        if (row.first) {
            editor->setTransform(row.first());
            // A parameter to tell the first definition by.
            if (auto* flip = dynamic_cast<const FlipBoolTransformDefinition*>(editor->binding().transform().get()))
                const_cast<FlipBoolTransformDefinition*>(flip)->triggerValue = 2;
        }
        // Null for the rows without a first factory, so whatever is chosen there counts as a
        // replacement.
        const auto before = editor->binding().transform();
        take();
        // When the kind is the one already in place, the new object is discarded, the old one
        // stays with its parameters, and no signal is given.
        editor->setTransform(row.second());
        const auto after = editor->binding().transform();
        EXPECT_EQ(after != before, row.replaced) << row.what;
        EXPECT_EQ(take(), row.replaced ? QStringList{"transform"} : QStringList{}) << row.what;
        ASSERT_TRUE(after) << row.what;
        if (!row.replaced) {
            // The trigger value 2 was put into the first definition, so finding it again proves
            // which object survived. The cast relies on the single row that is not replaced being
            // a flip; another such row of a different kind would need its own check.
            EXPECT_EQ(static_cast<const FlipBoolTransformDefinition&>(*after).triggerValue, 2) << row.what;
        }
        if (row.lookupEntries) {
            // The cast also serves the tag mapping, since the tag kinds derive from the scene
            // kinds. A mapping from a DALI scene starts with 16 equal entries, one for each scene
            // number from 0 to 15, and a mapping from no chosen input starts with none.
            EXPECT_EQ(static_cast<const SceneLookupTransformDefinition&>(*after).ids,
                      std::vector<uint32_t>(*row.lookupEntries, 0xFFFFFFFFu))
                << row.what;
        }
        if (row.range) {
            const auto& number = static_cast<const SceneNumberTransformDefinition&>(*after);
            EXPECT_EQ(std::pair(number.low, number.high), *row.range) << row.what;
        }
    }
    // Null removes the transform; removing none again says nothing.
    editor->setTransform(nullptr);
    EXPECT_FALSE(editor->binding().transform());
    EXPECT_EQ(take(), QStringList{"transform"});
    editor->setTransform(nullptr);
    EXPECT_EQ(take(), QStringList{});
}

TEST_F(InteractionBindingEditorTest, ANewBindingIsRefusedWhenTheProjectIsFull)
{
    // With room left the edit starts, which shows that the refusal further down comes from the
    // number of bindings.
    editor->startCreate();
    EXPECT_EQ(take(), QStringList{"editStarted"});
    const int32_t capacity = Archive::arrayCapacity(InteractionBinding::ARRAY_ID);
    // The loop below fills ids 0 to 999. The assertion stops the test here if the capacity is
    // another one.
    ASSERT_EQ(capacity, 1000);
    inContext([&] {
        for (int32_t id = 0; id < capacity; ++id) {
            auto* binding = new InteractionBinding();
            binding->setSourceKey(pushButton());
            binding->setTargetKey(intensity(LOBBY_2));
            addNewObject(Archive::ObjectId(id), binding);
        }
    });
    editor->startCreate();
    // The error is the only thing heard: no editStarted follows, and the editor is left without a
    // binding and unmodified.
    EXPECT_EQ(take(), QStringList{"error: The maximum number of interactions have already been created."});
    EXPECT_EQ(editor->bindingId(), Archive::INVALID_OBJECT);
    EXPECT_FALSE(editor->isModified());
}

TEST_F(InteractionBindingEditorTest, CommitCreatesOrReplacesInOneStepAndCancelLeavesTheStoredBindingAlone)
{
    const auto flip = std::make_shared<FlipBoolTransformDefinition>();
    addBinding(7, pushButton(), suppressSchedule(), flip);
    // Taken after the binding is stored, so the later counts hold whether or not storing it made a
    // step of its own.
    const int steps = history().count();

    editor->startEdit(7);
    // The three parts are announced first and the start of the edit last, so a listener to
    // editStarted comes after the content signals.
    EXPECT_EQ(take(), (QStringList{"source", "transform", "sink", "editStarted"}));
    EXPECT_EQ(editor->bindingId(), 7u);
    EXPECT_EQ(editor->binding().transform(), flip) << "shared with the stored binding";
    EXPECT_TRUE(editor->isValid());
    // This change lives in the editor alone. Cancelling must empty the editor and leave both the
    // archive and the history as they were.
    editor->setSink(Key(Lomba::digitalOutputPropertyId, CONTROLLER, 0, 1));
    editor->cancel();
    EXPECT_EQ(editor->bindingId(), Archive::INVALID_OBJECT);
    EXPECT_FALSE(editor->isModified());
    EXPECT_TRUE(editor->binding().sourceKey().isNull());
    EXPECT_EQ(Archive::get<InteractionBinding>(7)->targetKey(), suppressSchedule());
    EXPECT_EQ(history().count(), steps);

    editor->startEdit(7);
    editor->setSource(daliLevel(3));
    editor->setSink(intensity(LOBBY_10));
    // Changing the ends dropped the flip. A level drives a level without a transform, so the
    // binding is valid as it is, and the stored one must end up with no transform.
    ASSERT_TRUE(editor->isValid());
    ASSERT_TRUE(editor->commit());
    EXPECT_EQ(editor->bindingId(), Archive::INVALID_OBJECT) << "reset after the push";
    ASSERT_EQ(history().count(), steps + 1);
    // Steps are indexed from zero, so after as many earlier steps the one just pushed has that
    // number as its index.
    EXPECT_EQ(history().text(steps), QStringLiteral("Edit Interaction"));
    const auto stored = Archive::get<InteractionBinding>(7);
    EXPECT_EQ(stored->sourceKey(), daliLevel(3));
    EXPECT_EQ(stored->targetKey(), intensity(LOBBY_10));
    EXPECT_FALSE(stored->transform());

    editor->startCreate();
    // Both ends are on/off, so this binding too can be committed without a transform.
    editor->setSource(pushButton());
    editor->setSink(suppressSchedule());
    ASSERT_TRUE(editor->commit());
    ASSERT_EQ(history().count(), steps + 2);
    EXPECT_EQ(history().text(steps + 1), QStringLiteral("Create Interaction"));
    // Binding 7 and the new one. The undo takes back just the creation, so binding 7 remains.
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 2);
    history().undo();
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 1);
}

TEST_F(InteractionBindingEditorTest, TheTransformIsEditedAsAWorkingCopy)
{
    auto stored = std::make_shared<FlipBoolTransformDefinition>();
    // Three values tell the outcomes apart: 1 is stored, 2 is written to a copy that is discarded,
    // and 0 to a copy that is applied.
    stored->triggerValue = 1;
    addBinding(2, pushButton(), suppressSchedule(), stored);
    editor->startEdit(2);
    take();

    editor->beginTransformEdit();
    // The cast shows that the copy has the kind of the original, and the different address that it
    // is an object of its own.
    auto pending = std::dynamic_pointer_cast<FlipBoolTransformDefinition>(editor->pendingTransform());
    ASSERT_TRUE(pending);
    EXPECT_NE(pending.get(), stored.get());
    pending->triggerValue = 2;
    editor->discardPendingTransform();
    EXPECT_FALSE(editor->pendingTransform());
    EXPECT_EQ(editor->binding().transform(), stored);
    EXPECT_EQ(stored->triggerValue, 1);
    EXPECT_FALSE(editor->isModified());
    // Neither beginning nor discarding an edit gives a signal, since the binding itself has not
    // changed.
    EXPECT_EQ(take(), QStringList{});

    editor->beginTransformEdit();
    std::static_pointer_cast<FlipBoolTransformDefinition>(editor->pendingTransform())->triggerValue = 0;
    // Puts the working copy in the place of the binding's transform and ends the edit. This is the
    // moment when the editor becomes modified and the change is announced, once.
    editor->applyPendingTransform();
    EXPECT_EQ(take(), QStringList{"transform"});
    EXPECT_TRUE(editor->isModified());
    EXPECT_FALSE(editor->pendingTransform());
    EXPECT_EQ(static_cast<const FlipBoolTransformDefinition&>(*editor->binding().transform()).triggerValue, 0);
    EXPECT_EQ(stored->triggerValue, 1) << "the stored definition is never changed in place";

    // A new binding drops a working copy that was never applied.
    editor->beginTransformEdit();
    // Without this rule, a later apply could put the transform of the earlier binding onto the new
    // one.
    editor->setBinding(InteractionBinding());
    EXPECT_FALSE(editor->pendingTransform());
}

TEST_F(InteractionBindingEditorTest, TheChoiceListsFollowTheSideThePropertyAndTheProvider)
{
    InteractionBindingEditorModels models(flavour());
    QAbstractItemModelTester properties(models.propertyModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester providers(models.providerModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester instances(models.instanceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto names = [](const QAbstractItemModel* model) {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    };
    // The columns follow the order in which the lists depend on each other: side, then property,
    // then provider, then instances. The DALI rows show the effect of the side: 16 groups and the
    // broadcast make 17 instances as input, while the 16 groups alone remain as output.
    const struct
    {
        const char* what;
        InteractionPropertyAccessor accessor;
        QUuid property;
        int providers;
        // The provider chosen before the instances are counted; the single one when unset.
        std::optional<InteractionPropertyProvider> provider;
        int instances;
    } rows[] = {
        {"suppress schedule as input", InteractionInputAccessor, Lomba::suppressSchedulePropertyId, 1, {}, 1},
        {"the controller's digital inputs", InteractionInputAccessor, Lomba::digitalInputPropertyId, 1, {}, 2},
        {"the controller's digital outputs", InteractionOutputAccessor, Lomba::digitalOutputPropertyId, 1, {}, 2},
        {"active scene of two spaces", InteractionInputAccessor, Lomba::activeScenePropertyId, 2,
         InteractionPropertyProvider{SPACE, LOBBY_2}, 1},
        {"active tag of the tag set", InteractionOutputAccessor, Lomba::activeTagPropertyId, 1, {}, 1},
        {"DALI direct level as input: groups and broadcast", InteractionInputAccessor,
         Lomba::daliDirectLevelPropertyId, 1, {}, 17},
        {"DALI scene as output: groups only", InteractionOutputAccessor, Lomba::daliScenePropertyId, 1, {}, 16},
        {"a property the side does not offer", InteractionOutputAccessor, Lomba::pushButtonPropertyId, 0, {}, 0},
    };
    for (const auto& row : rows) {
        models.setAccessor(row.accessor);
        models.setPropertyId(row.property);
        // Takes away the provider of the previous row, so the instances counted below come from
        // this row's own choice.
        models.setProvider({0, 0});
        EXPECT_EQ(models.providerModel()->rowCount(), row.providers) << row.what;
        // A single provider is reported when the list has exactly one. The active scene has two
        // spaces to choose from, so its row has to name one.
        EXPECT_EQ(models.singleProvider().has_value(), row.providers == 1) << row.what;
        if (row.provider)
            models.setProvider(*row.provider);
        else if (const auto single = models.singleProvider())
            models.setProvider(*single);
        EXPECT_EQ(models.instanceModel()->rowCount(), row.instances) << row.what;
        // Follows the same rule for instances, and the key it gives must carry the property chosen
        // above, not one left over from an earlier row.
        const auto single = models.singleInstance();
        EXPECT_EQ(single.has_value(), row.instances == 1) << row.what;
        if (single) {
            EXPECT_EQ(single->propertyId, row.property) << row.what;
        }
    }
    models.setAccessor(InteractionInputAccessor);
    models.setPropertyId(Lomba::activeScenePropertyId);
    EXPECT_EQ(names(models.providerModel()), (QStringList{"Lobby 10", "Lobby 2"})) << "library order";
    EXPECT_TRUE(names(models.propertyModel()).contains(QStringLiteral("Digital Input")));
    // Changing the side alone must refilter the properties, though the property chosen for the
    // input side is still set.
    models.setAccessor(InteractionOutputAccessor);
    EXPECT_FALSE(names(models.propertyModel()).contains(QStringLiteral("Push Button")));
}

} // namespace
} // namespace interaction_binding_editor_test
