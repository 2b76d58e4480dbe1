/*
 * Reads and writes an output mask whose stored form depends on its kind, and allocates its
 * greyscale image. The image size is not among the mask's own fields: readFramed lends it to read
 * through a context slot of the stream. read checks that the bytes are there, lets makeImage
 * allocate, then fills the pixels.
 */
#include "output/output_mask.h"

#include <algorithm>
#include <new>

#include <QtCore/QVariant>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

Image OutputMask::makeImage(const QSize& size)
{
    if (size.height() <= 0 || Image::rowBytes(size.width(), Image::FormatGrey8) == 0)
        return Image();
    Image image(size.width(), size.height(), Image::FormatGrey8);
    // The size was found valid above, so a null image here means that the allocation failed.
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

void OutputMask::read(InStream& in)
{
    in >> kind >> enabled;
    if (kind == Generated) {
        in >> parameterA >> parameterB;
    } else if (kind == FromResource) {
        if (in.version() >= 178)
            in >> resourceUuid;
        in >> resourceName;
    } else {
        // Drops the image of an earlier read when the mask object is reused.
        image = Image();
        return;
    }
    // With 5 by 2 pixels, rows pad to 8 bytes and 16 bytes are read.
    const QSize size = in.contextValue(SIZE_CONTEXT_INDEX).toSize();
    // The size comes from the stream too: the bytes must be there before the image is made.
    const quint64 byteCount =
        in.checkSize({quint64(std::max(size.height(), 0)), quint64(Image::rowBytes(size.width(), Image::FormatGrey8))});
    image = makeImage(size);
    if (byteCount > 0)
        in.readRaw(reinterpret_cast<char*>(image.planeData(0)), qint64(byteCount));
}

void OutputMask::write(OutStream& out) const
{
    out << kind << enabled;
    if (kind == Generated)
        out << parameterA << parameterB;
    else if (kind == FromResource)
        out << resourceUuid << resourceName;
    else
        return;
    if (!image.isNull())
        out.writeRaw(reinterpret_cast<const char*>(image.planeData(0)), image.planeSize(0));
}

void OutputMask::readFramed(InStream& in, OutputMask& mask, const QSize& size)
{
    const QVariant saved = in.contextValue(SIZE_CONTEXT_INDEX);
    in.setContextValue(SIZE_CONTEXT_INDEX, QVariant::fromValue(size));
    try {
        Archive::readFramed(in, mask);
    } catch (...) {
        // The slot must hold its former value again before the exception leaves.
        in.setContextValue(SIZE_CONTEXT_INDEX, saved);
        throw;
    }
    in.setContextValue(SIZE_CONTEXT_INDEX, saved);
}

void OutputMask::writeFramed(OutStream& out, const OutputMask& mask)
{
    Archive::writeFramed(out, mask);
}
