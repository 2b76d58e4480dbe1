#include "widgets/util/page_scrolling.h"

#include <QtCore/QVariant>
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

} // namespace PageScrolling
