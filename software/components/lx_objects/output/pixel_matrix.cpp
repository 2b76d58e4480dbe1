/*
 * Places fixtures on a pixel grid and keeps, per occupied position, the fixture elements found
 * there. The entries are the stored truth; the layout is derived from them and split into pixels
 * inside and outside the grid. addFixture and removeFixture change entries and layout together,
 * while read leaves the layout empty until rebuildLayout fills it or markElements builds a copy.
 * The hue element count has to follow every pair placed or taken, since it is kept as a running
 * total.
 */
#include "output/pixel_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QtCore/QCoreApplication>
#include <QtCore/QtMath>

#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

namespace pixel_matrix_detail {

// What a layout needs of a placed fixture, as the calling thread sees it.
struct PlacedFixture
{
    Archive::ConstObjectPtr<Fixture> fixture;
    Archive::ConstObjectPtr<FixtureModel> type;

    // False when the fixture is found but its type is not. The fixture pointer is still usable
    // then, and removeFromLayout makes use of that.
    explicit operator bool() const { return fixture && type; }
};

PlacedFixture lookUp(uint32_t fixtureId, Archive::DatabaseId databaseId)
{
    PlacedFixture placed;
    placed.fixture = Archive::getCurrent<Fixture>(fixtureId, databaseId);
    if (placed.fixture)
        placed.type = Archive::getCurrent<FixtureModel>(placed.fixture->fixtureType, databaseId);
    return placed;
}

bool mixesThroughHueTables(const FixtureModel& type, int elementIndex)
{
    // An index that is negative or past the type's elements answers false, so callers may pass a
    // position without checking it.
    return elementIndex >= 0 && size_t(elementIndex) < type.elements.size()
        && (type.elements[size_t(elementIndex)].flags & PixelMatrix::HUE_TABLE_ELEMENT_FLAG) != 0;
}

bool accepts(const PixelMatrix::ElementFilter& filter, Archive::ObjectId elementId)
{
    return !filter || filter(elementId);
}

// The fewest bytes of one framed entry in either stream form, for checking counts.
constexpr quint64 MIN_ENTRY_BYTES = 16;

} // namespace pixel_matrix_detail

// PixmatFixtureInfo

std::vector<PixmatFixtureInfo::Pixel> PixmatFixtureInfo::layoutPixels(const FixtureModel& type) const
{
    const std::vector<std::pair<int32_t, int32_t>>& geometry = type.spec.geometry;
    std::vector<Pixel> result;
    if (geometry.empty())
        return result;
    result.reserve(geometry.size());

    // The layout turns in single precision, as the placements of existing projects were
    // computed; the offsets of 0.49 keep whole-cell positions on their cells.
    const QSizeF bounds = PixelMatrix::boundingSize(geometry);
    const float width = float(bounds.width());
    const float height = float(bounds.height());
    const float degrees = float(angle);
    // o acts as the sine and -m as the cosine of the angle, both divided by the larger of the two
    // magnitudes. One factor is therefore always 1 or -1 and the other a tangent, which stretches
    // slanted layouts instead of letting neighbouring cells fall together. Angle 0 gives o = 0 and
    // m = -1; angle 90 gives o = 1 and m = 0.
    const float f = std::fmod(degrees + 315.0f, 360.0f);
    const float h = std::fmod(degrees + 225.0f, 360.0f);
    float o = (f < 180.0f ? 1.0f : -1.0f)
        * (std::fmod(f, 180.0f) >= 90.0f ? -std::tan(qDegreesToRadians(degrees)) : 1.0f);
    float m = (h < 180.0f ? 1.0f : -1.0f)
        * (std::fmod(h, 180.0f) >= 90.0f ? -std::tan(qDegreesToRadians(degrees - 90.0f)) : 1.0f);
    // At multiples of 45 degrees both factors are whole numbers; rounding removes the small error
    // of the tangent in single precision.
    if (angle % 45 == 0) {
        o = std::round(o);
        m = std::round(m);
    }

    // One pixel is made per geometry point, in the same order, because layOut pairs pixels with
    // element ids by index.
    for (const auto& [px, py] : geometry) {
        // Converts 16.16 to cells, moves to the middle of the cell and measures from the centre of
        // the bounds, so the turn is about that centre.
        const float u = float(px) / 65536.0f + 0.5f - width / 2.0f;
        const float w = float(py) / 65536.0f + 0.5f - height / 2.0f;
        // Two cells side by side, (0,0) and (1,0), have bounds 2 by 1. At 90 degrees u is -0.5 and
        // 0.5 and w is 0, so x rounds 0.51 to 1 for both and y rounds -0.49 and 0.51 to 0 and 1:
        // the row becomes a column.
        const float x = std::round(-m * u + width / 2.0f - o * w - 0.49f);
        const float y = std::round(-m * w + height / 2.0f + o * u - 0.49f);
        result.emplace_back(position.x() + int32_t(x), position.y() + int32_t(y));
    }
    return result;
}

std::vector<PixmatFixtureInfo::Pixel> PixmatFixtureInfo::currentPixels(Archive::DatabaseId databaseId) const
{
    if (!dirty)
        return pixels;
    // A single element sits at its position whatever the angle, and needs no lookup of the
    // fixture.
    if (elementId != WHOLE_FIXTURE)
        return {Pixel(position.x(), position.y())};
    const pixel_matrix_detail::PlacedFixture placed = pixel_matrix_detail::lookUp(fixtureId, databaseId);
    return placed ? layoutPixels(*placed.type) : std::vector<Pixel>();
}

void PixmatFixtureInfo::recompute(Archive::DatabaseId databaseId)
{
    // Forces currentPixels to derive the pixels instead of handing back the stored ones.
    dirty = true;
    pixels = currentPixels(databaseId);
    dirty = false;
}

bool PixmatFixtureInfo::equals(const PixmatFixtureInfo& other, Archive::DatabaseId databaseId) const
{
    // The cheap fields are compared first, since deriving pixels may need database lookups.
    if (key() != other.key() || position != other.position || angle != other.angle)
        return false;
    return currentPixels(databaseId) == other.currentPixels(databaseId);
}

void PixmatFixtureInfo::read(InStream& in)
{
    in >> fixtureId >> elementId >> position >> angle;
    // Derived pixels are not in the stream, and those of an earlier read would not fit the new
    // fields.
    pixels.clear();
    dirty = true;
}

void PixmatFixtureInfo::write(OutStream& out) const
{
    out << fixtureId << elementId << position << angle;
}

// PixelMatrix: the derived layout

void PixelMatrix::DerivedLayout::place(const QPoint& position, const Key& pair)
{
    // In a 50 by 50 layout, x = 49 is inside while 50 and -1 are outside. An unsized layout is -1
    // by -1, so everything placed in it lands outside.
    const bool inside = position.x() >= 0 && position.y() >= 0 && position.x() < layoutSize.width()
        && position.y() < layoutSize.height();
    (inside ? insidePixels : outsidePixels)[position].push_back(pair);
}

bool PixelMatrix::DerivedLayout::take(const QPoint& position, const std::function<bool(const Key&)>& matches)
{
    for (PixelMap* map : {&insidePixels, &outsidePixels}) {
        const auto found = map->find(position);
        if (found == map->end())
            continue;
        PixelPairs& pairs = found->second;
        const auto pair = std::find_if(pairs.begin(), pairs.end(), matches);
        if (pair == pairs.end())
            continue;
        pairs.erase(pair);
        // A position without pairs must not stay in the map, because pixelCount counts map entries
        // as occupied positions.
        if (pairs.empty())
            map->erase(found);
        return true;
    }
    return false;
}

void PixelMatrix::DerivedLayout::resize(const QSize& size)
{
    // Gathers the pixels of both maps before sorting them again. The pairs only move between maps,
    // so the hue element count stays valid. merge leaves behind in outsidePixels just those
    // positions that are already present.
    PixelMap all = std::move(insidePixels);
    all.merge(outsidePixels);
    // A position in both maps (which placement never makes) keeps both lists.
    for (auto& [position, pairs] : outsidePixels)
        all[position].insert(all[position].end(), pairs.begin(), pairs.end());
    insidePixels.clear();
    outsidePixels.clear();
    layoutSize = size;
    for (auto& [position, pairs] : all) {
        const bool inside =
            position.x() >= 0 && position.y() >= 0 && position.x() < size.width() && position.y() < size.height();
        (inside ? insidePixels : outsidePixels).emplace(position, std::move(pairs));
    }
}

void PixelMatrix::layOut(DerivedLayout& layout, const PixmatFixtureInfo& entry, PixmatFixtureInfo* writable,
                         Archive::DatabaseId databaseId, const ElementFilter& filter)
{
    using namespace pixel_matrix_detail;
    const PlacedFixture placed = lookUp(entry.fixtureId, databaseId);
    // Nothing is placed without both fixture and type. The entry keeps its dirty state, so a later
    // rebuild can still derive its pixels.
    if (!placed)
        return;
    const Fixture& fixture = *placed.fixture;
    const FixtureModel& type = *placed.type;

    if (entry.elementId != PixmatFixtureInfo::WHOLE_FIXTURE) {
        if (!accepts(filter, entry.elementId))
            return;
        layout.place(entry.position, Key(entry.fixtureId, entry.elementId));
        if (mixesThroughHueTables(type, fixture.elementPosition(entry.elementId)))
            ++layout.hueElementCount;
        return;
    }

    std::vector<PixmatFixtureInfo::Pixel> aside;
    // writable is the same object as entry. After its recompute, entry.dirty reads false and the
    // selection below takes the stored pixels; without writable it is still true and the pixels
    // computed aside are used.
    if (entry.dirty) {
        if (writable)
            writable->recompute(databaseId);
        else
            aside = entry.layoutPixels(type);
    }
    const std::vector<PixmatFixtureInfo::Pixel>& pixels = entry.dirty ? aside : entry.pixels;
    // A type whose geometry and elements disagree places only the elements it has
    // positions for.
    const size_t count = std::min(fixture.elementIds.size(), pixels.size());
    // The index i serves the fixture's element ids, the pixels and the type's elements alike, so
    // the three must share one order.
    for (size_t i = 0; i < count; ++i) {
        const Archive::ObjectId elementId = fixture.elementIds[i];
        if (!accepts(filter, elementId))
            continue;
        layout.place(QPoint(pixels[i].first, pixels[i].second), Key(entry.fixtureId, elementId));
        if (mixesThroughHueTables(type, int(i)))
            ++layout.hueElementCount;
    }
}

PixelMatrix::DerivedLayout PixelMatrix::buildLayout(Archive::DatabaseId databaseId,
                                                    const ElementFilter& filter) const
{
    DerivedLayout layout;
    layout.layoutSize = m_size;
    // Passing no writable entry keeps this method const: dirty entries are computed aside and
    // remain dirty.
    for (const auto& [key, entry] : m_entries)
        layOut(layout, entry, nullptr, databaseId, filter);
    return layout;
}

void PixelMatrix::rebuildLayout(Archive::DatabaseId databaseId, const ElementFilter& filter)
{
    // Starting from an empty layout also sets the hue element count back to 0, which layOut then
    // counts up again.
    m_layout = DerivedLayout();
    m_layout.layoutSize = m_size;
    for (auto& [key, entry] : m_entries)
        layOut(m_layout, entry, &entry, databaseId, filter);
}

void PixelMatrix::removeFromLayout(const PixmatFixtureInfo& entry, Archive::DatabaseId databaseId)
{
    using namespace pixel_matrix_detail;
    const PlacedFixture placed = lookUp(entry.fixtureId, databaseId);
    // The count goes down only for a pair that really was in the layout. A pair that a filter kept
    // out was never counted.
    const auto takeHue = [&](bool taken, int elementIndex) {
        if (taken && placed && mixesThroughHueTables(*placed.type, elementIndex))
            --m_layout.hueElementCount;
    };

    if (entry.elementId != PixmatFixtureInfo::WHOLE_FIXTURE) {
        const Key pair(entry.fixtureId, entry.elementId);
        const bool taken = m_layout.take(entry.position, [&](const Key& k) { return k == pair; });
        takeHue(taken, placed ? placed.fixture->elementPosition(entry.elementId) : -1);
        return;
    }

    // Works from the pixels stored when the entry was laid out, not from freshly derived ones,
    // because the pairs stand at those positions.
    for (size_t i = 0; i < entry.pixels.size(); ++i) {
        const QPoint position(entry.pixels[i].first, entry.pixels[i].second);
        bool taken = false;
        if (placed.fixture && i < placed.fixture->elementIds.size()) {
            const Key pair(entry.fixtureId, placed.fixture->elementIds[i]);
            taken = m_layout.take(position, [&](const Key& k) { return k == pair; });
        } else {
            // The fixture has gone since it was laid out; its pair is the one of that
            // fixture at the pixel.
            taken = m_layout.take(position, [&](const Key& k) { return k.first == entry.fixtureId; });
        }
        takeHue(taken, int(i));
    }
}

// PixelMatrix

PixelMatrix::PixelMatrix()
{
    // Gives the empty layout the matrix's default size, so that markElements does not take it for
    // outdated.
    m_layout.resize(m_size);
}

void PixelMatrix::setSize(const QSize& size)
{
    m_size = size;
    m_layout.resize(size);
}

void PixelMatrix::addFixture(const PixmatFixtureInfo& entry, Archive::DatabaseId databaseId)
{
    // The matrix keeps its own copy, and layOut stores the derived pixels in that copy rather than
    // in the caller's entry.
    const auto [stored, inserted] = m_entries.try_emplace(entry.key(), entry);
    // Laying out an entry that was there already would place its pairs twice.
    if (inserted)
        layOut(m_layout, stored->second, &stored->second, databaseId, ElementFilter());
}

void PixelMatrix::removeFixture(uint64_t key, Archive::DatabaseId databaseId)
{
    const auto found = m_entries.find(PixmatFixtureInfo::keyFrom64(key));
    if (found == m_entries.end())
        return;
    // The layout comes first, because it is cleaned up from the entry that the next line destroys.
    removeFromLayout(found->second, databaseId);
    m_entries.erase(found);
}

bool PixelMatrix::containsKey(uint64_t key) const
{
    return m_entries.count(PixmatFixtureInfo::keyFrom64(key)) != 0;
}

void PixelMatrix::resetLayout()
{
    // Matrix and layout both end with the same invalid size, so the empty layout counts as up to
    // date.
    m_size = QSize();
    m_entries.clear();
    m_layout = DerivedLayout();
}

void PixelMatrix::markElements(bitvector& bits, Archive::DatabaseId databaseId) const
{
    const auto mark = [&bits](const PixelMap& inside) {
        for (const auto& [position, pairs] : inside)
            for (const Key& pair : pairs)
                if (pair.second < bits.size())
                    bits.set(pair.second);
    };
    // Differing sizes show that the layout was not built for this matrix size, as after read. The
    // copy is built without a filter, so it holds the elements of every entry whose fixture and
    // type are found.
    if (m_size != m_layout.layoutSize)
        mark(buildLayout(databaseId, ElementFilter()).insidePixels);
    else
        mark(m_layout.insidePixels);
}

uint32_t PixelMatrix::pixelCount() const
{
    // A position holding several pairs counts once, and no position is placed in both maps.
    return uint32_t(m_layout.insidePixels.size() + m_layout.outsidePixels.size());
}

QString PixelMatrix::displayName(Archive::ObjectId matrixId, Archive::DatabaseId databaseId, bool* isDefault)
{
    // Cleared before the early returns, so the flag is true only when the default name is built.
    if (isDefault)
        *isDefault = false;
    if (matrixId == Archive::INVALID_OBJECT)
        return QString();
    const auto matrix = Archive::getCurrent<PixelMatrix>(matrixId, databaseId);
    if (!matrix)
        return QString();
    const UserObjectId& id = matrix->userObjectId();
    if (!id.name().isEmpty())
        return id.name();
    if (isDefault)
        *isDefault = true;
    return QCoreApplication::translate("PixelMatrix", "Pixel Matrix") + QLatin1Char(' ') + QString::number(id.number());
}

void PixelMatrix::rebuildAllLayouts(Archive::DatabaseId databaseId, const ElementFilter& filter)
{
    auto it = Archive::iterateForEdit<PixelMatrix>(databaseId);
    while (it.advance())
        if (Archive::ObjectPtr<PixelMatrix> matrix = it.edit())
            matrix->rebuildLayout(databaseId, filter);
}

QSizeF PixelMatrix::boundingSize(const std::vector<std::pair<int32_t, int32_t>>& geometry)
{
    if (geometry.empty())
        return QSizeF();
    // 64-bit values keep the difference of two extreme 32-bit coordinates from overflowing.
    int64_t minX = std::numeric_limits<int64_t>::max();
    int64_t minY = minX;
    int64_t maxX = std::numeric_limits<int64_t>::min();
    int64_t maxY = maxX;
    for (const auto& [x, y] : geometry) {
        minX = std::min<int64_t>(minX, x);
        maxX = std::max<int64_t>(maxX, x);
        minY = std::min<int64_t>(minY, y);
        maxY = std::max<int64_t>(maxY, y);
    }
    // 65536 is one cell in 16.16. Positions mark where cells begin, so one cell is added: x from 0
    // to 131072 gives (131072 + 65536) / 65536 = 3 cells.
    return QSizeF(double(maxX - minX + 65536) / 65536.0, double(maxY - minY + 65536) / 65536.0);
}

void PixelMatrix::read(InStream& in)
{
    using namespace pixel_matrix_detail;
    m_userObjectId = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::NameThenNumber32);
    in >> m_size;

    m_entries.clear();
    in.openTag(StreamTag::Set);
    quint32 count = in.readCount(MIN_ENTRY_BYTES);
    for (quint32 i = 0; i < count; ++i) {
        PixmatFixtureInfo entry;
        Archive::readFramed(in, entry);
        // A key read twice keeps its first entry.
        m_entries.try_emplace(entry.key(), std::move(entry));
    }
    in.closeTag(StreamTag::Set);

    // Older streams lack this value, and the member then keeps what it held before.
    if (in.version() >= 26)
        in >> m_extraInt;

    // What was laid out no longer matches the entries; an invalid layout size makes the
    // next use lay them out afresh.
    m_layout = DerivedLayout();
}

void PixelMatrix::write(OutStream& out) const
{
    writeFramedUserObjectId(out, m_userObjectId);
    out << m_size;
    out.openTag(StreamTag::Set, true);
    out << quint32(m_entries.size());
    // The map yields the entries in key order, so equal contents are written in the same order
    // however they were added.
    for (const auto& [key, entry] : m_entries)
        Archive::writeFramed(out, entry);
    out.closeTag(StreamTag::Set);
    out << m_extraInt;
}
