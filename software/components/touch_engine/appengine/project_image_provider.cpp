/*
 * Finds a project image by its uuid and scales it down or up to a capped target size.
 */
#include "appengine/project_image_provider.h"

#include <QtCore/QUuid>

#include "models/image_cache.h"

namespace Touch {

ProjectImageProvider::ProjectImageProvider(std::shared_ptr<ImageCache> cache)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_cache(std::move(cache))
{
}

QImage ProjectImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QSize cap(MAX_SIDE, MAX_SIDE);
    const QImage image = m_cache ? m_cache->image(QUuid::fromString(id)) : QImage();
    const QSize natural = image.size().boundedTo(cap);
    // A 4000x1000 image has a natural size of 2048x1000 after the cap; asked for without a size,
    // it comes back as 2048x512, since scaling keeps the aspect ratio.
    const QSize target = requestedSize.isEmpty() ? natural : requestedSize.boundedTo(cap);
    if (size)
        *size = natural;
    if (image.isNull())
        return image;
    return image.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation);
}

} // namespace Touch
