#pragma once

#include <functional>
#include <utility>

#include <QStringList>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "korvel_widgets/commands/archive_command.h"

namespace operation_test {

// A command whose steps are the given callables: the operations under test run inside
// the runner's edit context, and the runner's before-commit hook keeps the registered
// footprints in step, as for every command of the application.
class OperationCommand : public ArchiveCommand
{
public:
    OperationCommand(std::function<void()> apply, std::function<void()> revert)
        : ArchiveCommand(QStringLiteral("Operation")), m_apply(std::move(apply)), m_revert(std::move(revert))
    {
    }
    void apply() override { m_apply(); }
    void revert() override { m_revert(); }

private:
    std::function<void()> m_apply;
    std::function<void()> m_revert;
};

// What the usage index answers, as facts() reads it, compared with what a rebuild from
// the stored project answers: an operation that keeps the index in step leaves no
// difference. The rebuild runs in a context that is dropped again.
inline void expectIndexAsRebuilt(const std::function<QStringList()>& facts, const char* when)
{
    const QStringList kept = facts();
    QStringList rebuilt;
    {
        Archive::EditContext context;
        UsageTracker::activateProject();
        rebuilt = facts();
    }
    EXPECT_EQ(kept, rebuilt) << when;
}

// The free numbers of a pool among 1 to last, as a row of 0 (taken) and 1 (free).
inline QString freeNumbers(int32_t kind, uint32_t last)
{
    QString row;
    for (uint32_t number = 1; number <= last; ++number)
        row += UsageTracker::isNumberFree(kind, number, -1) ? QLatin1Char('1') : QLatin1Char('0');
    return row;
}

inline QString idList(const UsageIdSet& ids)
{
    QStringList list;
    for (const uint32_t id : ids)
        list << QString::number(id);
    return list.join(QLatin1Char(','));
}

} // namespace operation_test
