/*
 * Shows a sampler's grid counts and angle as editable properties and turns edits into undo
 * commands. setSampler chooses the subject, refresh reads its values from FixtureSamplerCache into
 * the stored common values, and value() answers from those. setValue and bestFit leave the stored
 * values alone: the effect of a command reaches them when onFixtureSamplersChanged reports the
 * sampler and refresh runs again. The cache therefore has to hold the new geometry before that
 * call is made.
 */
#include "plan_tools/fixture_sampler_property_model.h"

#include <cmath>
#include <limits>
#include <optional>

#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "ru_dev/commands/fixture_sampler_commands.h"
#include "widgets/action_texts.h"

namespace fixture_sampler_property_model_detail {

// Degrees brought into [0, 360) in one step; nothing for a value that is not finite.
std::optional<double> normalisedAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return std::nullopt;
    // fmod keeps the sign of its first argument, so -30 stays -30 and becomes 330 below, while 725
    // gives 5.
    double x = std::fmod(degrees, 360.0);
    if (x < 0)
        x += 360.0;
    // A tiny negative remainder rounds up to 360 itself; -0 becomes 0.
    if (x >= 360.0 || x == 0.0)
        x = 0.0;
    return x;
}

// The unsigned count a spin box sends, when it fits the grid's 16 bits.
std::optional<uint16_t> gridCount(const QVariant& value)
{
    bool ok = false;
    const uint count = value.toUInt(&ok);
    // 65535 passes and 65536 is refused, where the cast below would have wrapped it to 0. A count
    // of 0 passes.
    if (!ok || count > std::numeric_limits<uint16_t>::max())
        return std::nullopt;
    return uint16_t(count);
}

} // namespace fixture_sampler_property_model_detail

FixtureSamplerPropertyModel::FixtureSamplerPropertyModel(UndoManager* undoManager, FixtureSamplerEditor* editor,
                                                         QObject* parent)
    : AbstractPropertyModel(parent)
    , m_undoManager(undoManager)
    , m_editor(editor)
    , m_samplers(SAMPLER_BITS)
    , m_bestFit(new QAction(this))
{
    m_bestFit->setEnabled(false);
    connect(m_bestFit, &QAction::triggered, this, &FixtureSamplerPropertyModel::bestFit);
    FixtureSamplerPropertyModel::retranslate();
    updateIcons();
}

FixtureSamplerPropertyModel::~FixtureSamplerPropertyModel() = default;

void FixtureSamplerPropertyModel::setSampler(int samplerId)
{
    m_samplers.reset();
    // An id outside the array, -1 included, leaves the set empty; the last id taken is 1829.
    if (samplerId >= 0 && size_t(samplerId) < SAMPLER_BITS)
        m_samplers.set(size_t(samplerId));
    refresh();
}

void FixtureSamplerPropertyModel::onFixtureSamplersChanged(const QList<Archive::ObjectId>& changedSamplers)
{
    for (const Archive::ObjectId id : changedSamplers) {
        // The range check comes first because test needs an index inside the set. One hit is
        // enough, since refresh reads the whole set again.
        if (id < SAMPLER_BITS && m_samplers.test(id)) {
            refresh();
            return;
        }
    }
}

void FixtureSamplerPropertyModel::updateIcons()
{
    m_bestFit->setIcon(ZelvoAppTheme::icon(QStringLiteral("reset")));
}

void FixtureSamplerPropertyModel::retranslate()
{
    setActionTextAndToolTip(m_bestFit, tr("Best fit"), tr("Reset to default grid, fitting the fixtures"));
}

void FixtureSamplerPropertyModel::refresh()
{
    CommonValue<uint> rows;
    CommonValue<uint> columns;
    CommonValue<double> angle;
    for (size_t id = m_samplers.find_first(); id != bitvector::npos; id = m_samplers.find_next(id)) {
        const auto [rowCount, columnCount] = FixtureSamplerCache::gridSize(int32_t(id));
        rows.add(rowCount);
        columns.add(columnCount);
        angle.add(FixtureSamplerCache::contentRect(int32_t(id)).angle);
    }
    // Entries stand in the order of PropertyId, as the loop below uses the ids 0 to 2 as indices.
    // All three are assigned before the first notification, so a listener that reads another
    // property back gets its new value too.
    const bool changed[] = {m_rows.assign(rows), m_columns.assign(columns), m_angle.assign(angle)};
    for (int id = Rows; id <= Angle; ++id) {
        if (changed[id]) {
            notifyValueChanged(id);
            notifyFlagsChanged(id);
        }
    }
    m_bestFit->setEnabled(m_samplers.any());
}

QVariant FixtureSamplerPropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case Rows:
        return m_rows.toVariant();
    case Columns:
        return m_columns.toVariant();
    case Angle:
        return m_angle.toVariant();
    default:
        return {};
    }
}

bool FixtureSamplerPropertyModel::setValue(int propertyId, const QVariant& value)
{
    using namespace fixture_sampler_property_model_detail;
    switch (propertyId) {
    case Rows:
    case Columns: {
        // The commands for rows and columns take a single sampler id, where the one for the angle
        // takes the whole set.
        if (m_samplers.count() != 1)
            return false;
        const std::optional<uint16_t> count = gridCount(value);
        if (!count)
            return false;
        const auto samplerId = int32_t(m_samplers.find_first());
        if (propertyId == Rows)
            return m_undoManager->push(new SetFixtureSamplerRowCountCommand(samplerId, *count));
        return m_undoManager->push(new SetFixtureSamplerColumnCountCommand(samplerId, *count));
    }
    case Angle: {
        bool ok = false;
        const std::optional<double> angle = normalisedAngle(value.toDouble(&ok));
        // A failed conversion yields 0, which is a valid angle, so ok has to be tested as well.
        if (!ok || !angle)
            return false;
        return m_undoManager->push(new SetFixtureSamplerAngleCommand(m_samplers, *angle));
    }
    default:
        return false;
    }
}

QAction* FixtureSamplerPropertyModel::action(int actionId) const
{
    switch (actionId) {
    case CommitAction:
        return m_editor ? m_editor->commitAction() : nullptr;
    case CancelAction:
        return m_editor ? m_editor->cancelAction() : nullptr;
    case BestFitAction:
        return m_bestFit;
    default:
        return nullptr;
    }
}

QList<int> FixtureSamplerPropertyModel::propertyIds() const
{
    return {Rows, Columns, Angle};
}

void FixtureSamplerPropertyModel::bestFit()
{
    // refresh disables the action while the set is empty, so a trigger comes with at least one
    // sampler.
    m_undoManager->push(new ResetFixtureSamplerGeometryCommand(m_samplers));
}
