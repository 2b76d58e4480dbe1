#pragma once

#include <optional>
#include <vector>

#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QAbstractItemView>

// One column of equally tall rows (column 0 of a flat model's top level), split into
// groups of consecutive rows whose values of the group role are equal. With two groups
// or more each group has a header line showing its value, groups stand a gap apart and
// rows are painted as grouped (State_Sibling); with one group it is a plain list.
//
// The group list is a layout cache: dropped on every change of the model's rows or data,
// on polish and on a font change, and built again by the first geometry update, hit test
// or paint that needs it.
class GroupingListView : public QAbstractItemView
{
public:
    struct Group
    {
        QPersistentModelIndex firstIndex;
        int rowCount = 1;
    };

    explicit GroupingListView(QWidget* parent = nullptr);
    ~GroupingListView() override;

    // Regroups the rows when the role changes.
    void setGroupRole(int role);
    int groupRole() const { return m_groupRole; }
    int headerHeight() const { return m_headerHeight; }
    // The groups and the size of everything shown, built when needed.
    const std::vector<Group>& groups() const;
    QSize contentSize() const;
    // Two groups or more.
    bool isGrouped() const;
    QModelIndex hoverIndex() const { return m_hoverIndex; }

    void setModel(QAbstractItemModel* model) override;
    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void reset() override;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;

    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;

    // A row's rectangle in unscrolled viewport coordinates; empty for an invalid index
    // or a row in no group.
    QRect itemRect(const QModelIndex& index) const;
    void paintGroupHeaders(QPainter& painter);
    void setHoverIndex(const QPersistentModelIndex& index);
    void updateHoverFromCursor();

private:
    // Where the groups lie, kept beside the group list and built with it, so that a row
    // or a point finds its group by binary search.
    struct GroupSpan
    {
        int firstRow = 0;
        int rowCount = 0;
    };

    void buildGroups() const;
    void ensureGroups() const;
    void invalidateGroups();
    int rowHeight() const;
    int gap() const;
    // header + gap when grouped, else 0: what each group adds besides its rows.
    int groupSpacing() const;
    // The group that holds the row; -1 for none.
    int groupOfRow(int row) const;
    // The top of the group's header, unscrolled, for the given row height.
    int groupTop(int group, int height) const;

    int m_headerHeight = 0;
    int m_groupRole = Qt::UserRole;
    mutable std::optional<std::vector<Group>> m_groups;
    mutable std::vector<GroupSpan> m_spans;
    mutable QSize m_contentSize;
    // The row height the spans were laid out with.
    mutable int m_rowHeight = 0;
    QPersistentModelIndex m_hoverIndex;
    QMetaObject::Connection m_rowsRemoved;
};
