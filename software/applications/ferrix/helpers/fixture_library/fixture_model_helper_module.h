#pragma once

#include <functional>
#include <vector>

#include <QtCore/QModelIndex>

#include "fixture_library/fixture_library_types.h"
#include "helpers/fixture_library/fixture_model_helper_model.h"
#include "widgets/util/helper/helper_module.h"

class FixtureLibrary;
class FixtureLibraryErrorsModel;
class GuiFeatures;
class OnlineFixtureLibrary;
class OnlineFixtureLibraryModel;
class OnlineFixtureModelsPage;
class ProgressHandler;
class QAbstractItemModel;
class QAction;
class LibraryServices;
class SelectFixtureModelsPage;

// The pages with which the user chooses the fixture types a project offers: the selected
// types, the generic types, a search of the local library, a search of the online library
// with a download of the ticked types, and the library's load errors. The embedding helper
// fills the selection first and decides what the selection means when the user finishes.
class FixtureModelHelperModule : public HelperModule
{
    Q_OBJECT

public:
    enum PageKind : unsigned int
    {
        Select = 0,
        Online = 1,
        Download = 2,
        LibraryErrors = 3,
    };

    // Mode 0 chooses the types of new projects, any other the open project's.
    FixtureModelHelperModule(HelperWidget* helper, const LibraryServices& libraries, int mode,
                             const GuiFeatures& features);
    ~FixtureModelHelperModule() override;

    int mode() const { return m_mode; }
    // The fixture classes every view lists and only whose types can be downloaded.
    const std::vector<int>& allowedClasses() const { return m_allowedClasses; }

    std::vector<GlobalFixtureModelKey> keysToAdd() const;
    std::vector<GlobalFixtureModelKey> keysToRemove() const;

    FixtureModelHelperModel& model() { return m_model; }
    const FixtureModelHelperModel& model() const { return m_model; }
    // The local library's tree; null when the library has none.
    QAbstractItemModel* fixtureLibraryModel() const;
    OnlineFixtureLibraryModel* onlineLibraryModel() const { return m_onlineModel; }
    FixtureLibraryErrorsModel* libraryErrorsModel() const { return m_errorsModel; }
    QAction* showErrorsAction() const { return m_showErrorsAction; }

    // In the order the user ticked them, none twice.
    const std::vector<FixtureModelKey>& keysToDownload() const { return m_keysToDownload; }
    void clearDownloadSelection();

    // A page after the select page (Next); an empty function makes Finish the way on.
    void setNextAction(std::function<void()> action);

    // The download page's task: fetches, imports and selects the ticked types.
    void downloadFixtureModels(ProgressHandler& progress);

    SelectFixtureModelsPage* selectPage() const { return m_selectPage; }
    OnlineFixtureModelsPage* onlinePage() const { return m_onlinePage; }

signals:
    void keysToDownloadChanged();

private:
    void createPages();
    void onOnlineModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    bool isAllowedClass(int modelClass) const;

    int m_mode;
    FixtureLibrary* m_library;
    OnlineFixtureLibrary* m_onlineLibrary;
    std::vector<int> m_allowedClasses;
    FixtureModelHelperModel m_model;
    OnlineFixtureLibraryModel* m_onlineModel = nullptr;
    FixtureLibraryErrorsModel* m_errorsModel = nullptr;
    SelectFixtureModelsPage* m_selectPage = nullptr;
    OnlineFixtureModelsPage* m_onlinePage = nullptr;
    QAction* m_showErrorsAction = nullptr;
    std::vector<FixtureModelKey> m_keysToDownload;
};
