#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtGui/QTextDocument>

// A titled document that a page shows; a second text may go under the title.
class AbstractDocumentProvider
{
public:
    virtual ~AbstractDocumentProvider() = default;
    virtual QString title() const = 0;
    virtual QString subtitle() const = 0;
    virtual QTextDocument* document() = 0;
};

// A document that is read only when it is first shown, so that pages nobody opens cost
// nothing. A document that is still empty after loading (its source is missing or
// unreadable) is loaded again the next time it is asked for.
class LazilyLoadedDocument : public AbstractDocumentProvider
{
public:
    QString subtitle() const override { return QString(); }
    // Loads the document under the wait cursor while it is empty.
    QTextDocument* document() override;

    // Clears the document and fills it again under the wait cursor, for a source (or a
    // palette the text is coloured from) that changed.
    void reload();
    // The same, but only for a document already shown: one still empty is filled when it
    // is first asked for anyway.
    void reloadIfLoaded();

    virtual bool isAvailable() const = 0;
    // Fills the given (cleared) document.
    virtual void load(QTextDocument& document) = 0;

private:
    QTextDocument m_document;
};

// An HTML file, read as UTF-8, under a title; the path may be a file or a resource.
class LazilyLoadedHtmlDocumentFromFile : public LazilyLoadedDocument
{
public:
    LazilyLoadedHtmlDocumentFromFile(const QString& title, const QString& path);

    QString title() const override { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const QString& path() const { return m_path; }
    bool isAvailable() const override;
    void load(QTextDocument& document) override;

private:
    QString m_title;
    QString m_path;
};
