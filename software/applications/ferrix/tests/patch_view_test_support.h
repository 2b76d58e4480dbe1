/*
 * A test derived from this fixture drives a real patch view through the engine, either alone or
 * inside the whole patch widget. Commits to the universes come in through a transponder and
 * selection changes through a signal connection, and both are passed on to the patch model and to
 * whichever view exists. A test calls makeView or makeWidget first, since both set the `view`
 * pointer that the helpers read. It then finds cells, sends mouse or drag events to the viewport
 * and reads the outcome back as records or selections.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include "appengine/services/canvas_services.h"
#include "appengine/services/device_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/help_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/simulation_services.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/array_transponder.h"
#include "fixture_commands_test_support.h"
#include "fixture_library/fixture_library.h"
#include "models/patch_model.h"
#include "plan_tools/fixture_painter.h"
#include "widgets/item_context_menus.h"
#include "widgets/patch/patch_view.h"
#include "widgets/patch/patch_widget.h"

namespace patch_view_test {

// The fixture commands' project and engine with the patch as the running application
// keeps it: every commit of the universes refreshes the patch cache and tells the patch
// model before the committing command hears its completion. The current universe is the
// project's DMX universe; the engine's undo manager takes the view's commands.
class PatchViewTest : public fixture_commands_test::FixtureCommandsTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsTest::SetUp();
        m_universes = std::make_unique<Archive::ArrayTransponder>(
            Universe::ARRAY_ID, [this](const Archive::ArrayChangeSignal&) { patchFollows(); });
        machine = engine->editingContext().stateMachine();
        // Posting only queues the opening; the flush delivers it, so tests start with the project
        // open.
        machine->postOpenProject();
        flush();
        painter = engine->canvasServices().fixturePainter();
        // The connection has no receiver object that would end it, so its handle is kept for
        // TearDown to disconnect.
        m_selection = QObject::connect(engine->editingContext().selectionManager(), &SelectionManager::selectionChanged,
                                       [this](const IdChangeSet& deselected, const IdChangeSet& selected) {
                                           // makeWidget sets both pointers, so the widget is asked
                                           // first and passes the change on itself. Before either
                                           // is made, changes are dropped.
                                           if (widget)
                                               widget->onSelectionChanged(deselected, selected);
                                           else if (view)
                                               view->onSelectionChanged(deselected, selected);
                                       });
    }

    void TearDown() override
    {
        // Disconnected first, so that a selection change during the teardown cannot reach a
        // half-destroyed widget or view.
        QObject::disconnect(m_selection);
        // A runner may have captured locals of the test body, which are gone by now; the empty
        // function replaces it before anything else runs.
        painter->setDragRunner({});
        painter->finish();
        flush();
        engine->itemContextMenus().setMenuRunner({});
        widget.reset();
        ownView.reset();
        // It pointed into one of the two objects just destroyed.
        view = nullptr;
        // Its callback uses `this` and the engine, so it has to go before the base class tears
        // down.
        m_universes.reset();
        FixtureCommandsTest::TearDown();
    }

    void flush() { ZelvoStateMachine::flushQueuedCalls(machine); }

    void patchFollows()
    {
        // The cache comes first, so that whatever the model reads from it on the notification is
        // already current. The model's own universe is reported as changed, whichever universe the
        // commit touched.
        fixture_commands_test::refreshPatchCache();
        engine->deviceServices().patchModel()->onPatchChanged({engine->deviceServices().patchModel()->universeId()},
                                                              {});
    }

    // A view over the engine's patch, whose context menu goes the engine's way, where the
    // test's menu runner answers it.
    PatchView* newView()
    {
        // The menu callback captures the bare engine pointer, so a view must not outlive the
        // engine. The caller takes over the returned view: makeView keeps it in `ownView`,
        // makeWidget hands it to the widget.
        ZelvoAppEngine* host = engine.get();
        return new PatchView(host->editingContext(), host->deviceServices(), host->canvasServices(),
                             host->libraryServices().fixtureLibrary(), host->simulationServices().simulationController(),
                             [host](QMenu& menu, const QPoint& at) { host->itemContextMenus().runContextMenu(menu, at); });
    }

    // A patch view of its own, shown, with exactly `columns` columns.
    void makeView(int columns = 10)
    {
        ownView.reset(newView());
        view = ownView.get();
        view->show();
        // A failed assertion in a helper leaves only the helper; the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        setColumns(columns);
    }
    void makeWidget(const QSize& size = QSize(900, 360))
    {
        widget = std::make_unique<PatchWidget>(engine->editingContext(), engine->deviceServices(),
                                               engine->canvasServices().fixturePainter(),
                                               engine->helpServices().helperLaunchActions(), newView());
        view = widget->patchView();
        widget->resize(size);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    void setColumns(int columns, int height = 300)
    {
        // Half a cell is added so that the width lies midway between two column counts: with cells
        // 40 wide, 10 columns give 420, clear of both 400 and 440.
        const int target = columns * view->layout().cellWidth + view->layout().cellWidth / 2;
        // The view is wider than its viewport by frame and scroll bar. A resize can show or hide
        // the bar and so change that difference, hence the repeated passes.
        for (int pass = 0; pass < 3; ++pass) {
            view->resize(target + view->width() - view->viewport()->width(), height);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(view->layout().columns, columns);
    }

    void selectUniverse(Archive::ObjectId id)
    {
        engine->editingContext().selectionManager()->selectUniverse(id, SelectionManager::SelectExclusive);
        QCoreApplication::processEvents();
    }
    Archive::ObjectId addUniverse(uint16_t kind, uint32_t value)
    {
        // The add fills in the id, and the usage tracker is told afterwards. The name cache and
        // the universe model are not rebuilt here; a test that shows the list does that itself.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        fixture_commands_test::inContext([&] {
            auto object = Archive::ObjectPtr<Universe>::fromNewObject(new Universe(0, UniverseAddress(kind, value)));
            Archive::add(Universe::ARRAY_ID, id, object);
            UsageTracker::updateUniverseAddress(*object, true);
            UsageTracker::universePatched(*object);
        });
        return id;
    }
    // Puts the project's type into the library, where the new-fixture painter reads its size.
    void addToLibrary(Archive::ObjectId type)
    {
        const FixtureModel copy = *Archive::get<FixtureModel>(type);
        engine->libraryServices().fixtureLibrary()->addOrReplaceFixtureModel(copy, LibrarySource::CustomFixture,
                                                                             QString());
    }

    // The centre of a channel's cell in viewport coordinates.
    QPoint cell(int channel) const
    {
        // The cell's rectangle is in content coordinates: a centre at y 250 with the view scrolled
        // by 100 gives 150. A channel scrolled out of sight gives a point outside the viewport.
        return view->cellRect(channel).center() - view->viewContext().scrollOffset;
    }
    QWidget* port() const { return view->viewport(); }
    void hover(const QPoint& at)
    {
        // The first move, one pixel off, makes the second a real change of position even if the
        // pointer was already there.
        QTest::mouseMove(port(), at + QPoint(1, 1));
        QTest::mouseMove(port(), at);
    }

    // Drag events as a drag over the viewport delivers them; true when accepted.
    bool sendEnter(QMimeData* data, const QPoint& at, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QDragEnterEvent event(at, actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(port(), &event);
        return event.isAccepted();
    }
    std::pair<bool, Qt::DropAction> sendMove(QMimeData* data, const QPoint& at, Qt::KeyboardModifiers modifiers = {},
                                             Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        // QApplication hands moves and drops to the widget that accepted the last enter, so
        // sendEnter has to succeed before this or sendDrop.
        QDragMoveEvent event(at, actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(port(), &event);
        return {event.isAccepted(), event.dropAction()};
    }
    bool sendDrop(QMimeData* data, const QPoint& at, Qt::KeyboardModifiers modifiers = {},
                  Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QDropEvent event(QPointF(at), actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(port(), &event);
        return event.isAccepted();
    }

    // The records of the current universe as "start+count" texts, in list order.
    QStringList records() const
    {
        // The fixture id leads each text: fixture 7 with three channels from 40 reads "7:40+3".
        QStringList rows;
        for (const PatchModel::Record& record : engine->deviceServices().patchModel()->records())
            rows << QStringLiteral("%1:%2+%3").arg(record.fixture).arg(record.start).arg(record.count);
        return rows;
    }
    QStringList selectedRecords() const
    {
        // This asks the view's own selection handler, whereas selectedFixtures asks the
        // application's selection manager, so a test can compare the two.
        QStringList rows;
        for (const PatchModel::Record& record : engine->deviceServices().patchModel()->records())
            if (view->selectionHandler().isSelected(record))
                rows << QString::number(record.start);
        return rows;
    }
    bitvector selectedFixtures() const { return engine->editingContext().selectionManager()->selection(2); }
    QUndoStack* stack() const { return engine->editingContext().undoManager()->baseStack(); }

    ZelvoStateMachine* machine = nullptr;
    FixturePainter* painter = nullptr;
    std::unique_ptr<PatchWidget> widget;
    std::unique_ptr<PatchView> ownView;
    // Not owned: points to `ownView` or to the view inside `widget`.
    PatchView* view = nullptr;

private:
    std::unique_ptr<Archive::ArrayTransponder> m_universes;
    QMetaObject::Connection m_selection;
};

} // namespace patch_view_test
