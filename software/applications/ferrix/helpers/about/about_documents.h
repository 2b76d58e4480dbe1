#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include "widgets/lazily_loaded_document.h"

class AnnouncementDatabase;

// The two notes installed with the program: what is new in the running version and the
// release notes. Each is read only when a page first shows it. Made once by the engine;
// when the release notes are installed they also appear in the notifications inbox.
class AboutDocuments
{
    Q_DECLARE_TR_FUNCTIONS(AboutDocuments)

public:
    static constexpr const char* NEW_FEATURES_FILE = "new_features/new_features.html";
    static constexpr const char* RELEASE_NOTES_FILE = "readme.html";

    // The files are looked for beside the program, then one folder up (a build tree).
    explicit AboutDocuments(AnnouncementDatabase* announcements);
    AboutDocuments(AnnouncementDatabase* announcements, const QString& applicationFolder);

    void retranslate();

    LazilyLoadedHtmlDocumentFromFile& newFeatures() { return m_newFeatures; }
    LazilyLoadedHtmlDocumentFromFile& releaseNotes() { return m_releaseNotes; }

    // "What's new in 2.5" for the running version.
    static QString whatsNewTitle();
    // The maker's copyright line, with the year the program was built.
    static QString copyrightNotice();

private:
    LazilyLoadedHtmlDocumentFromFile m_newFeatures;
    LazilyLoadedHtmlDocumentFromFile m_releaseNotes;
};

// The licence text of the About window: the end user licence and the notices of the
// libraries the program links, from the compiled-in ":/eula.txt" and
// ":/source_licenses.txt". A resource that is missing leaves its section out. The headings
// take the palette's link colour of the moment the text is built.
class LicenceDocument : public LazilyLoadedDocument
{
    Q_DECLARE_TR_FUNCTIONS(LicenceDocument)

public:
    static constexpr const char* EULA_RESOURCE = ":/eula.txt";
    static constexpr const char* SOURCE_LICENCES_RESOURCE = ":/source_licenses.txt";

    LicenceDocument() = default;
    // Other resources, for tests.
    LicenceDocument(const QString& eulaPath, const QString& sourceLicencesPath);

    QString title() const override;
    bool isAvailable() const override { return true; }
    void load(QTextDocument& document) override;

    // The HTML the document is built from; its style sheet is the resource "format.css".
    QString html() const;

private:
    QString m_eulaPath = QString::fromLatin1(EULA_RESOURCE);
    QString m_sourceLicencesPath = QString::fromLatin1(SOURCE_LICENCES_RESOURCE);
};
