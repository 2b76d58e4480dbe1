#pragma once

#include <map>

#include <QtCore/QAbstractListModel>
#include <QtCore/QIdentityProxyModel>
#include <QtCore/QPointer>
#include <QtCore/QSortFilterProxyModel>

#include "models/space_object_model.h"
#include "stations/touch_types.h"

namespace Touch::V1 {

// One flat list (QML type "SpaceGroupModel") of the spaces a space filter model shows,
// each followed at once by its groups in ascending user number. Rebuilt whole, in one
// reset, when a property changes or the space filter's rows change; the group list is
// fixed while a theme context lives and is not followed.
class QmlSpaceGroupModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY modelChanged)
    Q_PROPERTY(QSortFilterProxyModel* spaceSortFilterModel READ spaceSortFilterModel WRITE setSpaceSortFilterModel
                   NOTIFY modelChanged)
    Q_PROPERTY(QIdentityProxyModel* groupProxyModel READ groupProxyModel WRITE setGroupProxyModel NOTIFY modelChanged)
    Q_PROPERTY(uint rootSpaceId READ rootSpaceId WRITE setRootSpaceId)
    Q_PROPERTY(bool templatelessPagesVisible READ templatelessPagesVisible WRITE setTemplatelessPagesVisible)
    Q_PROPERTY(bool includeParent READ includeParent WRITE setIncludeParent)
    Q_PROPERTY(bool groupsVisible READ groupsVisible WRITE setGroupsVisible)

public:
    // The roles of the space list (257 "id" to 268), then whether a row is a space.
    enum Role
    {
        IdRole = SpaceObjectModel::IdRole,
        UserNumberRole = SpaceObjectModel::UserNumberRole,
        SortNumberRole = SpaceObjectModel::SortNumberRole,
        NameRole = SpaceObjectModel::NameRole,
        ChildSpacesRole = SpaceObjectModel::ChildSpacesRole,
        SceneIdsRole = SpaceObjectModel::SceneIdsRole,
        ColourRole = SpaceObjectModel::ColourRole,
        SceneRecallAvailableRole = SpaceObjectModel::SceneRecallAvailableRole,
        IntensityMasterAvailableRole = SpaceObjectModel::IntensityMasterAvailableRole,
        IntensityOverrideAvailableRole = SpaceObjectModel::IntensityOverrideAvailableRole,
        ColourTemperatureOverrideAvailableRole = SpaceObjectModel::ColourTemperatureOverrideAvailableRole,
        ColourOverrideAvailableRole = SpaceObjectModel::ColourOverrideAvailableRole,
        IsSpaceRole,
    };

    explicit QmlSpaceGroupModel(QObject* parent = nullptr);
    ~QmlSpaceGroupModel() override;

    int count() const { return rowCount(); }
    QSortFilterProxyModel* spaceSortFilterModel() const { return m_spaceSortFilterModel; }
    void setSpaceSortFilterModel(QSortFilterProxyModel* model);
    QIdentityProxyModel* groupProxyModel() const { return m_groupProxyModel; }
    void setGroupProxyModel(QIdentityProxyModel* model);
    uint rootSpaceId() const { return m_rootSpaceId; }
    void setRootSpaceId(uint spaceId);
    bool templatelessPagesVisible() const { return m_templatelessPagesVisible; }
    void setTemplatelessPagesVisible(bool visible);
    bool includeParent() const { return m_includeParent; }
    void setIncludeParent(bool include);
    bool groupsVisible() const { return m_groupsVisible; }
    void setGroupsVisible(bool visible);

    // Lists the entries afresh; nothing while either model is missing.
    void rebuild();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void modelChanged();

private:
    enum class Kind
    {
        Space,
        Group,
    };
    // A row of the space or the group list model.
    struct Entry
    {
        Kind kind;
        int row;
    };

    // Not owned; a model QML destroys first reads as missing.
    QPointer<QSortFilterProxyModel> m_spaceSortFilterModel;
    QPointer<QIdentityProxyModel> m_groupProxyModel;
    std::map<int, Entry> m_entries;
    uint m_rootSpaceId = NO_ID;
    bool m_templatelessPagesVisible = false;
    bool m_includeParent = true;
    bool m_groupsVisible = true;
};

} // namespace Touch::V1
