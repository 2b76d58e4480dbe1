/*
 * Keeps decoded images in a map by uuid, where a uuid inserted again replaces the image it had.
 */
#include "models/image_cache.h"

namespace Touch {

QImage ImageCache::image(const QUuid& resource) const
{
    const auto found = m_images.find(resource);
    return found == m_images.end() ? QImage() : found->second;
}

void ImageCache::insert(const QUuid& resource, const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        image = QImage();
    m_images[resource] = image;
}

} // namespace Touch
