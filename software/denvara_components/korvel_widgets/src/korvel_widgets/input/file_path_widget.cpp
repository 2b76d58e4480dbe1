/*
 * Wraps a line edit with a browse action and reports path changes through one signal,
 * filePathChanged. Typing reaches that signal straight from the edit, while a path set by code or
 * picked in the dialog goes through takePath, which also moves the focus to the field. The mode
 * decides the placeholder, what the dialog lets the user pick and what validatePath accepts.
 */
#include "korvel_widgets/input/file_path_widget.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

FilePathWidget::FilePathWidget(QWidget* parent)
    : TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>(parent)
    , m_browseAction(new QAction(this))
{
    QLineEdit* edit = widget();
    edit->setClearButtonEnabled(true);
    m_browseAction->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    edit->addAction(m_browseAction, QLineEdit::TrailingPosition);
    connect(m_browseAction, &QAction::triggered, this, &FilePathWidget::browse);
    connect(edit, &QLineEdit::textChanged, this, &FilePathWidget::filePathChanged);
    setFocusProxy(edit);
    // Needed for eventFilter to see the edit's FocusIn, which goes to the edit and not to this
    // widget.
    edit->installEventFilter(this);
    retranslateUi();
}

QString FilePathWidget::path() const
{
    return widget()->text();
}

void FilePathWidget::retranslateUi()
{
    m_browseAction->setToolTip(tr("Browse..."));
    updatePlaceholder();
}

void FilePathWidget::updatePlaceholder()
{
    widget()->setPlaceholderText(m_mode == Folder ? tr("Select a folder...") : tr("Select a file..."));
}

bool FilePathWidget::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        m_browseAction->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
        return true;
    }
    return TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>::event(event);
}

bool FilePathWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::FocusIn)
        widget()->selectAll();
    return TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>::eventFilter(watched, event);
}

void FilePathWidget::setFilePath(const QString& path)
{
    // Setting the path already shown neither takes the focus nor emits.
    if (path == widget()->text())
        return;
    takePath(path);
}

void FilePathWidget::takePath(const QString& path)
{
    {
        // Holds back the filePathChanged that textChanged would forward, so that a change is
        // announced once, after the focus and selection are set. The inner scope must end before
        // the emit below, or that would be blocked too.
        const QSignalBlocker blocker(this);
        widget()->setText(path);
    }
    widget()->setFocus(Qt::OtherFocusReason);
    // An edit that already has the focus gets no FocusIn, so the event filter would not select the
    // new text.
    widget()->selectAll();
    emit filePathChanged(path);
}

void FilePathWidget::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    updatePlaceholder();
    // The path is the same, but validatePath may now judge it differently: an existing folder
    // fails as ExistingFile and passes as Folder.
    emit filePathChanged(path());
}

bool FilePathWidget::validatePath() const
{
    const QString text = path();
    if (text.isEmpty())
        return false;
    const QFileInfo info(text);
    switch (m_mode) {
    case ExistingFile:
        return info.exists() && info.isFile();
    case Folder:
        return info.exists() && info.isDir();
    case AnyFile:
        // Any text but an empty one passes, whether or not the file exists.
        return true;
    }
    return false;
}

int FilePathWidget::runDialog(QFileDialog* dialog)
{
    return dialog->exec();
}

void FilePathWidget::browse()
{
    QFileDialog dialog(this, m_dialogTitle);
    dialog.setModal(true);
    switch (m_mode) {
    case ExistingFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    case AnyFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    }
    dialog.setNameFilters(m_nameFilters);

    const QString start = path().isEmpty() ? m_defaultPath : path();
    const QFileInfo startInfo(start);
    if (startInfo.exists() && startInfo.isFile()) {
        dialog.setDirectory(startInfo.absolutePath());
        dialog.selectFile(startInfo.absoluteFilePath());
    } else {
        dialog.setDirectory(startInfo.absoluteFilePath());
    }

    if (runDialog(&dialog) != QDialog::Accepted)
        return;
    const QStringList selected = dialog.selectedFiles();
    const QString chosen = selected.isEmpty() ? QString() : selected.first();
    if (chosen != path())
        takePath(chosen);
}
