#pragma once

#include <climits>
#include <vector>

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtWidgets/QAbstractItemView>

class TaggingItemDelegate;

// An item view of a two-level model: every top-level row is a group (a tag set) shown by
// its header item, and the group's children (its tags) are chips that flow from left to
// right and wrap into lines. The headers stand either in a column on the left with their
// chips beside them, or each on a line of its own above its chips. The delegate draws
// every item; the view keeps the rectangles of the last layout, which model changes mark
// out of date and the next hit test, geometry query or paint computes again.
class TagsView : public QAbstractItemView
{
    Q_OBJECT

public:
    enum LayoutMode
    {
        SideHeaders = 0,
        TopHeaders = 1,
    };

    // Rectangles in content coordinates (not scrolled).
    struct Group
    {
        QRectF headerRect;
        // 1 or more.
        int lineCount = 1;
        // One per child row, in row order.
        QList<QRectF> tagRects;
    };

    explicit TagsView(QWidget* parent = nullptr);

    // Not owned. The delegate follows the view's layout mode.
    void setItemDelegate(TaggingItemDelegate* delegate);
    TaggingItemDelegate* taggingItemDelegate() const { return taggingDelegate; }

    int layoutMode() const { return m_layoutMode; }
    void setLayoutMode(int mode);

    // The gap between neighbouring chips of a line; none at first.
    int chipSpacing() const { return m_chipSpacing; }
    void setChipSpacing(int spacing);

    void setModel(QAbstractItemModel* model) override;

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void reset() override;

    // The layout as it stands now, computed first when it is out of date.
    const QList<Group>& groups() const;
    QSize contentSize() const;
    // The width the side-header layout needs to show every header with at least the
    // widest chip beside it, from the delegate's hints; 0 without a model.
    int sideHeadersWidth() const;
    // The smallest line height of the last layout: the vertical scroll step.
    int minimumLineHeight() const { return m_minimumLineHeight; }

signals:
    // The mouse left the item it was over (hover tracking ends on an invalid index).
    void exited(const QModelIndex& index);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void markLayoutDirty() { m_layoutDirty = true; }
    void ensureLayout() const;
    void layOut() const;
    struct Hints;
    void collectHints(Hints& hints) const;
    void layoutSideHeaders(const Hints& hints) const;
    void layoutTopHeaders(const Hints& hints) const;
    // Places one group's chips in a chip area whose top-left corner is the origin; the
    // area's height.
    double layoutChips(Group& group, const QList<QSize>& hints, double availableWidth, const QPointF& origin,
                       int& widestChip) const;
    // The scroll bars follow a size that changed.
    void storeContentSize(int width, int height) const;
    void paintItem(QPainter& painter, QStyleOptionViewItem& option, const QModelIndex& index, const QRectF& rect,
                   bool focused) const;
    void clearHover();

    // Hit tests in content coordinates; a chip only when chipsOnly.
    QModelIndex indexAtContent(const QPointF& point, bool chipsOnly = false) const;
    QModelIndex chipIndex(int group, int row) const;
    QModelIndex lastChipOf(int group) const;
    // The last chip of the line that holds chip `row` of the group.
    QModelIndex lastChipOfLine(int group, int row) const;
    int firstRowOfLine(int group, int row) const;

    std::vector<QMetaObject::Connection> m_modelConnections;
    QPersistentModelIndex m_hoverIndex;
    int m_layoutMode = SideHeaders;
    int m_chipSpacing = 0;
    mutable bool m_layoutDirty = true;
    mutable bool m_geometryDirty = false;
    mutable int m_contentWidth = 0;
    mutable int m_contentHeight = 0;
    mutable int m_minimumLineHeight = INT_MAX;
    mutable QList<Group> m_groups;
    TaggingItemDelegate* taggingDelegate = nullptr;
};
