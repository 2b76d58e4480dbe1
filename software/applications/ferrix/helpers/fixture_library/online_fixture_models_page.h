#pragma once

#include "widgets/util/helper/helper_pages.h"

class CheckableFixtureModelItemDelegate;
class FixtureModelHelperModule;
class QTreeView;
class SearchField;
class ZelvoFixtureLibraryProxyModel;
class ZelvoTitleLabel;

// The fixture types of the online library by manufacturer, with check boxes and a search
// field; Next downloads the ticked types. The ticks live in the module's online model.
class OnlineFixtureModelsPage : public HelperPage
{
    Q_OBJECT

public:
    OnlineFixtureModelsPage(HelperWidget* helper, FixtureModelHelperModule* module);

    void setSearchText(const QString& text);
    void updateNextButtonText();

    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void updateIcons() override;
    bool pageLeft(HelperLeaveReason reason) override;

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    SearchField* searchField() const { return m_search; }
    QTreeView* view() const { return m_view; }
    ZelvoFixtureLibraryProxyModel* proxy() const { return m_proxy; }

private:
    void onSearchTextChanged(const QString& text);

    FixtureModelHelperModule* m_module;
    ZelvoTitleLabel* m_title;
    SearchField* m_search;
    QTreeView* m_view;
    ZelvoFixtureLibraryProxyModel* m_proxy;
    CheckableFixtureModelItemDelegate* m_delegate;
};

// Downloads the ticked types while it is shown, and tells when it is done.
class DownloadFixtureModelsPage : public HelperProgressPage
{
    Q_OBJECT

public:
    DownloadFixtureModelsPage(HelperWidget* helper, FixtureModelHelperModule* module);
};
