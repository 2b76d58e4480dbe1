#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

// Every modal dialog of the framework goes through these two entry points, so that a
// test (or an automation layer) can answer them without showing anything.
namespace Korvel {

// Shows a prepared message box modally. The caller reads the answer from
// QMessageBox::clickedButton(); a replacement runner answers by clicking one of the
// box's buttons (QAbstractButton::click) or by leaving it unanswered (cancel).
void execMessageBox(QMessageBox& box);
// An empty function restores the modal exec().
void setMessageBoxRunner(std::function<void(QMessageBox&)> runner);
// Once its detailed text is set: while the box shows its details, it stays within its screen,
// the details' field made only as tall as the screen leaves (three lines at least).
void keepDetailsWithinScreen(QMessageBox& box);
// Once its detailed text is set: the button that shows and hides the details never becomes
// the box's default, so that Return presses the default answer (OK) whether the details
// show or not.
void keepDefaultButtonWithDetails(QMessageBox& box);

// One request for the platform's file dialog.
struct FileDialogRequest
{
    enum Kind { OpenFile, OpenFiles, SaveFile };
    Kind kind = OpenFile;
    QWidget* parent = nullptr;
    QString caption;
    QString start;
    QString filter;
    QString* selectedFilter = nullptr;
};

// The chosen files; an empty list when the dialog was cancelled.
QStringList execFileDialog(const FileDialogRequest& request);
// An empty function restores the platform's dialogs.
void setFileDialogRunner(std::function<QStringList(const FileDialogRequest&)> runner);

} // namespace Korvel
