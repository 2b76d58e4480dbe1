#pragma once

#include <cstdint>
#include <set>

#include "archive/archive_ids.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/models/model_rows.h"

class PatchCache;
class Universe;

// The project's output universes (array 30), one row each in the order the rows were
// made. Column 0 is the universe's name, column 1 its Art-Net address (for other kinds
// the name again), column 2 its port number; the roles below give what views need to
// group, sort, filter and label universes by protocol and owner. GUI thread only.
class UniverseModel : public ArchiveObjectModel, public ModelHelper
{
    Q_OBJECT

public:
    enum Role : int
    {
        NumberRole = Qt::UserRole + 2,          // 258: the number by which the kind orders
        DisplayNumberRole = Qt::UserRole + 3,   // 259: the number users see
        ControllerRole = Qt::UserRole + 4,      // 260
        KindRole = Qt::UserRole + 5,            // 261: the address kind
        ArtNetNetRole = Qt::UserRole + 6,       // 262
        ArtNetSubNetRole = Qt::UserRole + 7,    // 263: net and sub-net together
        OwnerIdRole = Qt::UserRole + 8,         // 264: power supply or remote device
        SortElementRole = Qt::UserRole + 9,     // 265: a UniverseSortElement
        PatchedChannelsRole = Qt::UserRole + 10, // 266
    };
    static constexpr int COLUMN_COUNT = 3;

    // brandIndex is the text option of the universe names (0 in the application).
    UniverseModel(PatchCache* patchCache, uint8_t brandIndex, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Within one model reset: one row per universe of the current database, in id order.
    void rebuild();
    // Within one model reset: no rows.
    void clear();
    void onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal);

    void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override;

    // Whether a change of a universe concerns the rows: its controller, its kind or the
    // address fields that its kind uses differ.
    static bool isRelevantChange(const Universe& before, const Universe& after);

private:
    QString nameOf(Archive::ObjectId universeId) const;
    void onPatchChanged(std::set<Archive::ObjectId> universes, std::set<Archive::ObjectId> controllers);

    PatchCache* m_patchCache;
    uint8_t m_brandIndex;
};
