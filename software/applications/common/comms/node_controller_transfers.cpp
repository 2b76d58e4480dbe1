// The transfers of the controller table: project and firmware uploads, project and
// override-database downloads, the resource list, and their reports.
#include "comms/node_controller.h"

#include <QtCore/QIODevice>
#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/node_controller_log.h"
#include "comms/node_entry.h"
#include "device_types/device_model.h"
#include "widgets/upload_progress.h"

// True means that the upload was started, not that it succeeded; the outcome comes through
// nodeUploadResult. One transfer at a time is allowed per node, in either direction.
bool NodeController::uploadProject(const NodeKey& key, const QSharedPointer<QIODevice>& device, uint8_t kindIndex)
{
    NodeEntry* node = entry(key);
    if (!node || !device || !node->hasSession() || node->isTransferring())
        return false;
    const QPointer<NodeEntry> guard(node);
    // Kinds on the wire start one above the caller's index, so index 0 is sent as kind 1. Starting
    // can already end the transfer and drop the node, hence the guard.
    node->startUpload(device, uint8_t(1 + kindIndex), false);
    if (guard)
        node->sendNextWindow();
    return true;
}

// Asks for less than uploadProject: no session is needed, and a firmware mismatch does not stop
// it, since new firmware is what such a node needs. A node on the wrong network is refused.
bool NodeController::reloadFirmware(const NodeKey& key, const QSharedPointer<QIODevice>& device)
{
    NodeEntry* node = entry(key);
    if (!node || !device || node->isTransferring() || node->info().hasFlag(NodeInfo::WrongNetwork))
        return false;
    // The small-window models check their image themselves; the others expect its MD5 after it.
    const bool withDigest = !isRemoteIoDevice(node->info().modelCode());
    const QPointer<NodeEntry> guard(node);
    node->startUpload(device, FIRMWARE_TRANSFER_KIND, withDigest);
    // The upload may have ended inside startUpload. It was still started, so the answer is true
    // and its result has been reported separately.
    if (!guard || !node->info().hasFlag(NodeInfo::Uploading))
        return true;
    // A node that runs other firmware has no session yet: open one, and the first window
    // goes out when it is up.
    if (node->info().hasFlag(NodeInfo::SessionUp))
        node->sendNextWindow();
    else
        node->connectToNode(node->info().senderAddress.ip().toString(), node->info().port);
    return true;
}

// Shared precondition of both downloads: a controller of the own model kind, with a usable session
// and no transfer running. The key is checked first, so other models are refused without a lookup.
NodeEntry* NodeController::withDownloadableNode(const NodeKey& key) const
{
    if (key.kind() != NodeKey::OWN_MODEL_KIND || !isControllerType(std::get<0>(key.type())))
        return nullptr;
    NodeEntry* node = entry(key);
    if (!node || !node->hasSession() || node->isTransferring())
        return nullptr;
    return node;
}

bool NodeController::downloadProject(const NodeKey& key, uint32_t resourceTypes, const QSharedPointer<QIODevice>& device,
                                     int64_t maxBytes)
{
    NodeEntry* node = withDownloadableNode(key);
    if (!node || !device)
        return false;
    // Only the low byte of the type mask fits the request: 0x103 is sent as 0x03. Bits above it
    // are dropped without an error.
    node->startDownload(NetFrame::buildDownloadProject(uint8_t(resourceTypes & 0xFF)), device, maxBytes);
    return true;
}

bool NodeController::downloadOverrideDatabase(const NodeKey& key, const QSharedPointer<QIODevice>& device,
                                              int64_t maxBytes)
{
    NodeEntry* node = withDownloadableNode(key);
    if (!node || !device)
        return false;
    node->startDownload(NetFrame::buildHeaderOnly(NetMessage::DOWNLOAD_OVERRIDE_DATABASE), device, maxBytes);
    return true;
}

// Output and promise are shared pointers because the list arrives later, in frames that
// handleMessage passes to the node. False means an unknown node or one that did not start the
// request.
bool NodeController::requestResourceList(const NodeKey& key, const std::shared_ptr<QList<QUuid>>& output,
                                         const std::shared_ptr<QPromise<void>>& promise)
{
    NodeEntry* node = entry(key);
    return node && node->startResourceList(output, promise);
}

bool NodeController::cancelUpload(const NodeKey& key)
{
    return cancelTransfer(key, NodeInfo::Uploading);
}

bool NodeController::cancelDownload(const NodeKey& key)
{
    return cancelTransfer(key, NodeInfo::Downloading);
}

// The direction flag must match the running transfer, so cancelling an upload leaves a download
// alone, and the other way round.
bool NodeController::cancelTransfer(const NodeKey& key, NodeInfo::Flag direction)
{
    NodeEntry* node = entry(key);
    if (!node || !node->info().hasFlag(direction))
        return false;
    node->cancelTransfer();
    return true;
}

void NodeController::reportUploadProgress(NodeEntry& node, int64_t acked, bool initial)
{
    // A node that is not in the table has no key to report under, so its progress goes
    // unannounced. The other reports here follow the same rule.
    const std::optional<NodeKey> key = keyOf(&node);
    if (!key)
        return;
    const auto [progress, total] = uploadProgress(acked, uint64_t(node.uploadTotal()), *key, initial);
    emit nodeUploadProgress(*key, int(progress), int(total));
}

void NodeController::reportUploadAllSent(NodeEntry& node, int64_t bytes)
{
    if (const std::optional<NodeKey> key = keyOf(&node))
        emit nodeUploadAllSent(*key, qint64(bytes));
}

void NodeController::reportDownloadProgress(NodeEntry& node, int64_t received)
{
    // The total is sent as 0, so listeners get the bytes received but no size to measure them
    // against.
    if (const std::optional<NodeKey> key = keyOf(&node))
        emit nodeDownloadProgress(*key, int(received), 0);
}

// Reports the result before the node is given up, so listeners hear of success while it is still
// in the table. The key is a copy and stays valid if a slot removes the node, which is why the
// steps after the signal use the key alone.
void NodeController::uploadFinished(NodeEntry& node, uint8_t kind, int result)
{
    const std::optional<NodeKey> key = keyOf(&node);
    if (!key)
        return;
    emit nodeUploadResult(*key, result);
    // A node reboots into new firmware; it comes back through discovery.
    if (kind == FIRMWARE_TRANSFER_KIND && result == TransferOk)
        loseNode(*key, "%s %s lost (firmware reload)");
}

void NodeController::downloadFinished(NodeEntry& node, int result)
{
    if (const std::optional<NodeKey> key = keyOf(&node))
        emit nodeDownloadResult(*key, result);
}
