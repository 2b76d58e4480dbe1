#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "fixture_library/fixture_library_types.h"
#include "output/background_element.h"
#include "output/layout_properties.h"
#include "output/universe_address.h"
#include "project/project_initialiser.h"

class CloudConnection;
class FixtureLibrary;
class FlavourDefinition;
class ZelvoPreferences;

// The choices of a new project (made by the new-project wizard), and the first content of
// the project that populate makes from them inside the framework's New Project flow: the
// project defaults, colour swatches, the chosen fixture types with their functions, the
// first space with its layout, background images, pixel matrix and Off scene, the cloud
// connection, the controller with its universes (and a DALI interface when the edition
// offers DALI), and the chosen built-in tag sets.
class ZelvoProjectInitialiser : public PellixProjectInitialiser
{
public:
    // The patch capacity of a new controller, for a project made for no controller or for
    // one the controller table does not know.
    static constexpr uint32_t NEW_CONTROLLER_INTERFACE_TYPE = 512;

    // A new random project UUID, no length unit and the layout defaults below.
    ZelvoProjectInitialiser();

    // An 8000 × 6000 canvas of colour 0 with a visible grid of colour 0, spaced 250 × 250
    // with 4 × 4 subdivisions, and no background elements.
    static LayoutProperties defaultLayoutProperties();

    // Fills the new database from the initialiser, inside the caller's open edit context on
    // that database (which need not be the current one); never commits. Without a fixture
    // library no fixture type is added; without preferences new scenes fade in 2 s. An
    // archive error passes to the caller and leaves the context to be aborted.
    static void populate(Archive::DatabaseId databaseId, const ZelvoProjectInitialiser& initialiser,
                         const FlavourDefinition& flavour, const FixtureLibrary* fixtureLibrary,
                         const ZelvoPreferences* preferences);

    QString spaceName;
    LayoutProperties layoutProperties;
    // Each becomes a background element of the first layout, in this order.
    std::vector<BackgroundElement> backgroundElements;
    // Library types to copy into the project, in this order; unresolvable ones are skipped.
    std::vector<GlobalFixtureModelKey> fixtureModelRequests;
    // TagSet::Type values that TagSetBuilder::build supports.
    std::set<uint8_t> tagSetKinds;
    // Null: the project is not connected to a remote site.
    std::shared_ptr<CloudConnection> cloudConnection;
    QString controllerName;
    // The controller's patch capacity.
    uint32_t controllerInterfaceType = 0;
};

// The working record of one populate: where the next objects go and how the library's
// functions map to the project's.
class NewProjectBuilder
{
public:
    // Functions added for fixture types start here, above the built-in ones.
    static constexpr Archive::ObjectId FIRST_FUNCTION_ID = 32;
    // Types of this manufacturer are never copied into a new project.
    static constexpr uint16_t EXCLUDED_MANUFACTURER = 800;

    NewProjectBuilder(Archive::DatabaseId databaseId, const FlavourDefinition& flavour,
                      const FixtureLibrary* fixtureLibrary);

    // Copies the library's type with its functions; an unknown key, one of the excluded
    // manufacturer, or no library, adds nothing.
    void addFixtureModel(const GlobalFixtureModelKey& request);
    // Maps the library's function index to a project function: one of the same name, or
    // a new one at the next function id.
    void ensureFunction(uint32_t libraryIndex);
    // Space 0 with its outline, pixel matrix, layout, background elements and Off scene.
    void createSpace(const QString& name, const LayoutProperties& layoutProperties,
                     const std::vector<BackgroundElement>& backgroundElements, int32_t defaultFade);
    // A new pixel matrix and the fixture sampler of the same id; answers that id.
    Archive::ObjectId createPixelMatrix();
    void createLayout(Archive::ObjectId spaceId, const LayoutProperties& layoutProperties,
                      const std::vector<BackgroundElement>& backgroundElements);
    void addBackgroundElements(LayoutProperties& layoutProperties,
                               const std::vector<BackgroundElement>& backgroundElements);
    void applyCloudConnection(const CloudConnection& connection);
    // Controller 0 with its two DMX universes and, when DALI is offered, its DALI interface.
    void createController(const QString& name, uint32_t interfaceType);
    // A DALI interface and its universe; answers the interface id.
    Archive::ObjectId createDaliInterface();
    void addUniverse(const UniverseAddress& address);
    // The built-in tag sets of the kinds, in ascending kind order, numbered from 1 with the
    // palette's colours in turn, and shown by the schedule view.
    void addTagSets(const std::set<uint8_t>& kinds);

    const std::map<uint32_t, uint32_t>& functionMap() const { return m_functionMap; }

private:
    Archive::DatabaseId m_databaseId;
    const FlavourDefinition& m_flavour;
    const FixtureLibrary* m_fixtureLibrary;
    Archive::ObjectId m_nextFunctionId = FIRST_FUNCTION_ID;
    // Library function index to project function id.
    std::map<uint32_t, uint32_t> m_functionMap;
    uint32_t m_customTypeCount = 0;
};
