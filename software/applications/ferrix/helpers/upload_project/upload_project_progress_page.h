#pragma once

#include <memory>

#include <QtCore/QPointer>
#include <QtCore/QSharedPointer>
#include <QtCore/QTemporaryFile>

#include "output/node_key.h"
#include "project/project_file_header.h"
#include "project/save_request.h"
#include "widgets/util/helper/helper_pages.h"

class FlavourDefinition;
class NodeController;
class QEventLoop;
class ZelvoCloudFacade;

// Writes the open project for its controller into a temporary file and sends it, over the
// controller's session on the local network or through the remote site's upload queue.
// The owner reads result() after complete(): 0 success, 1 timed out, 2 connection failed,
// 3 remote error, 5 cancelled, 8 the upload file could not be written (nothing was sent).
// A later run of the same page (Retry) sends the file it built before.
class UploadProjectProgressPage : public HelperProgressPage
{
    Q_OBJECT

public:
    // The file could not be written: nothing is sent.
    static constexpr int WriteFailed = 8;

    UploadProjectProgressPage(HelperWidget* helper, NodeController& controller, ZelvoCloudFacade* cloud,
                              const FlavourDefinition& flavour, const NodeKey& target);

    int result() const { return m_result; }
    const QSharedPointer<QTemporaryFile>& uploadFile() const { return m_file; }
    const SaveRequest& request() const { return m_request; }

    // The header the remote site's upload queue expects in front of the content.
    ProjectFileHeader remoteHeader() const;
    // The name the remote site stores the upload under: the project's name, then the
    // controller's ("show.Lobby.upload.vnproj").
    static QString remoteUploadName();

    bool pageLeft(HelperLeaveReason reason) override;
    void run(ProgressHandler& handler) override;

    // Writes the upload file; when set, this stands in for the project writer (tests).
    using Writer = std::function<bool(const SaveRequest&, QIODevice&, const ProjectFileHeader*, ProgressHandler*)>;
    void setWriter(Writer writer) { m_writer = std::move(writer); }

private:
    bool requestResources(ProgressHandler& handler);
    bool buildUploadFile(ProgressHandler& handler);
    bool upload(ProgressHandler& handler);
    bool uploadLocal(ProgressHandler& handler);
    bool uploadRemote(ProgressHandler& handler);
    void showProgress(ProgressHandler& handler, qlonglong done, qlonglong total);
    bool isRemote() const;

    NodeController& m_controller;
    ZelvoCloudFacade* m_cloud;
    const FlavourDefinition& m_flavour;
    const NodeKey& m_target;
    SaveRequest m_request = SaveRequest::upload();
    int m_result = 2;
    // Every byte is out and only the controller's acknowledgement is awaited (bytes sent;
    // -1 while bytes remain to be sent).
    qint64 m_allSentBytes = -1;
    // The steps of the stage the bar shows while the project goes out, one per kilobyte.
    uint64_t m_uploadSteps = 0;
    QSharedPointer<QTemporaryFile> m_file;
    QPointer<QEventLoop> m_loop;
    Writer m_writer;
};
