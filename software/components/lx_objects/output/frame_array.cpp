/*
 * Keeps the uuids of a frame array's files beside the target they belong to, and loads both from
 * several stream layouts. Reading picks the layout by stream version and fills in what older ones
 * lack, while writing has a single form.
 */
#include "output/frame_array.h"

#include <map>

#include "stream/stream_containers.h"
#include "stream/stream_tags.h"

FrameArray::FrameArray(int32_t targetArray, int32_t targetObject)
    : m_targetArray(targetArray), m_targetObject(targetObject)
{
    m_fileUuids[0] = QUuid::createUuid();
}

QUuid FrameArray::fileUuid(int slot) const
{
    // Slot -1 is stored at index 0 and slot 39 at index 40.
    return isSlot(slot) ? m_fileUuids[size_t(slot + 1)] : QUuid();
}

void FrameArray::renewFileUuid(int slot)
{
    if (isSlot(slot))
        m_fileUuids[size_t(slot + 1)] = QUuid::createUuid();
}

void FrameArray::clearFileUuid(int slot)
{
    if (isSlot(slot))
        m_fileUuids[size_t(slot + 1)] = QUuid();
}

void FrameArray::readFileUuids(InStream& in)
{
    in.openTag(StreamTag::Array);
    quint32 count = in.readCount(16);
    for (quint32 i = 0; i < count; ++i) {
        // More uuids than slots is a damaged stream; the extra ones are read and dropped.
        QUuid uuid;
        in >> uuid;
        if (i < quint32(FILE_SLOT_COUNT))
            m_fileUuids[i] = uuid;
    }
    in.closeTag(StreamTag::Array);
}

void FrameArray::read(InStream& in)
{
    const uint16_t version = in.version();
    // Cleared first because the older layouts set only the main entry, and a short list leaves the
    // remaining entries untouched.
    m_fileUuids = {};
    if (version >= 33 && version <= 149) {
        qint32 dropped = 0;
        in >> dropped;
    }

    if ((version >= 112 && version <= 119) || version >= 125) {
        if (version >= 150) {
            readFileUuids(in);
            if (version >= 524)
                in >> m_targetArray;
            else
                m_targetArray = PIXEL_MATRIX_ARRAY;
        } else {
            in >> m_fileUuids[0];
            m_targetArray = PIXEL_MATRIX_ARRAY;
        }
        in >> m_targetObject;
    } else {
        std::map<quint32, quint32> dropped;
        in >> dropped;
        m_targetArray = NO_TARGET;
        m_targetObject = NO_TARGET;
        // This layout holds no uuid, so the main file gets a random one, different on each load.
        m_fileUuids[0] = QUuid::createUuid();
    }
}

void FrameArray::write(OutStream& out) const
{
    out << m_fileUuids << m_targetArray << m_targetObject;
}
