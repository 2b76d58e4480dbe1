#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"

// One kind of fixture parameter the project knows (Intensity, Cyan, Pan, Gobo, ...). Its
// ObjectId is the function id that fixture-type parameters and hue tables use.
class Function : public Archive::PersistentClass<Function, 123, "Function", 1>
{
public:
    Function() = default;
    Function(const QString& name, int32_t category) : name(name), category(category) {}

    // Streams before version 185 did not store the category of Intensity, Amber and
    // White reliably; the reader supplies it from the ObjectId being read.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    QString name;
    // One category bit, named in function definitions by a letter: i 1, p 2, c 4, b 8,
    // s 16, m 32, l 64, a 128.
    int32_t category = 0;
};
