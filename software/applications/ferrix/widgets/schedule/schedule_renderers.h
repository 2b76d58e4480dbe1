#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPainterPath>

#include "views/abstract_renderer.h"
#include "widgets/schedule/schedule_item_style.h"

class ScheduleColours;

// Draws the calendar's day, week, month and day-list views, the event time page's day
// and the opening-times week: each occurrence as a rounded card with a strip in its tag
// set's or space's colour, what it activates, its times and a mark when it recurs.
class ZelvoScheduleRenderer : public Scheduling::AbstractRenderer
{
public:
    // Which edges of a piece run on beyond what is shown.
    enum OpenEdge : int
    {
        TopEdge = 1,
        LeftEdge = 2,
        BottomEdge = 4,
        RightEdge = 8,
    };

    // The colours are not owned and must outlive the renderer.
    explicit ZelvoScheduleRenderer(ScheduleColours& colours);

    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintMajorLines(QPainter& painter, const std::vector<QLineF>& lines) override;
    void paintMinorLines(QPainter& painter, const std::vector<QLineF>& lines) override;
    void paintArea4(QPainter& painter, const QRectF& rect) override;
    void paintHeaderBackground(QPainter& painter, const QRectF& rect) override;
    void paintLabel0(QPainter& painter, const Scheduling::ViewLayout::Label& label, const QPointF& point) override;
    double labelMargin() const override;
    void paintHeaderSeparator(QPainter& painter, const QLineF& line) override;
    void paintHeaderSeparator(QPainter& painter, const QLineF& line, int kind) override;
    void paintHeaderSection(QPainter& painter, const std::vector<Scheduling::ViewHeader::Label>& labels,
                            const QRectF& rect, int orientation) override;
    void paintItemPiece(QPainter& painter, const QRectF& rect, const Scheduling::Views::Item& item) override;
    void paintPreview(QPainter& painter, const QRectF& rect, bool accepted) override;
    void paintGuide(QPainter& painter, const QLineF& line, QStyle::State state) override;
    void paletteChanged() override;
    QFont labelFont(int kind) const override;
    // The title, where the card has too little room for it whole.
    QString cutShortText(const QRectF& rect, const Scheduling::Views::Item& item) const override;

    // One piece: the instance may be null (an item without one is drawn as a bare card).
    void drawItem(QPainter& painter, const QRectF& rect, bool enabled, bool selected, bool hovered, int openEdges,
                  const Scheduling::Instance* instance);

    // A major line solid, a minor one dashed, any other kind no pen; always a hairline.
    QPen guidePen(int kind) const;
    static QPainterPath itemOutline(const QRectF& rect, int openEdges);
    // The rectangle the icon took; empty when there was no room for it.
    QRectF drawItemIcon(QPainter& painter, const QRectF& rect, const QIcon& icon, bool enabled, bool selected) const;
    void drawItemTitle(QPainter& painter, const QString& title, const QRectF& area) const;
    void drawItemTimes(QPainter& painter, const Scheduling::Instance& instance, int openEdges, const QRectF& area) const;
    QString dateTimeText(const QDateTime& dateTime) const;
    // The start and end as a non-compact card shows them.
    QString timesText(const Scheduling::Instance& instance, int openEdges) const;

    bool compact = false;
    // The opening-times editor names only the weekday ("dddd").
    QString dateFormat;
    ScheduleItemStyle style;
    QIcon repeatIcon;
    QIcon brokenRecurrenceIcon;

private:
    // What a card shows of its instance: its colour strip, title and recurrence mark.
    struct ItemLook
    {
        QColor colour;
        QString title;
        const QIcon* icon = nullptr;
    };
    ItemLook itemLook(const Scheduling::Instance* instance) const;
    // The room for the title and times in the card, beside its recurrence mark if any.
    QRectF textArea(const QRectF& rect, const QRectF& iconArea) const;
    bool hasIconRoom(const QRectF& rect) const;
    // The part of the text area the title takes: in a compact card, after the time.
    QRectF titleArea(const QRectF& area) const;

    ScheduleColours& m_colours;
    QFont m_textFont;
    QFont m_titleFont;
};

// Draws the small month calendars: rounded cells for the hovered, selected and current
// day, and day numbers coloured by kind. Nothing of the schedule views' items or lines.
class ZelvoCalendarWidgetRenderer : public Scheduling::AbstractRenderer
{
public:
    ZelvoCalendarWidgetRenderer() = default;

    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintMajorLines(QPainter&, const std::vector<QLineF>&) override {}
    void paintMinorLines(QPainter&, const std::vector<QLineF>&) override {}
    void paintArea0(QPainter& painter, const QRectF& rect) override;
    void paintArea4(QPainter& painter, const QRectF& rect) override;
    void paintHeaderBackground(QPainter& painter, const QRectF& rect) override;
    void paintCustomArea(QPainter& painter, int kind, const QRectF& rect) override;
    void paintLabel0(QPainter& painter, const Scheduling::ViewLayout::Label& label, const QPointF& point) override;
    void paintCustomLabel(QPainter& painter, const Scheduling::ViewLayout::Label& label, int kind,
                          const QPointF& point) override;
    double labelMargin() const override { return 0.0; }
    void paintHeaderSeparator(QPainter&, const QLineF&) override {}
    void paintHeaderSeparator(QPainter&, const QLineF&, int) override {}
    void paintHeaderSection(QPainter& painter, const std::vector<Scheduling::ViewHeader::Label>& labels,
                            const QRectF& rect, int orientation) override;
    void paintItem(QPainter&, const QRectF&, uint8_t, const Scheduling::Instance*) override {}
    void paintPreview(QPainter&, const QRectF&, bool) override {}
    void paintGuide(QPainter&, const QLineF&, QStyle::State) override {}

    // The selected day or month.
    void drawAreaKind100(QPainter& painter, const QRectF& rect);
    void drawAreaKind101(QPainter&, const QRectF&) {}

private:
    void drawText(QPainter& painter, const Scheduling::ViewLayout::Label& label, const QPointF& point,
                  QPalette::ColorRole role);
};

// Where a label's text starts inside a rectangle, with its alignment and the margins,
// measured in the font.
QPointF scheduleLabelOffset(const QStaticText& text, Qt::Alignment alignment, const QFont& font, const QRectF& rect,
                            double left, double top, double right, double bottom);
