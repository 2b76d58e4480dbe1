#pragma once

#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtWidgets/QStyle>

#include "stream/bitvector.h"

// A movable marker line over a calendar view: a position in content pixels across its
// line, independent of scrolling, an orientation (1 horizontal line, 2 vertical) and a
// style state.
class MouseAreaGuide : public QObject
{
    Q_OBJECT

public:
    explicit MouseAreaGuide(QObject* parent = nullptr) : QObject(parent) {}
    MouseAreaGuide(int position, int orientation, QObject* parent = nullptr)
        : QObject(parent), m_position(position), m_orientation(orientation)
    {
    }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    int position() const { return m_position; }
    void setPosition(int position);
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation) { m_orientation = orientation; }
    QStyle::State state() const { return m_state; }
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool interactive) { m_interactive = interactive; }
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }

    void setHovered(bool hovered);
    void setSelected(bool selected);
    void setDragging(bool dragging);
    bool isDragging() const { return m_state & QStyle::State_Editing; }

signals:
    void positionChanged(int from, int to);
    void draggingChanged(bool isDragging);
    void visibilityChanged(bool visible);
    void stateChanged();

private:
    bool setStateBit(QStyle::StateFlag flag, bool on);

    bool m_visible = true;
    int m_position = 0;
    int m_orientation = 1;
    QStyle::State m_state = QStyle::State_Enabled;
    bool m_interactive = true;
    int m_id = -1;
};

// Guides under small integer ids.
class MouseAreaGuideCacheInterface
{
public:
    virtual ~MouseAreaGuideCacheInterface() = default;
    virtual int capacity() const = 0;
    virtual void setCapacity(int capacity) = 0;
    // The id, or -1 when refused (the guide is then destroyed).
    virtual int addGuide(std::unique_ptr<MouseAreaGuide> guide) = 0;
    virtual std::unique_ptr<MouseAreaGuide> takeGuide(int id) = 0;
    virtual MouseAreaGuide* guide(int id) const = 0;
    virtual bitvector ids() const = 0;
    virtual int count() const = 0;
    virtual QSize areaSize() const = 0;
    virtual void setAreaSize(const QSize& size) = 0;
};

// Holds the guides, keeps their positions in proportion when the area changes size and
// forwards each guide's signals tagged with its id.
class MouseAreaGuideCache : public QObject, public MouseAreaGuideCacheInterface
{
    Q_OBJECT

public:
    explicit MouseAreaGuideCache(int capacity, QObject* parent = nullptr);
    ~MouseAreaGuideCache() override;

    int capacity() const override { return int(m_slots.size()); }
    void setCapacity(int capacity) override;
    int addGuide(std::unique_ptr<MouseAreaGuide> guide) override;
    std::unique_ptr<MouseAreaGuide> takeGuide(int id) override;
    MouseAreaGuide* guide(int id) const override;
    bitvector ids() const override { return m_used; }
    int count() const override { return int(m_used.count()); }
    QSize areaSize() const override { return m_areaSize; }
    void setAreaSize(const QSize& size) override;

    // The exact position kept for rescaling.
    double storedPosition(int id) const;

signals:
    void guideAdded(int id);
    void guideRemoved(int id);
    void positionChanged(int id, int from, int to);
    void draggingChanged(int id, bool isDragging);
    void visibilityChanged(int id, bool visible);
    void stateChanged(int id);

private:
    struct Slot
    {
        std::unique_ptr<MouseAreaGuide> guide;
        double position = 0;
    };
    static bool fits(const MouseAreaGuide& guide, const QSize& area);

    QSize m_areaSize;
    std::vector<Slot> m_slots;
    bitvector m_used;
};

// Makes its owner a guide cache by forwarding to one cache of 20 guides it owns.
class IdentityMouseAreaGuideCacheProxy : public MouseAreaGuideCacheInterface
{
public:
    IdentityMouseAreaGuideCacheProxy() : m_cache(std::make_unique<MouseAreaGuideCache>(20)) {}

    int capacity() const override { return m_cache->capacity(); }
    void setCapacity(int capacity) override { m_cache->setCapacity(capacity); }
    int addGuide(std::unique_ptr<MouseAreaGuide> guide) override { return m_cache->addGuide(std::move(guide)); }
    std::unique_ptr<MouseAreaGuide> takeGuide(int id) override { return m_cache->takeGuide(id); }
    MouseAreaGuide* guide(int id) const override { return m_cache->guide(id); }
    bitvector ids() const override { return m_cache->ids(); }
    int count() const override { return m_cache->count(); }
    QSize areaSize() const override { return m_cache->areaSize(); }
    void setAreaSize(const QSize& size) override { m_cache->setAreaSize(size); }

    MouseAreaGuideCache* guideCache() const { return m_cache.get(); }

private:
    std::unique_ptr<MouseAreaGuideCache> m_cache;
};
