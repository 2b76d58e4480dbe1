#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMessageBox>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine_test_support.h"
#include "helper_context_test_support.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_instance_commands.h"
#include "commands/object_created_event.h"
#include "commands/operations/fixture_patch_operations.h"
#include "commands/patch_commands.h"
#include "groups/group.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/patch_operations.h"
#include "patch/patch_usage_calculator.h"
#include "ru_dev/operations/space_operations.h"


// The project, editing context and undo manager that the fixture commands' tests share,
// with the stored state as rows to compare after each step.
namespace fixture_commands_test {

constexpr FixtureModelKey BAR_KEY(3, 4, 0);
constexpr FixtureModelKey SPOT_KEY(3, 5, 0);
constexpr FixtureModelKey DALI_KEY(3, 6, 0);

// What the application's post-commit step does: the patch cache follows the universes.
inline void refreshPatchCache()
{
    PatchCache::instance()->clear();
    PatchCache::instance()->rebuild();
}

inline const FlavourDefinition& unreadFlavour()
{
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

template <class F>
inline void inContext(F&& f)
{
    command_test::commitEdit(std::forward<F>(f));
}

// A project with the root groups, controller 0, one DMX universe of it, a space 0-200 and
// three fixture types: a bar of two elements, each with 2 channels in patch group 0 and 1
// in group 1 (so the bar takes 4 + 2 channels); a spot of one element with 3 channels; a
// DALI dimmer of one element with 1 channel. The commands run through an undo manager
// whose commands keep the usage index in step, and the patch cache follows every step.
class FixtureCommandsTest : public ::testing::Test
{
protected:
    // What a test adds to the compared state.
    virtual QStringList extraStateRows() const { return {}; }
    // An application engine, for the tests of the classes still built from one; the tests
    // of the commands alone edit through the small context instead (FixtureCommandsContextTest).
    virtual void buildEditingContext() { engine = std::make_unique<ZelvoAppEngine>(nullptr, unreadFlavour()); }

    void SetUp() override
    {
        inContext([this] {
            UsageTracker::getOrCreateAll();
            for (const Archive::ObjectId id : {Group::ALL_GROUPS, Group::ALL_FIXTURES, Group::ALL_PIXEL_MATRICES}) {
                auto* root = new Group();
                root->setKind(GroupKind::BuiltIn);
                addNewObject(id, root);
            }
            auto* controller = new Controller();
            controller->setPatchCapacity(0);
            addNewObject(0, controller);
            auto universeObject = Archive::ObjectPtr<Universe>::fromNewObject(
                new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0)));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Universe::ARRAY_ID, id, universeObject);
            universe = int32_t(id);
            UsageTracker::updateUniverseAddress(*universeObject, true);
            UsageTracker::universePatched(*universeObject);
            barType = addType(BAR_KEY, QStringLiteral("Bar"), ModelClassLed, {{{0, 2}, {1, 1}}, {{0, 2}, {1, 1}}});
            spotType = addType(SPOT_KEY, QStringLiteral("Spot"), ModelClassLed, {{{0, 3}}});
            daliType = addType(DALI_KEY, QStringLiteral("Dimmer"), ModelClassDali, {{{0, 1}}});
            space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 200, 200)), -1);
        });
        refreshPatchCache();
        buildEditingContext();
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { messages << box.text() + " " + box.informativeText(); });
        QObject::connect(undo.baseStack(), &QUndoStack::indexChanged, [] { refreshPatchCache(); });
    }

    void TearDown() override
    {
        Korvel::setMessageBoxRunner({});
        PatchCache::instance()->clear();
        // The commands announce what they created to the application, whose loop these
        // tests never run: dropped here, the announcements cannot reach a later test.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
    }

    static Archive::ObjectId addType(FixtureModelKey key, const QString& name, int32_t modelClass,
                                     const std::vector<std::vector<PatchPointData>>& elements)
    {
        auto type = Archive::create<FixtureModel>();
        type->spec.key = key;
        type->spec.name = name;
        type->spec.modelClass = modelClass;
        type->spec.shape = modelClass == ModelClassDali ? 2 : 0;
        type->elements.resize(elements.size());
        for (size_t i = 0; i < elements.size(); ++i)
            type->elements[i].patchPoints = elements[i];
        UsageTracker::updateFixtureModel(*type);
        return type->objectId();
    }

    // An unplaced fixture of the type with the number, patched at the address (of the
    // project's DMX universe unless another is named).
    Archive::ObjectId addPatchedFixture(Archive::ObjectId type, uint32_t number, uint16_t address,
                                        int32_t universeId = -1)
    {
        Archive::ObjectId id = 0;
        inContext([&] {
            auto fixture = PellixOperations::createFixture(type);
            PellixOperations::setFixtureUserNumber(*fixture, number, false);
            id = fixture->objectId();
            TimelineBuildMap builds;
            PellixOperations::addFixtureToDefaultGroup(*fixture, builds);
        });
        patchFixture(id, address, universeId);
        return id;
    }

    // Patches group 0 of the fixture from the address on, and lets the cache follow.
    void patchFixture(Archive::ObjectId fixture, uint16_t address, int32_t universeId = -1)
    {
        inContext([&] {
            PatchIndex records;
            ZelvoOperations::addFixturePatch(records, int32_t(fixture), 0, universeId < 0 ? universe : universeId,
                                             address);
            TimelineBuildMap builds;
            PellixOperations::applyPatch(records, builds);
        });
        refreshPatchCache();
    }

    Archive::ObjectId placeFixture(Archive::ObjectId type, const QPoint& at, Archive::ObjectId* instance = nullptr)
    {
        Archive::ObjectId id = 0;
        inContext([&] {
            PellixOperations::FixtureCreation creation;
            PellixOperations::FixtureDescription description;
            ZelvoOperations::describeFixtureType(Archive::get<FixtureModel>(type)->spec.key, description);
            description.userNumber = UsageTracker::nextFreeNumber(2, 0, true, -1);
            PellixOperations::InstancePlacement placement;
            placement.spaceId = space;
            TimelineBuildMap builds;
            PellixOperations::createFixtures(creation, {at}, description, placement, {}, builds);
            id = creation.fixtures.at(0).fixtureId;
            if (instance)
                *instance = creation.fixtures.at(0).instanceId;
        });
        return id;
    }

    static PatchIndex recordsOf(Archive::ObjectId fixture)
    {
        return PatchCache::instance()->index().selectFixture(int32_t(fixture));
    }

    // The stored project as far as these commands change it, one line per object.
    std::string state() const { return stateRows().join(QLatin1Char('\n')).toStdString(); }
    QStringList stateRows() const
    {
        QStringList rows = extraStateRows();
        for (auto it = Archive::iterate<Fixture>(); it.advance();) {
            QStringList uids;
            for (const uint64_t uid : it->rdmUids)
                uids << QString::number(uid);
            rows << QStringLiteral("fixture %1 #%2 type %3 elements %4 order %5 uids %6")
                        .arg(it.current().objectId())
                        .arg(it->userId.number())
                        .arg(it->fixtureType)
                        .arg(it->elementIds.size())
                        .arg(it->effectOrder)
                        .arg(uids.join(QLatin1Char(',')));
        }
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();)
            rows << QStringLiteral("instance %1 of %2 in %3 at %4,%5 shape %6")
                        .arg(it.current().objectId())
                        .arg(it->fixtureId)
                        .arg(int32_t(it->location.spaceId))
                        .arg(it->location.position.x())
                        .arg(it->location.position.y())
                        .arg(it->shape);
        for (auto it = Archive::iterate<Group>(); it.advance();) {
            QStringList keys;
            for (const auto& key : it->keys)
                keys << QString::number(key.value(), 16);
            rows << QStringLiteral("group %1 [%2]").arg(it.current().objectId()).arg(keys.join(QLatin1Char(',')));
        }
        for (const PatchRecord& point : Archive::get<Universe>(Archive::ObjectId(universe))->patch())
            rows << QStringLiteral("patch %1 at %2 +%3").arg(point.fixtureId).arg(point.startChannel).arg(point.channelCount);
        QString numbers;
        for (uint32_t number = 1; number <= 8; ++number)
            numbers += UsageTracker::isNumberFree(2, number, -1) ? QLatin1Char('1') : QLatin1Char('0');
        rows << numbers;
        return rows;
    }

    // Pushes the command and checks the state after it, after an undo and after a redo,
    // and that a second undo returns to the start again.
    void pushAndCompare(StackableCommand* command, const std::function<void(const QStringList&)>& checkDone = {})
    {
        const std::string before = state();
        ASSERT_TRUE(undo.push(command));
        compareUndoAndRedo(*undo.baseStack(), before, checkDone);
    }

    // The same for a command that the stack ran already; before: the state until then.
    void compareUndoAndRedo(QUndoStack& stack, const std::string& before,
                            const std::function<void(const QStringList&)>& checkDone = {})
    {
        const std::string done = state();
        EXPECT_NE(done, before) << "apply changed nothing";
        if (checkDone)
            checkDone(stateRows());
        stack.undo();
        EXPECT_EQ(state(), before) << "undo";
        stack.redo();
        EXPECT_EQ(state(), done) << "redo";
        stack.undo();
        EXPECT_EQ(state(), before) << "second undo";
        expectIndexAsRebuilt("after the undo");
        stack.redo();
        expectIndexAsRebuilt("after the redo");
    }

    // What the usage index says of fixtures, instances and types.
    static QStringList indexFacts()
    {
        QStringList facts;
        for (const FixtureModelKey key : {BAR_KEY, SPOT_KEY, DALI_KEY})
            facts << QString::number(UsageTracker::groupForFixtureModel(key.value()));
        for (int32_t id = 0; id < 12; ++id)
            facts << QStringLiteral("%1:%2@%3")
                         .arg(id)
                         .arg(UsageTracker::instanceCountOfFixture(id))
                         .arg(UsageTracker::spaceOfFixture(id));
        for (uint32_t number = 1; number <= 8; ++number)
            facts << QString::number(UsageTracker::isNumberFree(2, number, -1));
        return facts;
    }

    // The index the commands kept equals the one rebuilt from the stored project.
    static void expectIndexAsRebuilt(const char* when) { appengine_test::expectIndexAsRebuilt(&indexFacts, when); }

    ZelvoSelectionManager& selectionManager() const
    {
        return engine ? *engine->editingContext().selectionManager() : context->selectionManager;
    }
    SelectionManager::Bits selected(Archive::ArrayId array) const { return selectionManager().selection(array); }

    int32_t universe = -1;
    int32_t space = -1;
    Archive::ObjectId barType = 0;
    Archive::ObjectId spotType = 0;
    Archive::ObjectId daliType = 0;
    QStringList messages;

    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    std::unique_ptr<ZelvoAppEngine> engine;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    UndoManager undo;
};

// The commands edit through an editing context of their own, without an application engine.
class FixtureCommandsContextTest : public FixtureCommandsTest
{
protected:
    void buildEditingContext() override { context = std::make_unique<helper_context_test::EditingContextFixture>(); }
    const EditingContext& editing() const { return context->editing; }
};

} // namespace fixture_commands_test
