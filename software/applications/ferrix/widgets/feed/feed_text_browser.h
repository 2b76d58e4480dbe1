#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QTextBrowser>

// Opens a link from the release feed in the system's web browser, and only when it is an
// https address; answers whether it was handed on.
bool openFeedLink(const QUrl& link);

// HTML text from the release feed (release notes, message bodies). It loads no resource of
// any kind, remote or local (images and style sheets stay out), follows no link itself and
// hands only https links to the web browser.
class FeedTextBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit FeedTextBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    // Every resource the text asked for, for tests.
    const QList<QUrl>& refusedResources() const { return m_refused; }

private:
    QList<QUrl> m_refused;
};
