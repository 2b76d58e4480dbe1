#pragma once

#include <QtCore/QSortFilterProxyModel>

#include "stream/bitvector.h"

// Cuts the fixtures list down to a given set of fixtures for the browser pane; an empty set
// (size 0) shows every fixture. Keeps the source order: the sort proxy behind it sorts.
class FixtureFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FixtureFilterModel(QObject* parent = nullptr);

    // Replaces the set (its bits and its size) and filters again, also for an equal set.
    void setFixtureFilter(const bitvector& fixtureIds);
    const bitvector& fixtureFilter() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bitvector m_filter;
};
