/*
 * Uploads a device to the object store, in one request when it fits into a single part and as a
 * multipart upload otherwise. The multipart handle goes from initiation through the parts to
 * completion or abort, each stage set off by the end of replies of the stage before. Several parts
 * may be in flight at once, each sent from its own copy in memory. When a part ends, m_cancelled
 * and m_inFlight decide between sending another part, waiting, completing and aborting.
 */
#include "net/s3_transfer_executor.h"

#include <algorithm>

#include <QtCore/QBuffer>
#include <QtCore/QTimer>

#include "net/s3_replies.h"
#include "net/sigv4_signer.h"

namespace KorvelS3 {

TransferExecutor::TransferExecutor(std::unique_ptr<KorvelAws::SigV4SignerFactory> signerFactory,
                                   QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent), m_requestExecutor(new RequestExecutor(std::move(signerFactory), manager, this))
{
}

TransferExecutor::~TransferExecutor()
{
    // Handles hold replies of the request executor: they go first.
    qDeleteAll(findChildren<UploadHandle*>(Qt::FindDirectChildrenOnly));
    delete m_requestExecutor;
}

UploadHandle* TransferExecutor::upload(const ObjectLocation& location, QIODevice* device)
{
    device->seek(0);
    // A device of exactly partSize still goes in one request, as does an empty one. The device
    // must outlive a multipart handle, which reads from it as parts come due.
    if (device->size() <= partSize)
        return new SinglePartUploadHandle(location, device, m_requestExecutor, this);
    return new MultipartUploadHandle(location, device, m_requestExecutor, this);
}

UploadHandle::UploadHandle(const ObjectLocation& location, QIODevice* device, RequestExecutor* executor,
                           QObject* parent)
    : QObject(parent), m_location(location), m_device(device), m_executor(executor)
{
}

// Copies a range of the device into its own buffer, so that parts in flight do not depend on the
// device's single read position. A short read is a failure: it means the device no longer holds
// the bytes that were planned.
bool UploadHandle::readPart(qint64 offset, qint64 size, QBuffer& buffer) const
{
    if (!m_device->seek(offset))
        return false;
    QByteArray bytes = m_device->read(size);
    if (bytes.size() != size)
        return false;
    // QBuffer ignores setData() once it is open, so the data goes in first.
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly);
}

SinglePartUploadHandle::SinglePartUploadHandle(const ObjectLocation& location, QIODevice* device,
                                               RequestExecutor* executor, QObject* parent)
    : UploadHandle(location, device, executor, parent)
{
    start();
}

SinglePartUploadHandle::~SinglePartUploadHandle() = default;

void SinglePartUploadHandle::start()
{
    m_data = std::make_unique<QBuffer>();
    if (!readPart(0, m_device->size(), *m_data)) {
        m_data.reset();
        // From the event loop: the caller connects once upload() has returned.
        QTimer::singleShot(0, this, &UploadHandle::failed);
        return;
    }
    m_reply = m_executor->putObject(m_location, m_data.get());
    connect(m_reply, &PutObjectReply::progress, this, &UploadHandle::progress);
    // Both outcomes clear m_reply before the signal, so a cancel() from a connected slot does
    // nothing. The reply is still emitting, hence deleteLater().
    const auto end = [this](bool succeeded) {
        std::exchange(m_reply, nullptr)->deleteLater();
        m_data.reset();
        if (succeeded)
            emit finished();
        else
            emit failed();
    };
    connect(m_reply, &PutObjectReply::finished, this, [end] { end(true); });
    connect(m_reply, &PutObjectReply::error, this, [end] { end(false); });
}

void SinglePartUploadHandle::cancel()
{
    if (m_reply)
        m_reply->cancel();
}

MultipartUploadHandle::MultipartUploadHandle(const ObjectLocation& location, QIODevice* device,
                                             RequestExecutor* executor, QObject* parent)
    : UploadHandle(location, device, executor, parent)
{
    start();
}

MultipartUploadHandle::~MultipartUploadHandle() = default;

void MultipartUploadHandle::start()
{
    m_initiationReply = m_executor->initiateMultipartUpload(m_location);
    connect(m_initiationReply, &InitiateMultipartUploadReply::finished, this, &MultipartUploadHandle::onInitiated);
    connect(m_initiationReply, &InitiateMultipartUploadReply::error, this, [this] {
        std::exchange(m_initiationReply, nullptr)->deleteLater();
        // No abort is needed here, because without an upload id there is nothing to name in one.
        end(false);
    });
}

void MultipartUploadHandle::onInitiated()
{
    InitiateMultipartUploadReply* reply = std::exchange(m_initiationReply, nullptr);
    m_uploadId = reply->uploadId().value_or(QString());
    reply->deleteLater();
    // cancel() only stops retries, so the initiation can still succeed after it. The upload then
    // exists at the store and has to be aborted.
    if (m_cancelled)
        abort();
    else
        beginParts();
}

void MultipartUploadHandle::beginParts()
{
    m_partsBegun = true;
    m_totalBytes = m_device->seek(0) ? m_device->size() : 0;
    // The division rounds up and the last part takes the rest. A total of 2.5 times partSize gives
    // 3 parts, the last of half a partSize; exactly 2 times gives 2 full parts.
    const qint64 count = (m_totalBytes + partSize - 1) / partSize;
    m_parts.resize(size_t(count));
    for (qint64 k = 0; k < count; ++k)
        m_parts[size_t(k)].size = k + 1 < count ? partSize : m_totalBytes - (count - 1) * partSize;
    if (count == 0) {
        // The file is gone or empty now: there is nothing to complete.
        m_cancelled = true;
        abort();
        return;
    }
    // A failed read sets m_cancelled and ends the loop. Later, each finished part starts at most
    // one other, so no more than partsInFlight parts are held in memory.
    while (!m_cancelled && m_nextPartNumber <= std::min(count, partsInFlight))
        uploadNextPart();
}

void MultipartUploadHandle::uploadNextPart()
{
    const qint64 k = m_nextPartNumber++;
    Part& part = m_parts[size_t(k - 1)];
    part.data = std::make_unique<QBuffer>();
    // Part numbers count from 1 and offsets from 0: part 3 starts at 2 times partSize.
    if (!readPart((k - 1) * partSize, part.size, *part.data)) {
        // A part shorter than announced would corrupt the object: the upload stops.
        part.data.reset();
        stopParts();
        return;
    }
    // Counted only after a full read. The failure branch above drops the buffer itself, because
    // releasePart() would subtract bytes that were never added.
    m_heldBytes += part.size;
    m_mostHeldBytes = std::max(m_mostHeldBytes, m_heldBytes);
    part.reply = m_executor->uploadPart(m_location, m_uploadId, k, part.data.get());
    m_inFlight.push_back(k);
    connect(part.reply, &UploadPartReply::progress, this,
            [this, k](qlonglong sent, qlonglong total) {
                // The network layer ends every upload with a report of (0, 0): it says nothing
                // about this part, and counting it would pull the total back by a whole part.
                if (total > 0)
                    onPartProgress(k, sent);
            });
    connect(part.reply, &UploadPartReply::finished, this, [this, k] { onPartFinished(k); });
    connect(part.reply, &UploadPartReply::error, this, [this, k] { onPartError(k); });
}

void MultipartUploadHandle::onPartProgress(qint64 partNumber, qint64 bytesSent)
{
    Part& part = m_parts[size_t(partNumber - 1)];
    // Reports are running totals per part, so only the change is added: 100 and then 250 add 100
    // and 150. If a retry then reports 30, 220 are taken off and the overall progress goes back.
    m_bytesTransferred += bytesSent - part.sent;
    part.sent = bytesSent;
    emit progress(m_bytesTransferred, m_totalBytes);
}

// A buffer that is present is one counted in m_heldBytes, so the check keeps a second call from
// subtracting twice. The reply may be the sender of the current signal, hence deleteLater().
void MultipartUploadHandle::releasePart(Part& part)
{
    if (part.data) {
        m_heldBytes -= part.size;
        part.data.reset();
    }
    if (part.reply)
        std::exchange(part.reply, nullptr)->deleteLater();
}

void MultipartUploadHandle::onPartFinished(qint64 partNumber)
{
    Part& part = m_parts[size_t(partNumber - 1)];
    // The ETag is taken before releasePart(), which clears part.reply.
    part.eTag = part.reply->eTag().value_or(QString());
    releasePart(part);
    // Tops the part up to its full size: if the last report was 900 of 1000, the missing 100 are
    // added here.
    m_bytesTransferred += part.size - part.sent;
    part.sent = part.size;
    emit progress(m_bytesTransferred, m_totalBytes);
    ++m_completedParts;
    // The part is removed only after the progress signal. A cancel() from a slot of that signal
    // still finds it listed and leaves the abort to the check below.
    std::erase(m_inFlight, partNumber);

    const qint64 count = qint64(m_parts.size());
    if (m_cancelled) {
        if (m_inFlight.empty())
            abort();
    } else if (m_completedParts < count) {
        // Once every part has been started there is nothing to do but wait for the others still in
        // flight.
        if (m_nextPartNumber <= count)
            uploadNextPart();
    } else {
        // Reached once, by the last part to succeed; a failed part sets m_cancelled and so rules
        // out the completion.
        complete();
    }
}

void MultipartUploadHandle::onPartError(qint64 partNumber)
{
    releasePart(m_parts[size_t(partNumber - 1)]);
    // Removed before stopParts(), which aborts at once when no other part is in flight.
    std::erase(m_inFlight, partNumber);
    stopParts();
}

void MultipartUploadHandle::stopParts()
{
    // The parts in flight run to their ends; the abort follows the last of them.
    m_cancelled = true;
    if (m_inFlight.empty())
        abort();
}

void MultipartUploadHandle::complete()
{
    std::map<qint64, QString> eTags;
    // Index 0 holds part 1, so the map's keys match the numbers the parts were uploaded under.
    for (size_t i = 0; i < m_parts.size(); ++i)
        eTags[qint64(i) + 1] = m_parts[i].eTag;
    m_completionReply = m_executor->completeMultipartUpload(m_location, m_uploadId, eTags);
    connect(m_completionReply, &CompleteMultipartUploadReply::finished, this, [this] {
        std::exchange(m_completionReply, nullptr)->deleteLater();
        end(true);
    });
    connect(m_completionReply, &CompleteMultipartUploadReply::error, this, [this] {
        std::exchange(m_completionReply, nullptr)->deleteLater();
        end(false);
    });
}

void MultipartUploadHandle::abort()
{
    // Several paths can lead here, and the guard keeps a second abort from being sent while one is
    // under way or after the end.
    if (m_abortReply || m_done)
        return;
    m_abortReply = m_executor->abortMultipartUpload(m_location, m_uploadId);
    // The result of the abort makes no difference: the upload has failed either way.
    const auto ended = [this] {
        std::exchange(m_abortReply, nullptr)->deleteLater();
        end(false);
    };
    connect(m_abortReply, &AbortMultipartUploadReply::finished, this, ended);
    connect(m_abortReply, &AbortMultipartUploadReply::error, this, ended);
}

void MultipartUploadHandle::end(bool succeeded)
{
    // Set before the signal, so that a cancel() from a connected slot returns without sending
    // anything.
    m_done = true;
    if (succeeded)
        emit finished();
    else
        emit failed();
}

void MultipartUploadHandle::cancel()
{
    m_cancelled = true;
    // Once the completion is under way its outcome decides: an abort now would race it.
    if (m_done || m_completionReply || m_abortReply)
        return;
    // Either end of the initiation finishes the cancellation: onInitiated() sees m_cancelled and
    // aborts, and an error ends the upload.
    if (!m_partsBegun) {
        if (m_initiationReply)
            m_initiationReply->cancel();
        return;
    }
    // Cancelling a reply only sets a flag and emits nothing, so m_inFlight does not change during
    // the loop. The attempts under way run on, and the last part to end sends the abort.
    for (const qint64 k : m_inFlight) {
        if (UploadPartReply* reply = m_parts[size_t(k - 1)].reply)
            reply->cancel();
    }
    if (m_inFlight.empty())
        abort();
}

} // namespace KorvelS3
