#include "helpers/about/about_documents.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QPalette>
#include <QtGui/QTextDocument>

#include "appengine/application_host.h"
#include "appengine/feed/announcement.h"
#include "appengine/feed/announcement_database.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/application_folders.h"
#include "project/build_info.h"

namespace about_documents_detail {

// A resource's plain text for a <pre> block: CR LF pairs become line breaks, other line
// ends stay. The text is escaped, because licence texts write addresses as "<https://...>",
// which would otherwise be read as tags and vanish. False when it cannot be opened.
bool preformattedResource(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Escaping has to come before the line breaks are put in, or the <br/> tags would be escaped
    // as well. For example, a line "a" ended by CR LF and followed by "<b>" becomes
    // "a<br/>&lt;b&gt;".
    text = QString::fromUtf8(file.readAll()).toHtmlEscaped();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br/>"));
    return true;
}

} // namespace about_documents_detail

AboutDocuments::AboutDocuments(AnnouncementDatabase* announcements)
    : AboutDocuments(announcements, QCoreApplication::applicationDirPath())
{
}

AboutDocuments::AboutDocuments(AnnouncementDatabase* announcements, const QString& applicationFolder)
    : m_newFeatures(QString(), ApplicationFolders::applicationResourcePath(applicationFolder,
                                                                           QString::fromLatin1(NEW_FEATURES_FILE)))
    , m_releaseNotes(QString(), ApplicationFolders::applicationResourcePath(applicationFolder,
                                                                            QString::fromLatin1(RELEASE_NOTES_FILE)))
{
    // Both documents are constructed with empty titles, and this call fills them in. Calling it
    // again renews the titles in the current language.
    retranslate();
    // The announcement is made only if there are release notes to show and a database to take it.
    if (announcements && m_releaseNotes.isAvailable())
        announcements->mergeFeed(std::make_unique<ReleaseNotesAnnouncement>(currentSoftwareVersion()));
}

void AboutDocuments::retranslate()
{
    m_newFeatures.setTitle(whatsNewTitle());
    m_releaseNotes.setTitle(tr("Release notes"));
}

QString AboutDocuments::whatsNewTitle()
{
    return tr("What's new in %1").arg(currentSoftwareVersion().format(QStringLiteral("M.m")));
}

QString AboutDocuments::copyrightNotice()
{
    // The build date ends in the year ("Mmm dd yyyy").
    const QString year = BuildInfo::buildDate().right(4);
    // Both values go in with a single arg call, so a percent sign in the first cannot be taken for
    // a placeholder of the second.
    return tr("Copyright \u00a9 %1 %2. All rights reserved.")
        .arg(year, QString::fromLatin1(ApplicationHost::ORGANISATION_NAME));
}

LicenceDocument::LicenceDocument(const QString& eulaPath, const QString& sourceLicencesPath)
    : m_eulaPath(eulaPath)
    , m_sourceLicencesPath(sourceLicencesPath)
{
}

QString LicenceDocument::title() const
{
    return tr("Licences");
}

QString LicenceDocument::html() const
{
    using about_documents_detail::preformattedResource;
    QString html = QStringLiteral("<html><head><link rel='stylesheet' type='text/css' href='format.css'></head><body>");
    QString text;
    // A text that cannot be opened is left out along with its heading; if both fail, the page has
    // an empty body. The same holds for the second block, which reuses the buffer.
    if (preformattedResource(m_eulaPath, text)) {
        html += QStringLiteral("<h3>") + tr("End User Licence Agreement") + QStringLiteral("</h3>");
        html += QStringLiteral("<pre>") + text + QStringLiteral("</pre>");
    }
    if (preformattedResource(m_sourceLicencesPath, text)) {
        html += QStringLiteral("<h3>") + tr("Other licences") + QStringLiteral("</h3>");
        html += QStringLiteral("<div>") + AboutDocuments::copyrightNotice() + QStringLiteral("</div>");
        html += QStringLiteral("<div>") + tr("Portions of the software are covered under the following licences") +
                QStringLiteral(":</div>");
        html += QStringLiteral("<pre>") + text + QStringLiteral("</pre>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

void LicenceDocument::load(QTextDocument& document)
{
    // The headings take the palette's link colour as it is now, so a later palette change shows
    // only after another load.
    const QString colour = QPalette().color(QPalette::Link).name();
    const QString css = QStringList{QStringLiteral("DIV { margin-bottom: 10px; }"),
                                    QStringLiteral("PRE { white-space: pre-wrap }"),
                                    QStringLiteral("H3 { color: ") + colour + QStringLiteral(" }")}
                            .join(QLatin1Char(' '));
    // The style sheet must be registered before setHtml, which looks up format.css while it parses
    // the page. The name has to match the link in html().
    document.addResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("format.css")), css);
    document.setHtml(html());
}
