#include "widgets/scene/timeline/timeline_context_widget.h"

#include <algorithm>
#include <cstdlib>

#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "appengine/scene_editor.h"
#include "appengine/services/simulation_services.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "ru_dev/timeline/time_cursor.h"
#include "ru_dev/timeline/timescale_model.h"
#include "widgets/scene/timeline/timeline_element_time_widget.h"
#include "widgets/scene/timeline/timeline_rows_widget.h"
#include "widgets/scene/timeline/timeline_widget.h"
#include "widgets/scene/timeline/timescale_widget.h"

namespace {

// The element times' own scroller: it asks for the height that shows every row and, where
// the pane is lower, takes what is left and scrolls.
class ElementTimeScroller : public SemiScrollArea
{
public:
    ElementTimeScroller() : SemiScrollArea(Qt::Vertical) {}

    QSize sizeHint() const override
    {
        QSize hint = SemiScrollArea::sizeHint();
        if (const QWidget* times = widget())
            hint.setHeight(std::max(hint.height(), times->minimumSizeHint().height() + 2 * frameWidth()));
        return hint;
    }
    QSize minimumSizeHint() const override { return SemiScrollArea::sizeHint(); }
};

} // namespace

TimelineContextWidget::TimelineContextWidget(const EditingContext& editing, const SimulationServices& simulation,
                                             SpaceMetaData* spaces, SpaceGroupCache* spaceGroups, QWidget* parent)
    : QWidget(parent), m_editing(editing), m_timeCursor(simulation.timeCursor()),
      m_rowHeight(int(Korvel::dpiScaled(31)))
{
    SceneEditor* scenes = editing.sceneEditor();
    m_timescale = new TimescaleWidget(scenes->timescale(), scenes->elementEditor(), m_timeCursor);
    m_rows = new TimelineRowsWidget(scenes->rowModel(), spaces, spaceGroups, m_rowHeight);
    m_timeline = new TimelineWidget(scenes->rowModel(), scenes->elementEditor(), simulation.timelineElementPainter(),
                                    scenes->timescale(), m_timeCursor, m_rowHeight);
    m_times = new TimelineElementTimeWidget(scenes);
    // A low pane (a small window, a high scale) scrolls the times on their own: the rows, the
    // time scale and the transport above them stay in sight.
    m_timesArea = new ElementTimeScroller();
    m_timesArea->setObjectName(QStringLiteral("timelineElementTimeScroller"));
    m_timesArea->setFrameShape(QFrame::NoFrame);
    m_timesArea->setWidget(m_times);
    m_timesArea->viewport()->setAutoFillBackground(false);
    m_timesArea->setFixedWidth(int(Korvel::dpiScaled(300)));
    m_scrollBar = new QScrollBar(Qt::Vertical);
    m_scrollBar->setSingleStep(m_rowHeight);

    auto* left = new QWidget();
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addSpacing(m_timescale->sizeHint().height());
    leftLayout->addWidget(m_rows, 1);

    auto* middle = new QWidget();
    auto* grid = new QGridLayout(middle);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_timescale, 0, 0);
    grid->addWidget(m_timeline, 1, 0);
    grid->addWidget(m_scrollBar, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);

    const int h = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    auto* right = new QWidget();
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, std::max(h, 0), 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(middle, 1);
    rightLayout->addSpacing(std::max(h, 0));
    rightLayout->addWidget(m_timesArea);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(1, 1);
    // Once the user has placed the handle, the headers keep the width given them.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_headersSizedByUser = true; });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(scenes, &SceneEditor::currentSceneChanged, this, [this](Archive::ObjectId sceneId) {
        if (int32_t(sceneId) == -1)
            m_timeCursor->clear();
    });
    connect(m_scrollBar, &QScrollBar::valueChanged, m_rows, &TimelineRowsWidget::setScrollOffset);
    connect(m_scrollBar, &QScrollBar::valueChanged, m_timeline, &TimelineWidget::setScrollOffset);
    // Opening another timeline resets the rows while the pane keeps its size: the range
    // must follow the new row count, or rows past the old range cannot be reached.
    connect(scenes->rowModel(), &TimelineRowModel::modelReset, this, &TimelineContextWidget::updateScrollRange);
    // The rows measure their names on the same reset, connected before this.
    connect(scenes->rowModel(), &TimelineRowModel::modelReset, this, &TimelineContextWidget::fitHeadersToNames);
    setFocusProxy(m_timeline);
}

void TimelineContextWidget::fitHeadersToNames()
{
    const int total = m_splitter->width();
    if (m_headersSizedByUser || total <= 0)
        return;
    // The names are shown whole where they fit in a quarter of the pane; the element area
    // keeps the rest (the splitter keeps it at its least width).
    const int least = m_rows->minimumSizeHint().width();
    const int wanted = std::clamp(m_rows->sizeHint().width(), least, std::max(least, total / 4));
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() == 2 && sizes[0] == wanted)
        return;
    m_splitter->setSizes({wanted, std::max(0, total - m_splitter->handleWidth() - wanted)});
}

void TimelineContextWidget::updateScrollRange()
{
    const int h = m_rows->height();
    const int rows = m_editing.sceneEditor()->rowModel()->rowCount();
    const int maximum = std::max(0, rows * m_rowHeight - h);
    m_scrollBar->setPageStep(h);
    m_scrollBar->setMaximum(maximum);
    m_scrollBar->setVisible(maximum > 0);
}

void TimelineContextWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeadersToNames();
    updateScrollRange();
}

void TimelineContextWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitHeadersToNames();
    updateScrollRange();
}

void TimelineContextWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (std::abs(delta.y()) < std::abs(delta.x())) {
        TimescaleModel* timescale = m_editing.sceneEditor()->timescale();
        const int64_t start = timescale->start().count();
        const int64_t width = timescale->end().count() - start;
        timescale->scrollTo(start + int64_t(delta.x()) * width / 120);
        event->accept();
        return;
    }
    QApplication::sendEvent(m_scrollBar, event);
}
