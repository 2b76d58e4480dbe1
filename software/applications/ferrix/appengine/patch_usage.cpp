#include "appengine/patch_usage.h"

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "patch/patch_cache.h"

namespace patch_usage_detail {
constexpr Archive::ObjectId PROJECT_CONTROLLER = 0;
} // namespace patch_usage_detail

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
    // Every open project holds its controller; without one the capacity stays as it was.
    const auto controller = Archive::get<Controller>(patch_usage_detail::PROJECT_CONTROLLER);
    if (!controller || controller->patchCapacity() == m_total)
        return false;
    m_total = controller->patchCapacity();
    return true;
}
