/*
 * Adds up channels in one running total while a bit vector remembers which elements or pixels have
 * been counted. The constructor does the main work in a fixed order: it loads the controller,
 * sizes the bit vector, collects the universes, counts their records, and last adds pixel outputs
 * that no record has covered. The adders called afterwards go on with the same total and, for
 * records, the same bits, so an element counted during construction adds nothing again.
 */
#include "patch/patch_usage_calculator.h"

#include "archive/typed_access.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "output/pixture_container.h"
#include "output/universe.h"
#include "patch/patch_index.h"

namespace {

// Universes whose output is not made of patched channels.
bool isUncountedUniverse(int32_t universeId)
{
    // A universe that is not stored, or whose kind has no output row, still counts; only a
    // negative id or a row without patched channels is left out.
    if (universeId < 0)
        return true;
    const auto universe = Archive::get<Universe>(static_cast<Archive::ObjectId>(universeId));
    if (!universe)
        return false;
    const OutputKind* row = outputKind(universe->address().kind());
    return row && !row->patchedChannels;
}

bool isPixelContainerKind(uint8_t kind)
{
    return kind == Controller::Zmv || kind == Controller::ZmvPlus;
}

Archive::ConstObjectPtr<PixtureContainer> containerOf(const Controller& controller)
{
    const uint32_t id = controller.pixtureContainerId();
    return id == Controller::NONE ? Archive::ConstObjectPtr<PixtureContainer>() : Archive::get<PixtureContainer>(id);
}

} // namespace

PatchUsageCalculator::PatchUsageCalculator(int32_t controllerId, const PatchUsageSources& sources,
                                           const PatchUsageFilters* filters)
    : m_filters(filters), m_sources(sources)
{
    if (controllerId >= 0)
        m_controller = Archive::getCurrent<Controller>(static_cast<Archive::ObjectId>(controllerId));

    // For pixel container kinds a bit stands for a pixel index instead of an element id, so the
    // container's end index sets the size. Without a container there are no bits at all.
    size_t bits = ELEMENT_BITS;
    if (m_controller && isPixelContainerKind(m_controller->kind())) {
        const auto container = containerOf(*m_controller);
        bits = container ? container->endIndex() : 0;
    }
    m_counted.resize(bits);

    if (m_sources.universesOf && controllerId >= 0) {
        for (const int32_t universe : m_sources.universesOf(controllerId)) {
            if (!isUncountedUniverse(universe))
                m_universes.insert(universe);
        }
    }
    for (const int32_t universe : m_universes) {
        // A filtered universe is skipped for counting but stays in m_universes, so addPatchRecords
        // still accepts new records on it.
        if (m_filters && m_filters->universe && !m_filters->universe(universe))
            continue;
        countUniverse(universe);
    }
    countPixelOutputs();
}

bool PatchUsageCalculator::testAndSet(int64_t bit)
{
    // The range test comes first because bits outside the vector can be neither read nor written.
    // True means the bit was newly set by this call.
    if (bit < 0 || static_cast<uint64_t>(bit) >= m_counted.size())
        return false;
    const bool wasSet = m_counted.test(static_cast<size_t>(bit));
    m_counted.set(static_cast<size_t>(bit));
    return !wasSet;
}

void PatchUsageCalculator::countUniverse(int32_t universeId)
{
    if (!m_sources.patchPointsOf)
        return;
    for (const PatchUsageRecord& record : m_sources.patchPointsOf(universeId)) {
        if (m_filters && m_filters->record && !m_filters->record(record))
            continue;
        countRecord(record);
    }
}

void PatchUsageCalculator::countRecord(const PatchUsageRecord& record)
{
    if (record.pixelContainerId == -1) {
        // An element patched several times counts once. An element id beyond the bits
        // cannot be remembered, so it counts each time rather than never.
        const bool outside = record.elementId < 0 || static_cast<uint64_t>(record.elementId) >= m_counted.size();
        // Element 12 with 3 controlled channels, patched twice, adds 3 in total. With 2000 bits,
        // element 2500 adds its channels at each record.
        if (outside || testAndSet(record.elementId))
            m_total += record.channelCountWithoutVirtual;
        return;
    }
    // Every pixel record counts, also a second one for the same pixel.
    testAndSet(record.fixture);
    m_total += record.channelCount;
}

void PatchUsageCalculator::countPixelOutputs()
{
    if (!m_controller)
        return;
    const uint8_t kind = m_controller->kind();
    if (kind == Controller::HvsX && m_controller->dviPixelMatrix() != Controller::NONE) {
        const auto matrix = Archive::get<PixelMatrix>(m_controller->dviPixelMatrix());
        if (!matrix)
            return;
        bitvector placed(ELEMENT_BITS);
        matrix->markElements(placed);
        placed.resize(m_counted.size());
        // Elements already counted through DMX records drop out here. If the matrix marks elements
        // 1, 2 and 3 and 2 is counted already, two remain and add 6. The merge below stops later
        // records from counting them again.
        placed -= m_counted;
        m_total += 3 * static_cast<int32_t>(placed.count());
        m_counted |= placed;
        return;
    }
    if (isPixelContainerKind(kind) && m_controller->kind4or5Flag()) {
        const auto container = containerOf(*m_controller);
        if (!container)
            return;
        Archive::ConstObjectPtr<FixtureModel> model;
        uint16_t modelId = Pixture::NO_FIXTURE_MODEL;
        for (int32_t p = container->firstUsedIndex(); p != PixtureContainer::NO_INDEX; p = container->nextUsedIndex(p)) {
            if (static_cast<uint64_t>(p) >= m_counted.size() || m_counted.test(static_cast<size_t>(p)))
                continue;
            const Pixture& pixel = container->pixel(p);
            // The model is fetched again only when the id changes or the last fetch found nothing,
            // so a run of pixels of one type needs a single lookup.
            if (!model || pixel.fixtureModelId != modelId) {
                modelId = pixel.fixtureModelId;
                model = Archive::get<FixtureModel>(modelId);
            }
            // A model with 4 elements adds 12. A pixel whose model is not found adds nothing but
            // is still marked.
            if (model)
                m_total += 3 * static_cast<int32_t>(model->elements.size());
            m_counted.set(static_cast<size_t>(p));
        }
    }
}

void PatchUsageCalculator::addFixtureModel(const FixtureModel& model, int n)
{
    // No bits are involved, as these fixtures have no element ids yet. With n = 3 and two groups
    // of 10 and 2 real channels, the total grows by 36.
    if (n <= 0)
        return;
    for (const auto& [group, channels] : model.patchGroupTotals())
        m_total += n * model.channelCount(group, false);
}

void PatchUsageCalculator::addRecords(const PatchIndex& records)
{
    std::vector<PatchUsageRecord> usage;
    for (const PatchPoint& point : records) {
        // Secondary points must be dropped here: with element id -1, countRecord would treat them
        // as outside the bits and count each one.
        if (point.elementId < 0)
            continue;
        PatchUsageRecord record;
        record.fixture = point.sourceId;
        record.elementId = point.elementId;
        record.universeId = point.universeId;
        record.channelCount = int16_t(point.channelCount);
        record.channelCountWithoutVirtual = int16_t(point.controlledChannels);
        usage.push_back(record);
    }
    addPatchRecords(usage);
}

void PatchUsageCalculator::addPatchRecords(const std::vector<PatchUsageRecord>& records)
{
    for (const PatchUsageRecord& record : records) {
        if (m_universes.contains(record.universeId))
            countRecord(record);
    }
}
