#include "widgets/util/helper/helper_rich_text_view.h"

#include "widgets/feed/feed_text_browser.h"

HelperRichTextView::HelperRichTextView(QWidget* parent) : ProxyWidget<QTextBrowser>(parent)
{
    QTextBrowser* view = browser();
    view->setFrameShape(QFrame::NoFrame);
    QPalette pal = view->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setBrush(group, QPalette::Base, Qt::transparent);
    view->setPalette(pal);
    // The browser follows no link itself: a jump within the document scrolls to its anchor,
    // and anything else goes to the system's browser only when it is an https address.
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    QObject::connect(view, &QTextBrowser::anchorClicked, view, [view](const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
            view->scrollToAnchor(link.fragment());
        else
            openFeedLink(link);
    });
    setFocusProxy(view);
}
