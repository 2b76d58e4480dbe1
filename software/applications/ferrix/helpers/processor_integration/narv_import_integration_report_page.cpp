/*
 * Ties a file path to the preview that parses it, and carries the path between visits through the
 * per-user settings. The page's validity joins the preview's verdict with a path being present,
 * and both preview signals are passed on as validityChanged so that the host asks again.
 */
#include "helpers/processor_integration/narv_import_integration_report_page.h"

#include "helpers/processor_integration/narv_integration_report_preview_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"

NarvImportIntegrationReportPage::NarvImportIntegrationReportPage(HelperWidget* helper)
    : HelperFileBrowserPage(helper), m_preview(new NarvIntegrationReportPreviewWidget), m_settingsKey(settingsKey())
{
    setObjectName(QStringLiteral("NarvImportIntegrationReportPage"));
    setMode(FilePathWidget::ExistingFile);
    connect(m_preview, &NarvIntegrationReportPreviewWidget::validityChanged, this, &HelperPage::validityChanged);
    // Once more when the problems are listed, which a change of path or a save may change
    // without changing the validity: the reason a disabled Finish gives counts them.
    connect(m_preview, &NarvIntegrationReportPreviewWidget::reportRead, this, &HelperPage::validityChanged);
    setPreviewWidget(m_preview);
}

NarvImportIntegrationReportPage::~NarvImportIntegrationReportPage() = default;

void NarvImportIntegrationReportPage::retranslateUi()
{
    setTitle(tr("Browse for Brevan integration report"));
    setDialogTitle(tr("Select a report"));
    setNameFilters({tr("CSV document (*.csv)")});
}

bool NarvImportIntegrationReportPage::isValid() const
{
    // An emptied path names no report, whatever the preview read before.
    return m_preview->isValid() && !selectedPath().isEmpty();
}

QString NarvImportIntegrationReportPage::invalidReason() const
{
    if (isValid())
        return QString();
    // The cases run from the least known to the most: no path, a report that failed without
    // listing a problem, then a count, so three listed errors give the summary for 3.
    if (selectedPath().isEmpty())
        return tr("Choose the integration report first.");
    const auto& errors = m_preview->parser().errors;
    if (errors.empty())
        return tr("Choose an integration report that can be read.");
    return NarvIntegrationReportPreviewWidget::summaryText(int(errors.size()));
}

void NarvImportIntegrationReportPage::updateIcons()
{
    m_preview->reloadIcons();
}

void NarvImportIntegrationReportPage::pageEntered()
{
    setFilePath(VersionedSettings::instance().value(m_settingsKey, QVariant(), true).toString());
}

bool NarvImportIntegrationReportPage::pageLeft(HelperLeaveReason reason)
{
    if (reason == HelperLeaveReason::Cancel || reason == HelperLeaveReason::Home) {
        // Blocks what this page emits, so its listeners do not react to each step of the emptying.
        // The earlier state is put back, which keeps a block set by a caller in force.
        const bool wasBlocked = blockSignals(true);
        setFilePath(QString());
        // An emptied path alone leaves the preview's last verdict standing; clear also resets it
        // to not valid.
        m_preview->clear();
        blockSignals(wasBlocked);
        return true;
    }
    // Any other way of leaving stores the path as it is, without asking isValid; an empty one
    // makes the next visit start empty.
    VersionedSettings::instance().setValue(m_settingsKey, selectedPath());
    return true;
}
