/*
 * Checks the selection manager through a subclass that counts its hooks and a signal spy that
 * keeps the announced change sets. The tests change the selection by bit set, by single object or
 * by clearing arrays, then compare the announced difference with what the manager reports as
 * selected. Locks nest, and the outermost unlock decides when a batch is announced. The last tests
 * cover the change set on its own and a manager built from the project's own array sizes.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "archive/project_database.h"
#include "korvel_widgets/selection/selection_manager.h"

namespace {

using Bits = SelectionManager::Bits;

// The size has to exceed each listed index, since set() addresses a position inside the bits.
// bitsOf(10, {1, 3}) gives ten bits with 1 and 3 set.
Bits bitsOf(size_t size, std::initializer_list<size_t> set)
{
    Bits bits(size);
    for (size_t bit : set)
        bits.set(bit);
    return bits;
}

// The set bits of one array of a change set, as a list.
std::vector<size_t> idsIn(const IdChangeSet& set, Archive::ArrayId arrayId)
{
    std::vector<size_t> ids;
    set.forArray(arrayId, [&](const Bits& bits) {
        // find_next() searches behind the position it is given, so the ids come out in ascending
        // order and tests can compare them with a plain list.
        for (auto bit = bits.find_first(); bit != Bits::npos; bit = bits.find_next(bit))
            ids.push_back(bit);
    });
    return ids;
}

// Records its hooks.
class RecordingManager : public SelectionManager
{
public:
    // Array 2 takes ids 0 to 99 and array 5 ids 0 to 9. Tests use other array numbers as unknown
    // ones.
    RecordingManager() : SelectionManager({{2, 100}, {5, 10}}) {}

    int beginBatches = 0;
    int endBatches = 0;
    int changings = 0;

protected:
    void beginBatch() override { ++beginBatches; }
    void endBatch() override { ++endBatches; }
    void selectionChanging(const IdChangeSet&, const IdChangeSet&) override { ++changings; }
};

class SelectionManagerTest : public ::testing::Test
{
protected:
    RecordingManager manager;
    // Declared after the manager because it connects to it on construction; it is also destroyed
    // first.
    QSignalSpy spy{&manager, &SelectionManager::selectionChanged};

    // The signal carries the deselected set first and the selected set second. The index i counts
    // from the last spy.clear().
    IdChangeSet deselectedAt(int i) { return spy.at(i).at(0).value<IdChangeSet>(); }
    IdChangeSet selectedAt(int i) { return spy.at(i).at(1).value<IdChangeSet>(); }
};

TEST_F(SelectionManagerTest, SelectAnnouncesTheNetChange)
{
    manager.select(2, bitsOf(10, {1, 3}), SelectionManager::Select);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(idsIn(selectedAt(0), 2), (std::vector<size_t>{1, 3}));
    EXPECT_TRUE(deselectedAt(0).isEmpty());
    EXPECT_TRUE(manager.isSelected(2, 3));
    // INVALID_OBJECT asks whether anything in the array is selected: array 2 holds 1 and 3, array
    // 5 nothing.
    EXPECT_TRUE(manager.isSelected(2, Archive::INVALID_OBJECT));
    EXPECT_FALSE(manager.isSelected(5, Archive::INVALID_OBJECT));
    EXPECT_FALSE(manager.isSelected(2, 2));

    // Both flags toggle each index.
    manager.select(2, bitsOf(10, {3, 4}), SelectionManager::Select | SelectionManager::Deselect);
    // The selection was {1, 3}. Index 3 was set and goes, 4 was clear and comes, so {1, 4} remains
    // and one signal carries both halves.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(idsIn(selectedAt(1), 2), (std::vector<size_t>{4}));
    EXPECT_EQ(idsIn(deselectedAt(1), 2), (std::vector<size_t>{3}));

    // An empty bit set does nothing, not even ClearFirst.
    manager.select(2, Bits(), SelectionManager::ClearFirst);
    EXPECT_TRUE(manager.isSelected(2, 1));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(SelectionManagerTest, UnknownArraysAndIdsBeyondTheCapacityAreIgnored)
{
    manager.select(7, bitsOf(4, {1}), SelectionManager::Select);
    // Array 5 has ten ids, so 10 is the first one past its end.
    manager.selectObject(5, 10, SelectionManager::Select);
    manager.select(5, bitsOf(200, {150}), SelectionManager::Select);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(manager.isSelected(7, 1));
    EXPECT_FALSE(manager.isSelected(5, 150));
    // An unknown array answers with an empty bit set instead of failing.
    EXPECT_EQ(manager.selection(7).size(), 0u);
}

TEST_F(SelectionManagerTest, SelectAndDeselectInsideOneBatchAnnounceNothing)
{
    manager.lock();
    // The second lock only raises the depth, so the first unlock below must not end the batch.
    manager.lock();
    manager.selectObject(2, 7, SelectionManager::Select);
    manager.selectObject(2, 7, SelectionManager::Deselect);
    manager.unlock();
    EXPECT_EQ(manager.changings, 0) << "still locked";
    manager.unlock();
    EXPECT_EQ(manager.beginBatches, 1);
    EXPECT_EQ(manager.endBatches, 1);
    // The hook is expected once although lamp-like toggling of id 7 leaves it as it was; the
    // signal is expected only for a net difference.
    EXPECT_EQ(manager.changings, 1);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SelectionManagerTest, UnbalancedUnlockWarnsAndKeepsTheDepth)
{
    bool warned = false;
    // A lambda converts to the plain function pointer Qt wants only without captures, so the
    // handler reaches the local flag through a static pointer.
    static bool* seen = nullptr;
    seen = &warned;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text == QStringLiteral("Unbalanced locking of selection manager"))
            *seen = true;
    });
    manager.unlock();
    // Put back before the flag goes out of scope, as the handler writes through a pointer to it.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warned);
    // The depth stays at 0 instead of falling to -1, and no batch ends that never began.
    EXPECT_EQ(manager.lockCount(), 0);
    EXPECT_EQ(manager.endBatches, 0);
}

TEST_F(SelectionManagerTest, SelectExclusive)
{
    manager.selectObject(2, 4, SelectionManager::Select);
    // The preparing select has itself run the hook and sent the signal, so both records start
    // afresh here.
    manager.changings = 0;
    spy.clear();

    // The only selected object again: no hooks, no signal.
    manager.selectObject(2, 4, SelectionManager::SelectExclusive);
    EXPECT_EQ(manager.changings, 0);
    EXPECT_EQ(spy.count(), 0);

    // Another object: the old one goes and the new one comes in one announcement.
    manager.selectObject(2, 9, SelectionManager::SelectExclusive);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(idsIn(deselectedAt(0), 2), (std::vector<size_t>{4}));
    EXPECT_EQ(idsIn(selectedAt(0), 2), (std::vector<size_t>{9}));

    // Both flags on selectObject only select.
    manager.selectObject(2, 9, SelectionManager::Select | SelectionManager::Deselect);
    EXPECT_TRUE(manager.isSelected(2, 9));
}

TEST_F(SelectionManagerTest, ClearFirstWithTheSameSetAnnouncesNothing)
{
    manager.select(2, bitsOf(10, {1, 2}), SelectionManager::Select);
    spy.clear();
    // Indexes 1 and 2 are cleared and set again in one call. The result is compared with the
    // selection before the call, so nothing has changed.
    manager.select(2, bitsOf(10, {1, 2}), SelectionManager::ClearFirst | SelectionManager::Select);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(manager.isSelected(2, 1));
    EXPECT_TRUE(manager.isSelected(2, 2));
}

TEST_F(SelectionManagerTest, ClearingEveryArrayIsOneAnnouncement)
{
    manager.selectObject(2, 1, SelectionManager::Select);
    manager.selectObject(5, 3, SelectionManager::Select);
    spy.clear();
    // The array number -1 stands for all arrays. Both deselections arrive in one change set, under
    // their own array numbers.
    manager.clearArray(-1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(idsIn(deselectedAt(0), 2), (std::vector<size_t>{1}));
    EXPECT_EQ(idsIn(deselectedAt(0), 5), (std::vector<size_t>{3}));
    EXPECT_FALSE(manager.isSelected(2, Archive::INVALID_OBJECT));
    EXPECT_FALSE(manager.isSelected(5, Archive::INVALID_OBJECT));
}

TEST(IdChangeSet, VisitGoesThroughWantedArraysInOrder)
{
    IdChangeSet set;
    // Filled in the order 5, 1, 3 to show that the visit sorts by array and then by object. Array
    // 3 is turned down by wantsArray(), which leaves (1, 2), (5, 0), (5, 3).
    set.arrays()[5] = bitsOf(4, {0, 3});
    set.arrays()[1] = bitsOf(3, {2});
    set.arrays()[3] = bitsOf(3, {1});

    struct Recorder : IdChangeSet::Visitor
    {
        std::vector<std::pair<int, unsigned>> seen;
        void visit(Archive::ArrayId a, Archive::ObjectId o) override { seen.emplace_back(a, o); }
        bool wantsArray(Archive::ArrayId a) override { return a != 3; }
    } recorder;
    set.visit(recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::pair<int, unsigned>>{{1, 2}, {5, 0}, {5, 3}}));

    IdChangeSet copy = set;
    EXPECT_EQ(copy, set);
    copy.arrays()[5].set(1);
    EXPECT_NE(copy, set);
    // Unequal sets must be ordered one way or the other, or a sorted container would take them for
    // the same key.
    EXPECT_TRUE(set < copy || copy < set);
}

TEST(SelectionManager, ProjectSelectionStartsWithAnEmptySetPerSelectableArray)
{
    const SelectionManager manager(Archive::selectionArraySizes());
    for (const auto& [arrayId, bits] : Archive::selectionArraySizes()) {
        EXPECT_EQ(manager.selection(arrayId).size(), bits) << arrayId;
        EXPECT_TRUE(manager.selection(arrayId).none()) << arrayId;
    }
    // Fixed numbers, because the loop above compares the manager only with the table it was built
    // from.
    EXPECT_EQ(manager.selection(4).size(), 4000u);
    EXPECT_EQ(manager.selection(5).size(), 1867u);
    EXPECT_TRUE(manager.selection(6).empty()); // static scenes are not selectable
}

} // namespace
