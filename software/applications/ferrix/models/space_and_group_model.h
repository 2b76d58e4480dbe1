#pragma once

#include <QtCore/QConcatenateTablesProxyModel>

#include "archive/archive_ids.h"
#include "korvel_widgets/selection/selection_model_bridge.h"

class SpaceGroupFilterModel;
class SpaceModel;
class ZelvoApplicationModels;
class ZelvoSelectionManager;
namespace ZelvoItemModels {
class Groups;
}

// The space browser's one list of spaces and the groups that belong to them: every space,
// then every space group, with both kinds of row under the same role numbers so that one
// sort proxy and one delegate serve both.
class SpaceAndGroupModel : public QConcatenateTablesProxyModel
{
public:
    enum Role
    {
        ArrayRole = Qt::UserRole,
        ObjectIdRole = Qt::UserRole + 1,
        OrderRole = Qt::UserRole + 2,
        IsGroupRole = Qt::UserRole + 3,
        NumberRole = Qt::UserRole + 4,
        DepthRole = Qt::UserRole + 5,
        OutlineRole = Qt::UserRole + 6,
        ColourRole = Qt::UserRole + 7,
        HoveredRole = Qt::UserRole + 8,
    };

    // Over the application's space list and groups list.
    SpaceAndGroupModel(ZelvoApplicationModels& models, QObject* parent = nullptr);
    SpaceAndGroupModel(SpaceModel& spaces, ZelvoItemModels::Groups& groups, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row of a space (45) or a group (5); invalid for other arrays and absent objects.
    QModelIndex indexForObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) const;

    SpaceGroupFilterModel* groupFilter() const { return m_groupFilter; }

private:
    SpaceModel& m_spaces;
    ZelvoItemModels::Groups& m_groups;
    SpaceGroupFilterModel* m_groupFilter;
};

// Keeps the space browser's selection and the application's selection of spaces and groups
// in step, with only one of the two kinds selected at a time.
class SpaceAndGroupSelectionModel : public SelectionModelBridge
{
public:
    static constexpr size_t SPACE_BITS = 30;
    static constexpr size_t GROUP_BITS = 1867;

    // `model` is the view's model: the space-and-group model or proxies in front of it.
    SpaceAndGroupSelectionModel(ZelvoSelectionManager* selection, QAbstractItemModel* model,
                                QObject* parent = nullptr);

    const SelectionManager::Bits& pendingSpaces() const { return m_spaces; }
    const SelectionManager::Bits& pendingGroups() const { return m_groups; }

protected:
    void selectIndex(const QModelIndex& index, SelectionManager::SelectFlags flags) override;
    bool wantsArray(Archive::ArrayId arrayId) override;
    QModelIndex indexForObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
    void beginCollect() override;
    bool collectIndex(const QModelIndex& index) override;
    void applyCollected(SelectionManager::SelectFlags& flags) override;
    void clearManagerSelection() override;

private:
    ZelvoSelectionManager* m_selection;
    SelectionManager::Bits m_spaces;
    SelectionManager::Bits m_groups;
};
