#pragma once

#include <memory>
#include <optional>

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

#include "core/month.h"
#include "views/calendar/days_layout.h"
#include "views/calendar/month_and_year.h"
#include "views/view_header.h"
#include "views/view_layout.h"

class QPainter;

namespace Scheduling {

class AbstractRenderer;
class DateMapper;
class ViewTransform;

namespace Calendar {

// A grid of cells that a calendar widget shows below its navigation bar. Not a widget:
// it owns the cell geometry, builds a paint list for a renderer when something changed,
// and reacts to the pointer as a PageView forwards it.
class Page : public QObject
{
    Q_OBJECT

public:
    // The area kind of the selected day or month, the first of the application's own.
    enum AreaKind
    {
        SelectedCellArea = ViewLayout::FirstCustomKind,
    };

    explicit Page(QObject* parent = nullptr);
    ~Page() override;

    virtual QSize minimumSize() const { return QSize(0, 0); }
    virtual void buildContent(CellPaintList& content) = 0;
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    virtual void activateCell(const QPoint& cell) = 0;
    virtual void resized(const QSize&) {}
    virtual void paintOverlay(AbstractRenderer&, QPainter&, const QRect&) {}

    QSize size() const { return m_size; }
    void setSize(const QSize& size);
    QMargins contentMargins() const;
    void setContentMargins(int left, int top, int right, int bottom);
    // None is ignored; the renderer draws through this page's transform.
    void setRenderer(std::shared_ptr<AbstractRenderer> renderer);
    const std::shared_ptr<AbstractRenderer>& renderer() const { return m_renderer; }
    const std::shared_ptr<ViewTransform>& viewTransform() const { return m_transform; }

    bool isHoverEnabled() const { return m_hoverEnabled; }
    void setHoverEnabled(bool enabled);
    bool hasHover() const { return m_hasHover; }
    QPoint hoveredCell() const { return m_hoveredCell; }
    void clearHover();

    // The content is rebuilt at the next paint, and the whole page repainted.
    void markDirty();
    bool isDirty() const { return m_dirty; }
    const CellPaintList& content() const { return m_content; }
    // Cells fill the area right of and below the headers exactly.
    void updateTransform();
    // None outside the grid.
    std::optional<QPoint> cellAtPoint(const QPointF& point) const;

    void mouseMoveAt(const QPointF& point);
    void mousePressAt(const QPointF& point);
    void paint(QPainter& painter, const QRect& rect);

signals:
    // A null region asks for a repaint of everything.
    void update(const QRect& region);
    void update();
    void minimumSizeChanged(const QSize& size);

private:
    QSize m_size;
    bool m_hoverEnabled = false;
    QPoint m_hoveredCell;
    bool m_hasHover = false;
    std::shared_ptr<ViewTransform> m_transform;
    std::shared_ptr<AbstractRenderer> m_renderer;
    CellPaintList m_content;
    bool m_dirty = true;
};

// Shows one page and hands it the pointer; the page is not owned.
class PageView : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(Page* page, QWidget* parent = nullptr);

    Page* page() const { return m_page; }
    void setPage(Page* page);

protected:
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectPage();
    void onPageUpdate(const QRect& region);

    QPointer<Page> m_page;
};

// The day names above the days of a month, starting on the weekday of the first date.
class HorizontalHeaderBuilder : public ViewHeaderBuilder
{
public:
    // Label formats.
    enum
    {
        NoText = 0,
        FirstLetter = 1,
        ShortName = 2,
        LongName = 3,
    };

    explicit HorizontalHeaderBuilder(const DateMapper& mapper);

    std::shared_ptr<ViewHeader> build() override;
    // The header's height in pixels.
    void setExtent(int thickness) override;
    // One section per column.
    void setLogicalSize(const QSize& size) override;
    void setDateMapper(const DateMapper* mapper) override;
    // Format 0 hides the header.
    void setLabelFormat(int format);

    int labelFormat() const { return m_labelFormat; }
    int columnCount() const { return m_columnCount; }
    int thickness() const { return m_thickness; }
    QDate firstDate() const { return m_firstDate; }

private:
    void addSections();
    void relabel();
    QString label(int section) const;

    int m_columnCount = 0;
    int m_thickness = 0;
    QDate m_firstDate;
    int m_labelFormat = ShortName;
};

// The days of the shown month in six whole weeks under a row of day names. Follows the
// selection to its month; a click selects a day.
class DaysOfMonthPage : public Page, public ViewHeaderCache
{
    Q_OBJECT

public:
    // Text kinds of the day numbers; rectangle kinds are 0 hover, 2 and 3 the days of the
    // earlier and the later month, 4 today and 100 the selection.
    enum TextKind
    {
        OrdinaryDay = 0,
        HoveredDay = 100,
        WeekendDay = 101,
        EarlierMonthDay = 102,
        LaterMonthDay = 103,
        Today = 104,
        SelectedDay = 105,
    };

    DaysOfMonthPage(std::shared_ptr<MonthAndYear> monthAndYear, DateSelection* selection, QObject* parent = nullptr);
    ~DaysOfMonthPage() override;

    QSize minimumSize() const override;
    void buildContent(CellPaintList& content) override;
    int columnCount() const override { return 7; }
    int rowCount() const override { return m_layout.weekCount(); }
    void activateCell(const QPoint& cell) override;
    void resized(const QSize& size) override;
    void paintOverlay(AbstractRenderer& renderer, QPainter& painter, const QRect& rect) override;

    // The header extents become the transform's header size.
    void headersChanged();
    void setHeaderFormat(int format);
    int headerFormat() const { return m_headerBuilder->labelFormat(); }
    QSize minimumCellSize() const { return m_minimumCellSize; }
    void setMinimumCellSize(const QSize& size);
    bool showToday() const { return m_showToday; }
    void setShowToday(bool show);

    const DaysLayout& layout() const { return m_layout; }
    DateSelection* selection() const { return m_selection; }
    HorizontalHeaderBuilder* headerBuilder() const { return m_headerBuilder; }

private:
    void onLayoutChanged();
    void onSelectedDateChanged();

    QSize m_minimumCellSize{0, 0};
    bool m_showToday = true;
    DaysLayout m_layout;
    HorizontalHeaderBuilder* m_headerBuilder = nullptr;
    DateSelection* m_selection;
};

// The twelve months of a year in four columns and three rows; a click selects one.
class MonthsOfYearPage : public Page
{
    Q_OBJECT

public:
    enum TextKind
    {
        OrdinaryMonth = 0,
        HoveredMonth = 100,
        SelectedMonth = 105,
    };

    explicit MonthsOfYearPage(QLocale::FormatType monthNameFormat, QObject* parent = nullptr);

    void buildContent(CellPaintList& content) override;
    int columnCount() const override { return 4; }
    int rowCount() const override { return 3; }
    void activateCell(const QPoint& cell) override;

    QLocale::FormatType monthNameFormat() const { return m_monthNameFormat; }
    std::optional<Korvel::Month> selectedMonth() const { return m_selectedMonth; }
    void setSelectedMonth(Korvel::Month month);
    void clearSelection();

signals:
    void selectedMonthChanged();

private:
    QLocale::FormatType m_monthNameFormat;
    std::optional<Korvel::Month> m_selectedMonth;
};

} // namespace Calendar
} // namespace Scheduling
