// The transfers of one node's session: uploads in acknowledged windows, downloads, and
// the resource list.
#include <algorithm>

#include <QtCore/QCryptographicHash>
#include <QtCore/QIODevice>
#include <QtCore/QPointer>
#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QTimer>

#include "comms/net_frame.h"
#include "comms/forced_timeout.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "device_types/device_model.h"

namespace node_entry_transfers_detail {

constexpr int DIGEST_SIZE = 16;
constexpr int ACK_TIMEOUT_MS = 2500;
constexpr int FIRST_WINDOW_TIMEOUT_MS = 5000;
constexpr int SMALL_FIRST_WINDOW_TIMEOUT_MS = 15000;
constexpr int DOWNLOAD_TIMEOUT_MS = 5000;
constexpr int RESOURCE_LIST_TIMEOUT_MS = 2000;
// Acknowledgements from this value up are the node's refusals.
constexpr int64_t FIRST_REFUSAL = 0x7FFFFFFFFFFFFF9B;

struct WindowShape
{
    int64_t window = 32768;
    int64_t frame = 1024;
    int firstTimeoutMs = FIRST_WINDOW_TIMEOUT_MS;
};

// Remote IO devices take small windows; the earliest of their firmware only small frames.
WindowShape windowShape(const NodeInfo& info)
{
    if (!isRemoteIoDevice(info.modelCode()))
        return WindowShape{};
    const SoftwareVersion& version = info.version;
    const bool early = version.major() == 0 ||
                       (version.major() == 1 && version.minor() == 0 && version.patch() == 0 &&
                        (version.stageCode() == SoftwareVersion::Debug ||
                         (version.stageCode() == SoftwareVersion::Beta && version.stageNumber() < 2)));
    return WindowShape{1024, early ? 256 : 512, SMALL_FIRST_WINDOW_TIMEOUT_MS};
}

int resultOfRefusal(int64_t value)
{
    switch (value) {
    case 0x7FFFFFFFFFFFFFFC: return NodeController::TransferRefusedC;
    case 0x7FFFFFFFFFFFFFFD: return NodeController::TransferRefusedD;
    case 0x7FFFFFFFFFFFFFFE: return NodeController::TransferRefusedE;
    default: return NodeController::TransferRefused;
    }
}

} // namespace node_entry_transfers_detail

void NodeEntry::restartTransferTimer(int milliseconds)
{
    if (m_transferTimer)
        m_transferTimer->start(milliseconds);
}

void NodeEntry::startUpload(const QSharedPointer<QIODevice>& device, uint8_t transferKind, bool withDigest)
{
    m_device = device;
    if (!m_device->isSequential())
        m_device->seek(0);
    m_transferKind = transferKind;
    m_sent = 0;
    m_acked = 0;
    m_digestBytes.clear();
    m_digest = withDigest ? std::make_unique<QCryptographicHash>(QCryptographicHash::Md5) : nullptr;
    m_transferTimer = new QTimer(this);
    m_transferTimer->setSingleShot(true);
    connect(m_transferTimer, &QTimer::timeout, this, &NodeEntry::onTransferTimeout);
    m_info.setFlag(NodeInfo::Uploading, true);
    m_controller->reportUploadProgress(*this, 0, true);
}

int64_t NodeEntry::uploadTotal() const
{
    if (!m_device)
        return 0;
    return m_device->size() + (m_digest ? node_entry_transfers_detail::DIGEST_SIZE : 0);
}

bool NodeEntry::readUploadBytes(int64_t len, QByteArray& data)
{
    const int64_t fileSize = m_device->size();
    data.clear();
    const int64_t plain = std::clamp<int64_t>(fileSize - m_sent, 0, len);
    if (plain > 0) {
        data = m_device->read(plain);
        if (data.size() != plain)
            return false;
        if (m_digest)
            m_digest->addData(data);
    }
    if (plain < len) {
        // The frame reaches into the digest that follows the file.
        if (!m_digest)
            return false;
        if (m_digestBytes.isEmpty())
            m_digestBytes = m_digest->result();
        const int64_t from = std::max<int64_t>(m_sent, fileSize) - fileSize;
        data.append(m_digestBytes.mid(from, len - plain));
    }
    return data.size() == len;
}

void NodeEntry::sendNextWindow()
{
    using namespace node_entry_transfers_detail;
    if (!m_info.hasFlag(NodeInfo::Uploading) || !m_device || !m_info.hasFlag(NodeInfo::SessionUp))
        return;
    const int64_t total = uploadTotal();
    const WindowShape shape = windowShape(m_info);
    const bool firstWindow = m_sent == 0;
    // The acknowledged count comes from the node and may be anything below the refusals:
    // the window's end is taken without adding past the total.
    const int64_t end = m_acked > total || shape.window > total - m_acked ? total : m_acked + shape.window;
    QByteArray data;
    const bool lastOut = m_sent < end && end == total;
    while (m_sent < end) {
        const int64_t len = std::min(shape.frame, end - m_sent);
        if (!readUploadBytes(len, data)) {
            finishTransfer(NodeController::TransferLocalError);
            return;
        }
        const QByteArray frame = m_sent == 0 ? NetFrame::buildTransferStart(m_transferKind, uint64_t(total), data)
                                             : NetFrame::buildTransferData(m_transferKind, uint64_t(m_sent), data);
        write(frame);
        m_sent += len;
    }
    // Every window waits for its acknowledgement, the last one too: a transfer whose
    // final acknowledgement never comes ends by time-out rather than hanging.
    restartTransferTimer(firstWindow ? shape.firstTimeoutMs : ACK_TIMEOUT_MS);
    // Told after the timer runs: whoever shows it may be the one to stop the transfer.
    if (lastOut)
        m_controller->reportUploadAllSent(*this, m_sent);
}

void NodeEntry::onTransferAck(QByteArrayView frame)
{
    using namespace node_entry_transfers_detail;
    if (!m_info.hasFlag(NodeInfo::Uploading))
        return;
    const std::optional<uint64_t> raw = NetFrame::transferAckValue(frame);
    if (!raw)
        return;
    const int64_t value = int64_t(*raw);
    if (value >= FIRST_REFUSAL) {
        finishTransfer(resultOfRefusal(value));
        return;
    }
    const QPointer<NodeEntry> guard(this);
    if (value <= 0) {
        // The node asks to wait.
        restartTransferTimer(ACK_TIMEOUT_MS);
    } else {
        m_acked = value;
        sendNextWindow();
        if (!guard || !m_info.hasFlag(NodeInfo::Uploading))
            return;
    }
    const int64_t total = uploadTotal();
    m_controller->reportUploadProgress(*this, std::max<int64_t>(value, 0), false);
    if (guard && m_info.hasFlag(NodeInfo::Uploading) && value == total)
        finishTransfer(NodeController::TransferOk);
}

void NodeEntry::startDownload(const QByteArray& request, const QSharedPointer<QIODevice>& device, int64_t maxBytes)
{
    using namespace node_entry_transfers_detail;
    m_device = device;
    m_downloadTotal = -1;
    m_received = 0;
    m_downloadLimit = maxBytes;
    m_transferTimer = new QTimer(this);
    m_transferTimer->setSingleShot(true);
    connect(m_transferTimer, &QTimer::timeout, this, &NodeEntry::onTransferTimeout);
    m_info.setFlag(NodeInfo::Downloading, true);
    m_controller->reportDownloadProgress(*this, 0);
    if (!m_info.hasFlag(NodeInfo::Downloading))
        return;
    write(request);
    restartTransferTimer(DOWNLOAD_TIMEOUT_MS);
}

void NodeEntry::failDownload(int result)
{
    // The node stops sending what would only be thrown away.
    write(NetFrame::buildHeaderOnly(NetMessage::TRANSFER_CANCEL));
    finishTransfer(result);
}

void NodeEntry::writeDownloadData(QByteArrayView frame)
{
    using namespace node_entry_transfers_detail;
    if (!m_info.hasFlag(NodeInfo::Downloading) || !m_device)
        return;
    if (m_downloadTotal < 0) {
        if (const std::optional<uint64_t> total = NetFrame::transferStartTotal(frame)) {
            m_downloadTotal = int64_t(std::min<uint64_t>(*total, uint64_t(INT64_MAX)));
            // Refused at once: nothing of it is stored.
            if (m_downloadLimit >= 0 && m_downloadTotal > m_downloadLimit) {
                failDownload(NodeController::TransferTooLarge);
                return;
            }
        }
    }
    const QByteArrayView data = NetFrame::transferData(frame);
    if (data.isEmpty()) {
        // The empty frame ends the download; what came must be what was announced.
        const bool complete = m_downloadTotal < 0 || m_received == m_downloadTotal;
        finishTransfer(complete ? NodeController::TransferOk : NodeController::TransferShorterThanAnnounced);
        return;
    }
    if (m_downloadTotal >= 0 && m_received + data.size() > m_downloadTotal) {
        failDownload(NodeController::TransferLongerThanAnnounced);
        return;
    }
    if (m_downloadLimit >= 0 && m_received + data.size() > m_downloadLimit) {
        failDownload(NodeController::TransferTooLarge);
        return;
    }
    if (m_device->write(data.data(), data.size()) != data.size()) {
        failDownload(NodeController::TransferLocalError);
        return;
    }
    m_received += data.size();
    restartTransferTimer(DOWNLOAD_TIMEOUT_MS);
    m_controller->reportDownloadProgress(*this, m_device->size());
}

void NodeEntry::onTransferTimeout()
{
    if (isTransferring())
        finishTransfer(NodeController::TransferTimeout);
}

int NodeEntry::forceTransferTimeout()
{
    return forceTimeout(m_transferTimer, [this] { onTransferTimeout(); });
}

void NodeEntry::cancelTransfer()
{
    if (!isTransferring())
        return;
    write(NetFrame::buildHeaderOnly(NetMessage::TRANSFER_CANCEL));
    finishTransfer(NodeController::TransferCancelled);
}

void NodeEntry::finishTransfer(int result)
{
    if (!isTransferring())
        return;
    const uint8_t kind = m_transferKind;
    const bool upload = m_info.hasFlag(NodeInfo::Uploading);
    m_info.flags &= ~uint32_t(NodeInfo::Uploading | NodeInfo::Downloading);
    m_transferKind = 0;
    m_device.reset();
    m_sent = 0;
    m_acked = 0;
    m_downloadTotal = -1;
    m_downloadLimit = -1;
    m_received = 0;
    if (m_transferTimer) {
        // The timer may be the one whose time-out brought us here.
        m_transferTimer->stop();
        m_transferTimer->deleteLater();
        m_transferTimer = nullptr;
    }
    m_digest.reset();
    m_digestBytes.clear();
    if (upload)
        m_controller->uploadFinished(*this, kind, result);
    else
        m_controller->downloadFinished(*this, result);
}

bool NodeEntry::startResourceList(const std::shared_ptr<QList<QUuid>>& output,
                                  const std::shared_ptr<QPromise<void>>& promise)
{
    using namespace node_entry_transfers_detail;
    if (m_resourcePromise || !output || !promise)
        return false;
    m_resourceOutput = output;
    m_resourcePromise = promise;
    m_resourceTimer = new QTimer(this);
    m_resourceTimer->setSingleShot(true);
    connect(m_resourceTimer, &QTimer::timeout, this, &NodeEntry::finishResourceList);
    m_resourceTimer->start(RESOURCE_LIST_TIMEOUT_MS);
    write(NetFrame::buildHeaderOnly(NetMessage::RESOURCE_LIST_REQUEST));
    return true;
}

void NodeEntry::onResourceList(QByteArrayView frame)
{
    using namespace node_entry_transfers_detail;
    if (!m_resourcePromise)
        return;
    const std::optional<bool> more = NetFrame::readResourceList(frame, *m_resourceOutput);
    if (!more)
        return;
    if (*more)
        m_resourceTimer->start(RESOURCE_LIST_TIMEOUT_MS);
    else
        finishResourceList();
}

void NodeEntry::finishResourceList()
{
    if (!m_resourcePromise)
        return;
    const std::shared_ptr<QPromise<void>> promise = std::move(m_resourcePromise);
    m_resourcePromise.reset();
    m_resourceOutput.reset();
    m_resourceTimer->stop();
    m_resourceTimer->deleteLater();
    m_resourceTimer = nullptr;
    if (!promise->future().isStarted())
        promise->start();
    promise->finish();
}

int NodeEntry::forceResourceListTimeout()
{
    return forceTimeout(m_resourceTimer, [this] { finishResourceList(); });
}
