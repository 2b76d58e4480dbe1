#pragma once

#include <memory>

#include <QtQuick/QQuickImageProvider>

namespace Touch {

class ImageCache;

// Serves the project's images to themes as "image://projectImages/<uuid>", never larger
// than MAX_SIDE pixels on either side. The cache does not change while QML can ask, so it
// is read without a lock.
class ProjectImageProvider : public QQuickImageProvider
{
public:
    static constexpr int MAX_SIDE = 2048;

    explicit ProjectImageProvider(std::shared_ptr<ImageCache> cache);

    // id: the resource uuid, with or without braces. size: the image's own size, capped
    // per side. The image comes back at the requested size (or its own), capped, with its
    // aspect ratio kept.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::shared_ptr<ImageCache> m_cache;
};

} // namespace Touch
