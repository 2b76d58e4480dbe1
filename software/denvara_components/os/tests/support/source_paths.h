#pragma once

#include <QtCore/QString>

namespace korvel::test {

// The absolute path of a source file as the compiler named it in __FILE__. Under ccache the
// compiler is given paths relative to the folder it runs in, the top of the build folder,
// so that clones share their compilations; such a path is resolved from there.
QString sourcePath(const char* file);
// The folder of that source file.
QString sourceFolder(const char* file);

} // namespace korvel::test
