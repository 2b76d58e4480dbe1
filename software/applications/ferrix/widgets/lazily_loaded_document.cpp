/*
 * Fills a QTextDocument when it is first asked for and hands out that same object from then on. An
 * empty document is the one sign that nothing is loaded: document() and reloadIfLoaded() both test
 * for it, and both go through reload(), which clears the text before calling the subclass's
 * load().
 */
#include "widgets/lazily_loaded_document.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace {

// Shows the wait cursor for as long as it lives, so a load that throws still puts the
// cursor back.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

QTextDocument* LazilyLoadedDocument::document()
{
    if (m_document.isEmpty())
        reload();
    return &m_document;
}

void LazilyLoadedDocument::reload()
{
    const WaitCursor waiting;
    m_document.clear();
    load(m_document);
}

void LazilyLoadedDocument::reloadIfLoaded()
{
    if (!m_document.isEmpty())
        reload();
}

LazilyLoadedHtmlDocumentFromFile::LazilyLoadedHtmlDocumentFromFile(const QString& title, const QString& path)
    : m_title(title)
    , m_path(path)
{
}

bool LazilyLoadedHtmlDocumentFromFile::isAvailable() const
{
    return QFileInfo(m_path).isFile();
}

void LazilyLoadedHtmlDocumentFromFile::load(QTextDocument& document)
{
    QFile file(m_path);
    // A file that cannot be opened leaves the document as reload() cleared it, so the next call of
    // document() tries again.
    if (!file.open(QIODevice::ReadOnly))
        return;
    document.setHtml(QString::fromUtf8(file.readAll()));
}
