#pragma once

#include <QtCore/QString>

#include "widgets/util/helper/helper_pages.h"

class NarvIntegrationReportPreviewWidget;

// The page on which the user picks a Brevan integration report (the CSV file the
// processor's own software exports) and sees at once whether it can be read: a preview
// under the path lists the problems found. Valid only for a chosen report without
// problems. The path last used is kept in the per-user settings and offered again on the
// next visit; Cancel and Home empty the page without forgetting it. A host registers the
// page and returns to its own overview on Finish and Cancel; whatever takes the report
// further reads it from the remembered path (settingsKey).
class NarvImportIntegrationReportPage : public HelperFileBrowserPage
{
    Q_OBJECT

public:
    explicit NarvImportIntegrationReportPage(HelperWidget* helper);
    ~NarvImportIntegrationReportPage() override;

    static QString settingsKey() { return QStringLiteral("File/LastNarvIntegrationReport"); }

    void retranslateUi() override;
    bool isValid() const override;
    // The preview's summary of the problems while it lists some.
    QString invalidReason() const override;
    void updateIcons() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    NarvIntegrationReportPreviewWidget* preview() const { return m_preview; }

private:
    NarvIntegrationReportPreviewWidget* m_preview;
    QString m_settingsKey;
};
