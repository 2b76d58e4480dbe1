#include "korvel_widgets/dialogs/modal_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

std::function<void(QMessageBox&)>& messageBoxRunner()
{
    static std::function<void(QMessageBox&)> runner;
    return runner;
}

std::function<QStringList(const Korvel::FileDialogRequest&)>& fileDialogRunner()
{
    static std::function<QStringList(const Korvel::FileDialogRequest&)> runner;
    return runner;
}

} // namespace

namespace Korvel {

void execMessageBox(QMessageBox& box)
{
    if (messageBoxRunner())
        messageBoxRunner()(box);
    else
        box.exec();
}

void setMessageBoxRunner(std::function<void(QMessageBox&)> runner)
{
    messageBoxRunner() = std::move(runner);
}

QStringList execFileDialog(const FileDialogRequest& request)
{
    if (fileDialogRunner())
        return fileDialogRunner()(request);
    switch (request.kind) {
    case FileDialogRequest::OpenFiles:
        return QFileDialog::getOpenFileNames(request.parent, request.caption, request.start, request.filter,
                                             request.selectedFilter);
    case FileDialogRequest::SaveFile: {
        const QString chosen =
            QFileDialog::getSaveFileName(request.parent, request.caption, request.start, request.filter, nullptr,
                                         QFileDialog::DontConfirmOverwrite);
        return chosen.isEmpty() ? QStringList() : QStringList{chosen};
    }
    case FileDialogRequest::OpenFile:
    default: {
        const QString chosen = QFileDialog::getOpenFileName(request.parent, request.caption, request.start,
                                                            request.filter, request.selectedFilter);
        return chosen.isEmpty() ? QStringList() : QStringList{chosen};
    }
    }
}

void setFileDialogRunner(std::function<QStringList(const FileDialogRequest&)> runner)
{
    fileDialogRunner() = std::move(runner);
}

} // namespace Korvel
