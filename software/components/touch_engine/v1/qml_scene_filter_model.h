#pragma once

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QVariant>

namespace Touch::V1 {

// The scenes of one space in ascending number order with the off scene (number 0) last
// (QML type "SceneSortFilterModel"), over the scene list of the theme context.
class QmlSceneFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int spaceId READ spaceId WRITE setSpaceId)
    Q_PROPERTY(bool offVisible READ offVisible WRITE setOffVisible)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)
    Q_PROPERTY(QVariant offScene READ offScene NOTIFY modelChanged)

public:
    explicit QmlSceneFilterModel(QObject* parent = nullptr);

    int spaceId() const { return m_spaceId; }
    // -1 shows nothing.
    void setSpaceId(int spaceId);
    bool offVisible() const { return m_offVisible; }
    void setOffVisible(bool visible);
    int count() const { return rowCount(); }
    // The space's first off scene in source order (its "scene" role), shown or not;
    // invalid when it has none.
    QVariant offScene() const;

signals:
    void modelChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int m_spaceId = -1;
    bool m_offVisible = true;
};

} // namespace Touch::V1
