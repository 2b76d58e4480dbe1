#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QUndoCommand>
#include <QtGui/QUndoStack>

#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include "appengine/zelvo_state.h"
#include "stream/bitvector.h"

class QAction;
class ZelvoStateMachine;
class ZelvoSelectionManager;
class UndoManager;
class GeometryCache;

// Edits the effect orders of every fixture of the active space in the "EditFixtureOrder"
// mode. The mode works on a table of its own: each edit (a step up or down, a typed order,
// a numbering by direction) is a command on the editor's private undo stack, which is the
// active stack while the mode lasts, so Undo and Redo walk through the mode's edits.
// Committing writes every order to the project in one project command; cancelling throws
// the table away.
//
// GUI thread only.
class FixtureOrderEditor : public QObject
{
    Q_OBJECT

public:
    static constexpr int32_t FIRST_ORDER = 1;
    static constexpr int32_t LAST_ORDER = 2000;
    static constexpr int32_t NO_ORDER = -1;
    // The capacities of the fixture and fixture instance arrays.
    static constexpr size_t FIXTURE_BITS = 2000;
    static constexpr size_t INSTANCE_BITS = 4000;
    // What the order panels pass to selectFixturesWithOrder: select after clearing.
    static constexpr unsigned SELECT_EXCLUSIVE = 5;

    struct OrderEntry
    {
        uint32_t fixtureId;
        int32_t order;
        // Orders compare unsigned, so the unset order sorts after every set one.
        uint32_t unsignedOrder() const { return uint32_t(order); }
    };
    struct ByFixture
    {
    };
    struct ByOrder
    {
    };
    // One entry per fixture; by order, equal orders keep their insertion order.
    using OrderTable = boost::multi_index_container<
        OrderEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByFixture>,
                                               boost::multi_index::member<OrderEntry, uint32_t, &OrderEntry::fixtureId>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByOrder>,
                boost::multi_index::const_mem_fun<OrderEntry, uint32_t, &OrderEntry::unsignedOrder>>>>;

    // One edit of the mode: exchanges its table with the editor's on every run.
    class SetOrderCommand : public QUndoCommand
    {
    public:
        SetOrderCommand(FixtureOrderEditor* editor, const QString& text, OrderTable table, bitvector affected,
                        bool mergeable);

        void undo() override;
        void redo() override;
        int id() const override;
        // Consecutive mergeable edits of the same fixtures are one undo step, named after
        // the last one; this command keeps the table from before the first.
        bool mergeWith(const QUndoCommand* other) override;

        const bitvector& affected() const { return m_affected; }

    private:
        void exchange();

        FixtureOrderEditor* m_editor;
        OrderTable m_table;
        bitvector m_affected;
        bool m_mergeable;
    };

    FixtureOrderEditor(ZelvoStateMachine& stateMachine, ZelvoSelectionManager& selectionManager,
                       UndoManager& undoManager, GeometryCache& geometryCache, QObject* parent = nullptr);
    ~FixtureOrderEditor() override;

    FixtureOrderEditor(const FixtureOrderEditor&) = delete;
    FixtureOrderEditor& operator=(const FixtureOrderEditor&) = delete;

    // The + and - actions of the order panel.
    QAction* incrementAction() const { return m_incrementAction.get(); }
    QAction* decrementAction() const { return m_decrementAction.get(); }
    // The mode's commit and cancel actions.
    QAction* commitAction() const;
    QAction* cancelAction() const;
    const ZelvoStateText& stateText() const { return m_stateText; }
    QUndoStack* undoStack() { return &m_undoStack; }

    // -1 outside the mode.
    int32_t spaceId() const { return m_spaceId; }
    // The fixtures being edited (2000 bits) and their instances (4000 bits).
    const bitvector& fixtures() const { return m_fixtures; }
    const bitvector& instances() const { return m_instances; }
    const OrderTable& orderTable() const { return m_orders; }
    bool isActive() const;

    // --- The mode's work -------------------------------------------------------------
    // Reads the orders of the active space's fixtures (and those of its child spaces).
    void load();
    void updateTexts();
    void retranslate();
    // Moves the selected fixtures up (+1) or down (-1) the order, within 1-2000.
    void step(int delta, const QString& undoText);
    // Gives the selected fixtures the order; 0 counts as 1, above 2000 as 2000.
    void setOrder(int32_t value);
    // Numbers every fixture from its place on the plan: a corner and a pattern of the
    // topology shortcuts, or one of the twenty directions.
    void applyShortcut(int startCorner, int pattern, int firstNumber);
    void applyDirection(int direction, int firstNumber);
    // The display name of a direction (0-19); empty for any other number.
    static QString directionName(int direction);

    // --- Queries ---------------------------------------------------------------------
    // The fixtures whose order is exactly the order (2000 bits).
    bitvector fixturesWithOrder(int32_t order) const;
    // -1 for a fixture without entry.
    int32_t orderOf(uint32_t fixtureId) const;
    // The least and greatest order (unsigned) of those fixtures that have an entry;
    // (-1, 0) when none has.
    std::pair<int32_t, int32_t> orderRange(const bitvector& fixtureIds) const;
    // The distinct set orders ascending, with -1 before each order that does not follow
    // the one before it (the first one follows 0) by 1.
    std::vector<int32_t> orderSequence() const;

    // --- Selection -------------------------------------------------------------------
    void selectFixturesWithOrder(int32_t order, unsigned selectionFlags);
    void selectNextOrder();
    void selectPreviousOrder();

    // --- End of the mode -------------------------------------------------------------
    // Forgets the mode's work; announces nothing.
    void reset();
    // Writes every order of the table to the project in one command, then resets.
    void commit();

signals:
    // The fixtures whose order may have changed.
    void orderChanged(const bitvector& fixtureIds);

private:
    void onEntered();
    void onExited();
    void pushEdit(const QString& text, OrderTable table, bitvector affected, bool mergeable);
    // A mergeable edit that gives each selected fixture with an entry a new order.
    void editSelectedOrders(const QString& undoText, const std::function<int32_t(int32_t)>& newOrder);
    void retranslateActions();
    bitvector selectedFixtures() const;

    std::unique_ptr<QAction> m_incrementAction;
    std::unique_ptr<QAction> m_decrementAction;
    // reset or commit while the mode lasts; empty outside it.
    std::function<void()> m_finish;
    ZelvoStateMachine* m_stateMachine;
    ZelvoSelectionManager* m_selectionManager;
    UndoManager* m_undoManager;
    GeometryCache* m_geometryCache;
    ZelvoStateText m_stateText;
    QUndoStack m_undoStack;
    bool m_stackPushed = false;
    int32_t m_spaceId = -1;
    bitvector m_fixtures;
    bitvector m_instances;
    OrderTable m_orders;
};
