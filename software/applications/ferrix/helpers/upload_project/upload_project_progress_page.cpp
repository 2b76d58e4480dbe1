/*
 * Drives one upload attempt from run() and leaves its outcome as a code in m_result. A first run
 * waits for timeline work, asks the target for its resource list, writes a temporary file and
 * uploads it; once m_file is set, later runs go straight to the upload. The route, local or
 * remote, is chosen from the node's state. Both routes wait in a nested QEventLoop that m_loop
 * points to, so pageLeft() can end the wait while run() is still on the stack.
 */
#include "helpers/upload_project/upload_project_progress_page.h"

#include <future>

#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include "appengine/flavour_definition.h"
#include "appengine/application_host.h"
#include "appengine/zelvo_cloud_facade.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "cloud/cloud_upload_manager.h"
#include "core/event_wait.h"
#include "core/progress_handler.h"
#include "comms/node_controller.h"
#include "framebuilding/timeline_builder.h"
#include "comms/node_watcher.h"
#include "naming/object_names.h"
#include "project/project_provenance.h"
#include "widgets/zelvo_header_label.h"

// The controller, flavour and target are held by reference, so the objects passed in, the NodeKey
// included, must outlive the page.
UploadProjectProgressPage::UploadProjectProgressPage(HelperWidget* helper, NodeController& controller,
                                                     ZelvoCloudFacade* cloud, const FlavourDefinition& flavour,
                                                     const NodeKey& target)
    : HelperProgressPage(helper), m_controller(controller), m_cloud(cloud), m_flavour(flavour), m_target(target)
{
    setObjectName(QStringLiteral("uploadProjectProgressPage"));
    // Plain text keeps the labels from interpreting markup that a title happens to contain.
    header()->titleLabel()->setTextFormat(Qt::PlainText);
    header()->subtitleLabel()->setTextFormat(Qt::PlainText);
}

ProjectFileHeader UploadProjectProgressPage::remoteHeader() const
{
    ProjectFileHeader header;
    // With no database found at 0 the header carries a null UUID, and with no provenance object
    // its key stays at the header's default.
    header.projectUuid = Archive::findDatabase(0) ? Archive::databaseUuid(0) : QUuid();
    header.contentKind = ProjectFileHeader::CONTROLLER_CONTENT;
    if (const auto provenance = Archive::get<ProjectProvenance>(15))
        header.provenanceKey = int32_t(provenance->lastRecordId());
    header.projectType = ProjectFileHeader::PELLIX_PROJECT_TYPE;
    header.editionId = int8_t(m_flavour.editionId());
    return header;
}

QString UploadProjectProgressPage::remoteUploadName()
{
    return ApplicationHost::projectDisplayName()
        + ObjectNames::uploadFileName(0, QString::fromLatin1(ApplicationHost::PROJECT_EXTENSION));
}

// Direct contact wins: a reachable node that also has a remote site record still takes the local
// route. A null target is never remote.
bool UploadProjectProgressPage::isRemote() const
{
    const NodeInfo info = m_controller.nodeInfo(m_target);
    return !m_target.isNull() && !info.isReachable() && info.hasRemoteSiteRecord();
}

bool UploadProjectProgressPage::pageLeft(HelperLeaveReason reason)
{
    HelperProgressPage::pageLeft(reason);
    // m_loop is null unless an upload is waiting, so leaving the page at another time skips this
    // block.
    if (m_loop && (reason == HelperLeaveReason::Back || reason == HelperLeaveReason::Cancel)) {
        // If the controller takes the cancel request, the loop runs on until a result signal ends
        // it. Otherwise it is ended here, with a nonzero code so that exec() does not read as
        // success.
        if (!m_controller.cancelUpload(m_target))
            m_loop->exit(NodeController::TransferCancelled);
    }
    return true;
}

void UploadProjectProgressPage::run(ProgressHandler& handler)
{
    // A retry sends the file as it was built: the resource list is not asked for again, and
    // project changes made since are not in it.
    if (m_file) {
        upload(handler);
    } else {
        // One weight for each step: waiting, resource list, writing, upload. The upload counts for
        // 4 of 8, half the bar.
        handler.beginWeightedStage({1, 1, 2, 4}, 0);
        handler.setText(tr("Waiting for background tasks to finish"));
        TimelineBuilder::waitWithProgress(handler);
        handler.advance(1);
        if (!handler.isCancelled() && requestResources(handler) && buildUploadFile(handler))
            upload(handler);
        handler.endStage();
    }
    // Failures emit complete() too, so a listener has to look at result(). A cancelled run emits
    // nothing here.
    if (!handler.isCancelled())
        emit complete();
}

bool UploadProjectProgressPage::requestResources(ProgressHandler& handler)
{
    // There is nobody to ask, but the step still advances to keep the weighted stage in line with
    // run().
    if (m_target.isNull()) {
        handler.advance(1);
        return true;
    }
    handler.setText(tr("Requesting resources list"));
    handler.beginIndeterminateStage(0);
    // The list and the promise are shared, so a holder of a copy can still use them after a
    // cancelled wait has returned from here.
    auto resources = std::make_shared<QList<QUuid>>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    // A request the table does not take would never be answered: the upload ends there
    // rather than waiting for ever.
    const bool sent = m_controller.requestResourceList(m_target, resources, promise);
    if (sent) {
        // Events are processed during the wait, and each check of the condition advances the
        // indeterminate stage.
        processEventsUntil(
            [&] {
                handler.advance(1);
                return future.isFinished() || handler.isCancelled();
            },
            20);
    }
    promise.reset();
    handler.endStage();
    handler.advance(1);
    if (!sent) {
        m_result = NodeController::TransferSessionReset;
        return false;
    }
    if (handler.isCancelled())
        return false;
    // Ids from an earlier attempt whose write failed must not linger, since the writer is handed
    // this request.
    m_request.contentOmitted.clear();
    for (const QUuid& id : *resources)
        m_request.contentOmitted.insert(id);
    return true;
}

bool UploadProjectProgressPage::buildUploadFile(ProgressHandler& handler)
{
    auto file = QSharedPointer<QTemporaryFile>::create();
    // m_file is filled again only after a complete write, because run() takes a set m_file as
    // ready to send.
    m_file.reset();
    if (!file->open()) {
        m_result = WriteFailed;
        handler.advance(1);
        return false;
    }
    const bool remote = isRemote();
    const ProjectFileHeader header = remote ? remoteHeader() : ProjectFileHeader();
    // Binding to a const reference keeps the temporary Writer alive until the method ends.
    const Writer& writer = m_writer ? m_writer : Writer(&ApplicationHost::writeControllerProject);
    bool written = writer(m_request, *file, remote ? &header : nullptr, &handler);
    // A write the file did not take in full is a failure too.
    written = written && file->flush() && file->error() == QFileDevice::NoError;
    handler.advance(1);
    if (!written) {
        // Half a project is never sent: a failed write ends the attempt.
        if (!handler.isCancelled())
            m_result = WriteFailed;
        return false;
    }
    m_file = file;
    return true;
}

bool UploadProjectProgressPage::upload(ProgressHandler& handler)
{
    handler.setText(tr("Uploading project"));
    handler.setDetailText(QString());
    return isRemote() ? uploadRemote(handler) : uploadLocal(handler);
}

void UploadProjectProgressPage::showProgress(ProgressHandler& handler, qlonglong done, qlonglong total)
{
    // Once done reaches total this branch is passed over and the normal percentage shows again.
    if (m_allSentBytes >= 0 && done < total) {
        // The bar shows what went out, not what the controller has acknowledged: all of it
        // but the last step, which is the controller's confirmation.
        if (m_uploadSteps > 1)
            handler.setPosition(std::max<uint64_t>(uint64_t(std::max<qlonglong>(done, 0)), m_uploadSteps - 1));
        // Without this the count of acknowledged bytes would read "0% complete" for all the
        // time the controller takes to confirm a file that has gone out whole.
        handler.setDetailText(tr("All %1 sent. Waiting for %2 to confirm that it received the project.")
                                  .arg(ObjectNames::byteSizeText(uint64_t(m_allSentBytes)),
                                       m_target.displayText(NodeWatcher::brandIndexOf(m_controller.nodeInfo(m_target)))));
        return;
    }
    handler.setPosition(uint64_t(std::max<qlonglong>(done, 0)));
    // 512 of 2048 gives 51200 / 2048 = 25. A negative done counts as 0, and a total of 0 gives 0
    // instead of a division by zero.
    const qlonglong percent = total > 0 ? std::max<qlonglong>(done, 0) * 100 / total : 0;
    handler.setDetailText(tr("%1% complete").arg(percent));
}

bool UploadProjectProgressPage::uploadLocal(ProgressHandler& handler)
{
    const NodeInfo info = m_controller.nodeInfo(m_target);
    // A node already busy with a transfer is refused before any stage or connection is set up, so
    // there is nothing to undo.
    if (info.flags & (NodeInfo::Uploading | NodeInfo::Downloading)) {
        m_result = NodeController::TransferRefused;
        return false;
    }
    // A file of 10000 bytes gives 9 steps; one under 1024 bytes still gets 1.
    m_uploadSteps = std::max<uint64_t>(uint64_t(m_file->size()) / 1024u, 1);
    handler.beginStage(m_uploadSteps, 0);
    // Writing left the position at the end of the file, and an earlier attempt may have moved it
    // as well.
    m_file->seek(0);
    QEventLoop loop;
    m_loop = &loop;
    ProgressHandler* progress = &handler;
    const auto onProgress = connect(&m_controller, &NodeController::nodeUploadProgress, this,
                                    [this, progress](const NodeKey&, int done, int total) {
                                        showProgress(*progress, done, total);
                                    });
    m_allSentBytes = -1;
    // The all-sent signal carries only a byte count, so the latest progress figures are kept here
    // for its handler.
    qlonglong lastDone = 0;
    qlonglong lastTotal = 0;
    const auto onProgressKept = connect(&m_controller, &NodeController::nodeUploadProgress, this,
                                        [&lastDone, &lastTotal](const NodeKey&, int done, int total) {
                                            lastDone = done;
                                            lastTotal = total;
                                        });
    const auto onAllSent = connect(&m_controller, &NodeController::nodeUploadAllSent, this,
                                   [this, progress, &lastDone, &lastTotal](const NodeKey& key, qint64 bytes) {
                                       if (key != m_target)
                                           return;
                                       m_allSentBytes = bytes;
                                       // The total is forced above done so that showProgress()
                                       // takes its waiting branch. After 100 of 100 it receives
                                       // 100 and 101; before any progress, 0 and 1.
                                       showProgress(*progress, lastDone, std::max<qlonglong>(lastTotal, lastDone + 1));
                                   });
    const auto onResult =
        connect(&m_controller, &NodeController::nodeUploadResult, this, [this, progress, &loop](const NodeKey&, int code) {
            m_result = code;
            // Cancelling the handler as well keeps run() from emitting complete().
            if (code == NodeController::TransferCancelled)
                progress->cancel();
            loop.exit(code);
        });
    bool done = false;
    // exec() returns the code given to exit(), so only code 0 counts as done.
    if (m_controller.uploadProject(m_target, m_file, 1))
        done = loop.exec() == 0;
    m_loop.clear();
    handler.endStage();
    // The controller outlives this call, while the lambdas refer to locals such as loop and
    // lastDone. A connection left in place would touch them after they are gone.
    disconnect(onProgress);
    disconnect(onProgressKept);
    disconnect(onAllSent);
    disconnect(onResult);
    m_allSentBytes = -1;
    return done;
}

bool UploadProjectProgressPage::uploadRemote(ProgressHandler& handler)
{
    // This shared pointer keeps the connection alive for the manager below, which gets only a raw
    // pointer.
    const std::shared_ptr<CloudConnection> connection = m_cloud ? m_cloud->connection() : nullptr;
    if (!connection) {
        m_result = NodeController::TransferSessionReset;
        return false;
    }
    // Steps are bytes here, not kilobytes, with at least 1 for an empty file.
    handler.beginStage(std::max<uint64_t>(uint64_t(m_file->size()), 1), 0);
    m_file->seek(0);
    CloudUploadManager manager(connection.get(), &m_controller);
    QEventLoop loop;
    m_loop = &loop;
    ProgressHandler* progress = &handler;
    // These connections need no disconnect: the manager is a local and takes them with it when it
    // is destroyed.
    connect(&manager, &CloudUploadManager::nodeUploadProgress, this,
            [this, progress](const NodeKey&, qlonglong done, qlonglong total) { showProgress(*progress, done, total); });
    connect(&manager, &CloudUploadManager::nodeUploadSucceeded, this, [this, &loop](const NodeKey&) {
        m_result = 0;
        loop.exit(0);
    });
    connect(&manager, &CloudUploadManager::nodeUploadFailed, this,
            [this, progress, &loop](const NodeKey&, UploadResult code) {
                m_result = int(code);
                if (code == UploadResult::Cancelled)
                    progress->cancel();
                loop.exit(int(code));
            });
    QString error;
    bool done = false;
    // m_cloud cannot be null at this point, since a null facade gives no connection and has
    // already returned above.
    if (manager.uploadProject(remoteUploadName(), m_target, m_file, !m_cloud->transferProjectAfterUpload(), &error))
        done = loop.exec() == 0;
    else
        m_result = NodeController::TransferSessionReset;
    m_loop.clear();
    handler.endStage();
    return done;
}
