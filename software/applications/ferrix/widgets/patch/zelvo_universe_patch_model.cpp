/*
 * Turns the painter's current policy into a mask of allowed universe kinds and filters the source
 * model's flags and tool tips through it. A policy change rebuilds the mask and announces the rows
 * as changed; views then ask flags and data again, and both test the row's KindRole against the
 * mask.
 */
#include "widgets/patch/zelvo_universe_patch_model.h"

#include <QtGui/QKeySequence>

#include "naming/object_names.h"
#include "plan_tools/fixture_painter.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/action_texts.h"

ZelvoUniversePatchModel::ZelvoUniversePatchModel(FixturePainter* painter, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_painter(painter)
{
    connect(m_painter, &FixturePainter::policyChanged, this, &ZelvoUniversePatchModel::onPolicyChanged);
}

void ZelvoUniversePatchModel::onPolicyChanged()
{
    // Without a policy every kind is allowed. Otherwise the painter is asked about each of the 16
    // bits in turn: if it accepts only bits 0 and 2, the mask becomes 0x0005.
    uint16_t allowed = ALL_KINDS;
    if (m_painter->policy()) {
        allowed = 0;
        for (int bit = 0; bit < 16; ++bit) {
            const auto kind = uint16_t(1u << bit);
            if (m_painter->canPatchTo(kind))
                allowed |= kind;
        }
    }
    m_allowedKinds = allowed;
    const int rows = rowCount();
    // The empty role list means that any role may have changed. With no rows there would be no
    // valid last index to report.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {});
}

bool ZelvoUniversePatchModel::isAllowed(const QModelIndex& index) const
{
    // A row that has no kind reads as 0 and is refused, even under ALL_KINDS.
    const auto kind = uint16_t(index.data(UniverseModel::KindRole).toUInt());
    return (kind & m_allowedKinds) != 0;
}

Qt::ItemFlags ZelvoUniversePatchModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QIdentityProxyModel::flags(index);
    if (index.isValid() && !isAllowed(index))
        result &= ~Qt::ItemIsEnabled;
    return result;
}

QVariant ZelvoUniversePatchModel::data(const QModelIndex& index, int role) const
{
    const QVariant shown = QIdentityProxyModel::data(index, role);
    if (role != Qt::ToolTipRole || !index.isValid() || isAllowed(index))
        return shown;
    // A row shown off and named alone read as a universe out of use: the tip says why it
    // takes no click while fixtures are being placed, under the name.
    const QString why = refusedKindText(uint16_t(index.data(UniverseModel::KindRole).toUInt())).toHtmlEscaped();
    // When the source's tip is already a table, the reason is inserted before its closing tag;
    // otherwise a new table is built from the display name and the reason.
    QString tip = shown.toString();
    // The name's table (formatToolTipTable) takes the reason as its second row.
    const QString end = QStringLiteral("</table>");
    if (tip.endsWith(end))
        return tip.insert(tip.size() - end.size(), QStringLiteral("<tr><td>%1</td></tr>").arg(why));
    return formatToolTipTable(index.data(Qt::DisplayRole).toString().toHtmlEscaped(), QKeySequence(), why);
}

QString ZelvoUniversePatchModel::refusedKindText(uint16_t kind)
{
    return tr("The fixtures being placed cannot be patched to %1 universes.").arg(ObjectNames::outputProtocolName(kind));
}
