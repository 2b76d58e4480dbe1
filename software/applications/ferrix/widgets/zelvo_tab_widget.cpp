/*
 * Lays a row of tabs and a tool bar above a scroller that holds the stack of pages. The tab bar
 * leads the selection: its change moves the stack to the same index, and the stack's own change is
 * what emits currentChanged(). Tabs and pages are matched by index alone, so both must keep the
 * same order. Actions added to the widget are handed on to the tool bar.
 */
#include "widgets/zelvo_tab_widget.h"

#include <algorithm>

#include <QtGui/QActionEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/util/page_scrolling.h"

// Worked out from the icon size and the layout's margins, not from the actions present, so an
// empty bar gives the same result as a full one.
QSize ProppedUpToolBar::minimumSizeHint() const
{
    QStyleOptionToolBar option;
    initStyleOption(&option);
    QSize size = style()->sizeFromContents(QStyle::CT_ToolButton, &option, iconSize(), this);
    if (const QLayout* toolBarLayout = layout()) {
        const QMargins margins = toolBarLayout->contentsMargins();
        size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    return size;
}

ZelvoTabWidget::ZelvoTabWidget(QWidget* parent)
    : QWidget(parent), m_tabBar(new QTabBar), m_toolBar(new ProppedUpToolBar), m_stack(new QStackedWidget),
      m_top(new QHBoxLayout)
{
    // The base line is left out because paintEvent() draws one across the whole width.
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);

    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(0);
    m_top->addWidget(m_tabBar);
    m_top->addWidget(m_toolBar, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_top);
    const int m = int(Korvel::dpiScaled(4));
    const int t = int(Korvel::dpiScaled(2));
    m_stack->setContentsMargins(m, m + t, m, m);
    m_scroller = new PageScrolling::CappedScroller(m_stack, "tabPageScroller",
                                                  PageScrolling::CappedScroller::Least::Nothing);
    // The strip keeps its height as the tabs change: a taller page would push the tab row
    // up, and whatever lies above it (the plan) would jump under the pointer.
    m_scroller->setNaturalOfTallestPage(true);
    column->addWidget(m_scroller, 1);

    connect(m_tabBar, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);
    connect(m_stack, &QStackedWidget::currentChanged, this, [this] { emit currentChanged(); });
}

int ZelvoTabWidget::addTab(QWidget* page, const QString& title)
{
    // The first tab becomes current before its page exists, and the stack ignores that index;
    // inserting the page then makes it current and emits currentChanged().
    const int index = m_tabBar->addTab(title);
    m_stack->insertWidget(index, page);
    return index;
}

void ZelvoTabWidget::setTabText(int index, const QString& text)
{
    m_tabBar->setTabText(index, text);
}

void ZelvoTabWidget::setTabToolTip(int index, const QString& text)
{
    m_tabBar->setTabToolTip(index, text);
}

int ZelvoTabWidget::indexOf(QWidget* page) const
{
    return m_stack->indexOf(page);
}

QWidget* ZelvoTabWidget::currentWidget() const
{
    return m_stack->currentWidget();
}

void ZelvoTabWidget::setCurrentWidget(QWidget* page)
{
    // Goes through the tab bar so that tab and page change together.
    const int index = m_stack->indexOf(page);
    if (index >= 0)
        m_tabBar->setCurrentIndex(index);
}

QAction* ZelvoTabWidget::addToolBarWidget(QWidget* widget)
{
    return m_toolBar->addWidget(widget);
}

QAction* ZelvoTabWidget::addToolBarSeparator()
{
    return m_toolBar->addSeparator();
}

void ZelvoTabWidget::addToolBarSpacer()
{
    // The expanding width pushes whatever is added later towards the far end.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
}

void ZelvoTabWidget::setLeastHeightLimit(int height)
{
    // The scroller takes the limit without the tab row: 300 with a row of 32 leaves 268, and a
    // limit below the row's height gives 0.
    m_scroller->setLeastHeightLimit(std::max(0, height - m_top->minimumSize().height()));
}

bool ZelvoTabWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ActionAdded)
        m_toolBar->addAction(static_cast<QActionEvent*>(event)->action());
    else if (event->type() == QEvent::ActionRemoved)
        m_toolBar->removeAction(static_cast<QActionEvent*>(event)->action());
    return QWidget::event(event);
}

void ZelvoTabWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double width = Korvel::dpiScaled(2);
    painter.setPen(ZelvoStyle::stylePen(palette().color(QPalette::AlternateBase), width));
    const QRect stack = m_scroller->geometry();
    // Half the pen's width down, so the whole stroke falls inside the extra top margin the
    // constructor gave the stack.
    const double y = stack.top() + width / 2;
    painter.drawLine(QPointF(stack.left(), y), QPointF(stack.right(), y));
}
