/*
 * Implements three undoable edits of fixtures: effect order, maximum intensity and DALI
 * colour-temperature range. Each constructor reads the archive and records a new value per fixture
 * id, and with nothing recorded prepare() returns false. After that, apply() and revert() are the
 * same swap(), so the held values are the new ones before a run and the replaced ones after it.
 * This works only while apply and revert alternate. The order command also collects timeline
 * builds during swap(), which afterEdit() then hands on.
 */
#include "ru_dev/commands/fixture_order_commands.h"

#include <algorithm>

#include <QCoreApplication>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "ru_dev/commands/fixture_instance_position_commands.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/space_operations.h"

// --- Effect order ----------------------------------------------------------------------

SetFixtureOrderCommand::SetFixtureOrderCommand(const std::map<uint32_t, int32_t>& orders, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Fixture Effect Order"), parent)
{
    // Orders outside 1-2000 are dropped here, not clamped: 0 or 2001 leaves that fixture
    // unchanged. Callers that want the nearest legal order pass the value through clampedOrder()
    // first.
    for (const auto& [fixtureId, order] : orders) {
        if (order < FIRST_ORDER || order > LAST_ORDER)
            continue;
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
        if (fixture && fixture->effectOrder != order)
            m_orders.emplace(fixtureId, order);
    }
}

int32_t SetFixtureOrderCommand::clampedOrder(int64_t requested)
{
    // Clamps in 64 bits before narrowing, so 4294967297 gives 2000; narrowed first, it would wrap
    // to 1.
    return int32_t(std::clamp<int64_t>(requested, FIRST_ORDER, LAST_ORDER));
}

void SetFixtureOrderCommand::swap()
{
    // Collecting the spaces as bits means that a space shared by several fixtures is expanded
    // once, after all orders are written.
    bitvector spaces(FixtureInstancePositionChanges::SPACE_BITS);
    for (auto& [fixtureId, order] : m_orders) {
        auto fixture = PellixOperations::editExisting<Fixture>(fixtureId);
        // With 5 stored and 20 held, this stores 20 and holds 5, so the next run puts 5 back.
        std::swap(fixture->effectOrder, order);
        const int32_t spaceId = UsageTracker::spaceOfFixture(int32_t(fixtureId));
        // Keeps a fixture with a negative space id, or one beyond the bit set, from setting a bit
        // out of range; its order is still changed.
        if (spaceId >= 0 && size_t(spaceId) < spaces.size())
            spaces.set(size_t(spaceId));
    }
    UsageBits::forEachBit(PellixOperations::withAncestorSpaces(spaces), [this](size_t spaceId) {
        PellixOperations::addSpaceTimelineBuilds(int32_t(spaceId), m_builds);
    });
}

void SetFixtureOrderCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Maximum intensity -----------------------------------------------------------------

SetFixtureMaximumIntensity::SetFixtureMaximumIntensity(const bitvector& fixtures, uint32_t maximumIntensity)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Maximum Intensity for Fixture"))
{
    UsageBits::forEachBit(fixtures, [&](size_t id) {
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id));
        if (fixture && fixture->maximumIntensity != maximumIntensity)
            m_values.emplace_back(uint32_t(id), maximumIntensity);
    });
}

void SetFixtureMaximumIntensity::swap()
{
    for (auto& [fixtureId, value] : m_values)
        std::swap(PellixOperations::editExisting<Fixture>(fixtureId)->maximumIntensity, value);
}

// --- DALI colour-temperature range -----------------------------------------------------

SetDaliMinMaxCtCommand::SetDaliMinMaxCtCommand(const bitvector& fixtures, Range requested, int32_t mergeKey,
                                               QUndoCommand* parent)
    : ArchiveCommand(requested.first != NOT_GIVEN
                         ? QCoreApplication::translate("SetDaliMinMaxCtCommand", "Set DALI Minimum Colour Temperature")
                         : QCoreApplication::translate("SetDaliMinMaxCtCommand", "Set DALI Maximum Colour Temperature"),
                     parent),
      m_mergeKey(mergeKey)
{
    // With a stored range of 2700-6500, a minimum of 3000 gives 3000-6500 and a minimum of 7000
    // gives 7000-7000; a maximum of 2000 gives 2000-2000. If both values are given, the minimum
    // wins and the maximum is ignored.
    UsageBits::forEachBit(fixtures, [&](size_t id) {
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id));
        if (!fixture)
            return;
        const Range current(fixture->daliProperties.minColourTemperature, fixture->daliProperties.maxColourTemperature);
        Range range = current;
        if (requested.first != NOT_GIVEN)
            range = {requested.first, std::max(requested.first, current.second)};
        else if (requested.second != NOT_GIVEN)
            range = {std::min(requested.second, current.first), requested.second};
        if (range != current)
            m_ranges.emplace(uint32_t(id), range);
    });
}

int SetDaliMinMaxCtCommand::id() const
{
    return CommandIds::mergeIdOf<SetDaliMinMaxCtCommand>();
}

bool SetDaliMinMaxCtCommand::mergeWith(const QUndoCommand* other)
{
    // Nothing is copied from the newer command: this one already holds the ranges from before the
    // first edit, and the archive holds the latest. The fixture ids must match exactly, or one
    // undo would miss fixtures that only the newer command changed.
    const auto* newer = dynamic_cast<const SetDaliMinMaxCtCommand*>(other);
    if (!newer || newer->isObsolete() || m_mergeKey == -1 || newer->m_mergeKey != m_mergeKey)
        return false;
    return std::equal(m_ranges.begin(), m_ranges.end(), newer->m_ranges.begin(), newer->m_ranges.end(),
                      [](const auto& a, const auto& b) { return a.first == b.first; });
}

void SetDaliMinMaxCtCommand::swap()
{
    for (auto& [fixtureId, range] : m_ranges) {
        DaliFixtureProperties& dali = PellixOperations::editExisting<Fixture>(fixtureId)->daliProperties;
        // Both ends are saved before either is overwritten, because an edit of one end may have
        // moved the other too.
        const Range former(dali.minColourTemperature, dali.maxColourTemperature);
        dali.minColourTemperature = range.first;
        dali.maxColourTemperature = range.second;
        range = former;
    }
}
