#include "helpers/fixture_library/fixture_model_helper_module.h"

#include <algorithm>

#include <QtGui/QAction>

#include "appengine/services/library_services.h"
#include "core/progress_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/online_fixture_library.h"
#include "helpers/fixture_library/fixture_library_errors_page.h"
#include "helpers/fixture_library/online_fixture_models_page.h"
#include "helpers/fixture_library/select_fixture_models_page.h"
#include "models/fixture_library_errors_model.h"
#include "models/fixture_library_items.h"
#include "models/fixture_library_tree_model.h"
#include "models/online_fixture_library_model.h"
#include "models/zelvo_fixture_library_proxy_model.h"
#include "output/fixture_model.h"
#include "project/gui_features.h"

FixtureModelHelperModule::FixtureModelHelperModule(HelperWidget* helper, const LibraryServices& libraries, int mode,
                                                   const GuiFeatures& features)
    : HelperModule(helper)
    , m_mode(mode)
    , m_library(libraries.fixtureLibrary())
    , m_onlineLibrary(libraries.onlineFixtureLibrary())
    , m_allowedClasses(ZelvoFixtureLibraryProxyModel::defaultClasses(features))
    , m_model(libraries.fixtureLibrary())
    , m_onlineModel(new OnlineFixtureLibraryModel(libraries.fixtureLibrary(), libraries.onlineFixtureLibrary(), this))
    , m_errorsModel(libraries.fixtureLibraryErrors())
{
    connect(m_onlineModel, &QAbstractItemModel::dataChanged, this, &FixtureModelHelperModule::onOnlineModelDataChanged);
    m_showErrorsAction = new QAction(this);
    // Errors found later (a broken download) are not offered until the helper opens again.
    m_showErrorsAction->setVisible(m_errorsModel->rowCount() > 0);
    connect(m_showErrorsAction, &QAction::triggered, this, [this] { showPage(LibraryErrors); });
    createPages();
}

FixtureModelHelperModule::~FixtureModelHelperModule() = default;

void FixtureModelHelperModule::createPages()
{
    HelperWidget* host = helper();

    m_selectPage = addPage(Select, new SelectFixtureModelsPage(host, this));
    connect(m_selectPage, &SelectFixtureModelsPage::requestOnlineSearch, this, [this](const QString& text) {
        m_onlinePage->setSearchText(text);
        showPage(Online);
    });
    m_selectPage->setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);

    m_onlinePage = addPage(Online, new OnlineFixtureModelsPage(host, this));
    m_onlinePage->setButtonMask(HelperNavigationMask(HelperNavigation::Next) | HelperNavigation::Cancel);
    m_onlinePage->flags |= HelperPage::DisableCheckpoints;
    m_onlinePage->setNextAction([this] { showPage(Download); });
    // Cancel returns to the select page; the page, left for the cancel reason, drops its ticks.
    m_onlinePage->setRejectAction([this] {
        backToPage(Select);
        return false;
    });

    auto* download = addPage(Download, new DownloadFixtureModelsPage(host, this));
    download->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    download->flags |= HelperPage::DisableCheckpoints;
    connect(download, &HelperProgressPage::complete, this, [this] { backToPage(Select); });
    // Leaving the progress page stops the download at its next check.
    download->setRejectAction([this] {
        backToPage(Online);
        return false;
    });

    auto* errors = addPage(LibraryErrors, new FixtureLibraryErrorsPage(host, m_errorsModel));
    errors->setButtonMask(HelperNavigationMask(HelperNavigation::Back) | HelperNavigation::Finish
                          | HelperNavigation::Cancel);
}

std::vector<GlobalFixtureModelKey> FixtureModelHelperModule::keysToAdd() const
{
    return m_model.keysWithFlags(FixtureModelHelperModel::Added);
}

std::vector<GlobalFixtureModelKey> FixtureModelHelperModule::keysToRemove() const
{
    return m_model.keysWithFlags(FixtureModelHelperModel::Removed);
}

QAbstractItemModel* FixtureModelHelperModule::fixtureLibraryModel() const
{
    return m_library ? dynamic_cast<FixtureLibraryTreeModel*>(m_library->libraryModel()) : nullptr;
}

void FixtureModelHelperModule::clearDownloadSelection()
{
    if (m_onlineModel)
        m_onlineModel->setAllItemsCheckState(Qt::Unchecked);
    m_keysToDownload.clear();
}

void FixtureModelHelperModule::setNextAction(std::function<void()> action)
{
    if (action) {
        m_selectPage->setButtonMask(HelperNavigationMask(HelperNavigation::Back) | HelperNavigation::Next
                                    | HelperNavigation::Finish | HelperNavigation::Cancel);
        m_selectPage->setNextAction(std::move(action));
    } else {
        m_selectPage->setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);
        m_selectPage->setNextAction({});
    }
}

bool FixtureModelHelperModule::isAllowedClass(int modelClass) const
{
    return std::find(m_allowedClasses.begin(), m_allowedClasses.end(), modelClass) != m_allowedClasses.end();
}

void FixtureModelHelperModule::onOnlineModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    using namespace FixtureLibraryRole;
    if (topLeft.isValid() && bottomRight.isValid()) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const QModelIndex item = topLeft.siblingAtRow(row);
            const auto key = item.data(FixtureModelKeyRole).value<FixtureModelKey>();
            if (!key.isSet())
                continue;
            const QVariant modelClass = item.data(ModelClassRole);
            if (!modelClass.isValid() || !isAllowedClass(modelClass.toInt()))
                continue;
            switch (item.data(Qt::CheckStateRole).toInt()) {
            case Qt::Checked:
                if (std::find(m_keysToDownload.begin(), m_keysToDownload.end(), key) == m_keysToDownload.end())
                    m_keysToDownload.push_back(key);
                break;
            case Qt::Unchecked:
                m_keysToDownload.erase(std::remove(m_keysToDownload.begin(), m_keysToDownload.end(), key),
                                       m_keysToDownload.end());
                break;
            default:
                break;
            }
        }
    }
    emit keysToDownloadChanged();
}

void FixtureModelHelperModule::downloadFixtureModels(ProgressHandler& progress)
{
    if (m_keysToDownload.empty())
        return;
    progress.beginStage(m_keysToDownload.size(), 0);
    ProgressStageGuard stage(&progress);
    // A copy: the list is the page's, and events run while each file arrives.
    const std::vector<FixtureModelKey> keys = m_keysToDownload;
    std::vector<FixtureModelKey> toSelect;
    for (const FixtureModelKey& key : keys) {
        const QString path =
            m_onlineLibrary && m_library ? m_onlineLibrary->downloadFixture(m_library, &key, &progress) : QString();
        if (!path.isEmpty() && m_library->addDownloadedFixture(path)) {
            // Some modes of the generic types live on under a moved mode id.
            const FixtureModel* found = m_library->findFixtureModel(FixtureModelKey(key.value() | 0x80000000u));
            if (!found)
                found = m_library->findFixtureModel(key);
            if (found && found->patchGroupTotals().size() == 1)
                toSelect.push_back(found->spec.key);
        }
        if (progress.isCancelled())
            break;
        progress.advance(1);
    }
    if (progress.isCancelled())
        return;
    m_model.selectKeys(toSelect);
    if (m_onlineModel)
        m_onlineModel->setAllItemsCheckState(Qt::Unchecked);
    m_keysToDownload.clear();
}
