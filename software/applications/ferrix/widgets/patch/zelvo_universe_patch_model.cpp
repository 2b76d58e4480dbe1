#include "widgets/patch/zelvo_universe_patch_model.h"

#include "plan_tools/fixture_painter.h"
#include "ru_dev/models/universe_model.h"

ZelvoUniversePatchModel::ZelvoUniversePatchModel(FixturePainter* painter, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_painter(painter)
{
    connect(m_painter, &FixturePainter::policyChanged, this, &ZelvoUniversePatchModel::onPolicyChanged);
}

void ZelvoUniversePatchModel::onPolicyChanged()
{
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
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {});
}

Qt::ItemFlags ZelvoUniversePatchModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QIdentityProxyModel::flags(index);
    if (!index.isValid())
        return result;
    const auto kind = uint16_t(index.data(UniverseModel::KindRole).toUInt());
    if ((kind & m_allowedKinds) == 0)
        result &= ~Qt::ItemIsEnabled;
    return result;
}
