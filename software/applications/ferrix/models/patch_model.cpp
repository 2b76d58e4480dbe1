#include "models/patch_model.h"

#include <algorithm>
#include <map>
#include <span>
#include <utility>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "core/bit_range.h"
#include "groups/space.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "patch/patch_index.h"

namespace patch_model_detail {

// The value set of the fixture type's channel levels that the patch grid shows.
constexpr int32_t HIGHLIGHT_LEVELS = 1;
constexpr uint32_t NO_START = 0xFFFFFFFFu;

QColor spaceColourOfFixture(int32_t fixtureId)
{
    const int32_t spaceId = UsageTracker::spaceOfFixture(fixtureId);
    if (spaceId < 0)
        return {};
    const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
    return space ? QColor::fromRgba(space->colour) : QColor();
}

bool holds(const bitvector& ids, int32_t id)
{
    return id >= 0 && size_t(id) < ids.size() && ids.test(size_t(id));
}

} // namespace patch_model_detail

PatchModel::Record PatchModel::Record::ofFixture(int32_t fixtureId, int32_t key, int32_t patchPoint)
{
    Record record;
    record.key = key;
    record.fixture = fixtureId;
    record.patchPoint = patchPoint;
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
    if (fixture) {
        record.fixtureType = int32_t(fixture->fixtureType);
        if (const auto type = Archive::get<FixtureModel>(fixture->fixtureType)) {
            record.count = uint32_t(std::max(0, type->channelCount(patchPoint, true)));
            record.channelValues.assign(record.count, 0);
            type->writeDefaultLevels(patchPoint, 0, std::span<uint8_t>(record.channelValues), int(record.count),
                                     patch_model_detail::HIGHLIGHT_LEVELS);
            record.severalPatchPoints = type->patchGroupTotals().size() > 1;
        }
    }
    record.colour = patch_model_detail::spaceColourOfFixture(fixtureId);
    return record;
}

PatchModel::Record PatchModel::Record::blank(uint32_t channelCount)
{
    Record record;
    record.count = channelCount;
    record.channelValues.assign(channelCount, 0);
    return record;
}

PatchModel::PatchModel(const SelectionManager& selection, QObject* parent)
    : QObject(parent)
    , m_selection(selection)
{
    connect(PatchCache::instance(), &PatchCache::patchChanged, this, &PatchModel::onPatchChanged);
}

QString PatchModel::recordLabel(const Record& record)
{
    if (record.fixture == -1)
        return {};
    QString label = ObjectNames::fixtureName(Archive::ObjectId(record.fixture), true);
    if (record.severalPatchPoints) {
        label += QStringLiteral(" (") + ObjectNames::patchPointName(Archive::ObjectId(record.fixtureType), record.patchPoint)
                 + QLatin1Char(')');
    }
    return label;
}

PatchModel::Records::const_iterator PatchModel::findRecord(int32_t key) const
{
    return std::find_if(m_records.begin(), m_records.end(), [key](const Record& r) { return r.key == key; });
}

PatchModel::Records::const_iterator PatchModel::recordAtChannel(uint32_t channel) const
{
    return std::find_if(m_records.begin(), m_records.end(), [channel](const Record& r) {
        return r.count > 0 && r.start <= channel && channel <= r.start + r.count - 1;
    });
}

Archive::ObjectId PatchModel::universeId() const
{
    return m_universe ? m_universe.objectId() : Archive::INVALID_OBJECT;
}

int PatchModel::channelCount() const
{
    return m_universe ? m_universe->address().channelCount() : 0;
}

uint16_t PatchModel::universeKind() const
{
    return m_universe ? m_universe->address().kind() : 0;
}

template <class Test>
PatchIndex PatchModel::recordsWhere(Test&& test) const
{
    PatchIndex index;
    const auto universe = int32_t(universeId());
    for (const Record& record : m_records) {
        if (test(record))
            index.addPatch(record.fixture, record.patchPoint, universe, uint16_t(record.start));
    }
    return index;
}

PatchIndex PatchModel::recordsInChannels(const bitvector& channels) const
{
    return recordsWhere([&](const Record& r) { return anyBitInRange(channels, r.start, r.count); });
}

PatchIndex PatchModel::recordsOfFixtures(const bitvector& fixtureIds) const
{
    return recordsWhere([&](const Record& r) { return patch_model_detail::holds(fixtureIds, r.fixture); });
}

uint32_t PatchModel::lowestStartOfFixtures(const bitvector& fixtureIds) const
{
    uint32_t lowest = patch_model_detail::NO_START;
    for (const Record& record : m_records) {
        if (patch_model_detail::holds(fixtureIds, record.fixture))
            lowest = std::min(lowest, record.start);
    }
    return lowest;
}

void PatchModel::onSelectionChanged(const IdChangeSet& added, const IdChangeSet& removed)
{
    if (!added.contains(Universe::ARRAY_ID) && !removed.contains(Universe::ARRAY_ID))
        return;
    const auto& selected = m_selection.selection(Universe::ARRAY_ID);
    if (selected.count() != 1) {
        clear();
        return;
    }
    const auto id = Archive::ObjectId(selected.find_first());
    if (m_universe && m_universe.objectId() == id)
        return;
    emit universeAboutToChange();
    m_universe = Archive::get<Universe>(id);
    rebuild();
    emit universeChanged(id);
}

void PatchModel::clear()
{
    if (!m_universe)
        return;
    emit universeAboutToChange();
    m_universe = {};
    if (!m_records.empty()) {
        m_records.clear();
        emit patchChanged();
    }
    emit universeChanged(Archive::INVALID_OBJECT);
}

void PatchModel::rebuild()
{
    m_records.clear();
    const Archive::ObjectId id = universeId();
    if (id != Archive::INVALID_OBJECT) {
        const PatchIndex& index = PatchCache::instance()->index();
        // The end of the last record of each (fixture, patch point): a point that starts
        // before it is another element of that patch point. Points of other fixtures get
        // records of their own even where they overlap, so that clashes show.
        std::map<std::pair<int32_t, int32_t>, uint32_t> recordEnds;
        const auto points = index.patchPointsOf(int32_t(id));
        for (auto point = points.first; point != points.second; ++point) {
            if (point->elementId == -1)
                continue; // a secondary patch names no fixture
            const std::pair<int32_t, int32_t> patchPoint{point->sourceId, point->patchPoint};
            const auto end = recordEnds.find(patchPoint);
            if (end != recordEnds.end() && point->firstChannel < end->second)
                continue;
            Record record = Record::ofFixture(point->sourceId, int32_t(m_records.size()), point->patchPoint);
            record.start = point->firstChannel;
            recordEnds[patchPoint] = record.start + record.count;
            m_records.push_back(std::move(record));
        }
    }
    emit patchChanged();
}

void PatchModel::onPatchChanged(std::set<Archive::ObjectId> changedUniverseIds, std::set<Archive::ObjectId>)
{
    if (changedUniverseIds.count(universeId()) != 0)
        rebuild();
}

void PatchModel::onFixturesChanged(const Archive::ArrayChange<Fixture>& change)
{
    const bool renamed = std::any_of(change.changed.begin(), change.changed.end(), [](const auto& pair) {
        return pair.first->userId.name() != pair.second->userId.name()
               || pair.first->userId.number() != pair.second->userId.number();
    });
    if (renamed)
        emit patchChanged();
}

void PatchModel::onFixtureInstancesChanged()
{
    recomputeColours();
    emit patchChanged();
}

void PatchModel::onSpacesChanged(const Archive::ArrayChange<Space>& change)
{
    const bool recoloured = std::any_of(change.changed.begin(), change.changed.end(),
                                        [](const auto& pair) { return pair.first->colour != pair.second->colour; });
    if (!recoloured)
        return;
    recomputeColours();
    emit patchChanged();
}

void PatchModel::recomputeColours()
{
    for (Record& record : m_records)
        record.colour = patch_model_detail::spaceColourOfFixture(record.fixture);
}
