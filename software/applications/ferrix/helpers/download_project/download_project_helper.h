#pragma once

#include <optional>

#include <QtCore/QObject>
#include <QtWidgets/QStyledItemDelegate>

#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "project/project_file_header.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class DeviceServices;
class DownloadProjectControllerProxyModel;
class NodeController;
class NodeLoginPage;
class ProgressHandler;
class QListView;
class ZelvoHeaderLabel;
class ZelvoTitleLabel;

// What the pages of the download helper share: the chosen controller, the save path and
// the outcome of the last transfer (0 success, 1 not started, 2 cancelled, 3 timed out,
// 4 write error, 5 connection error, 6 error at the controller, 7 other, 8 what came is no
// project this program opens, 9 fewer bytes came than were announced, 10 more came, 11
// more was offered than a project file can be or than there is room for).
// How much a download from a controller into a folder may bring: no more than a project file
// can be (what the unpacking of one accepts), nor than the folder has room for, so that a
// controller cannot fill the disk with what would be refused anyway.
struct DownloadBound
{
    int64_t bytes = 0;
    // The folder's room, when that is the smaller: the folder then, for saying so.
    QString roomyFolder;

    static DownloadBound forFolder(const QString& folder);
    // Why what was offered past the room is not taken: "there is room for only 2 GB in /tmp".
    QString roomText() const;
};

class DownloadProjectHelperModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int NOT_A_PROJECT = 8;
    static constexpr int SHORTER_THAN_ANNOUNCED = 9;
    static constexpr int LONGER_THAN_ANNOUNCED = 10;
    static constexpr int TOO_LARGE = 11;
    // The chosen file is a project that a running instance has open.
    static constexpr int HELD_BY_AN_INSTANCE = 12;
    // What came could not be checked: this machine could not write its content out (a full
    // disk). The file may be good; the chosen file was kept.
    static constexpr int NOT_CHECKED = 13;

    // editionId: the running edition's, which the project header names when the
    // controller's content comes without one.
    DownloadProjectHelperModel(NodeController& controller, int8_t editionId, QObject* parent = nullptr);

    void setController(const QString& identifier);
    NodeWatcher& watcher() { return m_watcher; }
    const QString& savePath() const { return m_savePath; }
    void setSavePath(const QString& path) { m_savePath = path; }
    const std::optional<int>& result() const { return m_result; }
    bool succeeded() const { return m_result == 0; }

    // Why the last download was no project that opens (result NOT_A_PROJECT), why it was
    // too large (TOO_LARGE), or why the chosen file was kept (HELD_BY_AN_INSTANCE,
    // NOT_CHECKED).
    const QString& notAProjectReason() const { return m_notAProjectReason; }

    // The most a project file can hold under the limits of opening one: the header, and
    // the archive of the most entries and unpacked bytes that the open takes.
    static int64_t largestProjectFile();

    // The progress page's task. The file at the save path is replaced only by a complete
    // download of a project that this program opens. A controller on the local network
    // holds its content without the project header (it is uploaded without one): the
    // header is written in front of it, naming controller content.
    void downloadProject(ProgressHandler& handler, const std::shared_ptr<std::atomic_bool>& cancelFlag);
    // Hands the saved file to the application, which opens it as any project the user opens.
    void openDownloadedProject() const;

    static int codeOf(int transferResult);
    // The header written in front of content that came without one.
    ProjectFileHeader headerForContent() const;

private:
    // Writes what came into the save file, behind a header when it has none, once it has
    // passed the whole check of opening and the chosen file is no project that a running
    // instance has open; the result code.
    int saveProjectFile(class QTemporaryFile& received, class QSaveFile& file, ProgressHandler& handler);
    // Why the project file would not open; empty when it would: File > Open's own check of
    // it (KorvelApp::openCheckProblem), its header, its content and its database.
    QString openingProblem(const QString& projectFile, int* systemError) const;

    NodeController& m_controller;
    NodeWatcher m_watcher;
    int8_t m_editionId;
    QString m_savePath;
    std::optional<int> m_result;
    QString m_notAProjectReason;
};

// Each controller's name over what it holds, on a line of its own.
class DownloadProjectControllerItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QString detailText(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class DownloadProjectControllerPage : public HelperPage
{
    Q_OBJECT

public:
    DownloadProjectControllerPage(HelperWidget* helper, const DeviceServices& devices,
                                  DownloadProjectHelperModel& model);
    ~DownloadProjectControllerPage() override;

    void retranslateUi() override;
    QListView* list() const { return m_list; }
    ZelvoTitleLabel* title() const { return m_title; }

signals:
    void activated();

private:
    void updateTitle();

    DownloadProjectHelperModel& m_model;
    DownloadProjectControllerProxyModel* m_proxy;
    ZelvoTitleLabel* m_title;
    QListView* m_list;
};

class DownloadProjectSavePathPage : public HelperFileBrowserPage
{
    Q_OBJECT

public:
    DownloadProjectSavePathPage(HelperWidget* helper, DownloadProjectHelperModel& model);

    // The path with the project extension, added unless it ends in exactly ".vnproj".
    static QString withExtension(const QString& path);

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

private:
    DownloadProjectHelperModel& m_model;
};

class DownloadProjectFailedPage : public HelperPage
{
    Q_OBJECT

public:
    DownloadProjectFailedPage(HelperWidget* helper, DownloadProjectHelperModel& model);
    static QString subtitleFor(const std::optional<int>& result, const QString& name,
                               const QString& notAProjectReason = QString());
    void pageEntered() override;
    void retranslateUi() override;
    ZelvoHeaderLabel* header() const { return m_header; }

private:
    DownloadProjectHelperModel& m_model;
    ZelvoHeaderLabel* m_header;
};

class DownloadProjectSucceededPage : public HelperPage
{
    Q_OBJECT

public:
    DownloadProjectSucceededPage(HelperWidget* helper, DownloadProjectHelperModel& model);
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;
    ZelvoHeaderLabel* header() const { return m_header; }
    class QCheckBox* openBox() const { return m_open; }

private:
    DownloadProjectHelperModel& m_model;
    ZelvoHeaderLabel* m_header;
    class QCheckBox* m_open;
};

// Fetches the project a controller on the local network holds and saves it as a project
// file, then opens it when the user asks.
class DownloadProjectHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId
    {
        CONTROLLER_PAGE = 0,
        LOGIN_PAGE = 1,
        SAVE_PATH_PAGE = 2,
        PROGRESS_PAGE = 3,
        FAILED_PAGE = 4,
        SUCCEEDED_PAGE = 5,
    };

    using Services = DeviceServices;

    explicit DownloadProjectHelper(const HelperContext<DeviceServices>& context, QWidget* parent = nullptr);
    ~DownloadProjectHelper() override;

    void nextPage(HelperPageId id) override;
    void retranslateUi() override;

    DownloadProjectHelperModel& model() { return m_model; }
    DownloadProjectControllerPage* controllerPage() const { return m_controllers; }
    NodeLoginPage* loginPage() const { return m_login; }
    DownloadProjectSavePathPage* savePathPage() const { return m_savePath; }
    HelperProgressPage* progressPage() const { return m_progress; }
    DownloadProjectFailedPage* failedPage() const { return m_failed; }
    DownloadProjectSucceededPage* succeededPage() const { return m_succeeded; }

private:
    DownloadProjectHelperModel m_model;
    DownloadProjectControllerPage* m_controllers;
    NodeLoginPage* m_login;
    DownloadProjectSavePathPage* m_savePath;
    HelperProgressPage* m_progress;
    DownloadProjectFailedPage* m_failed;
    DownloadProjectSucceededPage* m_succeeded;
};
