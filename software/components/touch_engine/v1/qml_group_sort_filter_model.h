#pragma once

#include <QtCore/QSortFilterProxyModel>

#include "stations/touch_types.h"

namespace Touch::V1 {

class QmlGroup;
class QmlGroupObjectModel;

// The groups of one space in ascending user number (QML type "GroupSortFilterModel"),
// over the group list model; by default only those for which the station offers a page.
class QmlGroupSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(uint parentSpaceId READ parentSpaceId WRITE setParentSpaceId)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)
    Q_PROPERTY(bool templatelessPagesVisible READ templatelessPagesVisible WRITE setTemplatelessPagesVisible)

public:
    explicit QmlGroupSortFilterModel(QObject* parent = nullptr);
    QmlGroupSortFilterModel(QmlGroupObjectModel* source, SpaceId parentSpaceId, QObject* parent = nullptr);

    uint parentSpaceId() const { return m_parentSpaceId; }
    void setParentSpaceId(uint spaceId);
    int count() const { return rowCount(); }
    bool templatelessPagesVisible() const { return m_templatelessPagesVisible; }
    void setTemplatelessPagesVisible(bool visible);

    // Whether such a filter lists the group; false without one.
    static bool accepts(const QmlGroup* group, SpaceId parentSpaceId, bool templatelessPagesVisible);

signals:
    void modelChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void setUp();

    uint m_parentSpaceId = NO_ID;
    bool m_templatelessPagesVisible = false;
};

} // namespace Touch::V1
