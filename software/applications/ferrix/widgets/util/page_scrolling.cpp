#include "widgets/util/page_scrolling.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>

namespace PageScrolling {

QScrollArea* scrollerFor(QStackedWidget* pages, const char* objectName, QWidget* parent)
{
    auto* scroller = new QScrollArea(parent);
    scroller->setObjectName(QLatin1String(objectName));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(pages);
    scroller->viewport()->setAutoFillBackground(false);
    pages->setAutoFillBackground(false);
    return scroller;
}

void showOnly(QStackedWidget* pages, QWidget* page)
{
    for (int i = 0; i < pages->count(); ++i) {
        QWidget* each = pages->widget(i);
        const QSizePolicy::Policy policy = each == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        each->setSizePolicy(policy, policy);
    }
    pages->setCurrentWidget(page);
}

} // namespace PageScrolling
