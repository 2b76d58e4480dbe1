#pragma once

#include <QtCore/QString>

#include "appengine/style/zelvo_app_theme.h"
#include "theme_test_support.h"

namespace helper_context_test {

// The look an application engine puts on the process (the theme of the default preference,
// dark), for tests that build a helper without one: its pages lay out and picture as in the
// application. The process's look is put back when it goes.
class ApplicationLook
{
public:
    ApplicationLook() = default;
    ApplicationLook(const ApplicationLook&) = delete;
    ApplicationLook& operator=(const ApplicationLook&) = delete;

private:
    theme_test::ThemeStateGuard m_guard;
    theme_test::MemoryPreferences m_preferences{QStringLiteral("dark")};
    ZelvoAppTheme m_theme{&m_preferences};
};

} // namespace helper_context_test
