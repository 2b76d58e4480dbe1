#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QSortFilterProxyModel>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

class GeometryCache;
class SpaceModel;

// Sorts rows by up to three numeric roles, each -1 when unused: a row without a value for
// the first role sorts before every row with one; equal rows fall back to the proxy's own
// comparison of its sort role. Views of spaces, groups and the objects in them reuse it
// with their own roles.
class SpaceChildSortModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // A role that differs from the stored one sorts and filters anew.
    void setFirstRole(int role);
    void setSecondRole(int role);
    void setThirdRole(int role);
    int firstRole() const { return m_first; }
    int secondRole() const { return m_second; }
    int thirdRole() const { return m_third; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void setRole(int& stored, int role);

    int m_first = -1;
    int m_second = -1;
    int m_third = -1;
};

// One space and every space inside it at any depth, in the order of spaces. Shows nothing
// until the parent space is set.
class ChildSpaceFilterModel : public QSortFilterProxyModel
{
public:
    ChildSpaceFilterModel(SpaceModel* spaces, QObject* parent = nullptr);

    void setParentSpace(int32_t spaceId);
    int32_t parentSpace() const { return m_parentSpace; }
    SpaceChildSortModel* sortModel() const { return m_sort; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    SpaceChildSortModel* m_sort;
    int32_t m_parentSpace = -1;
};

// The spaces that contain given fixture instances or touch stations (every one of them),
// or at least one of given plan points: the space choices of the property models. Shows
// nothing until something is set. Its owner sets the engine's space list as the source.
class SpaceFilterModel : public QSortFilterProxyModel
{
public:
    static constexpr size_t SPACE_BITS = 30;

    SpaceFilterModel(GeometryCache* geometry, QObject* parent = nullptr);

    // Array 4 (fixture instances) or 50 (stations); the proxy filters anew only when the
    // admitted spaces changed.
    void setObjects(Archive::ArrayId arrayId, const bitvector& objectIds);
    void setFixtureInstances(const bitvector& instanceIds);
    void setStations(const bitvector& stationIds);
    // The spaces holding any of the points, and the given space itself when it is one of
    // the 30.
    void setPoints(const std::vector<QPointF>& planPoints, int32_t spaceId);

    const bitvector& admittedSpaces() const { return m_admitted; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void admit(const bitvector& spaces);

    GeometryCache* m_geometry;
    bitvector m_admitted;
};
