#pragma once

class QString;

namespace FileUtils {

// Text for a file-device error code (QFileDevice::FileError), translated in the
// context "FileUtils"; "Unknown error" for any other code.
QString errorString(int code);

} // namespace FileUtils
