#pragma once

#include <QtCore/QSortFilterProxyModel>

// Orders the rows of any list by their display text in natural order, so that "Item 2"
// comes before "Item 10". Mode 1 (the default) compares letters case-sensitively, any
// other mode without regard to case. Its owner sets the source, turns dynamic sorting
// on and sorts column 0 ascending; the sort role is not used.
class NaturalOrderSortModel : public QSortFilterProxyModel
{
public:
    static constexpr int CASE_SENSITIVE = 1;

    explicit NaturalOrderSortModel(QObject* parent = nullptr);

    // Set before the source model; a new mode re-filters the rows.
    void setCaseSensitivity(int mode);
    int caseSensitivity() const { return m_mode; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int m_mode = CASE_SENSITIVE;
};
