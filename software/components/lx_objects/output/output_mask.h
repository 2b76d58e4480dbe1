#pragma once

#include <cstdint>

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"
#include "core/image.h"

class InStream;
class OutStream;

// The mask that cuts a content target: generated from two parameters (kind 1) or taken
// from a project resource (kind 2), with its 8-bit greyscale image of the target's size.
// Any other kind is no mask and has no image. Copies share the image's pixels.
struct OutputMask : Archive::PersistentValue<402, "OutputMask">
{
    enum Kind : uint8_t
    {
        None = 0,
        Generated = 1,
        FromResource = 2,
    };

    // The stream context slot through which a mask's reader learns the size of its
    // image: its holder puts the target's size there first.
    static constexpr int SIZE_CONTEXT_INDEX = 2;

    bool hasImage() const { return kind == Generated || kind == FromResource; }

    // A zero-filled greyscale image of the given size (rows padded to whole 32-bit
    // words); an empty image for an invalid size.
    static Image makeImage(const QSize& size);

    // The fields inside frame 402. The reader sizes the image by the QSize in context
    // value 2; the image's bytes follow raw.
    void read(InStream& in);
    void write(OutStream& out) const;

    // The mask inside its frame, its image of the given size. Context value 2 holds the
    // size only while the mask is read: the load keeps other data in that slot.
    static void readFramed(InStream& in, OutputMask& mask, const QSize& size);
    static void writeFramed(OutStream& out, const OutputMask& mask);

    uint8_t kind = None;
    bool enabled = false;
    // Kind 1.
    uint8_t parameterA = 0;
    uint8_t parameterB = 0;
    // Kind 2.
    QUuid resourceUuid;
    QString resourceName;
    // Kinds 1 and 2.
    Image image;
};
