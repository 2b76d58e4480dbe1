#include "core/image.h"

#include <new>

namespace image_detail {

struct FormatInfo
{
    int32_t code;
    int bitsPerPixel;   // 0 where every plane has its own layout
    int planeCount;
};

constexpr FormatInfo formats[] = {
    {Image::FormatRgb32, 32, 1},
    {Image::FormatArgb32, 32, 1},
    {Image::FormatGrey8, 8, 1},
    {Image::FormatYuv420, 0, 3},
    {Image::FormatYuv422, 0, 3},
    {Image::FormatYuv444, 0, 3},
};

constexpr const FormatInfo* findFormat(int32_t code)
{
    for (const FormatInfo& info : formats) {
        if (info.code == code)
            return &info;
    }
    return nullptr;
}

constexpr int64_t maxHeight = 0x0FFFFFFF;
constexpr int64_t maxBytes = 0x7FFFFFFF;

} // namespace image_detail

Image::Image()
    : m_internals(std::make_shared<Internals>())
{
}

Image::Image(int32_t width, int32_t height, int32_t format)
    : Image()
{
    const int64_t lineBytes = rowBytes(width, format);
    if (lineBytes == 0 || height <= 0 || height > image_detail::maxHeight)
        return;
    const int64_t byteCount = height * lineBytes;
    if (byteCount > image_detail::maxBytes)
        return;

    ImagePlane plane;
    plane.bytesPerLine = int32_t(lineBytes);
    try {
        plane.ownedBytes.assign(size_t(byteCount), 0);
        m_internals->planes.push_back(std::move(plane));
    } catch (const std::bad_alloc&) {
        m_internals->planes.clear();
        return;
    }
    m_internals->format = format;
    m_internals->width = width;
    m_internals->height = height;
}

Image::Image(uint8_t* data, int32_t width, int32_t height, int32_t format)
    : Image()
{
    const int bits = bitsPerPixel(format);
    if (bits == 0 || data == nullptr || width <= 0 || height <= 0 || height > image_detail::maxHeight)
        return;
    if (int64_t(width) * bits > image_detail::maxBytes)
        return;
    const int64_t lineBytes = packedBytesPerLine(width, bits);
    if (height * lineBytes > image_detail::maxBytes)
        return;

    ImagePlane plane;
    plane.borrowedData = data;
    plane.bytesPerLine = int32_t(lineBytes);
    m_internals->planes.push_back(std::move(plane));
    m_internals->format = format;
    m_internals->width = width;
    m_internals->height = height;
}

Image::Image(const std::vector<uint8_t*>& planes, int32_t width, int32_t height,
             const std::vector<int32_t>& bytesPerLine, int32_t format)
    : Image()
{
    const image_detail::FormatInfo* info = image_detail::findFormat(format);
    if (info == nullptr || info->planeCount == 1 || planes.size() != bytesPerLine.size())
        return;

    m_internals->planes.resize(planes.size());
    for (size_t i = 0; i < planes.size(); ++i) {
        m_internals->planes[i].borrowedData = planes[i];
        m_internals->planes[i].bytesPerLine = bytesPerLine[i];
    }
    m_internals->format = format;
    m_internals->width = width;
    m_internals->height = height;
}

ImagePlane* Image::plane(int index) const
{
    if (index < 0 || size_t(index) >= m_internals->planes.size())
        return nullptr;
    return &m_internals->planes[size_t(index)];
}

uint8_t* Image::planeData(int index) const
{
    // The pixels belong to the shared internals, not to this handle, so a const image
    // still hands out writable pixels, as a const shared pointer does.
    ImagePlane* found = plane(index);
    if (found == nullptr)
        return nullptr;
    if (found->borrowedData != nullptr)
        return found->borrowedData;
    return found->ownedBytes.data();
}

int64_t Image::planeSize(int index) const
{
    const ImagePlane* found = plane(index);
    if (found == nullptr || bitsPerPixel(m_internals->format) == 0)
        return 0;
    return int64_t(m_internals->height) * found->bytesPerLine;
}

int32_t Image::bytesPerLine(int index) const
{
    const ImagePlane* found = plane(index);
    return found == nullptr ? 0 : found->bytesPerLine;
}

int64_t Image::rowBytes(int32_t width, int32_t format)
{
    const int bits = bitsPerPixel(format);
    // The bit count of a row must leave room for padding it to a whole word.
    if (bits == 0 || width <= 0 || int64_t(width) * bits - 1 > 0x7FFFFFDF)
        return 0;
    return packedBytesPerLine(width, bits);
}

int Image::planeCount() const
{
    return int(m_internals->planes.size());
}

bool Image::isNull() const
{
    return m_internals->planes.empty() || m_internals->width == 0 || m_internals->height == 0
        || m_internals->format == FormatNone;
}

int Image::bitsPerPixel(int32_t format)
{
    const image_detail::FormatInfo* info = image_detail::findFormat(format);
    return info == nullptr ? 0 : info->bitsPerPixel;
}

int64_t Image::packedBytesPerLine(int32_t width, int bitsPerPixel)
{
    return ((int64_t(width) * bitsPerPixel + 31) / 8) & ~int64_t(3);
}
