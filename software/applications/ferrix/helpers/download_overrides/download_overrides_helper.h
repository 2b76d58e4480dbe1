#pragma once

#include <optional>

#include <QtCore/QObject>

#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "comms/override_database_storage.h"
#include "helpers/download_project/download_project_helper.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class DeviceServices;
class NodeController;
class NodeLoginPage;
class ProgressHandler;
class UndoManager;

// The override database of a controller, once downloaded: its FixtureOverrides object
// becomes one undoable step of the open project.
class LombaOverrideDatabaseStorage : public OverrideDatabaseStorage
{
public:
    explicit LombaOverrideDatabaseStorage(UndoManager& undoManager);

protected:
    // True also when the database holds no FixtureOverrides, which applies nothing.
    bool apply() override;

private:
    UndoManager& m_undoManager;
};

// Downloads the override database of the project's controller and applies it. The result
// of the last download uses the codes of the download helper: 0 success, 1 not started,
// 2 cancelled, 3 timed out, 4 write error, 5 connection error, 6 error at the controller,
// 7 other.
class RemoteArchiveOverrides : public QObject
{
    Q_OBJECT

public:
    RemoteArchiveOverrides(UndoManager& undoManager, NodeController& controller, const QString& identifier,
                           QObject* parent = nullptr);
    ~RemoteArchiveOverrides() override;

    // The progress page's task: waits for the controller's result; a cancelled page stops
    // the controller's transfer (result 2).
    void download(ProgressHandler& handler);
    bool succeeded() const { return m_result == 0; }
    // Unpacks and applies the download, then tells the controller table this controller's
    // overrides are applied; false, with nothing changed or marked, on any failure.
    bool apply();

    NodeWatcher& watcher() { return m_watcher; }
    const std::optional<int>& result() const { return m_result; }
    LombaOverrideDatabaseStorage& storage() { return m_storage; }

    static int codeOf(int transferResult);
    // The most the last download could bring, as a project download into the same folder.
    const DownloadBound& bound() const { return m_bound; }

private:
    NodeController& m_controller;
    NodeWatcher m_watcher;
    LombaOverrideDatabaseStorage m_storage;
    std::optional<int> m_result;
    DownloadBound m_bound;
};

class DownloadAndApplyOverridesStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    DownloadAndApplyOverridesStartPage(HelperWidget* helper, NodeWatcher& watcher);

    bool isValid() const override;
    QString invalidReason() const override;
    void retranslateUi() override;

private:
    void updateTexts();
    // What keeps the download from starting, as the subtitle says it (no controller, or
    // one found only through the remote site); empty when nothing does.
    QString problem() const;

    NodeWatcher& m_watcher;
};

class DownloadOverridesFailedPage : public HelperInfoPage
{
    Q_OBJECT

public:
    DownloadOverridesFailedPage(HelperWidget* helper, RemoteArchiveOverrides& overrides);

    static QString subtitleFor(const std::optional<int>& result, const QString& name, const DownloadBound& bound);
    void pageEntered() override;
    void retranslateUi() override;

private:
    RemoteArchiveOverrides& m_overrides;
};

class ApplyOverridesPage : public HelperInfoPage
{
    Q_OBJECT

public:
    ApplyOverridesPage(HelperWidget* helper, RemoteArchiveOverrides& overrides);

    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

private:
    RemoteArchiveOverrides& m_overrides;
};

// Fetches the RDM UIDs the project's controller learned on site and applies them to the
// open project as one step of its undo history.
class DownloadAndApplyOverridesHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId
    {
        START_PAGE = 0,
        LOGIN_PAGE = 1,
        PROGRESS_PAGE = 2,
        FAILED_PAGE = 3,
        APPLY_PAGE = 4,
    };

    using Services = DeviceServices;

    DownloadAndApplyOverridesHelper(const HelperContext<DeviceServices>& context, const QString& identifier,
                                    QWidget* parent = nullptr);
    ~DownloadAndApplyOverridesHelper() override;

    void nextPage(HelperPageId id) override;
    void retranslateUi() override;

    RemoteArchiveOverrides& overrides() { return *m_overrides; }
    DownloadAndApplyOverridesStartPage* startPage() const { return m_start; }
    NodeLoginPage* loginPage() const { return m_login; }
    HelperProgressPage* progressPage() const { return m_progress; }
    DownloadOverridesFailedPage* failedPage() const { return m_failed; }
    ApplyOverridesPage* applyPage() const { return m_apply; }

private:
    RemoteArchiveOverrides* m_overrides;
    DownloadAndApplyOverridesStartPage* m_start;
    NodeLoginPage* m_login;
    HelperProgressPage* m_progress;
    DownloadOverridesFailedPage* m_failed;
    ApplyOverridesPage* m_apply;
};
