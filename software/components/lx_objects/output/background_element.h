#pragma once

#include <cstdint>

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"

// An image shown behind the plan of a layout. The image is a project resource named by
// its uuid; layouts list their background elements by ObjectId. Stored in array 51.
class BackgroundElement : public Archive::PersistentClass<BackgroundElement, 460, "BackgroundElement", 51>
{
public:
    BackgroundElement() = default;
    BackgroundElement(const QUuid& imageUuid, const QString& name, double scale, const QPointF& position,
                      const QRectF& clipRect, uint8_t extraByte);

    const QUuid& imageUuid() const { return m_imageUuid; }
    void setImageUuid(const QUuid& uuid) { m_imageUuid = uuid; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    const QPointF& position() const { return m_position; }
    void setPosition(const QPointF& position) { m_position = position; }
    const QRectF& clipRect() const { return m_clipRect; }
    void setClipRect(const QRectF& rect) { m_clipRect = rect; }
    uint8_t extraByte() const { return m_extraByte; }
    void setExtraByte(uint8_t value) { m_extraByte = value; }

    // The scale compares exactly; the position and the clip rectangle's corner and size
    // compare as Qt's fuzzy point and size equality do.
    bool equals(const BackgroundElement& other) const;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    QUuid m_imageUuid;
    QString m_name;
    double m_scale = 1.0;
    QPointF m_position;
    QRectF m_clipRect;
    uint8_t m_extraByte = 0;
};
