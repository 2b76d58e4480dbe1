#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"
#include "stream/bitvector.h"

class FixtureModel;

// One fixture placed on a pixel matrix: either one of its elements at a pixel, or the
// whole fixture laid out by its type's geometry from a pixel, turned by an angle. The
// pixels of a whole fixture are derived and kept in memory only.
struct PixmatFixtureInfo : Archive::PersistentValue<178, "PixmatFixtureInfo">
{
    static constexpr uint32_t WHOLE_FIXTURE = 0xFFFFFFFF;

    // (fixture id, element id), compared as unsigned values.
    using Key = std::pair<uint32_t, uint32_t>;
    using Pixel = std::pair<int32_t, int32_t>;

    PixmatFixtureInfo() = default;
    PixmatFixtureInfo(uint32_t fixtureId, uint32_t elementId, const QPoint& position, uint16_t angle = 0)
        : fixtureId(fixtureId), elementId(elementId), position(position), angle(angle)
    {
    }

    Key key() const { return {fixtureId, elementId}; }
    // The fixture id in the low half, the element id in the high half.
    uint64_t key64() const { return uint64_t(elementId) << 32 | fixtureId; }
    static Key keyFrom64(uint64_t key) { return {uint32_t(key), uint32_t(key >> 32)}; }

    // Derives `pixels` afresh from the fixture's type as the calling thread sees it
    // (nothing for a whole fixture whose fixture or type is missing); no longer dirty.
    void recompute(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // The pixels of a whole fixture of the type, in the order of its geometry points.
    std::vector<Pixel> layoutPixels(const FixtureModel& type) const;
    // Same key, position and angle, and the same pixels; a dirty side is computed for
    // the comparison (in the current database) without being stored.
    bool equals(const PixmatFixtureInfo& other, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE) const;
    // `pixels` when clean, else what recompute would give.
    std::vector<Pixel> currentPixels(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE) const;

    // The four streamed fields; framed by the caller. A read entry is dirty.
    void read(InStream& in);
    void write(OutStream& out) const;

    uint32_t fixtureId = 0xFFFFFFFF;
    uint32_t elementId = 0;
    QPoint position;
    uint16_t angle = 0;
    std::vector<Pixel> pixels;
    bool dirty = true;
};

// A rectangular grid of pixels onto which fixtures and fixture elements are placed, so
// that effects and media can be rendered as images and sampled per element. The matrix
// derives from its entries, and keeps in memory only, a layout: for every occupied
// pixel the fixture elements placed there. A matrix and the FixtureSampler with the same
// ObjectId (array 49) belong together. Stored in array 8.
class PixelMatrix : public Archive::PersistentClass<PixelMatrix, 128, "PixelMatrix", 8>
{
public:
    using Key = PixmatFixtureInfo::Key;
    // (fixture id, element id) pairs placed at one pixel, in the order placed.
    using PixelPairs = std::vector<Key>;

    // Pixels by row, then column.
    struct PixelOrder
    {
        bool operator()(const QPoint& a, const QPoint& b) const
        {
            return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
        }
    };
    using PixelMap = std::map<QPoint, PixelPairs, PixelOrder>;

    // Which element ids a layout places; an empty filter places every one.
    using ElementFilter = std::function<bool(Archive::ObjectId)>;

    static constexpr int32_t DEFAULT_EXTRA_INT = 4;
    static constexpr uint16_t HUE_TABLE_ELEMENT_FLAG = 0x1000;

    PixelMatrix();

    const UserObjectId& userObjectId() const { return m_userObjectId; }
    void setUserObjectId(const UserObjectId& id) { m_userObjectId = id; }
    const QSize& size() const { return m_size; }
    // Stores the size and sorts the layout's pixels into inside and outside anew.
    void setSize(const QSize& size);
    const std::map<Key, PixmatFixtureInfo>& entries() const { return m_entries; }
    int32_t extraInt() const { return m_extraInt; }
    void setExtraInt(int32_t value) { m_extraInt = value; }

    // The derived layout.
    const PixelMap& insidePixels() const { return m_layout.insidePixels; }
    const PixelMap& outsidePixels() const { return m_layout.outsidePixels; }
    const QSize& layoutSize() const { return m_layout.layoutSize; }
    int32_t hueElementCount() const { return m_layout.hueElementCount; }

    // Adds the entry unless one with its key is there already (which stays as it was),
    // and lays a new entry out in the database's current view.
    void addFixture(const PixmatFixtureInfo& entry, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // Takes the entry's pixels out of the layout and erases it; nothing when the key is
    // absent. The key as PixmatFixtureInfo::key64 forms it.
    void removeFixture(uint64_t key, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    bool containsKey(uint64_t key) const;
    // Empties the matrix: no size, no entries, no layout.
    void resetLayout();

    // Lays every entry out afresh, in key order, at the matrix's size.
    void rebuildLayout(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE,
                       const ElementFilter& filter = ElementFilter());
    // Sets the bit of the element id of every pair inside the matrix (ids beyond the
    // bits are passed over). A layout built for another size is first rebuilt, into a
    // copy, so a stored matrix stays untouched.
    void markElements(bitvector& bits, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE) const;
    // Distinct occupied positions, inside and outside.
    uint32_t pixelCount() const;

    // The matrix's name, or "Pixel Matrix" and its number when it has none (then
    // isDefault is set). Empty for INVALID_OBJECT or a missing matrix.
    static QString displayName(Archive::ObjectId matrixId, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE,
                               bool* isDefault = nullptr);
    // Rebuilds the layout of every pixel matrix of the database, in the calling thread's
    // edit context.
    static void rebuildAllLayouts(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE,
                                  const ElementFilter& filter = ElementFilter());
    // The extent of a geometry of 16.16 positions, in whole cells:
    // (max x - min x + 1, max y - min y + 1); empty for no positions.
    static QSizeF boundingSize(const std::vector<std::pair<int32_t, int32_t>>& geometry);

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    struct DerivedLayout
    {
        PixelMap insidePixels;
        PixelMap outsidePixels;
        // Invalid until the layout is first sized.
        QSize layoutSize;
        int32_t hueElementCount = 0;

        void place(const QPoint& position, const Key& pair);
        // Takes the first pair that matches off the position's list; false when none does.
        bool take(const QPoint& position, const std::function<bool(const Key&)>& matches);
        void resize(const QSize& size);
    };

    // Places the entry's pairs. A dirty whole-fixture entry is recomputed when it is
    // given as `writable`, and computed aside otherwise.
    static void layOut(DerivedLayout& layout, const PixmatFixtureInfo& entry, PixmatFixtureInfo* writable,
                       Archive::DatabaseId databaseId, const ElementFilter& filter);
    // The layout of every entry at the matrix's size, computed aside.
    DerivedLayout buildLayout(Archive::DatabaseId databaseId, const ElementFilter& filter) const;
    void removeFromLayout(const PixmatFixtureInfo& entry, Archive::DatabaseId databaseId);

    UserObjectId m_userObjectId;
    QSize m_size{50, 50};
    std::map<Key, PixmatFixtureInfo> m_entries;
    int32_t m_extraInt = DEFAULT_EXTRA_INT;
    DerivedLayout m_layout;
};
