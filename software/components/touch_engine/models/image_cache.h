#pragma once

#include <map>

#include <QtCore/QByteArray>
#include <QtCore/QUuid>
#include <QtGui/QImage>

namespace Touch {

// The decoded images of the loaded touch project, by resource uuid. Filled before the
// project's QML context exists and emptied after it is gone, so QML never sees it change.
class ImageCache
{
public:
    // A copy of the cached image; a null image for a uuid that is not cached.
    QImage image(const QUuid& resource) const;
    // Decodes the file bytes, the format found from the data; bytes that do not decode
    // are kept as a null image.
    void insert(const QUuid& resource, const QByteArray& bytes);
    void clear() { m_images.clear(); }
    bool isEmpty() const { return m_images.empty(); }

private:
    std::map<QUuid, QImage> m_images;
};

} // namespace Touch
