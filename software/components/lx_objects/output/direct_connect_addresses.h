#pragma once

#include <set>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The addresses the user has entered for reaching controllers directly, as typed. The
// controller communications take the whole set whenever it changes.
class DirectConnectAddresses
    : public Archive::PersistentClass<DirectConnectAddresses, 212, "DirectConnectAddresses", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 13;

    DirectConnectAddresses() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Nothing happens when the text is present already.
    void add(const QString& address);
    // Nothing happens when the text is absent.
    void remove(const QString& address);
    bool contains(const QString& address) const;

    // Ordered by UTF-16 code unit, so "10.0.0.10" comes before "10.0.0.2".
    std::set<QString> addresses;
};
