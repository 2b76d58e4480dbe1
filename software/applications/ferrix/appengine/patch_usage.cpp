#include "appengine/patch_usage.h"

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "patch/patch_cache.h"

namespace patch_usage_detail {
constexpr Archive::ObjectId PROJECT_CONTROLLER = 0;

// The program's one report of the project's controller (PatchUsage::setReportedCapacity),
// with the database that was current when it came: a report serves only the project it
// is of, never a database made current beside it. Closing the project drops it (reset).
struct Report
{
    std::optional<uint32_t> capacity;
    const Archive::Database* database = nullptr;
};

Report& report()
{
    static Report held;
    return held;
}

std::optional<uint32_t> reportedCapacity()
{
    const Report& held = report();
    const Archive::Database* database = Archive::findDatabase();
    // A controller that reports 0 has said nothing of its capacity: what the project
    // stored still holds.
    if (!held.capacity || *held.capacity == 0 || database == nullptr || database != held.database)
        return std::nullopt;
    return held.capacity;
}
} // namespace patch_usage_detail

uint32_t projectPatchCapacity()
{
    if (const std::optional<uint32_t> reported = patch_usage_detail::reportedCapacity())
        return *reported;
    const auto controller = Archive::get<Controller>(patch_usage_detail::PROJECT_CONTROLLER);
    return controller ? controller->patchCapacity() : 0;
}

PatchUsage::PatchUsage(QObject* parent) : QObject(parent)
{
    connect(PatchCache::instance(), &PatchCache::patchChanged, this, &PatchUsage::onPatchChanged,
            Qt::QueuedConnection);
}

void PatchUsage::refresh()
{
    m_following = true;
    readUsed();
    readTotal();
    emit usageChanged(m_used, m_total);
}

void PatchUsage::reset()
{
    // The report was of the closing project's controller.
    patch_usage_detail::report() = {};
    m_following = false;
    m_used = 0;
    m_total = 0;
    emit usageChanged(0, 0);
}

void PatchUsage::onControllerChanged()
{
    if (m_following && readTotal())
        emit usageChanged(m_used, m_total);
}

void PatchUsage::onPatchChanged()
{
    if (m_following && readUsed())
        emit usageChanged(m_used, m_total);
}

void PatchUsage::setReportedCapacity(std::optional<uint32_t> capacity)
{
    patch_usage_detail::Report& held = patch_usage_detail::report();
    held = {};
    if (capacity && Archive::findDatabase() != nullptr)
        held = {capacity, Archive::findDatabase()};
    onControllerChanged();
}

bool PatchUsage::readUsed()
{
    const int32_t load = UsageTracker::controllerLoad(int32_t(patch_usage_detail::PROJECT_CONTROLLER));
    const uint32_t used = load > 0 ? uint32_t(load) : 0;
    if (used == m_used)
        return false;
    m_used = used;
    return true;
}

bool PatchUsage::readTotal()
{
    // Every open project holds its controller; without one and without a report the
    // capacity stays as it was.
    if (!patch_usage_detail::reportedCapacity() && !Archive::get<Controller>(patch_usage_detail::PROJECT_CONTROLLER))
        return false;
    const uint32_t total = projectPatchCapacity();
    if (total == m_total)
        return false;
    m_total = total;
    return true;
}
