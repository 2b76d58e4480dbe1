#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// A status variable that an IO module declares for each of its instances.
struct IoMInstanceStatusVariable : Archive::PersistentValue<420, "IoMInstanceStatusVariable">
{
    // The two texts, then the value as int8; framed by the holder.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMInstanceStatusVariable&) const = default;

    QString name;
    QString text;
    int8_t value = 0;
};
