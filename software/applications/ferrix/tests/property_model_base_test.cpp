/*
 * Drives AbstractPropertyModel through a small model over stored cues, from selection to edit and
 * undo. An edit of the timeline goes out as a command; its commit reaches the transponder, which
 * calls refresh(), and only there does the model update its cache and emit signals. The fixture
 * stores three cues, registers how their references are counted and puts the former registration
 * back afterwards. The last test hands two such models to an engine and follows their
 * retranslation and deletion.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtGui/QAction>

#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app_engine.h"
#include "appengine_test_support.h"
#include "archive/array_transponder.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/property/common_value.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "ru_dev/commands/set_property_command.h"
#include "widgets/action_texts.h"

namespace property_model_base_test {
namespace {

// A stand-in for a project object that refers to a timeline, kept in the trigger array,
// whose references the usage index follows through a registered footprint.
class StandInCue : public Archive::PersistentClass<StandInCue, 30077, "StandInCue", 16>
{
public:
    int32_t timelineId = -1;
};

// Matches the last template argument of StandInCue. Footprint, selection and transponder are all
// set up with this number and would watch another array if the two drifted apart.
constexpr Archive::ArrayId CUES = 16;
constexpr Archive::ArrayId TIMELINES = 14;
constexpr size_t CUE_BITS = 64;

// Gives the references one object holds. A cue with timelineId 3 yields a reference to object 3 of
// TIMELINES; an object of another class yields an empty footprint.
UsageTracker::UsageFootprint cueFootprint(const Archive::ObjectBase& object)
{
    UsageTracker::UsageFootprint footprint;
    if (const auto* cue = dynamic_cast<const StandInCue*>(&object))
        footprint.addReference(TIMELINES, cue->timelineId);
    return footprint;
}

int32_t timelineOf(const StandInCue* cue)
{
    return cue->timelineId;
}

void setTimelineOf(StandInCue* cue, int32_t timelineId)
{
    cue->timelineId = timelineId;
}

using SetCueTimelineCommand = SetPropertyCommand<StandInCue, int32_t, int32_t>;

// A selection model built the way every selection model is: a CommonValue cache per
// property refreshed from the selection and the committed objects, edits as one command
// through the undo manager, a property the model holds itself, and one action.
class CueModel : public AbstractPropertyModel
{
public:
    enum Property
    {
        Timeline = 0,
        Note = 1,
    };
    enum ActionId
    {
        Clear = 0,
    };

    // The action has to exist before the two calls, as retranslate() sets its texts and refresh()
    // its enabled state. The selection is read here too, so it must already be usable.
    CueModel(UndoManager& undo, SelectionManager& selection) : m_undo(undo), m_selection(selection)
    {
        m_clear = new QAction(this);
        retranslate();
        refresh();
    }

    QVariant value(int propertyId) const override
    {
        switch (propertyId) {
        case Timeline:
            return m_timeline.toVariant();
        case Note:
            return m_note;
        default:
            return {};
        }
    }
    Flags flags(int propertyId) const override
    {
        // The base decides for every id, known or not; only Timeline is narrowed, being enabled as
        // long as at least one selected cue was found.
        Flags flags = AbstractPropertyModel::flags(propertyId);
        if (propertyId == Timeline)
            flags.setFlag(Enabled, !m_timeline.isEmpty());
        return flags;
    }
    // Returns true only if something changed. Note is stored and announced here, whereas for
    // Timeline neither the cache nor a signal is touched: both follow from refresh() after the
    // commit, which is also how an undo gets back to the model.
    bool setValue(int propertyId, const QVariant& value) override
    {
        if (propertyId == Note) {
            if (value.toString() == m_note)
                return false;
            m_note = value.toString();
            notifyValueChanged(Note);
            return true;
        }
        // Unknown ids and values of a type that can't become an int leave before a command is
        // made, so nothing reaches the undo stack.
        if (propertyId != Timeline || !value.canConvert<int>())
            return false;
        auto* command = new SetCueTimelineCommand(Archive::INVALID_OBJECT, value.toInt(), &timelineOf, &setTimelineOf,
                                                  QStringLiteral("Set Timeline"), &SetCueTimelineCommand::classArray,
                                                  true);
        // The command starts with no object of its own and gets the whole selection as targets,
        // which makes an edit of several cues a single undo step.
        command->addTargets(selectedCues(), value.toInt());
        return m_undo.push(command);
    }
    QAction* action(int actionId) const override { return actionId == Clear ? m_clear : nullptr; }
    QList<int> propertyIds() const override { return {Timeline, Note}; }
    void retranslate() override
    {
        ++retranslations;
        setActionTextAndToolTip(m_clear, QStringLiteral("Clear"), QStringLiteral("Forget the timeline"));
    }

    // What the change fan-out calls.
    void refresh()
    {
        // Gathered into a fresh value and compared with the cache afterwards. Cues 0 and 1 give 3
        // and 3, a common 3; cues 0 and 2 give 3 and 5, a mixed state whose variant is invalid.
        CommonValue<int32_t> gathered;
        const bitvector cues = selectedCues();
        for (size_t id = cues.find_first(); id != bitvector::npos; id = cues.find_next(id)) {
            // A selected id without a stored cue is skipped and doesn't count towards the common
            // value.
            if (const auto cue = Archive::get<StandInCue>(Archive::ObjectId(id)))
                gathered.add(cue->timelineId);
        }
        // Has to be worked out before assign() overwrites the cache. Only a change between empty
        // and not empty affects the flags; going from common to mixed does not.
        const bool enabledChanges = gathered.isEmpty() != m_timeline.isEmpty();
        // The cache is updated before the signal goes out, so a listener that calls value() reads
        // the new state.
        if (m_timeline.assign(gathered))
            notifyValueChanged(Timeline);
        if (enabledChanges)
            notifyFlagsChanged(Timeline);
        m_clear->setEnabled(m_timeline.isCommon());
    }

    int retranslations = 0;

private:
    bitvector selectedCues() const { return appengine_test::selectedIds(m_selection, CUES, CUE_BITS); }

    UndoManager& m_undo;
    SelectionManager& m_selection;
    CommonValue<int32_t> m_timeline;
    QString m_note;
    QAction* m_clear = nullptr;
};

class PropertyModelBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registration is shared beyond this fixture, so the former function is kept for
        // TearDown().
        m_registered = UsageTracker::registeredFootprint(CUES);
        // Registered before the cues are made and committed, so that their references can enter
        // the usage index.
        UsageTracker::registerFootprint(CUES, &cueFootprint);
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        // The tests address these cues as ids 0, 1 and 2 and rely on the first two agreeing and
        // the third differing.
        for (const int32_t timeline : {3, 3, 5}) {
            auto cue = Archive::create<StandInCue>();
            cue->timelineId = timeline;
        }
        UsageTracker::commitWithUsage(context);
    }
    void TearDown() override
    {
        // A null pointer means the array had no footprint before, and then the entry is removed
        // rather than replaced.
        if (m_registered)
            UsageTracker::registerFootprint(CUES, m_registered);
        else
            UsageTracker::unregisterFootprint(CUES);
    }

    // Replaces the selection instead of adding to it. Selecting commits nothing, so the
    // transponder stays silent and refresh() is called by hand, once after the last id, to give at
    // most one announcement.
    void select(std::initializer_list<Archive::ObjectId> ids)
    {
        selection.clearArray(CUES);
        for (const Archive::ObjectId id : ids)
            selection.selectObject(CUES, id, SelectionManager::Select);
        model.refresh();
    }

    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase database;
    ScopedCommandUsageTracking tracking;
    UsageTracker::FootprintFunction m_registered = nullptr;
    SelectionManager selection{{{CUES, CUE_BITS}}};
    UndoManager undo;
    // Keeps references to the two members above and so must come after them; the transponder below
    // calls into the model and has to be destroyed before it.
    CueModel model{undo, selection};
    // The model hears of every commit of the array, as the engine's fan-out makes it.
    Archive::ArrayTransponder transponder{CUES, [this](const Archive::ArrayChangeSignal&) { model.refresh(); }};
};

TEST_F(PropertyModelBaseTest, UnknownIdsHaveNoValueTheDefaultFlagsAndPushNothing)
{
    // With a cue selected, a refusal below is due to the id and not to a lack of targets. The id 2
    // is the first one past Note.
    select({0});
    for (const int unknown : {-1, 2, 99}) {
        EXPECT_FALSE(model.value(unknown).isValid()) << unknown;
        EXPECT_EQ(int(model.flags(unknown)), 3) << unknown;
        EXPECT_FALSE(model.setValue(unknown, 7)) << unknown;
        EXPECT_FALSE(model.offsetValue(unknown, 1)) << unknown;
    }
    EXPECT_EQ(model.action(1), nullptr);
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

TEST_F(PropertyModelBaseTest, ARefreshAnnouncesOnlyWhatChanged)
{
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    select({0, 1});
    ASSERT_EQ(values.count(), 1);
    // The signal's second argument is itself a QVariant, which the spy wraps in another one, hence
    // the value<QVariant>() step.
    EXPECT_EQ(values[0][1].value<QVariant>(), QVariant::fromValue(int32_t(3)));
    EXPECT_EQ(flags.count(), 1) << "the property became editable";
    EXPECT_TRUE(model.action(CueModel::Clear)->isEnabled());

    values.clear();
    flags.clear();
    model.refresh();
    select({1, 0});
    EXPECT_EQ(values.count(), 0) << "nothing changed, nothing is announced";
    EXPECT_EQ(flags.count(), 0);

    select({0, 2});
    ASSERT_EQ(values.count(), 1);
    EXPECT_FALSE(values[0][1].value<QVariant>().isValid()) << "mixed values show no value";
    EXPECT_EQ(flags.count(), 0);
    EXPECT_FALSE(model.action(CueModel::Clear)->isEnabled());

    select({});
    // The spy was not cleared since the mixed selection, so this counts both changes. Value and
    // flags each report the step to empty.
    EXPECT_EQ(values.count(), 2) << "mixed to empty is a change of state";
    EXPECT_EQ(flags.count(), 1);
    EXPECT_FALSE(model.flags(CueModel::Timeline).testFlag(AbstractPropertyModel::Enabled));
}

TEST_F(PropertyModelBaseTest, AnEditIsOneCommandAndTheModelLearnsOfItFromTheCommit)
{
    select({0, 1, 2});
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    // The cues hold 3, 3 and 5, so only two of them really change, yet the step from mixed to a
    // common 5 is announced once.
    EXPECT_TRUE(model.setValue(CueModel::Timeline, 5));
    EXPECT_EQ(undo.baseStack()->count(), 1);
    EXPECT_EQ(undo.baseStack()->undoText(), QStringLiteral("Set Timeline"));
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(model.value(CueModel::Timeline), QVariant::fromValue(int32_t(5)));
    // The command's commit kept the usage index in step.
    EXPECT_FALSE(UsageTracker::isUsed(TIMELINES, 3));
    EXPECT_EQ(UsageTracker::usersOf(TIMELINES, 5, CUES), UsageIdSet({0, 1, 2}));

    EXPECT_FALSE(model.setValue(CueModel::Timeline, 5)) << "every target holds it already";
    EXPECT_EQ(undo.baseStack()->count(), 1);
    EXPECT_EQ(values.count(), 1);

    // Undo restores 3, 3 and 5. The model hears of it through the commit and is mixed again.
    undo.baseStack()->undo();
    EXPECT_FALSE(model.value(CueModel::Timeline).isValid());
    EXPECT_TRUE(UsageTracker::isUsed(TIMELINES, 3));
}

TEST_F(PropertyModelBaseTest, AValueTheModelHoldsItselfCountsOnlyWhenItChanges)
{
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model.setValue(CueModel::Note, QStringLiteral("warm")));
    EXPECT_FALSE(model.setValue(CueModel::Note, QStringLiteral("warm")));
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

// The static object is made on the first call and lasts until the program ends, so it outlives any
// engine that refers to it.
const FlavourDefinition& unreadFlavour()
{
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

TEST(ZelvoAppEngineSelectionModels, ALanguageChangeRetranslatesEverySelectionModel)
{
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    SelectionManager selection{{{CUES, CUE_BITS}}};
    UndoManager undo;
    // Declared outside the block, as a QPointer turns null when its object is deleted and is read
    // after the engine is gone. The selection and the undo manager stand outside too, because the
    // models keep references to them.
    QPointer<CueModel> first;
    QPointer<CueModel> second;
    {
        ZelvoAppEngine engine(nullptr, unreadFlavour());
        // The engine's own models come first.
        const size_t own = engine.selectionModels().size();
        first = engine.addSelectionModel(std::make_unique<CueModel>(undo, selection));
        second = engine.addSelectionModel(std::make_unique<CueModel>(undo, selection));
        EXPECT_EQ(engine.selectionModels().size(), own + 2);
        EXPECT_EQ(first->retranslations, 1) << "a model sets its texts once while it is made";
        engine.retranslate();
        EXPECT_EQ(first->retranslations, 2);
        EXPECT_EQ(second->retranslations, 2);
        EXPECT_EQ(first->action(CueModel::Clear)->text(), QStringLiteral("Clear"));
    }
    EXPECT_TRUE(first.isNull()) << "the engine deletes its models";
    EXPECT_TRUE(second.isNull());
}

} // namespace
} // namespace property_model_base_test
