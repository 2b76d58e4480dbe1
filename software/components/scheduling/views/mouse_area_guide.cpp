/*
 * Holds movable guide lines in numbered slots and passes on their signals with the slot's id. A
 * guide reports only real changes; the cache listens from addGuide() until the guide is taken out,
 * dropped or the cache ends. Each slot also keeps a fractional position beside the guide's whole
 * one, so that repeated resizing does not add up rounding errors.
 */
#include "views/mouse_area_guide.h"

#include <cmath>

void MouseAreaGuide::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibilityChanged(visible);
}

void MouseAreaGuide::setPosition(int position)
{
    if (position == m_position)
        return;
    const int from = m_position;
    // Stored before the signal, so a listener that asks the guide already sees the new position.
    m_position = position;
    emit positionChanged(from, position);
}

// Returns whether the state changed, so that callers signal only then.
bool MouseAreaGuide::setStateBit(QStyle::StateFlag flag, bool on)
{
    const QStyle::State state = on ? (m_state | flag) : (m_state & ~QStyle::State(flag));
    if (state == m_state)
        return false;
    m_state = state;
    return true;
}

void MouseAreaGuide::setHovered(bool hovered)
{
    if (m_interactive && setStateBit(QStyle::State_MouseOver, hovered))
        emit stateChanged();
}

void MouseAreaGuide::setSelected(bool selected)
{
    if (m_interactive && setStateBit(QStyle::State_Selected, selected))
        emit stateChanged();
}

void MouseAreaGuide::setDragging(bool dragging)
{
    // State_Editing stands for dragging. A guide that is not interactive ignores both the start
    // and the end of a drag.
    if (!m_interactive || !setStateBit(QStyle::State_Editing, dragging))
        return;
    emit stateChanged();
    emit draggingChanged(dragging);
}

// Slots and bits are the same length throughout, and a bit is set exactly while its slot holds a
// guide. A negative capacity counts as 0.
MouseAreaGuideCache::MouseAreaGuideCache(int capacity, QObject* parent)
    : QObject(parent), m_slots(std::size_t(std::max(0, capacity))), m_used(std::size_t(std::max(0, capacity)))
{
}

MouseAreaGuideCache::~MouseAreaGuideCache()
{
    for (auto& slot : m_slots)
        if (slot.guide)
            slot.guide->disconnect(this);
}

// Orientation 1 is a horizontal line, placed along the height: in a height of 200, 199 fits and
// 200 does not. Without a valid area there is no limit yet.
bool MouseAreaGuideCache::fits(const MouseAreaGuide& guide, const QSize& area)
{
    if (!area.isValid())
        return true;
    return guide.orientation() == 1 ? guide.position() < area.height() : guide.position() < area.width();
}

int MouseAreaGuideCache::addGuide(std::unique_ptr<MouseAreaGuide> guide)
{
    if (!guide)
        return -1;
    // The lowest free slot is used, so the id of a removed guide is given out again. A guide that
    // is refused is destroyed here.
    const std::size_t free = (~m_used).find_first();
    if (free == bitvector::npos || free >= m_slots.size())
        return -1;
    if (!fits(*guide, m_areaSize))
        return -1;
    const int id = int(free);
    MouseAreaGuide* raw = guide.get();
    raw->setId(id);
    m_used.set(free);
    // The handlers capture the id, which therefore must not change while the guide is in the
    // cache. A move also replaces the fractional position, the base for the next resize.
    connect(raw, &MouseAreaGuide::positionChanged, this, [this, id](int from, int to) {
        m_slots[std::size_t(id)].position = to;
        emit positionChanged(id, from, to);
    });
    connect(raw, &MouseAreaGuide::draggingChanged, this, [this, id](bool dragging) { emit draggingChanged(id, dragging); });
    connect(raw, &MouseAreaGuide::visibilityChanged, this, [this, id](bool visible) { emit visibilityChanged(id, visible); });
    connect(raw, &MouseAreaGuide::stateChanged, this, [this, id] { emit stateChanged(id); });
    m_slots[free].position = raw->position();
    m_slots[free].guide = std::move(guide);
    emit guideAdded(id);
    return id;
}

std::unique_ptr<MouseAreaGuide> MouseAreaGuideCache::takeGuide(int id)
{
    if (id < 0 || std::size_t(id) >= m_slots.size() || !m_used.test(std::size_t(id)))
        return nullptr;
    std::unique_ptr<MouseAreaGuide> guide = std::move(m_slots[std::size_t(id)].guide);
    // Disconnected before it leaves, so later changes by its new owner are not reported under an
    // id that may belong to another guide.
    guide->disconnect(this);
    guide->setId(-1);
    m_used.reset(std::size_t(id));
    emit guideRemoved(id);
    return guide;
}

MouseAreaGuide* MouseAreaGuideCache::guide(int id) const
{
    if (id < 0 || std::size_t(id) >= m_slots.size())
        return nullptr;
    return m_slots[std::size_t(id)].guide.get();
}

double MouseAreaGuideCache::storedPosition(int id) const
{
    if (id < 0 || std::size_t(id) >= m_slots.size())
        return 0;
    return m_slots[std::size_t(id)].position;
}

void MouseAreaGuideCache::setCapacity(int capacity)
{
    capacity = std::max(0, capacity);
    // The old bits are needed after the shrinking, to announce the removals once the cache is in
    // its new state. Going from 8 to 5 with guides 2 and 6 destroys 6 and emits its removal; 2
    // keeps its id.
    const bitvector before = m_used;
    for (std::size_t id = std::size_t(capacity); id < m_slots.size(); ++id)
        if (m_slots[id].guide)
            m_slots[id].guide->disconnect(this);
    m_slots.resize(std::size_t(capacity));
    m_used.resize(std::size_t(capacity));
    for (std::size_t id = std::size_t(capacity); id < before.size(); ++id)
        if (before.test(id))
            emit guideRemoved(int(id));
}

void MouseAreaGuideCache::setAreaSize(const QSize& size)
{
    if (size == m_areaSize)
        return;
    // Between two valid sizes the guides keep their relative place. From no valid size there is
    // nothing to scale, and guides outside the new area are dropped instead.
    if (m_areaSize.isValid() && size.isValid()) {
        for (auto& slot : m_slots) {
            if (!slot.guide)
                continue;
            const bool horizontalLine = slot.guide->orientation() == 1;
            const double oldExtent = horizontalLine ? m_areaSize.height() : m_areaSize.width();
            const double newExtent = horizontalLine ? size.height() : size.width();
            // An old extent of 0 has no ratio, so the position stays as it is.
            if (oldExtent != 0)
                slot.position = slot.position * newExtent / oldExtent;
            // With signals on, the handler from addGuide() would overwrite the fraction with the
            // rounded value. Position 10 in a width of 100 becomes 3.3 at width 33, shown as 3,
            // and returns to 10; from 3 it would return to 9.
            const QSignalBlocker blocker(slot.guide.get());
            slot.guide->setPosition(int(std::round(slot.position)));
        }
    } else if (size.isValid()) {
        for (std::size_t id = 0; id < m_slots.size(); ++id) {
            auto& slot = m_slots[id];
            if (slot.guide && !fits(*slot.guide, size)) {
                slot.guide->disconnect(this);
                slot.guide.reset();
                m_used.reset(id);
            }
        }
    }
    // Set last, because the scaling above needs the old size.
    m_areaSize = size;
}
