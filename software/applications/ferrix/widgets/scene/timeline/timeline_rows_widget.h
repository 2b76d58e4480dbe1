#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class SpaceGroupCache;
class SpaceMetaData;
class TimelineRowModel;

// The column left of the timeline's element area that names each row: the target's name on
// a card whose colour and indentation show where the target sits among the spaces, with thin
// bars in the colours of the enclosing spaces. The headers of the rows in view (and a margin
// of rows around them) are rendered once into a cached pixmap and drawn shifted by the
// scroll offset; the pixmap never covers all rows of a long timeline, since the window
// system refuses images taller than 32,767 pixels.
class TimelineRowsWidget : public QWidget
{
    Q_OBJECT

public:
    // Rows rendered beyond each edge of the view, so that scrolling re-renders seldom.
    static constexpr int MARGIN_ROWS = 32;

    // groups: the engine's per-group colour, space and level; null shows group rows without
    // a space.
    TimelineRowsWidget(TimelineRowModel* rowModel, SpaceMetaData* spaceMetaData, SpaceGroupCache* groups,
                       int rowHeight, QWidget* parent = nullptr);

    void setScrollOffset(int px);
    int scrollOffset() const { return m_scrollOffset; }
    QSize minimumSizeHint() const override;
    // As wide as the widest row name needs to show whole (never narrower than the minimum).
    QSize sizeHint() const override;

    // The row's name as its header shows it: elided in the middle where the column is too
    // narrow for it; empty for a row without a header.
    QString shownName(int row) const;

    // How often the pixmap was rendered; for tests of the cache.
    int renderCount() const { return m_renderCount; }
    const QPixmap& cachedPixmap() const { return m_pixmap; }
    // The first row the cached pixmap holds.
    int cachedFirstRow() const { return m_firstRow; }

    // A space's level: its nesting depth minus one. A group's level is the group cache's.
    int levelOf(int row) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(int firstRow, int rowCount);
    void dropPixmap();
    int32_t groupSpace(uint16_t groupId) const;
    // The name of the row's target; empty for a row that is neither a space nor a group.
    QString nameOf(int row) const;
    // What the row's name may take of the width: the row less its indent and insets.
    int textWidth(int row, int width) const;
    // The widths the headers need are measured once per model reset or font change.
    void measureNames();

    TimelineRowModel* m_rowModel;
    SpaceMetaData* m_spaceMetaData;
    SpaceGroupCache* m_groups;
    int m_rowHeight;
    int m_scrollOffset = 0;
    QPixmap m_pixmap;
    int m_firstRow = 0;
    int m_rowsRendered = 0;
    int m_renderCount = 0;
    // The width the widest name needs to show whole; -1 until measured.
    mutable int m_wantedWidth = -1;
};
