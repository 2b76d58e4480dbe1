#pragma once

#include <QLineEdit>
#include <QStringList>

#include "korvel_widgets/widgets/proxy_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class QAction;
class QFileDialog;

// A path field with a browse button inside it. It tells whether the typed path fits what the
// owner needs; showing an error is left to the owner.
class FilePathWidget : public TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Mode {
        ExistingFile = 0, // an existing file is wanted
        Folder = 1,       // an existing folder is wanted
        AnyFile = 2,      // any file name is wanted (a file to be written)
    };

    explicit FilePathWidget(QWidget* parent = nullptr);

    QString path() const;
    void setFilePath(const QString& path);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    void setNameFilters(const QStringList& filters) { m_nameFilters = filters; }
    const QStringList& nameFilters() const { return m_nameFilters; }
    void setDialogTitle(const QString& title) { m_dialogTitle = title; }
    void setDefaultPath(const QString& path) { m_defaultPath = path; }
    bool validatePath() const;
    QAction* browseAction() const { return m_browseAction; }
    QLineEdit* lineEdit() const { return widget(); }

    void retranslateUi() override;

signals:
    void filePathChanged(QString filePath);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Runs the prepared dialog; returns its result code. Kept apart so that a browse can be
    // scripted.
    virtual int runDialog(QFileDialog* dialog);

private:
    void browse();
    void takePath(const QString& path);
    void updatePlaceholder();

    QAction* m_browseAction = nullptr;
    Mode m_mode = ExistingFile;
    QStringList m_nameFilters;
    QString m_dialogTitle;
    QString m_defaultPath;
};
