#pragma once

#include <QtCore/QString>

namespace app_window_benchmark {

// Makes the headline project in the running application (its 2,000 fixtures and their
// patch; with the large project's programming as well where asked), saves it through the
// window's Save as `path` and closes it. Empty when saved, else the reason.
QString saveHeadlineProjectAs(const QString& path, bool withProgramming);

} // namespace app_window_benchmark
