#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

namespace ConfigureTagsTexts {

// The tag helper's texts are translated in the context of the class that shows them.
inline QString translated(const char* context, const char* text, int n = -1)
{
    return QCoreApplication::translate(context, text, nullptr, n);
}

} // namespace ConfigureTagsTexts
