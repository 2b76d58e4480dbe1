/*
 * Makes the key variant and the load error location known to Qt by name, which queued connections
 * need.
 */
#include "fixture_library/fixture_library_types.h"

#include "fixture_library/fixture_library.h"

void registerFixtureLibraryTypes()
{
    qRegisterMetaType<GlobalFixtureModelKey>("GlobalFixtureModelKey");
    qRegisterMetaType<FixtureLibrary::LoadErrorLocation>("FixtureLibrary::LoadErrorLocation");
}
