#pragma once

#include <functional>
#include <utility>

#include <QStringList>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "korvel_widgets/commands/archive_command.h"
#include "output/fixture_model.h"
#include "scratch_project_database.h"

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

// "All Groups", "All Fixtures" and "All Pixel Matrices", in the open edit context.
inline void addRootGroups()
{
    for (const Archive::ObjectId id : {Group::ALL_GROUPS, Group::ALL_FIXTURES, Group::ALL_PIXEL_MATRICES}) {
        auto* root = new Group();
        root->setKind(GroupKind::BuiltIn);
        addNewObject(id, root);
    }
}

// A project fixture type with that many plain elements, entered in the usage index, in the
// open edit context.
inline Archive::ObjectId addFixtureType(FixtureModelKey key, const QString& name, int32_t modelClass, int elements,
                                        bool legacy = false)
{
    auto type = Archive::create<FixtureModel>();
    type->spec.key = key;
    type->spec.name = name;
    type->spec.legacy = legacy;
    type->spec.modelClass = modelClass;
    type->elements.resize(size_t(elements));
    UsageTracker::updateFixtureModel(*type);
    return type->objectId();
}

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
