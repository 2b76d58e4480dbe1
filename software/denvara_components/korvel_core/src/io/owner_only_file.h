#pragma once

#include <QtCore/QString>

class QFileDevice;

// A project file holds, as the controller reads them, the web server's private key, the
// processor pairing's client key and the MQTT broker's password. Such files (the project,
// its backups, the file saved for a controller) are readable and writable by their owner
// only.
namespace OwnerOnlyFile {

// The mode a file written at targetPath gets: 0600, or the mode of the file already
// there when that is stricter still.
unsigned modeFor(const QString& targetPath);

// Gives the open file (a QSaveFile's temporary file too, before it replaces targetPath)
// that mode; false when it cannot.
bool restrict(QFileDevice& file, const QString& targetPath);

} // namespace OwnerOnlyFile
