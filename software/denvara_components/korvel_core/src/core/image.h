#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One plane of pixel rows: either bytes the image allocated itself or bytes that
// someone else owns and keeps alive.
struct ImagePlane
{
    std::vector<uint8_t> ownedBytes;
    uint8_t* borrowedData = nullptr;   // when set, the plane's data
    int32_t bytesPerLine = 0;
};

// The pixel container through which decoded media frames, textures and masks travel.
// Copies share one set of pixels without locking: the producer writes them before it
// hands the image on, and everyone reads them afterwards. The image does not interpret
// pixel values; producer and consumer agree on the byte order.
class Image
{
public:
    // Pixel format codes.
    enum Format : int32_t {
        FormatNone = 0,
        FormatRgb32 = 4,     // 32 bits, the fourth byte carries no colour
        FormatArgb32 = 5,    // 32 bits with alpha
        FormatGrey8 = 24,    // one 8-bit channel
        FormatYuv420 = 25,   // Y, U, V planes with 4:2:0 chroma
        FormatYuv422 = 26,   // Y, U, V planes with 4:2:2 chroma
        FormatYuv444 = 27,   // Y, U, V planes with 4:4:4 chroma
    };

    struct Internals
    {
        int32_t format = FormatNone;
        int32_t width = 0;
        int32_t height = 0;
        std::vector<ImagePlane> planes;
    };

    // An empty image with internals of its own.
    Image();
    // Zero-filled pixels of a packed format (4, 5 or 24); empty for any other format, a
    // size that is not positive or too large, or when the memory cannot be had.
    Image(int32_t width, int32_t height, int32_t format);
    // Borrows the rows at `data` (packed formats 4, 5 and 24, rows padded to whole
    // 32-bit words); empty for null data or a size as above. The caller keeps the data
    // alive while the image is in use.
    Image(uint8_t* data, int32_t width, int32_t height, int32_t format);
    // Borrows one plane per pointer for the planar formats 25-27; empty for another
    // format or when the two vectors differ in length. Sizes are not checked.
    Image(const std::vector<uint8_t*>& planes, int32_t width, int32_t height,
          const std::vector<int32_t>& bytesPerLine, int32_t format);

    // The bytes of one row of zero-filled pixels as the second constructor makes them (a
    // packed format, padded to whole 32-bit words); 0 for another format or a width it
    // refuses. What the bytes of an image read from outside are measured by before any
    // pixel is made.
    static int64_t rowBytes(int32_t width, int32_t format);

    // Null for a plane that does not exist. The pixels are shared by every copy.
    uint8_t* planeData(int plane) const;
    // Height × bytes per line for the packed formats; 0 for the planar formats, an
    // empty image or a plane that does not exist.
    int64_t planeSize(int plane) const;
    // 0 for a plane that does not exist.
    int32_t bytesPerLine(int plane) const;
    int planeCount() const;

    int32_t format() const { return m_internals->format; }
    int32_t width() const { return m_internals->width; }
    int32_t height() const { return m_internals->height; }

    // No planes, or no width, height or format.
    bool isNull() const;

private:
    // Bits per pixel of a packed format, 0 for any other.
    static int bitsPerPixel(int32_t format);
    // Rows padded to whole 32-bit words.
    static int64_t packedBytesPerLine(int32_t width, int bitsPerPixel);
    ImagePlane* plane(int index) const;

    std::shared_ptr<Internals> m_internals;
};
