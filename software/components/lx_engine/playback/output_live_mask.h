#pragma once

#include <cstdint>
#include <map>

#include <QObject>

#include "stream/bitvector.h"

// Which channels a live-output record marks as driven by the live output, per universe,
// and which DALI addresses' output is posted at all. With no masking (the only mask type
// this program sets) every universe gets the full mask of its size class.
class OutputLiveMask : public QObject
{
    Q_OBJECT
public:
    enum MaskType : int32_t
    {
        NoMasking = 0,
    };

    // Created on first use, safely from any thread; lives until the process ends.
    static OutputLiveMask* instance();

    // The universe's mask: by its size class (DALI 64 bits, WYK SDI 1536, else 512).
    const bitvector& maskOf(int32_t universeId) const;
    // The mask of the universe that carries the remote device's DALI interface (the
    // 512-bit class when the device has none).
    const bitvector& maskForRemoteDevice(int32_t remoteDeviceId) const;

    MaskType maskType() const { return m_maskType; }

    // Copies the mask into the 64 mask bytes of a record, starting at bit `firstBit`
    // (bits beyond the mask read as clear).
    static void copyMaskBytes(const bitvector& mask, uint8_t* bytes, size_t firstBit = 0);

signals:
    void maskTypeChanged(OutputLiveMask::MaskType type);
    void maskChanged();
    void channelMaskChanged();

private:
    OutputLiveMask();
    enum SizeClass { Dmx512 = 0, Dali64 = 1, Large1536 = 2 };
    SizeClass sizeClassOf(int32_t universeId) const;

    MaskType m_maskType = NoMasking;
    std::map<int32_t, bitvector> m_universeMasks;
    bitvector m_daliUniverses;
    bitvector m_largeUniverses;
    bitvector m_emptyMasks[3];
    bitvector m_fullMasks[3];
};
