#include "project/zelvo_project.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "device_types/device_model.h"
#include "os/file_system/file_system.h"
#include "project/edition_constants.h"

namespace zelvo_project_detail {

QString tr(const char* text)
{
    return QCoreApplication::translate("ZelvoProject", text);
}

// "it is a Quillon Lomba project", "it is an Orvane Vantix project": the names were chosen
// apart from the sentence, so the article follows the name.
QString itIsAProjectOf(const QString& name)
{
    return (nameTakesAn(name) ? tr("it is an %1 project") : tr("it is a %1 project")).arg(name);
}

} // namespace zelvo_project_detail

ZelvoProject::ZelvoProject(int8_t editionId, bool keepFolder, bool developerMode)
    : PellixEditorProject(ProjectFileHeader::PELLIX_PROJECT_TYPE, editionId, keepFolder),
      m_editionId(editionId),
      m_developerMode(developerMode)
{
}

QStringList ZelvoProject::unpackedAfresh() const
{
    return {QLatin1String(DATABASE_FOLDER), QLatin1String(CERTIFICATE_FOLDER)};
}

int ZelvoProject::removeCachedFolders(const QString& folderPath, QString& errorText)
{
    for (const char* name : {DATABASE_FOLDER, CERTIFICATE_FOLDER}) {
        const QString path = folderPath + QLatin1Char('/') + QLatin1String(name);
        const QFileInfo entry(path);
        if (!entry.exists() && !entry.isSymLink())
            continue;
        if (!FileSystem::removeRecursively(path, false)) {
            errorText = QCoreApplication::translate("QObject", "Failed to remove old cached data");
            return 1;
        }
    }
    return 0;
}

bool ZelvoProject::confirmBreakLock()
{
    // Without a widget application (a headless run) nobody can agree.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    using zelvo_project_detail::tr;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(tr("Project is locked"));
    QPushButton* breakLock = box.addButton(tr("Break Lock"), QMessageBox::AcceptRole);
    // Return answers the safe way, as in every other question: the lock stays.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    if (lockHolderRunning()) {
        // Breaking the lock of an instance that still runs can only fail: said before the
        // user chooses, and the button that would try is off.
        box.setText(tr("This project is open in another instance of %1, which is still running and holds its lock.")
                        .arg(EditionConstants::productName));
        box.setInformativeText(tr("The lock cannot be broken while that instance runs. Close the project there, then "
                                  "open it here again."));
        breakLock->setEnabled(false);
        breakLock->setToolTip(tr("The instance that holds the lock is still running: its lock cannot be broken."));
    } else {
        box.setText(tr("This project is open in another instance of %1. Do you want to break the lock?")
                        .arg(EditionConstants::productName));
        box.setInformativeText(tr("Only break the lock if you are sure that the project is not in use. Otherwise, "
                                  "this could lead to corruption of the project if another application is editing "
                                  "it."));
    }
    box.exec();
    return box.clickedButton() == breakLock;
}

int ZelvoProject::readHeader(QIODevice& device, QString& errorText)
{
    int result = PellixBaseProject::readHeader(device, errorText);
    if (result <= 0)
        return result;
    using zelvo_project_detail::tr;
    const ProjectFileHeader& read = header();
    // The other product's file is refused as such, whatever edition byte it carries: that
    // is the difference the user needs to hear of.
    if (read.projectType != ProjectFileHeader::PELLIX_PROJECT_TYPE) {
        errorText = tr("%1 cannot open %2 projects")
                        .arg(EditionConstants::productFullName, EditionConstants::siblingProductName);
        setErrorReason(zelvo_project_detail::itIsAProjectOf(EditionConstants::siblingProductName));
        return -1;
    }
    if ((m_developerMode && m_editionId == 1) || read.editionId == m_editionId)
        return result;
    if (!EditionConstants::isKnownEdition(read.editionId)) {
        errorText = tr("%1 cannot open projects of another edition").arg(EditionConstants::editionName(m_editionId));
        setErrorReason(tr("it is a project of another edition"));
        return -1;
    }
    errorText = tr("%1 cannot open %2 projects")
                    .arg(EditionConstants::editionName(m_editionId), EditionConstants::editionName(read.editionId));
    setErrorReason(zelvo_project_detail::itIsAProjectOf(EditionConstants::editionName(read.editionId)));
    return -1;
}
