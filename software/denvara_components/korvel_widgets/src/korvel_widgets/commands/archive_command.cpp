#include "korvel_widgets/commands/archive_command.h"

#include <exception>
#include <optional>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "archive/archive_exception.h"
#include "archive/edit_context.h"

namespace Korvel {

std::function<void()> afterCommandHook;
std::function<void(const QString&, const Archive::archive_exception&)> archiveErrorHook;
std::function<void(const QString&)> unknownErrorHook;
std::function<void()> beforeCommitHook;

} // namespace Korvel

namespace {

Q_LOGGING_CATEGORY(lcArchiveCommand, "korvel.command")

QString commandHookText(const ArchiveCommand& command)
{
    return QCoreApplication::translate("QObject", "%1 command").arg(command.text());
}

// A failure inside a hook must not leave the runner either.
template <class Function>
void callHookSafely(Function&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        qCWarning(lcArchiveCommand) << "command hook failed:" << error.what();
    } catch (...) {
        qCWarning(lcArchiveCommand) << "command hook failed";
    }
}

enum class RunPhase { Step, Commit, AfterCommit };

// Runs and empties a list of staged steps; steps staged meanwhile wait for the next run.
void runStaged(std::vector<std::function<void()>>& staged)
{
    std::vector<std::function<void()>> steps;
    steps.swap(staged);
    for (const auto& step : steps)
        step();
}

} // namespace

bool runArchiveCommand(ArchiveCommand& command, void (ArchiveCommand::*step)())
{
    // What an earlier run staged and never reached belongs to that run.
    command.m_replay = false;
    command.m_atCommit.clear();
    command.m_whenCommitted.clear();
    command.beforeEdit();

    RunPhase phase = RunPhase::Step;
    bool hookCalled = false;
    bool stored = false;
    std::optional<Archive::EditContext> context;
    auto failed = [&](bool archiveError) {
        // A commit that failed its checks stored nothing; anything else thrown from inside
        // the commit came after the changes were stored (the post-commit callback).
        if (phase == RunPhase::AfterCommit || (phase == RunPhase::Commit && !archiveError))
            stored = true;
        context.reset();
        // The data changed, so the project is modified even though a later step failed.
        if (stored && !hookCalled && Korvel::afterCommandHook)
            callHookSafely([] { Korvel::afterCommandHook(); });
    };

    try {
        context.emplace(Archive::CURRENT_DATABASE);
        (command.*step)();
        phase = RunPhase::Commit;
        if (!command.m_replay && Korvel::beforeCommitHook)
            Korvel::beforeCommitHook();
        runStaged(command.m_atCommit);
        context->commit();
        phase = RunPhase::AfterCommit;
        stored = true;
        runStaged(command.m_whenCommitted);
        command.afterEdit();
        if (Korvel::afterCommandHook) {
            hookCalled = true;
            Korvel::afterCommandHook();
        }
        context.reset();
    } catch (const Archive::archive_exception& error) {
        command.m_atCommit.clear();
        command.m_whenCommitted.clear();
        failed(true);
        if (Korvel::archiveErrorHook)
            callHookSafely([&] { Korvel::archiveErrorHook(commandHookText(command), error); });
        command.editFailed();
    } catch (...) {
        command.m_atCommit.clear();
        command.m_whenCommitted.clear();
        failed(false);
        if (Korvel::unknownErrorHook)
            callHookSafely([&] { Korvel::unknownErrorHook(commandHookText(command)); });
        command.editFailed();
    }

    command.finished();
    return stored;
}

ArchiveCommand::ArchiveCommand(const QString& text, QUndoCommand* parent) : StackableCommand(text, parent) {}

void ArchiveCommand::undo()
{
    runArchiveCommand(*this, &ArchiveCommand::revert);
    m_state = Undone;
}

void ArchiveCommand::redo()
{
    const bool firstRun = m_state == NeverRun;
    const bool stored = runArchiveCommand(*this, &ArchiveCommand::apply);
    m_state = Redone;
    if (firstRun && !stored)
        setObsolete(true);
    reportRunOutcome(stored);
}

void ArchiveCommand::atCommit(std::function<void()> step)
{
    m_atCommit.push_back(std::move(step));
}

void ArchiveCommand::whenCommitted(std::function<void()> step)
{
    m_whenCommitted.push_back(std::move(step));
}

bool ArchiveCommand::query()
{
    return false;
}

void ArchiveCommand::beforeEdit() {}

void ArchiveCommand::afterEdit() {}

void ArchiveCommand::editFailed() {}

void ArchiveCommand::finished() {}
