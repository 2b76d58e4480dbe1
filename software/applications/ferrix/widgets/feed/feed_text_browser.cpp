/*
 * Hands https links of feed text to the system's browser and answers each resource request with
 * nothing, noting its address.
 */
#include "widgets/feed/feed_text_browser.h"

#include <QtGui/QDesktopServices>

bool openFeedLink(const QUrl& link)
{
    if (!link.isValid() || link.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    return QDesktopServices::openUrl(link);
}

FeedTextBrowser::FeedTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // With both off, a click only emits anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& link) { openFeedLink(link); });
}

QVariant FeedTextBrowser::loadResource(int, const QUrl& name)
{
    m_refused.append(name);
    return {};
}
