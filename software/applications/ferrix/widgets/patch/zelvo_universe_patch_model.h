#pragma once

#include <cstdint>

#include <QtCore/QIdentityProxyModel>

class FixturePainter;

// The universe list of the patch view while fixtures are dragged or placed: universes to which
// the painter's fixtures cannot be patched are shown disabled, their tool tips saying why. Over
// the patch list's ZelvoUniverseSortFilterModel; the patch view makes its own. GUI thread only.
class ZelvoUniversePatchModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr uint16_t ALL_KINDS = 0xFFFF;

    ZelvoUniversePatchModel(FixturePainter* painter, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Why fixtures being placed cannot go to a universe of the kind (a UniverseAddress kind).
    static QString refusedKindText(uint16_t kind);

    // One bit per address kind.
    uint16_t allowedKinds() const { return m_allowedKinds; }

private:
    void onPolicyChanged();
    bool isAllowed(const QModelIndex& index) const;

    FixturePainter* m_painter;
    uint16_t m_allowedKinds = ALL_KINDS;
};
