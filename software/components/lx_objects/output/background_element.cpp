/*
 * Compares background elements and moves them to and from streams. Reading and writing list the
 * same six fields in the same order and must change together.
 */
#include "output/background_element.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

BackgroundElement::BackgroundElement(const QUuid& imageUuid, const QString& name, double scale,
                                     const QPointF& position, const QRectF& clipRect, uint8_t extraByte)
    : m_imageUuid(imageUuid)
    , m_name(name)
    , m_scale(scale)
    , m_position(position)
    , m_clipRect(clipRect)
    , m_extraByte(extraByte)
{
}

bool BackgroundElement::equals(const BackgroundElement& other) const
{
    return m_imageUuid == other.m_imageUuid && m_name == other.m_name && m_scale == other.m_scale
        && m_position == other.m_position && m_clipRect.topLeft() == other.m_clipRect.topLeft()
        && m_clipRect.size() == other.m_clipRect.size() && m_extraByte == other.m_extraByte;
}

void BackgroundElement::read(InStream& in)
{
    in >> m_imageUuid >> m_name >> m_scale >> m_position >> m_clipRect >> m_extraByte;
}

void BackgroundElement::write(OutStream& out) const
{
    // No stream version is consulted on either side, so a further field would shift everything
    // that follows it when an existing stream is read.
    out << m_imageUuid << m_name << m_scale << m_position << m_clipRect << m_extraByte;
}
