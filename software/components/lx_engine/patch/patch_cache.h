#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include <QObject>
#include <QReadWriteLock>

#include "archive/archive_ids.h"
#include "archive/array_object_change.h"
#include "patch/patch_index.h"
#include "stream/bitvector.h"

class UniverseUsageQueries;

// A universe whose content another controller takes over.
struct ControllerLink
{
    int32_t consumer = -1; // the controller that takes the universe's content
    int32_t owner = -1;    // the controller the universe belongs to
    bool keep = false;     // the owner still produces the universe's elements itself
};

// The process-wide, always-current view of the project's patch: its patch index, the
// links between controllers that take over another's DMX, and per controller the set of
// fixture elements whose output it produces. Written on the GUI thread; the frame
// builder's workers and the engine read it under its lock.
class PatchCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int CONTROLLER_COUNT = 40;
    static constexpr size_t ELEMENT_BITS = 2000;

    // A controller's element set and the read lock that keeps it valid; the lock goes
    // when this goes.
    class ElementSet
    {
    public:
        ElementSet(const bitvector& elements, QReadWriteLock* lock) : m_elements(elements), m_lock(lock) {}
        ElementSet(ElementSet&& other) noexcept : m_elements(other.m_elements), m_lock(other.m_lock) { other.m_lock = nullptr; }
        ElementSet(const ElementSet&) = delete;
        ElementSet& operator=(const ElementSet&) = delete;
        ~ElementSet()
        {
            if (m_lock)
                m_lock->unlock();
        }
        const bitvector& elements() const { return m_elements; }

    private:
        const bitvector& m_elements;
        QReadWriteLock* m_lock;
    };

    // Created on first use (the application engine makes the first call on the GUI thread).
    static PatchCache* instance();

    void rebuild();
    void clear();
    // The changes of the universe array of one commit.
    void processArchiveChanges(const Archive::ArrayChangeSet& changes);
    // Announces and forgets the universes and controllers changed since the last call.
    void emitPatchChanged();

    ElementSet elementsOfController(int32_t controllerId);
    bool isPatched(int32_t fixtureId) const;
    bool anyPatched(const bitvector& fixtureIds) const;
    int32_t countElementPatches(int32_t elementId, int32_t patchPoint, int32_t controllerId) const;
    int32_t patchedChannelCount(int32_t universeId) const;

    // The shared index, for readers on the GUI thread (and others under `lock`).
    const PatchIndex& index() const { return m_index; }
    QReadWriteLock& lock() const { return m_lock; }
    const std::map<int32_t, ControllerLink>& links() const { return m_links; }
    // For tests: a controller whose element set waits to be recomputed.
    bool isDirty(int32_t controllerId) const;

signals:
    void patchChanged(std::set<Archive::ObjectId> changedUniverseIds, std::set<Archive::ObjectId> changedControllerIds);

private:
    PatchCache();
    const UniverseUsageQueries& queries() const;
    void markDirty(int32_t controllerId);
    void noteController(int32_t controllerId);
    int32_t linkValueOf(int32_t controllerId) const;
    void setUniverseElements(int32_t universeId, bitvector& set) const;

    PatchIndex m_index;
    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
    std::mutex m_elementSetMutex;
    std::map<int32_t, ControllerLink> m_links;
    std::array<bitvector, CONTROLLER_COUNT> m_pixelMatrixElements;
    std::array<bitvector, CONTROLLER_COUNT> m_controllerElements;
    bitvector m_dirty;
    std::set<Archive::ObjectId> m_changedUniverses;
    std::set<Archive::ObjectId> m_changedControllers;
};
