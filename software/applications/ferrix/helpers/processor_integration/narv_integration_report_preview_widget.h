#pragma once

#include <QtCore/QString>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "processor/report_parser.h"
#include "widgets/util/helper/helper_pages.h"

class QFileSystemWatcher;
class QTreeWidget;
class QTreeWidgetItem;

// Shown under the path of the integration report page: it reads the chosen report with its
// own parser, reads it again whenever the file changes on disk, and lists the problems the
// parser found, each with its row and column. The messages quote cells of a file from
// outside, so they are shown as plain text only. Valid while the last report read had no
// problem.
class NarvIntegrationReportPreviewWidget : public TranslatableWidget<FilePreviewWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit NarvIntegrationReportPreviewWidget(QWidget* parent = nullptr);
    ~NarvIntegrationReportPreviewWidget() override;

    void setFilePath(const QString& path) override;
    // Forgets the file; the preview is no longer valid.
    void clear();
    bool isValid() const { return m_valid; }
    void reloadIcons();
    void retranslateUi() override;

    const QString& filePath() const { return m_filePath; }
    const ReportParser& parser() const { return m_parser; }
    // The line over the problems of a report.
    static QString summaryText(int errors);
    QTreeWidget* errorTree() const { return m_errorTree; }
    QTreeWidgetItem* rootItem() const { return m_rootItem; }

signals:
    void validityChanged();
    // The file was read again (or forgotten) and its problems are listed: they may have
    // changed where the validity did not.
    void reportRead();

private:
    void reparse();
    void listErrors();
    void clearErrors();
    void watch();
    void unwatch();
    void updateSummary();

    QTreeWidget* m_errorTree;
    QTreeWidgetItem* m_rootItem;
    bool m_valid = false;
    QString m_filePath;
    ReportParser m_parser;
    QFileSystemWatcher* m_watcher;
};
