#pragma once

#include <map>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/node_key.h"

class QDebug;

namespace Pivra {

// The user name and password by which an edition's project reaches one controller or
// device model. The devices need them as they are, so the project file holds them as
// texts; nothing in this program logs or shows them, and a debug print of one names the
// user only. No account is built in: a new entry has an empty user name and password.
struct DeviceCredentials : Archive::PersistentValue<511, "Pivra">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DeviceCredentials&) const = default;

    QString userName;
    QString password;
};

QDebug operator<<(QDebug debug, const DeviceCredentials& credentials);

// The credentials of an edition's project by device model.
class PasswordStore : public Archive::PersistentClass<PasswordStore, 381, "Pivra">
{
public:
    // Streams before 367 held a password alone; such an entry reads with the user name
    // that those devices had then, "admin".
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::map<NodeKey, DeviceCredentials> credentials;
};

} // namespace Pivra
