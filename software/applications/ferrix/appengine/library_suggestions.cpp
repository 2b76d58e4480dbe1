#include "appengine/suggestion_library.h"

// The guidance suggestions test the project's content through the models and caches of the
// finished panes; until they come the library lists none.
std::unique_ptr<Suggestion> librarySuggestion(const QUuid&, ZelvoAppEngine*)
{
    return nullptr;
}
