#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_library.h"

// The guidance walkthroughs are written against the main window's finished panes; until
// they come the library lists none, and each walkthrough joins here in its row.
std::vector<std::unique_ptr<Walkthrough>> libraryWalkthroughs(ZelvoAppEngine*)
{
    return {};
}
