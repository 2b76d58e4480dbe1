#include "widgets/util/helper/helper_undo_manager.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtWidgets/QWidget>

#include "appengine/usage_records.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "os/failed_check.h"
#include "ru_dev/commands/edit_undo_command.h"
#include "stream/binary_out_stream.h"
#include "stream/version_exception.h"

namespace helper_undo_manager_detail {

EditUndoCommand* foldedCommand(Archive::EditUndoDataPtr recorded, const QString& text,
                               const HelperUndoManager::EditHook& before, const HelperUndoManager::EditHook& after)
{
    auto* command = new EditUndoCommand(std::move(recorded));
    command->setText(text);
    command->setBeforeHook(before);
    command->setAfterHook(after);
    return command;
}

// The helper's one step when it also changed things outside the database: the folded
// edits (if any) and the side steps, undone in reverse and redone in order. Its first run
// finds everything done already.
class HelperStepCommand : public StackableCommand
{
public:
    using SideStep = std::pair<std::function<void()>, std::function<void()>>;

    HelperStepCommand(const QString& text, std::unique_ptr<EditUndoCommand> edits, std::vector<SideStep> sideSteps)
        : StackableCommand(text), m_edits(std::move(edits)), m_sideSteps(std::move(sideSteps))
    {
    }

    bool prepare() override { return (m_edits && m_edits->prepare()) || !m_sideSteps.empty(); }

    void redo() override
    {
        if (m_edits)
            m_edits->redo();
        if (m_ran) {
            for (const SideStep& step : m_sideSteps)
                step.first();
        }
        m_ran = true;
        reportRunOutcome(true);
    }

    void undo() override
    {
        for (auto step = m_sideSteps.rbegin(); step != m_sideSteps.rend(); ++step)
            step->second();
        if (m_edits)
            m_edits->undo();
    }

private:
    std::unique_ptr<EditUndoCommand> m_edits;
    std::vector<SideStep> m_sideSteps;
    bool m_ran = false;
};

// The object as the project file would hold it; empty when it cannot be written.
QByteArray storedBytes(const Archive::ObjectBase& object)
{
    QByteArray bytes;
    try {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(currentStreamVersion);
        out.setDevice(&buffer);
        object.write(out);
        out.close();
    } catch (...) {
        return {};
    }
    return bytes;
}

// The usage records stream nothing (the project rebuilds them when it opens), so their
// bytes cannot tell two of them apart: they compare by their members. Nothing when the
// object is no usage record of a known class.
std::optional<bool> sameUsageRecord(Archive::ArrayId arrayId, Archive::ObjectId objectId,
                                    const Archive::ObjectBase& recorded, const Archive::ObjectBase& stored)
{
    if (arrayId != UsageRecordIds::ARRAY)
        return std::nullopt;
    std::optional<bool> same;
    UsageTracker::forEachRecordClass([&](auto* tag) {
        using Record = std::remove_pointer_t<decltype(tag)>;
        if (same || objectId != Record::OBJECT_ID)
            return;
        const auto* before = dynamic_cast<const Record*>(&recorded);
        const auto* after = dynamic_cast<const Record*>(&stored);
        if (before && after)
            same = *before == *after;
    });
    return same;
}

bool sameState(Archive::ArrayId arrayId, Archive::ObjectId objectId,
               const Archive::ConstObjectPtr<Archive::ObjectBase>& recorded,
               const Archive::ConstObjectPtr<Archive::ObjectBase>& stored)
{
    if (!recorded.hasObject() || !stored.hasObject())
        return recorded.hasObject() == stored.hasObject();
    if (recorded.baseObject() == stored.baseObject())
        return true;
    if (const std::optional<bool> same = sameUsageRecord(arrayId, objectId, *recorded, *stored))
        return *same;
    // A command that undoes by editing again stores a new object with the old values.
    if (recorded->typeNumber() != stored->typeNumber())
        return false;
    const QByteArray before = storedBytes(*recorded);
    return !before.isEmpty() && before == storedBytes(*stored);
}

// The part of a record that still differs from what is stored. A page that was rolled
// back, or commands the user undid, leave their objects in the record although the stored
// state is the recorded one again; folding those would give a step whose undo does nothing.
Archive::EditUndoDataPtr withoutUnchanged(Archive::EditUndoDataPtr recorded)
{
    if (Archive::isEmpty(recorded))
        return recorded;
    auto changed = std::make_unique<Archive::EditUndoData>();
    for (const auto& [arrayId, objects] : recorded->arrays()) {
        for (const auto& [objectId, state] : objects) {
            if (!sameState(arrayId, objectId, state, Archive::get(arrayId, objectId)))
                changed->record(arrayId, objectId, state);
        }
    }
    return changed;
}

// A command cannot run while the thread is inside an edit context or delivers change
// notifications: its first run would fail and the stack would drop it.
bool commandsCanRunNow()
{
    if (Archive::isEditing(Archive::CURRENT_DATABASE))
        return false;
    return !Archive::resolveDatabase(Archive::CURRENT_DATABASE).isNotifyingThread();
}

} // namespace helper_undo_manager_detail

HelperUndoManager::HelperUndoManager(UndoManager& undoManager)
    : m_stack(std::make_unique<QUndoStack>()), m_undoManager(undoManager)
{
}

HelperUndoManager::~HelperUndoManager()
{
    const State& state = m_state;
    if (state.isActive() && isCurrentStack())
        rollBack();
    KORVEL_ASSERT(!state.isActive());
}

void HelperUndoManager::setActive(bool active)
{
    KORVEL_ASSERT(!isPaused());
    if (active)
        KORVEL_ASSERT(!isActive());
    else
        KORVEL_ASSERT(isActive());
    m_state.value = active ? StateValue::Active : StateValue::Inactive;
}

void HelperUndoManager::activate()
{
    if (isPaused())
        return;
    setActive(true);
    m_undoManager.pushStack(m_stack.get());
    Archive::pushUndoRecorder(Archive::CURRENT_DATABASE);
}

bool HelperUndoManager::isCurrentStack() const
{
    return m_undoManager.activeStack() == m_stack.get();
}

void HelperUndoManager::finish(HelperLeaveReason reason)
{
    if (isPaused())
        return;
    KORVEL_ASSERT(isActive());
    KORVEL_ASSERT(isCurrentStack());
    switch (reason) {
    case HelperLeaveReason::Back:
    case HelperLeaveReason::Cancel:
        rollBack();
        return;
    case HelperLeaveReason::Forward:
    case HelperLeaveReason::Finish: {
        m_undoManager.popStack();
        m_stack->clear();
        setActive(false);
        Archive::EditUndoDataPtr recorded =
            helper_undo_manager_detail::withoutUnchanged(Archive::popUndoRecorder(Archive::CURRENT_DATABASE));
        if (!m_sideSteps.empty()) {
            std::unique_ptr<EditUndoCommand> edits;
            if (!Archive::isEmpty(recorded))
                edits.reset(helper_undo_manager_detail::foldedCommand(std::move(recorded), text, beforeEditHook,
                                                                      afterEditHook));
            std::vector<helper_undo_manager_detail::HelperStepCommand::SideStep> steps;
            for (SideStep& step : m_sideSteps)
                steps.emplace_back(std::move(step.redo), std::move(step.undo));
            m_sideSteps.clear();
            m_undoManager.push(new helper_undo_manager_detail::HelperStepCommand(text, std::move(edits), std::move(steps)));
            return;
        }
        if (Archive::isEmpty(recorded))
            return;
        m_undoManager.push(helper_undo_manager_detail::foldedCommand(std::move(recorded), text, beforeEditHook,
                                                                     afterEditHook));
        return;
    }
    case HelperLeaveReason::Home:
        // A restoration that fails keeps the edits as a step below the private stack,
        // which is cleared next.
        m_undoManager.popStack();
        undoSideSteps();
        restoreRecorded();
        m_undoManager.pushStack(m_stack.get());
        m_stack->clear();
        Archive::pushUndoRecorder(Archive::CURRENT_DATABASE);
        return;
    }
}

void HelperUndoManager::setPaused(bool paused)
{
    m_state.value = paused ? StateValue::Paused : StateValue::Active;
}

void HelperUndoManager::resume()
{
    m_state.value = StateValue::Active;
}

void HelperUndoManager::addSideStep(std::function<void()> redo, std::function<void()> undo)
{
    if (!isActive() || !redo || !undo)
        return;
    m_sideSteps.push_back({std::move(redo), std::move(undo)});
}

void HelperUndoManager::undoSideSteps()
{
    std::vector<SideStep> steps;
    steps.swap(m_sideSteps);
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        step->undo();
}

bool HelperUndoManager::canUndo() const
{
    return isActive() && isCurrentStack() && (m_stack->canUndo() || !m_sideSteps.empty());
}

void HelperUndoManager::addUndoActions(QWidget* widget) const
{
    if (!widget)
        return;
    widget->addAction(m_undoManager.undoAction());
    widget->addAction(m_undoManager.redoAction());
}

void HelperUndoManager::rollBack()
{
    m_undoManager.popStack();
    // The commands are deleted, not undone: the record puts everything back at once.
    m_stack->clear();
    setActive(false);
    undoSideSteps();
    restoreRecorded();
}

void HelperUndoManager::restoreRecorded()
{
    // Taken before the context opens, so the thread's recorder stack stays balanced
    // whatever fails below.
    Archive::EditUndoDataPtr recorded = Archive::popUndoRecorder(Archive::CURRENT_DATABASE);
    bool stored = false;
    bool failed = false;
    try {
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        Archive::applyUndoData(recorded, Archive::CURRENT_DATABASE);
        try {
            context.commit();
        } catch (const Archive::archive_exception&) {
            // A commit that failed its checks stored nothing.
            throw;
        } catch (...) {
            // Anything else came from a change handler, after the restoration was stored.
            stored = true;
            throw;
        }
        stored = true;
    } catch (const Archive::archive_exception& error) {
        failed = true;
        if (Korvel::archiveErrorHook)
            Korvel::archiveErrorHook(errorContext, error);
    } catch (...) {
        failed = true;
        if (Korvel::unknownErrorHook)
            Korvel::unknownErrorHook(errorContext);
    }
    if (failed && !stored)
        keepAsUndoStep(std::move(recorded));
}

void HelperUndoManager::keepAsUndoStep(Archive::EditUndoDataPtr recorded)
{
    if (Archive::isEmpty(recorded))
        return;
    if (helper_undo_manager_detail::commandsCanRunNow()) {
        m_undoManager.push(
            helper_undo_manager_detail::foldedCommand(std::move(recorded), text, beforeEditHook, afterEditHook));
        return;
    }
    // Pushed once the thread has left the context or the notification it is in; dropped
    // with the undo manager if that goes first.
    UndoManager* undoManager = &m_undoManager;
    auto held = std::make_shared<Archive::EditUndoDataPtr>(std::move(recorded));
    QTimer::singleShot(0, undoManager->undoAction(),
                       [undoManager, held, text = text, before = beforeEditHook, after = afterEditHook] {
                           undoManager->push(
                               helper_undo_manager_detail::foldedCommand(std::move(*held), text, before, after));
                       });
}
