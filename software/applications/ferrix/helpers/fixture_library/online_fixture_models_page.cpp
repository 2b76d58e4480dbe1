#include "helpers/fixture_library/online_fixture_models_page.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeView>

#include "core/progress_handler.h"
#include "helpers/fixture_library/fixture_model_helper_module.h"
#include "helpers/fixture_library/select_fixture_models_page.h"
#include "korvel_widgets/input/search_field.h"
#include "models/online_fixture_library_model.h"
#include "models/zelvo_fixture_library_proxy_model.h"
#include "widgets/zelvo_header_label.h"

// --- OnlineFixtureModelsPage -----------------------------------------------------------------

OnlineFixtureModelsPage::OnlineFixtureModelsPage(HelperWidget* helper, FixtureModelHelperModule* module)
    : HelperPage(helper)
    , m_module(module)
    , m_title(new ZelvoTitleLabel(this))
    , m_search(new SearchField(this))
    , m_view(new QTreeView(this))
    , m_proxy(new ZelvoFixtureLibraryProxyModel(module->onlineLibraryModel(), module->allowedClasses(), this))
    , m_delegate(new CheckableFixtureModelItemDelegate(this))
{
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setModel(m_proxy);
    m_view->setItemDelegate(m_delegate);
    m_view->setHeaderHidden(true);
    m_view->setColumnHidden(OnlineFixtureLibraryModel::FileNameColumn, true);
    m_view->setColumnHidden(OnlineFixtureLibraryModel::UpdateColumn, true);
    const int extent = m_view->style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, m_view);
    m_view->setIconSize(QSize(extent, extent));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title, 0);
    layout->addWidget(m_search, 0);
    layout->addWidget(m_view, 1);
    setTabOrder(m_search, m_view);
    setFocusProxy(m_search);

    connect(m_search, &QLineEdit::textChanged, this, &OnlineFixtureModelsPage::onSearchTextChanged);
    connect(module, &FixtureModelHelperModule::keysToDownloadChanged, this, [this] {
        updateNextButtonText();
        emit validityChanged();
    });
}

void OnlineFixtureModelsPage::setSearchText(const QString& text)
{
    m_search->setText(text);
}

void OnlineFixtureModelsPage::onSearchTextChanged(const QString& text)
{
    m_proxy->setFilterFixedString(text);
    if (text.isEmpty())
        m_view->collapseAll();
    else
        m_view->expandToDepth(0);
}

bool OnlineFixtureModelsPage::isValid() const
{
    return !m_module->keysToDownload().empty();
}

QString OnlineFixtureModelsPage::invalidReason() const
{
    return isValid() ? QString() : tr("Tick the fixture types to download first.");
}

void OnlineFixtureModelsPage::updateNextButtonText()
{
    const auto count = int(m_module->keysToDownload().size());
    setNextButtonText(count == 0 ? tr("Download fixtures") : tr("Download %n fixture(s)", nullptr, count));
}

void OnlineFixtureModelsPage::retranslateUi()
{
    m_title->setText(tr("Select fixture types to download"));
    updateNextButtonText();
}

void OnlineFixtureModelsPage::updateIcons()
{
    m_delegate->loadIcons();
}

bool OnlineFixtureModelsPage::pageLeft(HelperLeaveReason reason)
{
    m_search->clear();
    m_view->scrollToTop();
    if (reason == HelperLeaveReason::Cancel)
        m_module->clearDownloadSelection();
    return true;
}

// --- DownloadFixtureModelsPage ---------------------------------------------------------------

DownloadFixtureModelsPage::DownloadFixtureModelsPage(HelperWidget* helper, FixtureModelHelperModule* module)
    : HelperProgressPage(helper)
{
    task = [module](ProgressHandler& progress) { module->downloadFixtureModels(progress); };
}
