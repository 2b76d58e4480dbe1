#include "widgets/util/page_scrolling.h"

#include <algorithm>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtGui/QPixmap>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include "korvel_widgets/widgets/semi_scroll_area.h"

namespace PageScrolling {

bool CurrentPageStack::hasHeightForWidth() const
{
    const QWidget* page = currentWidget();
    return page && page->hasHeightForWidth();
}

int CurrentPageStack::heightForWidth(int width) const
{
    const QWidget* page = currentWidget();
    if (!page || !page->hasHeightForWidth())
        return -1;
    return page->heightForWidth(width);
}

namespace {

// Frameless, resizing the pages to its room and drawn on its parent's background.
void holdPages(QScrollArea* scroller, QStackedWidget* pages, const char* objectName)
{
    scroller->setObjectName(QLatin1String(objectName));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(pages);
    scroller->viewport()->setAutoFillBackground(false);
    pages->setAutoFillBackground(false);
}

} // namespace

CappedScroller::CappedScroller(QStackedWidget* pages, const char* objectName, Least least)
    : m_least(least)
{
    holdPages(this, pages, objectName);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page left behind passes the focus on as it hides, and the area scrolls to wherever
    // that lands on the new page (down to a list): each page opens at its top instead, its
    // own lists left where the user had them.
    connect(pages, &QStackedWidget::currentChanged, this,
            [this] { verticalScrollBar()->setValue(verticalScrollBar()->minimum()); });
}

void CappedScroller::setLeastHeightLimit(int height)
{
    if (height == m_limit)
        return;
    m_limit = height;
    updateGeometry();
}

int CappedScroller::naturalHeight() const
{
    // A page that can be squeezed below the height it is made for (a list of cards) asks for
    // that height: the area, not the page, gives way to the limit.
    const int height = std::max(widget()->minimumSizeHint().height(), wantedHeight());
    return std::min(height, m_limit);
}

void CappedScroller::setNaturalOfTallestPage(bool tallest)
{
    if (tallest == m_tallest)
        return;
    m_tallest = tallest;
    updateGeometry();
}

int CappedScroller::wantedHeight() const
{
    int height = widget()->sizeHint().height();
    const auto* pages = qobject_cast<const QStackedWidget*>(widget());
    if (!m_tallest || !pages)
        return height;
    // Hidden pages count for nothing in the stack's own answer (each asks only for the page
    // it shows); here each counts as it would if shown.
    const QMargins margins = pages->contentsMargins();
    for (int i = 0; i < pages->count(); ++i) {
        const QWidget* page = pages->widget(i);
        const int wanted = std::max(page->minimumSizeHint().height(), page->sizeHint().height());
        height = std::max(height, wanted + margins.top() + margins.bottom());
    }
    return height;
}

void CappedScroller::setLeast(Least least)
{
    if (least == m_least)
        return;
    m_least = least;
    updateGeometry();
}

QSize CappedScroller::minimumSizeHint() const
{
    const QSize least = widget()->minimumSizeHint();
    const int height = m_least == Least::Natural     ? naturalHeight()
                       : m_least == Least::PagesLeast ? std::min(least.height(), m_limit)
                                                      : 0;
    return QSize(least.width() + verticalScrollBar()->sizeHint().width(), height);
}

QSize CappedScroller::sizeHint() const
{
    const QSize wanted = widget()->sizeHint();
    return QSize(wanted.width() + verticalScrollBar()->sizeHint().width(), wantedHeight());
}

bool CappedScroller::eventFilter(QObject* watched, QEvent* event)
{
    // A page that needs another size changes the area's.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

bool CappedScroller::viewportEvent(QEvent* event)
{
    // The pages' own geometry update reaches the viewport that holds them.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}

QScrollArea* scrollerFor(QStackedWidget* pages, const char* objectName, QWidget* parent)
{
    auto* scroller = new QScrollArea(parent);
    holdPages(scroller, pages, objectName);
    return scroller;
}

void showOnly(QStackedWidget* pages, QWidget* page)
{
    // Hidden pages are ignored so that only the shown page's least size counts; the shown
    // page gets back the policy it was made with, which its layout may rely on.
    static const char* const OWN_POLICY = "pageScrollingOwnPolicy";
    for (int i = 0; i < pages->count(); ++i) {
        QWidget* each = pages->widget(i);
        const QVariant kept = each->property(OWN_POLICY);
        if (!kept.isValid())
            each->setProperty(OWN_POLICY, QVariant::fromValue(each->sizePolicy()));
        if (each == page)
            each->setSizePolicy(each->property(OWN_POLICY).value<QSizePolicy>());
        else
            each->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    pages->setCurrentWidget(page);
}

void followCurrentPage(QStackedWidget* pages)
{
    if (QWidget* current = pages->currentWidget())
        showOnly(pages, current);
    QObject::connect(pages, &QStackedWidget::currentChanged, pages, [pages](int index) {
        if (QWidget* current = pages->widget(index))
            showOnly(pages, current);
    });
}

QWidget* firstInput(QWidget* page)
{
    if (!page)
        return nullptr;
    QWidget* first = nullptr;
    QPoint firstAt;
    for (QWidget* each : page->findChildren<QWidget*>()) {
        // A scroll area passes the focus to what it holds: the inputs inside it count.
        if (qobject_cast<QScrollArea*>(each) || !(each->focusPolicy() & Qt::TabFocus))
            continue;
        if (!each->isVisibleTo(page) || !each->isEnabled() || each->focusProxy())
            continue;
        const QPoint at = each->mapTo(page, QPoint(0, 0));
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = each;
            firstAt = at;
        }
    }
    return first;
}

void startAtTop(QScrollArea* scroller, QWidget* page)
{
    if (!page)
        return;
    QList<QScrollArea*> areas = page->findChildren<QScrollArea*>();
    if (scroller)
        areas.append(scroller);
    for (QScrollArea* area : areas) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
    }
    QWidget* input = firstInput(page);
    if (!input)
        return;
    // Innermost first: each area then brings its part of the way into its own view. An
    // input larger than the view (a list, a plan) is shown from its top left.
    const auto bring = [](QScrollBar* bar, int from, int length, int room) {
        if (length > room) {
            bar->setValue(from);
        } else if (from < bar->value()) {
            bar->setValue(from);
        } else if (from + length > bar->value() + room) {
            bar->setValue(from + length - room);
        }
    };
    for (QWidget* up = input->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (area && areas.contains(area) && area->widget() && area->widget()->isAncestorOf(input)) {
            const QRect where(input->mapTo(area->widget(), QPoint(0, 0)), input->size());
            bring(area->verticalScrollBar(), where.top(), where.height(), area->viewport()->height());
            bring(area->horizontalScrollBar(), where.left(), where.width(), area->viewport()->width());
        }
        if (up == scroller)
            break;
    }
}

void settlePendingLayouts()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void bringIntoView(QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return;
    // A widget just shown has no place yet: its layouts, and the scroll areas' room for
    // them, are settled first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            if (area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget, 0, 0);
        } else if (auto* semi = dynamic_cast<SemiScrollArea*>(up)) {
            if (semi->widget() && semi->widget()->isAncestorOf(widget))
                semi->ensureWidgetVisible(widget, 0);
        }
    }
}

namespace {

// The geometry the page takes in place of the shown one. In a scroller round the pages
// (its horizontal bar off), a page taller than the view has the vertical bar shown beside
// it, and a page that fits has it hidden: the page is then narrower or wider than the one
// it replaces, and a page made ready at the other width would lay itself out anew when
// shown.
QRect geometryInPlaceOf(const QWidget* page, const QWidget* current)
{
    QWidget* pages = page->parentWidget();
    QWidget* port = pages ? pages->parentWidget() : nullptr;
    auto* scroller = port ? qobject_cast<QScrollArea*>(port->parentWidget()) : nullptr;
    if (!scroller || scroller->widget() != pages || scroller->viewport() != port || !scroller->widgetResizable()
        || scroller->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded
        || scroller->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return current->geometry();
    const QMargins margins = pages->contentsMargins();
    const QSize view = scroller->maximumViewportSize();
    const int barWidth = scroller->verticalScrollBar()->sizeHint().width();
    // As the area weighs the page against its view: its least height at the width it
    // has without the bar.
    const auto leastHeight = [&](int viewWidth) {
        const int width = viewWidth - margins.left() - margins.right();
        int least = page->minimumSize().height() > 0 ? page->minimumSize().height() : page->minimumSizeHint().height();
        if (page->hasHeightForWidth())
            least = std::max(least, page->heightForWidth(width));
        return least + margins.top() + margins.bottom();
    };
    const int needed = leastHeight(view.width());
    const bool bar = needed > view.height();
    const int width = view.width() - (bar ? barWidth : 0);
    const int height = std::max(view.height(), bar ? leastHeight(width) : needed);
    return QRect(margins.left(), margins.top(), width - margins.left() - margins.right(),
                 height - margins.top() - margins.bottom());
}

} // namespace

bool showOnceUnseen(QWidget* page, const QWidget* current, QWidget* partsOf)
{
    if (!page || !current || page == current || !current->isVisible() || !page->isHidden())
        return false;
    page->setGeometry(geometryInPlaceOf(page, current));
    page->show();
    // Painted once off the screen at the window's pixel ratio: the caches of its first
    // paint (glyphs, style pixmaps, pictures a view keeps of its own) are filled here.
    const qreal ratio = page->devicePixelRatioF();
    QPixmap canvas(page->size() * ratio);
    canvas.setDevicePixelRatio(ratio);
    page->render(&canvas);
    page->hide();
    if (!partsOf)
        return true;
    std::vector<QWidget*> hidden;
    for (QWidget* widget : partsOf->findChildren<QWidget*>()) {
        if (widget->isHidden() && !widget->isWindow())
            hidden.push_back(widget);
    }
    for (QWidget* widget : hidden)
        widget->setVisible(true);
    page->show();
    page->hide();
    for (QWidget* widget : hidden)
        widget->setVisible(false);
    return true;
}

} // namespace PageScrolling
