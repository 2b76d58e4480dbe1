#include "widgets/util/helper/helper_rich_text_view.h"

HelperRichTextView::HelperRichTextView(QWidget* parent) : ProxyWidget<QTextBrowser>(parent)
{
    QTextBrowser* view = browser();
    view->setFrameShape(QFrame::NoFrame);
    QPalette pal = view->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setBrush(group, QPalette::Base, Qt::transparent);
    view->setPalette(pal);
    view->setOpenExternalLinks(true);
    setFocusProxy(view);
}
