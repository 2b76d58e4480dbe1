/*
 * Keeps the user's certificate choice as a pending path and changes the project's file only in
 * apply. setValue and the clear action fill the pending state, apply writes or removes the file,
 * and revert drops the choice. hasCertificate combines the pending state with the installed flag,
 * and the texts and visibility of the two actions follow from it. When the pending state changes,
 * the actions are refreshed before the value notification goes out, so a listener finds them up to
 * date.
 */
#include "helpers/project_properties/web_interface_properties_editor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtGui/QAction>

#include "appengine/zelvo_app_events.h"
#include "helpers/project_properties/ssl_certificate_check.h"
#include "korvel_widgets/app/korvel_app.h"

namespace web_interface_properties_editor_detail {

// Gives an empty text when the application object is no KorvelApp, which the constructor takes as
// no open project.
QString openWorkingFolder()
{
    const auto* app = qobject_cast<const KorvelApp*>(QCoreApplication::instance());
    return app ? app->workingFolderPath() : QString();
}

// The key inside the file is a secret: only its owner may read the file or list the folder.
constexpr QFileDevice::Permissions PRIVATE_FILE = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The execute bit lets the owner reach files inside the folder; read and write alone would not be
// enough to open the certificate.
constexpr QFileDevice::Permissions PRIVATE_FOLDER =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The certificate file's content, none when there is no file.
std::optional<QByteArray> readCertificate(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Puts a content back (or removes the file for none), kept private as a written one is.
void putCertificate(const QString& folder, const QString& path, const std::optional<QByteArray>& content)
{
    // None stands for the state without a certificate, so undoing a first import and redoing a
    // removal both end here.
    if (!content) {
        QFile::remove(path);
        return;
    }
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, PRIVATE_FOLDER);
    QSaveFile file(path);
    // The permissions are set on the temporary file before any byte of the key goes into it. If a
    // step fails, commit is not reached and the QSaveFile throws its content away, leaving the
    // file at the path as it was.
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(PRIVATE_FILE) && file.write(*content) == content->size())
        file.commit();
    QFile::setPermissions(path, PRIVATE_FILE);
}

} // namespace web_interface_properties_editor_detail

WebInterfacePropertiesEditor::WebInterfacePropertiesEditor(QObject* parent)
    : WebInterfacePropertiesEditor(web_interface_properties_editor_detail::openWorkingFolder(), parent)
{
}

WebInterfacePropertiesEditor::WebInterfacePropertiesEditor(const QString& workingFolder, QObject* parent)
    : AbstractPropertyModel(parent), m_setAction(new QAction(this)), m_clearAction(new QAction(this))
{
    setObjectName(QStringLiteral("webInterfacePropertiesEditor"));
    // Without a project there is no folder: never one at the root of the file system.
    if (!workingFolder.isEmpty()) {
        m_folderPath = workingFolder + QLatin1Char('/') + QLatin1String(FOLDER_NAME) + QLatin1Char('/');
        m_certificatePath = m_folderPath + QLatin1String(FILE_NAME);
    }
    m_setAction->setObjectName(QStringLiteral("setCertificateAction"));
    m_clearAction->setObjectName(QStringLiteral("clearCertificateAction"));
    // Setting a certificate needs a file to be picked first, so the set action is only handed out
    // through action(); clearing needs nothing more and is handled here.
    connect(m_clearAction, &QAction::triggered, this, &WebInterfacePropertiesEditor::onClearTriggered);
    // Has to be known before updateActions, which reads it through hasCertificate.
    m_installed = !m_certificatePath.isEmpty() && QFile::exists(m_certificatePath);
    updateActions();
    retranslate();
}

WebInterfacePropertiesEditor::~WebInterfacePropertiesEditor() = default;

QVariant WebInterfacePropertiesEditor::value(int propertyId) const
{
    if (propertyId != PendingCertificatePath || !m_pendingPath)
        return QVariant();
    return *m_pendingPath;
}

bool WebInterfacePropertiesEditor::setValue(int propertyId, const QVariant& value)
{
    if (propertyId != PendingCertificatePath)
        return false;
    // An empty value, or one with no text form, becomes a pending removal here. It does not
    // withdraw the pending change; revert does that.
    m_pendingPath = value.toString();
    updateActions();
    notifyValueChanged(PendingCertificatePath);
    return true;
}

QList<int> WebInterfacePropertiesEditor::propertyIds() const
{
    return {PendingCertificatePath};
}

QAction* WebInterfacePropertiesEditor::action(int actionId) const
{
    switch (actionId) {
    case SetCertificateAction:
        return m_setAction;
    case ClearCertificateAction:
        return m_clearAction;
    default:
        return nullptr;
    }
}

bool WebInterfacePropertiesEditor::hasCertificate() const
{
    // Answers for the state that the next apply would bring: false for an installed certificate
    // with a removal pending, true for a path pending with nothing installed.
    return m_pendingPath ? !m_pendingPath->isEmpty() : m_installed;
}

void WebInterfacePropertiesEditor::retranslate()
{
    m_clearAction->setText(tr("Clear certificate"));
    m_clearAction->setToolTip(tr("Remove the custom SSL certificate"));
    m_setAction->setText(hasCertificate() ? tr("Edit certificate") : tr("Set certificate"));
    m_setAction->setToolTip(tr("Import a custom SSL certificate"));
}

void WebInterfacePropertiesEditor::updateActions()
{
    m_clearAction->setVisible(hasCertificate());
    // Set here as well as in retranslate, since the text depends on the state and not only on the
    // language.
    m_setAction->setText(hasCertificate() ? tr("Edit certificate") : tr("Set certificate"));
}

void WebInterfacePropertiesEditor::onClearTriggered()
{
    // Without this test an empty pending change would appear, and apply would then record a step
    // or mark the project modified although no file changes.
    if (!m_pendingPath && !m_installed)
        return;
    m_pendingPath = QString();
    updateActions();
    notifyValueChanged(PendingCertificatePath);
}

void WebInterfacePropertiesEditor::revert()
{
    // Recorded undo and redo steps change the file without touching this object, so the flag is
    // read from disk again.
    m_installed = !m_certificatePath.isEmpty() && QFile::exists(m_certificatePath);
    m_pendingPath.reset();
    setErrorText(QString());
    updateActions();
    notifyValueChanged(PendingCertificatePath);
}

bool WebInterfacePropertiesEditor::apply()
{
    if (!m_pendingPath)
        return true;
    using namespace web_interface_properties_editor_detail;
    if (m_certificatePath.isEmpty()) {
        setErrorText(tr("No project is open."));
        return false;
    }
    // Must be read before the file is replaced or removed below; the undo step puts this content
    // back.
    const std::optional<QByteArray> before = readCertificate(m_certificatePath);
    // Stays none for a removal. For an import it takes the checked bytes, so that redo does not
    // need the chosen file to exist any longer.
    std::optional<QByteArray> after;
    if (m_pendingPath->isEmpty()) {
        if (QFile::exists(m_certificatePath) && !QFile::remove(m_certificatePath)) {
            setErrorText(tr("The certificate could not be removed from the project."));
            return false;
        }
    } else {
        QByteArray written;
        if (!writeCertificate(written))
            return false;
        after = written;
    }
    // Taken from the pending path before the next line clears it.
    m_installed = !m_pendingPath->isEmpty();
    m_pendingPath.reset();
    setErrorText(QString());
    updateActions();
    notifyValueChanged(PendingCertificatePath);
    if (m_recorder) {
        // The steps capture copies of the paths and contents and not the editor, so they still
        // work after it has been destroyed.
        m_recorder([folder = m_folderPath, path = m_certificatePath, after] { putCertificate(folder, path, after); },
                   [folder = m_folderPath, path = m_certificatePath, before] { putCertificate(folder, path, before); });
    } else {
        QCoreApplication::postEvent(QCoreApplication::instance(), new SetProjectModifiedEvent());
    }
    return true;
}

bool WebInterfacePropertiesEditor::writeCertificate(QByteArray& checked)
{
    using namespace web_interface_properties_editor_detail;
    // What is written is the content that was checked, read once.
    QByteArray content;
    // setValue takes any text, and a file accepted earlier may since have been edited, deleted or
    // run out of date, so this check decides.
    const SslCertificateCheck::Result check =
        SslCertificateCheck::checkFile(*m_pendingPath, QDateTime::currentDateTimeUtc(), &content);
    if (check != SslCertificateCheck::Valid) {
        setErrorText(SslCertificateCheck::message(check));
        return false;
    }
    if (!QDir().mkpath(m_folderPath)) {
        setErrorText(tr("The folder for the certificate could not be made in the project."));
        return false;
    }
    // Narrows a folder that was already there too, before the key is put into it.
    QFile::setPermissions(m_folderPath, PRIVATE_FOLDER);
    // Written under a temporary name and renamed over the certificate when complete, so a
    // failed write leaves the previous certificate in place.
    QSaveFile file(m_certificatePath);
    // The chain stops at the first failure. Since commit comes last, a short write never replaces
    // the certificate.
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(PRIVATE_FILE)
        && file.write(content) == content.size() && file.commit();
    if (!written) {
        setErrorText(tr("The certificate could not be written into the project: %1").arg(file.errorString()));
        return false;
    }
    QFile::setPermissions(m_certificatePath, PRIVATE_FILE);
    checked = content;
    return true;
}

void WebInterfacePropertiesEditor::setErrorText(const QString& text)
{
    // The same reason twice in a row is signalled once. The text is stored before the signal, so a
    // listener that asks errorText gets the new one.
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged(text);
}
